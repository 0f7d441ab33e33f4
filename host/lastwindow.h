#pragma once

#include <QObject>
#include <functional>

QT_BEGIN_NAMESPACE
class QWidget;
QT_END_NAMESPACE

namespace host {

// The program ends when its last window goes, whatever kind of window it was: a form, a window
// the page area opened for a page or a download. The watch sees every window of the application
// go (closed, unloaded or destroyed while shown) and ends the program when none is left on the
// screen; no window has to tell it. A window hidden to be shown again (hideToShowAgain) has not
// gone, and a hidden window alone never keeps an invisible program alive.
//
// The program has one, the forms runtime's; tests of the page area alone make their own.
class LastWindowWatch : public QObject
{
public:
    explicit LastWindowWatch(std::function<void()> endProgram, QObject *parent = nullptr);
    ~LastWindowWatch() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<void()> m_endProgram;
};

// Whether a window of the program other than except is on the screen. A box counts only while
// the window it stands over does: it goes with that window.
bool anotherWindowShown(const QWidget *except = nullptr);

// Hides window for now: it stays and is shown again later, so the program goes on without it.
void hideToShowAgain(QWidget *window);

} // namespace host

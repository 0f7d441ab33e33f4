#pragma once

#include <QMessageBox>
#include <QPointer>
#include <QWidget>

namespace host::qt {

// Gives the focus back to the window a box or dialog was raised from once it has closed. Window
// managers choose for themselves which window gets it when a transient goes (openbox gives it to
// the main window), and the user's next key must reach the window they were working in.
class FocusReturn
{
public:
    explicit FocusReturn(QWidget *owner)
        : m_window(owner ? owner->window() : nullptr)
    { }
    FocusReturn(const FocusReturn &) = delete;
    FocusReturn &operator=(const FocusReturn &) = delete;
    ~FocusReturn()
    {
        if (m_window && m_window->isVisible() && !m_window->isMinimized())
            m_window->activateWindow();
    }

private:
    QPointer<QWidget> m_window;
};

// Brings a modal box back as soon as the window manager minimizes it, with the window it was
// raised from: openbox minimizes that window along with the box, and without a taskbar neither
// could be reached again while the box holds the program.
class KeepInReach : public QObject
{
public:
    explicit KeepInReach(QWidget *box);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_box;
};

// A message box answered only by its buttons: neither Esc nor the close box dismisses it. A Yes/No
// box has no Cancel, so neither has anything to answer with.
class ButtonsOnlyMessageBox : public QMessageBox
{
public:
    using QMessageBox::QMessageBox;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
};

} // namespace host::qt

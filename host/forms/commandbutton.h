#pragma once

#include <QPushButton>
#include <functional>

namespace host::design {

// A command button that wraps a caption too long for one line at word boundaries, as the
// original buttons did; the caption stays in text() untouched, its & marks the access key.
class CommandButton : public QPushButton
{
    Q_OBJECT

public:
    explicit CommandButton(const QString &caption, QWidget *parent = nullptr);
    // Style 1: a graphical button, whose background colour shows.
    void setGraphical(bool graphical);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    void drawReleaseWithTheTurn(const std::function<void()> &release);
    void drawAgain();

    bool m_graphical = false;
    bool m_releasing = false;
};

} // namespace host::design

#pragma once

#include <QWidget>

QT_BEGIN_NAMESPACE
class QLabel;
class QLineEdit;
class QWebEnginePage;
QT_END_NAMESPACE

namespace host::browser {

// Find in the page, below it while open: Enter and F3 go on, with Shift backwards; Esc or Close
// clear the marks and close it. Made the first time the user asks for it.
class FindBar : public QWidget
{
    Q_OBJECT

public:
    FindBar(QWebEnginePage *page, QWidget *parent);

    // Shows the bar with its text selected, ready to type.
    void open();
    // The next match, or the previous one; opens the bar first when it is closed.
    void find(bool backwards);
    void dismiss();
    // "2 of 3", "No matches", or nothing.
    QString status() const;

signals:
    void closed();

private:
    QWebEnginePage *m_page;
    QLineEdit *m_text;
    QLabel *m_status;
    bool m_typed = false; // the search under way follows the text typed
    QString m_announced; // what a reader was last told of the search
};

} // namespace host::browser

#pragma once

#include <QObject>

QT_BEGIN_NAMESPACE
class QWebEnginePage;
class QWidget;
QT_END_NAMESPACE

namespace host::browser {

class BrowserDialogs;

// A page printed (Ctrl+P, the page's window.print()) as the system's print dialog chose: the
// engine lays the page out on the paper chosen as a PDF document with its text, and that goes
// to the PDF file chosen or to the printer as a print system's job, with the pages, copies and
// order chosen (host/printing). All of it but the dialog runs away from the user interface,
// which goes on answering meanwhile.
class Printing : public QObject
{
    Q_OBJECT

public:
    // The dialogs are asked for owner, the page area.
    Printing(QWebEnginePage *page, BrowserDialogs &dialogs, QWidget *owner);

    void print();

signals:
    // Once the page went out whole (true), or did not and the user was told why (false).
    void printed(bool success);

private:
    QWebEnginePage *m_page;
    BrowserDialogs &m_dialogs;
    QWidget *m_owner;
};

} // namespace host::browser

#pragma once

#include <QObject>

QT_BEGIN_NAMESPACE
class QWebEngineView;
class QWidget;
QT_END_NAMESPACE

namespace host::browser {

struct BrowserContext;
class Printing;

// A page out of the page area: printed (Ctrl+P, a page's window.print()) to what the system's
// print dialog chose, or saved where the user chose with what it shows (its pictures and
// styles beside it).
class PrintAndSave : public QObject
{
    Q_OBJECT

public:
    // The dialogs are asked for owner, the page area.
    PrintAndSave(QWebEngineView *view, BrowserContext &context, QWidget *owner);

    void print();
    void savePage();

signals:
    void printed(bool success);

private:
    QWebEngineView *m_view;
    BrowserContext &m_context;
    QWidget *m_owner;
    Printing *m_printing;
};

} // namespace host::browser

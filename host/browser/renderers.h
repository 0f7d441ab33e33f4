#pragma once

#include "host/browser/rendererwatch.h"

#include <QHash>
#include <QObject>
#include <functional>
#include <map>

QT_BEGIN_NAMESPACE
class QWebEnginePage;
class QWidget;
QT_END_NAMESPACE

namespace host::browser {

class BrowserDialogs;

// The renderer processes of the program's pages, each with its watch (rendererwatch.h): a page
// is filed under the renderer it runs in, and moves when the engine gives it another.
class Renderers : public QObject
{
    Q_OBJECT

public:
    Renderers(BrowserDialogs &dialogs, const RendererWatch::Times &times);

    // A page area's page, shown in owner, watched for as long as it lives; loadOpen: whether
    // the page area has a load open.
    void add(QWebEnginePage *page, QWidget *owner, std::function<bool()> loadOpen);
    // A load of page waits, or the user acted on it.
    void start(QWebEnginePage *page);
    void userActed(QWebEnginePage *page);

    // The watch of the renderer page runs in, or null before it has one.
    RendererWatch *watchOf(QWebEnginePage *page);

private:
    struct Entry
    {
        QWebEnginePage *page;
        QPointer<QWidget> owner;
        std::function<bool()> loadOpen;
        qint64 pid = 0;
        bool due = false; // started before its renderer was known
    };
    void place(QWebEnginePage *page);
    void leave(QWebEnginePage *page, Entry &entry);

    BrowserDialogs &m_dialogs;
    RendererWatch::Times m_times;
    QHash<const QWebEnginePage *, Entry> m_pages;
    std::map<qint64, RendererWatch *> m_watches;
};

} // namespace host::browser

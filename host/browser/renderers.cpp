#include "host/browser/renderers.h"

#include <QWebEnginePage>
#include <QWidget>
#include <utility>

namespace host::browser {

Renderers::Renderers(BrowserDialogs &dialogs, const RendererWatch::Times &times)
    : m_dialogs(dialogs)
    , m_times(times)
{ }

void Renderers::add(QWebEnginePage *page, QWidget *owner, std::function<bool()> loadOpen)
{
    m_pages.insert(page, Entry {page, owner, std::move(loadOpen)});
    connect(page, &QWebEnginePage::renderProcessPidChanged, this, [this, page] { place(page); });
    connect(page, &QWebEnginePage::renderProcessTerminated, this, [this, page] {
        const auto entry = m_pages.find(page);
        if (entry == m_pages.end())
            return;
        // Every page of that renderer hears of it; the first tells the watch.
        if (const auto watch = m_watches.find(entry->pid); watch != m_watches.end())
            watch->second->rendererGone();
        leave(page, *entry);
    });
    connect(page, &QObject::destroyed, this, [this, page] {
        if (const auto entry = m_pages.find(page); entry != m_pages.end()) {
            leave(page, *entry);
            m_pages.erase(entry);
        }
    });
    place(page);
}

void Renderers::place(QWebEnginePage *page)
{
    const auto entry = m_pages.find(page);
    if (entry == m_pages.end())
        return;
    const qint64 pid = page->renderProcessPid();
    if (pid == entry->pid)
        return;
    leave(page, *entry);
    if (pid <= 0)
        return;
    entry->pid = pid;
    auto watch = m_watches.find(pid);
    if (watch == m_watches.end())
        watch = m_watches.emplace(pid, new RendererWatch(pid, m_dialogs, m_times, this)).first;
    watch->second->add({page, entry->owner, entry->loadOpen});
    if (std::exchange(entry->due, false))
        watch->second->start(page);
}

void Renderers::leave(QWebEnginePage *page, Entry &entry)
{
    const auto watch = m_watches.find(entry.pid);
    entry.pid = 0;
    if (watch == m_watches.end())
        return;
    watch->second->remove(page);
    if (watch->second->isEmpty()) {
        // It may be asking on the stack below us.
        watch->second->rendererGone();
        watch->second->deleteLater();
        m_watches.erase(watch);
    }
}

void Renderers::start(QWebEnginePage *page)
{
    if (RendererWatch *watch = watchOf(page))
        watch->start(page);
    else if (const auto entry = m_pages.find(page); entry != m_pages.end())
        entry->due = true;
}

void Renderers::userActed(QWebEnginePage *page)
{
    if (RendererWatch *watch = watchOf(page))
        watch->userActed(page);
    else if (const auto entry = m_pages.find(page); entry != m_pages.end())
        entry->due = true;
}

RendererWatch *Renderers::watchOf(QWebEnginePage *page)
{
    // The engine does not say when a page gets its first renderer, nor when a new window's page
    // takes over its opener's: every page is filed anew when one of them is to be watched.
    QList<QWebEnginePage *> pages;
    for (const Entry &entry : std::as_const(m_pages))
        pages << entry.page;
    for (QWebEnginePage *each : std::as_const(pages))
        place(each);
    const auto entry = m_pages.constFind(page);
    if (entry == m_pages.constEnd())
        return nullptr;
    const auto watch = m_watches.find(entry->pid);
    return watch == m_watches.end() ? nullptr : watch->second;
}

} // namespace host::browser

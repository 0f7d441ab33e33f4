#include "host/browser/pageoutline.h"

#include <QWebEnginePage>
#include <QWebEngineScript>

namespace host::browser {

namespace {

// Each heading's level and text as the engine names it: its label, or the text a user sees.
const char ReadHeadings[] = R"((function () {
    var found = [];
    var all = document.querySelectorAll('h1, h2, h3, h4, h5, h6, [role="heading"]');
    for (var i = 0; i < all.length; ++i) {
        var heading = all[i];
        var level = parseInt(heading.getAttribute('aria-level'), 10);
        if (!(level > 0))
            level = /^H[1-6]$/.test(heading.tagName) ? Number(heading.tagName.charAt(1)) : 2;
        found.push([level, heading.getAttribute('aria-label') || heading.innerText || '']);
    }
    return found;
})())";

void collectHeadings(
    QAccessibleInterface *node, std::vector<QAccessibleInterface *> &found, int depth)
{
    if (!node || depth > 200)
        return;
    const int count = node->childCount();
    for (int i = 0; i < count; ++i) {
        QAccessibleInterface *child = node->child(i);
        if (!child)
            continue;
        if (child->role() == QAccessible::Heading && node->role() != QAccessible::Table)
            found.push_back(child);
        collectHeadings(child, found, depth + 1);
    }
}

} // namespace

PageOutline *PageOutline::of(QWebEnginePage *page)
{
    if (auto *outline = page->findChild<PageOutline *>(QString(), Qt::FindDirectChildrenOnly))
        return outline;
    return new PageOutline(page);
}

PageOutline::PageOutline(QWebEnginePage *page)
    : QObject(page)
    , m_page(page)
{
    connect(page, &QWebEnginePage::loadStarted, this, [this] {
        ++m_generation;
        m_known = false;
        m_reading = false;
        m_levels.clear();
    });
    connect(page, &QWebEnginePage::loadFinished, this, &PageOutline::read);
    read();
}

void PageOutline::read()
{
    if (m_reading)
        return;
    m_reading = true;
    const int generation = m_generation;
    m_page->runJavaScript(QString::fromUtf8(ReadHeadings), QWebEngineScript::ApplicationWorld,
        [outline = QPointer<PageOutline>(this), generation](const QVariant &result) {
            if (!outline || outline->m_generation != generation)
                return;
            outline->m_reading = false;
            outline->m_read.clear();
            for (const QVariant &entry : result.toList()) {
                const QVariantList pair = entry.toList();
                if (pair.size() == 2)
                    outline->m_read.emplace_back(pair.at(0).toInt(), pair.at(1).toString());
            }
            outline->m_levels.clear();
            outline->m_known = true;
            auto waiting = std::move(outline->m_waiting);
            outline->m_waiting.clear();
            for (auto &[context, done] : waiting) {
                if (context)
                    done();
            }
        });
}

void PageOutline::whenKnown(QObject *context, std::function<void()> done)
{
    if (m_known) {
        done();
        return;
    }
    m_waiting.emplace_back(context, std::move(done));
    read();
}

int PageOutline::levelOf(QAccessibleInterface *heading, QAccessibleInterface *document)
{
    const QAccessible::Id id = QAccessible::uniqueId(heading);
    if (const auto found = m_levels.constFind(id); found != m_levels.constEnd())
        return *found;
    if (!m_known) {
        read();
        return 0;
    }
    const std::vector<QAccessibleInterface *> nodes = headings(document);
    std::vector<QString> names;
    names.reserve(nodes.size());
    for (QAccessibleInterface *node : nodes)
        names.push_back(node->text(QAccessible::Name));
    const std::vector<int> levels = match(names, m_read);
    m_levels.clear();
    for (size_t i = 0; i < nodes.size(); ++i)
        m_levels.insert(QAccessible::uniqueId(nodes[i]), levels[i]);
    const int level = m_levels.value(id);
    // Headings the page made or took away after its load: read the page again, for the next
    // question.
    if (level == 0 && nodes.size() != m_read.size()) {
        m_known = false;
        read();
    }
    return level;
}

std::vector<QAccessibleInterface *> PageOutline::headings(QAccessibleInterface *document)
{
    std::vector<QAccessibleInterface *> found;
    collectHeadings(document, found, 0);
    return found;
}

std::vector<int> PageOutline::match(
    const std::vector<QString> &names, const std::vector<std::pair<int, QString>> &read)
{
    std::vector<int> levels(names.size(), 0);
    size_t next = 0;
    for (size_t i = 0; i < names.size(); ++i) {
        const QString name = names[i].simplified();
        for (size_t j = next; j < read.size(); ++j) {
            if (read[j].second.simplified() == name) {
                levels[i] = read[j].first;
                next = j + 1;
                break;
            }
        }
    }
    return levels;
}

} // namespace host::browser

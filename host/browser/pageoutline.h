#pragma once

#include <QAccessible>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <utility>
#include <vector>

QT_BEGIN_NAMESPACE
class QWebEnginePage;
QT_END_NAMESPACE

namespace host::browser {

// The levels of a page's headings, which a reader needs to go from one heading of a level to
// the next and to say a heading's level; the engine's accessible nodes do not carry them. They
// are read from the page's document in a world of the program's own, which the page's scripts
// do not see, each time a load ends, and matched to the heading nodes in the order of the page
// by their text.
class PageOutline : public QObject
{
    Q_OBJECT

public:
    // The outline of page, made on first use; it lives as long as the page.
    static PageOutline *of(QWebEnginePage *page);

    // The level of heading, a node of document's; 0 while not known.
    int levelOf(QAccessibleInterface *heading, QAccessibleInterface *document);
    // Whether the headings of the page's current document have been read.
    bool known() const { return m_known; }
    // Calls done once they are (at once when they are), unless context is gone by then.
    void whenKnown(QObject *context, std::function<void()> done);

    // The headings of document in the order of the page: the nodes whose role is a heading,
    // but a table's caption, which the engine gives as one.
    static std::vector<QAccessibleInterface *> headings(QAccessibleInterface *document);
    // Pairs each heading's name with the first (level, text) read from the page, in order,
    // whose text is the same; the level of each heading, 0 where none matched.
    static std::vector<int> match(
        const std::vector<QString> &names, const std::vector<std::pair<int, QString>> &read);

private:
    explicit PageOutline(QWebEnginePage *page);
    void read();

    QWebEnginePage *m_page;
    bool m_known = false;
    bool m_reading = false;
    int m_generation = 0;
    std::vector<std::pair<int, QString>> m_read;
    QHash<QAccessible::Id, int> m_levels;
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> m_waiting;
};

} // namespace host::browser

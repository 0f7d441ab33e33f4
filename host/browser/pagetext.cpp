#include "host/browser/pagetext.h"

#include <QAccessible>
#include <QTextBoundaryFinder>
#include <algorithm>

namespace host::browser::pagetext {

namespace {

constexpr QChar Embedded(0xfffc);

bool isLineBreak(QAccessibleInterface *node)
{
    // The engine gives a <br> as a separator whose name is the line's end.
    return node->role() == QAccessible::Separator && node->childCount() == 0
        && node->text(QAccessible::Name) == QLatin1String("\n");
}

std::vector<Range> lines(const Text &text)
{
    std::vector<Range> found;
    int start = 0;
    for (const Piece &piece : text.pieces) {
        if (piece.embedded && piece.block) {
            if (piece.start > start)
                found.push_back({start, piece.start});
            found.push_back({piece.start, piece.end});
            start = piece.end;
            continue;
        }
        if (piece.embedded)
            continue;
        for (int i = piece.start; i < piece.end; ++i) {
            if (text.text.at(i) == QLatin1Char('\n')) {
                found.push_back({start, i + 1});
                start = i + 1;
            }
        }
    }
    if (start < text.text.size() || found.empty())
        found.push_back({start, int(text.text.size())});
    return found;
}

std::vector<Range> byBoundaries(const QString &text, QTextBoundaryFinder::BoundaryType type)
{
    std::vector<int> starts {0};
    QTextBoundaryFinder finder(type, text);
    while (finder.toNextBoundary() > 0 && finder.position() < text.size()) {
        if (type != QTextBoundaryFinder::Word
            || finder.boundaryReasons().testFlag(QTextBoundaryFinder::StartOfItem)
            || text.at(finder.position()) == Embedded)
            starts.push_back(int(finder.position()));
    }
    std::vector<Range> found;
    for (size_t i = 0; i < starts.size(); ++i) {
        const int end = i + 1 < starts.size() ? starts[i + 1] : int(text.size());
        if (end > starts[i] || found.empty())
            found.push_back({starts[i], end});
    }
    return found;
}

QRect rectOf(QAccessibleInterface *node, int child)
{
    if (child < 0)
        return node->rect();
    QAccessibleInterface *c = node->child(child);
    return c ? c->rect() : QRect();
}

} // namespace

const Piece *Text::pieceAt(int offset) const
{
    for (const Piece &piece : pieces) {
        if (offset >= piece.start && offset < piece.end)
            return &piece;
    }
    return nullptr;
}

std::vector<const Piece *> Text::embedded() const
{
    std::vector<const Piece *> found;
    for (const Piece &piece : pieces) {
        if (piece.embedded)
            found.push_back(&piece);
    }
    return found;
}

bool isTextRun(QAccessibleInterface *node)
{
    if (!node || node->childCount() != 0)
        return false;
    return node->role() == QAccessible::StaticText || isLineBreak(node);
}

bool isInline(QAccessibleInterface *node)
{
    switch (node->role()) {
    case QAccessible::StaticText: // emphasis, code, a label's text: the engine's runs
    case QAccessible::Link:
    case QAccessible::Graphic:
    case QAccessible::Button:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::SpinBox:
    case QAccessible::Slider:
    case QAccessible::ProgressBar:
    case QAccessible::Clock:
    case QAccessible::Canvas:
    case QAccessible::Equation:
        return true;
    default:
        return isLineBreak(node);
    }
}

Text textOf(QAccessibleInterface *node)
{
    Text text;
    if (!node || !node->isValid())
        return text;
    const int count = node->childCount();
    if (count == 0) {
        if (isLineBreak(node))
            text.text = QStringLiteral("\n");
        else if (node->role() == QAccessible::EditableText)
            text.text = node->text(QAccessible::Value);
        else if (node->role() != QAccessible::Graphic)
            text.text = node->text(QAccessible::Name);
        if (!text.text.isEmpty())
            text.pieces.push_back({0, int(text.text.size()), -1, false, false});
        return text;
    }
    for (int i = 0; i < count; ++i) {
        QAccessibleInterface *child = node->child(i);
        if (!child)
            continue;
        const int start = int(text.text.size());
        if (isTextRun(child)) {
            text.text += isLineBreak(child) ? QStringLiteral("\n") : child->text(QAccessible::Name);
            if (text.text.size() > start)
                text.pieces.push_back({start, int(text.text.size()), i, false, false});
        } else {
            text.text += Embedded;
            text.pieces.push_back({start, start + 1, i, true, !isInline(child)});
        }
    }
    return text;
}

std::vector<Range> ranges(const Text &text, Unit unit)
{
    switch (unit) {
    case Unit::Character: {
        std::vector<Range> found;
        for (int i = 0; i < text.text.size(); ++i)
            found.push_back({i, i + 1});
        if (found.empty())
            found.push_back({0, 0});
        return found;
    }
    case Unit::Word:
        return byBoundaries(text.text, QTextBoundaryFinder::Word);
    case Unit::Sentence:
        return byBoundaries(text.text, QTextBoundaryFinder::Sentence);
    case Unit::Line:
        return lines(text);
    }
    return {};
}

Range rangeAt(const Text &text, int offset, Unit unit, int shift)
{
    const std::vector<Range> all = ranges(text, unit);
    int index = int(all.size()) - 1;
    for (int i = 0; i < int(all.size()); ++i) {
        if (offset < all[i].end) {
            index = i;
            break;
        }
    }
    index += shift;
    if (index < 0)
        return {0, 0};
    if (index >= int(all.size()))
        return {int(text.text.size()), int(text.text.size())};
    return all[index];
}

QRect extents(QAccessibleInterface *node, const Text &text, int start, int end)
{
    QRect united;
    for (const Piece &piece : text.pieces) {
        if (piece.end > start && piece.start < end)
            united |= rectOf(node, piece.child);
    }
    return united.isNull() ? node->rect() : united;
}

int offsetAt(QAccessibleInterface *node, const Text &text, const QPoint &point)
{
    for (const Piece &piece : text.pieces) {
        if (rectOf(node, piece.child).contains(point))
            return piece.start;
    }
    return -1;
}

int offsetOf(QAccessibleInterface *node, const Text &text, QAccessibleInterface *at, int offset)
{
    if (!at)
        return -1;
    if (at == node)
        return std::clamp(offset, 0, int(text.text.size()));
    // The child of node holding the place, if any.
    QAccessibleInterface *within = at;
    QAccessibleInterface *parent = at->parent();
    for (int depth = 0; parent && parent != node && depth < 200; ++depth) {
        within = parent;
        parent = parent->parent();
    }
    if (parent != node)
        return -1;
    for (const Piece &piece : text.pieces) {
        if (piece.child < 0 || node->child(piece.child) != within)
            continue;
        if (piece.embedded || within != at)
            return piece.start;
        return std::clamp(piece.start + offset, piece.start, piece.end);
    }
    return -1;
}

bool isCell(QAccessibleInterface *node)
{
    const QAccessible::Role role = node->role();
    return role == QAccessible::Cell || role == QAccessible::ColumnHeader
        || role == QAccessible::RowHeader;
}

namespace {

void collectRows(QAccessibleInterface *node, Grid &grid, int depth)
{
    if (depth > 20)
        return;
    const int count = node->childCount();
    for (int i = 0; i < count; ++i) {
        QAccessibleInterface *child = node->child(i);
        if (!child)
            continue;
        if (child->role() == QAccessible::Row) {
            std::vector<QAccessibleInterface *> cells;
            const int cellCount = child->childCount();
            for (int j = 0; j < cellCount; ++j) {
                QAccessibleInterface *cell = child->child(j);
                if (cell && isCell(cell))
                    cells.push_back(cell);
            }
            grid.columns = std::max(grid.columns, int(cells.size()));
            grid.rows.push_back(std::move(cells));
        } else if (child->role() != QAccessible::Table) {
            collectRows(child, grid, depth + 1); // a group of rows (head, body)
        }
    }
}

} // namespace

Grid gridOf(QAccessibleInterface *table)
{
    Grid grid;
    if (table && table->isValid())
        collectRows(table, grid, 0);
    return grid;
}

QAccessibleInterface *Grid::cellAt(int row, int column) const
{
    if (row < 0 || row >= int(rows.size()) || column < 0 || column >= int(rows[row].size()))
        return nullptr;
    return rows[row][column];
}

std::pair<int, int> Grid::placeOf(QAccessibleInterface *cell) const
{
    for (int row = 0; row < int(rows.size()); ++row) {
        for (int column = 0; column < int(rows[row].size()); ++column) {
            if (rows[row][column] == cell)
                return {row, column};
        }
    }
    return {-1, -1};
}

QAccessibleInterface *tableOf(QAccessibleInterface *cell)
{
    QAccessibleInterface *node = cell ? cell->parent() : nullptr;
    for (int depth = 0; node && depth < 20; ++depth, node = node->parent()) {
        if (node->role() == QAccessible::Table)
            return node;
    }
    return nullptr;
}

} // namespace host::browser::pagetext

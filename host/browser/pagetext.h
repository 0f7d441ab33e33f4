#pragma once

#include <QRect>
#include <QString>
#include <utility>
#include <vector>

QT_BEGIN_NAMESPACE
class QAccessibleInterface;
QT_END_NAMESPACE

namespace host::browser::pagetext {

// A page's node as text, the way a screen reader reads a page in a browser: a node's text holds
// the text of its text children and one object replacement character (U+FFFC) for each other
// child, which has a text of its own. A reader walks the page by these characters, and reads
// a line as what stands between two children that are blocks.

// One stretch of a node's text.
struct Piece
{
    int start = 0;
    int end = 0;
    // The child whose text or character it is, as its index among the node's children; -1 for
    // the node's own text (a node with no children).
    int child = -1;
    // One object replacement character standing for the child.
    bool embedded = false;
    // An embedded child that is a line of its own (a paragraph, a heading, a table).
    bool block = false;
};

struct Text
{
    QString text;
    std::vector<Piece> pieces;

    // The piece holding offset, or null.
    const Piece *pieceAt(int offset) const;
    // The pieces that stand for a child by one character, in order.
    std::vector<const Piece *> embedded() const;
};

struct Range
{
    int start = 0;
    int end = 0;
    bool operator==(const Range &other) const { return start == other.start && end == other.end; }
};

enum class Unit { Character, Word, Sentence, Line };

// A node whose text stands in its parent's text as it is (a run of text, a line break).
bool isTextRun(QAccessibleInterface *node);
// Whether a child that is not a text run reads in its parent's line (a link, an image, a form
// control, a run of emphasis) rather than as a line of its own.
bool isInline(QAccessibleInterface *node);

Text textOf(QAccessibleInterface *node);

// The stretches of the text by unit, each starting where the one before ends, covering it all;
// one empty range for an empty text.
std::vector<Range> ranges(const Text &text, Unit unit);
// The range of unit holding offset (the last one past the end); shift -1 and 1 give the one
// before and after it, an empty range at the text's edge.
Range rangeAt(const Text &text, int offset, Unit unit, int shift = 0);

// The screen rectangle of the characters from start to end: the union of the children they
// stand for, or the node's own.
QRect extents(QAccessibleInterface *node, const Text &text, int start, int end);
// The offset of the character at the screen point, or -1.
int offsetAt(QAccessibleInterface *node, const Text &text, const QPoint &point);

// Where in node's text a place in the page stands (at offset in the node at): that offset in
// node itself, the character of the child holding it, or -1 when it is not within node.
int offsetOf(QAccessibleInterface *node, const Text &text, QAccessibleInterface *at, int offset);

// A table's cells by row and column, in the order of the page: each row, and in it each cell
// (a cell or a header), one a place; a row with fewer cells leaves its last places empty.
struct Grid
{
    std::vector<std::vector<QAccessibleInterface *>> rows;
    int columns = 0;

    QAccessibleInterface *cellAt(int row, int column) const;
    // The row and column of cell, or (-1, -1).
    std::pair<int, int> placeOf(QAccessibleInterface *cell) const;
};

Grid gridOf(QAccessibleInterface *table);
bool isCell(QAccessibleInterface *node);
// The table cell is a cell of, or null.
QAccessibleInterface *tableOf(QAccessibleInterface *cell);

} // namespace host::browser::pagetext

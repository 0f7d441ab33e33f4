// A page's nodes as a screen reader reads them in a browser: each node's text with one object
// replacement character for each child that is not a run of text, its lines, words and the
// places in it, a table's cells by row and column, and a page's heading levels matched to its
// heading nodes. The nodes are fakes of the engine's, built from a short notation.
#include "host/browser/pageoutline.h"
#include "host/browser/pagetext.h"

#include <QAccessible>
#include <QtTest>
#include <memory>
#include <vector>

using namespace host::browser;
using pagetext::Range;
using pagetext::Unit;
Q_DECLARE_METATYPE(host::browser::pagetext::Unit)

namespace {

class FakeNode : public QAccessibleInterface
{
public:
    FakeNode(QAccessible::Role role, const QString &name)
        : m_role(role)
        , m_name(name)
    { }

    FakeNode *add(std::unique_ptr<FakeNode> child)
    {
        child->m_parent = this;
        m_children.push_back(std::move(child));
        return m_children.back().get();
    }

    bool isValid() const override { return true; }
    QObject *object() const override { return nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override { return m_parent; }
    QAccessibleInterface *child(int index) const override
    {
        return index >= 0 && index < childCount() ? m_children[index].get() : nullptr;
    }
    int childCount() const override { return int(m_children.size()); }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        for (int i = 0; i < childCount(); ++i) {
            if (m_children[i].get() == child)
                return i;
        }
        return -1;
    }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name ? m_name : QString();
    }
    void setText(QAccessible::Text, const QString &) override { }
    QRect rect() const override { return m_rect; }
    QAccessible::Role role() const override { return m_role; }
    QAccessible::State state() const override { return {}; }

    QRect m_rect;

private:
    QAccessible::Role m_role;
    QString m_name;
    FakeNode *m_parent = nullptr;
    std::vector<std::unique_ptr<FakeNode>> m_children;
};

// The notation: a letter for the role, a name in quotes, children in brackets. D document,
// S section, P paragraph, H heading, A table, R row, X column header, C cell, L link, T a run
// of text, N a line break, I an image, B a button, E emphasis (a run with children).
//   P[T'Intro ' L[T'first'] T' inside.']
std::unique_ptr<FakeNode> parse(const QString &notation, int &at)
{
    static const QHash<QChar, QAccessible::Role> roles = {{'D', QAccessible::WebDocument},
        {'S', QAccessible::Section}, {'P', QAccessible::Paragraph}, {'H', QAccessible::Heading},
        {'A', QAccessible::Table}, {'R', QAccessible::Row}, {'X', QAccessible::ColumnHeader},
        {'C', QAccessible::Cell}, {'L', QAccessible::Link}, {'T', QAccessible::StaticText},
        {'N', QAccessible::Separator}, {'I', QAccessible::Graphic}, {'B', QAccessible::Button},
        {'E', QAccessible::StaticText}};
    while (at < notation.size() && notation.at(at) == ' ')
        ++at;
    const QChar letter = notation.at(at++);
    QString name = letter == 'N' ? QStringLiteral("\n") : QString();
    if (at < notation.size() && notation.at(at) == '\'') {
        const int end = notation.indexOf('\'', at + 1);
        name = notation.mid(at + 1, end - at - 1);
        at = end + 1;
    }
    auto node = std::make_unique<FakeNode>(roles.value(letter), name);
    if (at < notation.size() && notation.at(at) == '[') {
        ++at;
        while (notation.at(at) != ']') {
            node->add(parse(notation, at));
            while (notation.at(at) == ' ')
                ++at;
        }
        ++at;
    }
    return node;
}

std::unique_ptr<FakeNode> tree(const QString &notation)
{
    int at = 0;
    return parse(notation, at);
}

// The node at the path of child indexes below root.
FakeNode *at(FakeNode *root, const QList<int> &path)
{
    QAccessibleInterface *node = root;
    for (const int index : path)
        node = node->child(index);
    return static_cast<FakeNode *>(node);
}

QString shown(const QString &text)
{
    return QString(text).replace(QChar(0xfffc), QLatin1Char('*')).replace('\n', QLatin1Char('|'));
}

QString rangesOf(const std::vector<Range> &all)
{
    QStringList found;
    for (const Range &range : all)
        found << QStringLiteral("%1-%2").arg(range.start).arg(range.end);
    return found.join(' ');
}

} // namespace

class tst_PageText : public QObject
{
    Q_OBJECT

private slots:
    void text_data();
    void text();
    void ranges_data();
    void ranges();
    void rangeAround_data();
    void rangeAround();
    void offsetOfPlace_data();
    void offsetOfPlace();
    void extents();
    void grid_data();
    void grid();
    void headingLevels_data();
    void headingLevels();
};

void tst_PageText::text_data()
{
    QTest::addColumn<QString>("notation");
    QTest::addColumn<QString>("text"); // each embedded child a '*', a line's end a '|'
    QTest::addColumn<QString>("blocks"); // of the embedded children: b a line of its own, i inline

    QTest::newRow("runs and a link") << "P[T'Intro ' L[T'first'] T' inside.']"
                                     << "Intro * inside."
                                     << "i";
    QTest::newRow("a document of blocks") << "D[H[T'Top'] P[T'words'] A[R[C[T'x']]] S[T'y']]"
                                          << "****"
                                          << "bbbb";
    QTest::newRow("a run itself") << "T'some words'"
                                  << "some words"
                                  << "";
    QTest::newRow("a line break in the runs") << "P[T'one' N T'two']"
                                              << "one|two"
                                              << "";
    QTest::newRow("emphasis, image and button inline") << "P[E[T'strong'] I'logo' B'Go']"
                                                       << "***"
                                                       << "iii";
    QTest::newRow("an image reads as no text") << "I'logo'"
                                               << ""
                                               << "";
    QTest::newRow("a button with no children reads its name") << "B'Go'"
                                                              << "Go"
                                                              << "";
    QTest::newRow("a run with no text leaves no trace") << "P[T'' T'a']"
                                                        << "a"
                                                        << "";
}

void tst_PageText::text()
{
    QFETCH(QString, notation);
    QFETCH(QString, text);
    QFETCH(QString, blocks);
    const auto root = tree(notation);
    const pagetext::Text got = pagetext::textOf(root.get());
    QCOMPARE(shown(got.text), text);
    QString kinds;
    for (const pagetext::Piece *piece : got.embedded()) {
        QCOMPARE(got.text.at(piece->start), QChar(0xfffc));
        QCOMPARE(piece->end, piece->start + 1);
        kinds += piece->block ? 'b' : 'i';
    }
    QCOMPARE(kinds, blocks);
    // Every offset of the text is in one piece, and each piece's child is the one it reads.
    for (int i = 0; i < got.text.size(); ++i)
        QVERIFY2(got.pieceAt(i), qPrintable(QString::number(i)));
    for (const pagetext::Piece &piece : got.pieces) {
        if (piece.child >= 0 && !piece.embedded)
            QCOMPARE(root->child(piece.child)->text(QAccessible::Name),
                got.text.mid(piece.start, piece.end - piece.start));
    }
}

void tst_PageText::ranges_data()
{
    QTest::addColumn<QString>("notation");
    QTest::addColumn<Unit>("unit");
    QTest::addColumn<QString>("ranges");

    QTest::newRow("lines: blocks each a line")
        << "D[H[T'a'] P[T'b'] P[T'c']]" << Unit::Line << "0-1 1-2 2-3";
    QTest::newRow("lines: runs and inline children one line")
        << "P[T'one ' L[T'two'] T' three']" << Unit::Line << "0-11";
    QTest::newRow("lines: a line break ends a line, which holds it")
        << "P[T'one' N T'two']" << Unit::Line << "0-4 4-7";
    QTest::newRow("lines: text around a block")
        << "S[T'x ' L[T'y'] P[T'z'] T'w']" << Unit::Line << "0-3 3-4 4-5";
    QTest::newRow("lines: empty") << "P" << Unit::Line << "0-0";
    QTest::newRow("words: each with its spaces")
        << "T'one two  three'" << Unit::Word << "0-4 4-9 9-14";
    QTest::newRow("words: an embedded child one of its own")
        << "P[T'see ' L[T'here'] T' now']" << Unit::Word << "0-4 4-6 6-9";
    QTest::newRow("sentences") << "T'One. Two? Three'" << Unit::Sentence << "0-5 5-10 10-15";
    QTest::newRow("characters") << "T'ab'" << Unit::Character << "0-1 1-2";
    QTest::newRow("characters: empty") << "P" << Unit::Character << "0-0";
}

void tst_PageText::ranges()
{
    QFETCH(QString, notation);
    QFETCH(Unit, unit);
    QFETCH(QString, ranges);
    const auto root = tree(notation);
    QCOMPARE(rangesOf(pagetext::ranges(pagetext::textOf(root.get()), unit)), ranges);
}

void tst_PageText::rangeAround_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("shift");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");

    // P[T'one' N T'two' N T'six'] reads "one|two|six".
    QTest::newRow("the line at its start") << 0 << 0 << 0 << 4;
    QTest::newRow("the line at its end character") << 3 << 0 << 0 << 4;
    QTest::newRow("the next line") << 5 << 0 << 4 << 8;
    QTest::newRow("the line before") << 5 << -1 << 0 << 4;
    QTest::newRow("the line after") << 5 << 1 << 8 << 11;
    QTest::newRow("before the first: empty at the start") << 1 << -1 << 0 << 0;
    QTest::newRow("after the last: empty at the end") << 9 << 1 << 11 << 11;
    QTest::newRow("past the end: the last line") << 11 << 0 << 8 << 11;
}

void tst_PageText::rangeAround()
{
    QFETCH(int, offset);
    QFETCH(int, shift);
    QFETCH(int, start);
    QFETCH(int, end);
    const auto root = tree("P[T'one' N T'two' N T'six']");
    const Range got = pagetext::rangeAt(pagetext::textOf(root.get()), offset, Unit::Line, shift);
    QCOMPARE(got.start, start);
    QCOMPARE(got.end, end);
}

void tst_PageText::offsetOfPlace_data()
{
    QTest::addColumn<QList<int>>("node");
    QTest::addColumn<QList<int>>("place");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("expected");

    // D[H[T'Top'] P[T'Intro ' L[T'first'] T' inside.'] P[T'end']]
    QTest::newRow("the node itself") << QList<int> {1} << QList<int> {1} << 3 << 3;
    QTest::newRow("the node itself, past its end") << QList<int> {1} << QList<int> {1} << 99 << 15;
    QTest::newRow("a run of the node: within it") << QList<int> {1} << QList<int> {1, 2} << 2 << 9;
    QTest::newRow("an embedded child: its character")
        << QList<int> {1} << QList<int> {1, 1} << 3 << 6;
    QTest::newRow("deeper: the character of the child holding it")
        << QList<int> {} << QList<int> {1, 1, 0} << 2 << 1;
    QTest::newRow("a run in a child: the child's character")
        << QList<int> {1} << QList<int> {1, 1, 0} << 2 << 6;
    QTest::newRow("not within the node") << QList<int> {2} << QList<int> {1, 1} << 0 << -1;
    QTest::newRow("a node's parent is not within it")
        << QList<int> {1, 1} << QList<int> {1} << 0 << -1;
}

void tst_PageText::offsetOfPlace()
{
    QFETCH(QList<int>, node);
    QFETCH(QList<int>, place);
    QFETCH(int, offset);
    QFETCH(int, expected);
    const auto root = tree("D[H[T'Top'] P[T'Intro ' L[T'first'] T' inside.'] P[T'end']]");
    FakeNode *of = at(root.get(), node);
    QCOMPARE(pagetext::offsetOf(of, pagetext::textOf(of), at(root.get(), place), offset), expected);
}

void tst_PageText::extents()
{
    // The characters' rectangle is that of the children they stand for, or the node's own.
    const auto root = tree("P[T'Intro ' L[T'first'] T' inside.']");
    root->m_rect = QRect(0, 0, 300, 60);
    at(root.get(), {0})->m_rect = QRect(0, 0, 50, 20);
    at(root.get(), {1})->m_rect = QRect(50, 0, 40, 20);
    at(root.get(), {2})->m_rect = QRect(0, 20, 300, 40);
    const pagetext::Text text = pagetext::textOf(root.get());
    QCOMPARE(pagetext::extents(root.get(), text, 0, 1), QRect(0, 0, 50, 20));
    QCOMPARE(pagetext::extents(root.get(), text, 6, 7), QRect(50, 0, 40, 20));
    QCOMPARE(pagetext::extents(root.get(), text, 0, 7), QRect(0, 0, 90, 20));
    QCOMPARE(pagetext::extents(root.get(), text, 8, 9), QRect(0, 20, 300, 40));
    QCOMPARE(pagetext::extents(root.get(), text, 50, 60), QRect(0, 0, 300, 60));
    QCOMPARE(pagetext::offsetAt(root.get(), text, QPoint(60, 10)), 6);
    QCOMPARE(pagetext::offsetAt(root.get(), text, QPoint(400, 10)), -1);
}

void tst_PageText::grid_data()
{
    QTest::addColumn<QString>("notation");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("columns");
    QTest::addColumn<QString>("cells"); // by row, each cell's name, '-' where there is none

    QTest::newRow("a header row and a row")
        << "A[R[X'Name' X'Points'] R[C'Alpha' C'10']]" << 2 << 2 << "Name Points|Alpha 10";
    QTest::newRow("rows in groups, a short row")
        << "A[S[R[X'a' X'b']] S[R[C'c'] R[C'd' C'e']]]" << 3 << 2 << "a b|c -|d e";
    QTest::newRow("a caption is no row") << "A[H'Scores' R[C'x']]" << 1 << 1 << "x";
    QTest::newRow("a table in a cell keeps its rows") << "A[R[C[A[R[C'in']]]]]" << 1 << 1 << "";
    QTest::newRow("no rows") << "A" << 0 << 0 << "";
}

void tst_PageText::grid()
{
    QFETCH(QString, notation);
    QFETCH(int, rows);
    QFETCH(int, columns);
    QFETCH(QString, cells);
    const auto root = tree(notation);
    const pagetext::Grid grid = pagetext::gridOf(root.get());
    QCOMPARE(int(grid.rows.size()), rows);
    QCOMPARE(grid.columns, columns);
    QStringList read;
    for (int r = 0; r < rows; ++r) {
        QStringList row;
        for (int c = 0; c < columns; ++c) {
            QAccessibleInterface *cell = grid.cellAt(r, c);
            row << (cell ? cell->text(QAccessible::Name) : QStringLiteral("-"));
            if (cell) {
                QCOMPARE(grid.placeOf(cell), std::make_pair(r, c));
                QCOMPARE(pagetext::tableOf(cell), root.get());
            }
        }
        read << row.join(' ');
    }
    if (!cells.isEmpty())
        QCOMPARE(read.join('|'), cells);
    QVERIFY(!grid.cellAt(rows, 0));
    QVERIFY(!grid.cellAt(0, columns));
    QVERIFY(!grid.cellAt(-1, 0));
}

void tst_PageText::headingLevels_data()
{
    QTest::addColumn<QStringList>("names"); // the heading nodes', in the page's order
    QTest::addColumn<QStringList>("read"); // level:text, as read from the page
    QTest::addColumn<QList<int>>("levels");

    QTest::newRow("one for one") << QStringList {"Top", "Part", "Detail"}
                                 << QStringList {"1:Top", "2:Part", "3:Detail"}
                                 << QList<int> {1, 2, 3};
    QTest::newRow("spaces and line ends as the engine names them")
        << QStringList {"Two words"} << QStringList {"2: Two\n words "} << QList<int> {2};
    QTest::newRow("a heading the engine leaves out (hidden)")
        << QStringList {"Top", "Shown"} << QStringList {"1:Top", "2:Hidden", "3:Shown"}
        << QList<int> {1, 3};
    QTest::newRow("a heading node with no match, the rest still matched") << QStringList {
        "Top", "Labelled", "Part"} << QStringList {"1:Top", "2:Part"} << QList<int> {1, 0, 2};
    QTest::newRow("the same text twice, in order")
        << QStringList {"Notes", "Notes"} << QStringList {"2:Notes", "3:Notes"}
        << QList<int> {2, 3};
    QTest::newRow("nothing read yet") << QStringList {"Top"} << QStringList {} << QList<int> {0};
}

void tst_PageText::headingLevels()
{
    QFETCH(QStringList, names);
    QFETCH(QStringList, read);
    QFETCH(QList<int>, levels);
    std::vector<std::pair<int, QString>> fromPage;
    for (const QString &entry : read)
        fromPage.emplace_back(entry.section(':', 0, 0).toInt(), entry.section(':', 1));
    const std::vector<int> got
        = PageOutline::match(std::vector<QString>(names.begin(), names.end()), fromPage);
    QCOMPARE(QList<int>(got.begin(), got.end()), levels);
}

QTEST_GUILESS_MAIN(tst_PageText)
#include "tst_pagetext.moc"

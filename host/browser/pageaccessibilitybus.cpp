#include "host/browser/pageaccessibilitybus.h"

#include "host/browser/pageoutline.h"
#include "host/browser/pagetext.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QMap>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <functional>
#include <utility>

// How an AT-SPI client names an object: the bus name of its application and its path there.
struct AtspiReference
{
    QString service;
    QDBusObjectPath path;
};
Q_DECLARE_METATYPE(AtspiReference)

// A table cell's place, its row and column.
struct AtspiPlace
{
    int row = 0;
    int column = 0;
};
Q_DECLARE_METATYPE(AtspiPlace)

QDBusArgument &operator<<(QDBusArgument &argument, const AtspiPlace &place)
{
    argument.beginStructure();
    argument << place.row << place.column;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, AtspiPlace &place)
{
    argument.beginStructure();
    argument >> place.row >> place.column;
    argument.endStructure();
    return argument;
}

QDBusArgument &operator<<(QDBusArgument &argument, const AtspiReference &reference)
{
    argument.beginStructure();
    argument << reference.service << reference.path;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, AtspiReference &reference)
{
    argument.beginStructure();
    argument >> reference.service >> reference.path;
    argument.endStructure();
    return argument;
}

namespace host::browser {

namespace {

using Attributes = QMap<QString, QString>;
using pagetext::Unit;

const QString ObjectsPath = QStringLiteral("/org/a11y/atspi/accessible");
const QString ObjectPrefix = QStringLiteral("/org/a11y/atspi/accessible/");
// A child as a link of its parent's text: a path of its own, since a reader keeps one object a
// path, and the link is not the child.
const QString LinkPrefix = QStringLiteral("/org/a11y/atspi/accessible/link/");
const QString NullPath = QStringLiteral("/org/a11y/atspi/null");
const QString AccessibleName = QStringLiteral("org.a11y.atspi.Accessible");
const QString TextName = QStringLiteral("org.a11y.atspi.Text");
const QString HypertextName = QStringLiteral("org.a11y.atspi.Hypertext");
const QString HyperlinkName = QStringLiteral("org.a11y.atspi.Hyperlink");
const QString DocumentName = QStringLiteral("org.a11y.atspi.Document");
const QString CollectionName = QStringLiteral("org.a11y.atspi.Collection");
const QString SelectionName = QStringLiteral("org.a11y.atspi.Selection");
const QString TableName = QStringLiteral("org.a11y.atspi.Table");
const QString TableCellName = QStringLiteral("org.a11y.atspi.TableCell");
const QString PropertiesName = QStringLiteral("org.freedesktop.DBus.Properties");

// AT-SPI's numbers of the roles and states this answers with.
namespace role {
enum : uint {
    Alert = 2,
    Animation = 3,
    Canvas = 6,
    CheckBox = 7,
    ColorChooser = 9,
    ColumnHeader = 10,
    ComboBox = 11,
    Dialog = 16,
    Image = 27,
    List = 31,
    ListItem = 32,
    Menu = 33,
    MenuBar = 34,
    MenuItem = 35,
    PageTab = 37,
    PageTabList = 38,
    Panel = 39,
    PasswordText = 40,
    ProgressBar = 42,
    PushButton = 43,
    RadioButton = 44,
    RowHeader = 47,
    ScrollBar = 48,
    Separator = 50,
    Slider = 51,
    SpinButton = 52,
    SplitPane = 53,
    Table = 55,
    TableCell = 56,
    ToolBar = 63,
    ToolTip = 64,
    Tree = 65,
    Footer = 72,
    Paragraph = 73,
    Entry = 79,
    Chart = 80,
    Caption = 81,
    DocumentFrame = 82,
    Heading = 83,
    Section = 85,
    Form = 87,
    Link = 88,
    TableRow = 90,
    TreeItem = 91,
    DocumentWeb = 95,
    Comment = 97,
    Math = 113,
    Static = 116,
};
} // namespace role

namespace state {
enum : int {
    Busy = 3,
    Checked = 4,
    Collapsed = 5,
    Editable = 7,
    Enabled = 8,
    Expandable = 9,
    Expanded = 10,
    Focusable = 11,
    Focused = 12,
    Modal = 16,
    MultiLine = 17,
    Multiselectable = 18,
    Pressed = 20,
    Selectable = 22,
    Selected = 23,
    Sensitive = 24,
    Showing = 25,
    Visible = 30,
    IsDefault = 39,
    Visited = 40,
    Checkable = 41,
    HasPopup = 42,
    ReadOnly = 43,
};
} // namespace state

// AT-SPI's kinds of match in a search.
enum Match { MatchAll = 1, MatchAny = 2, MatchNone = 3, MatchEmpty = 4 };
constexpr uint SortReverseCanonical = 4;

struct Role
{
    uint number = 0; // 0: Qt's own
    const char *name = nullptr;
};

bool isTableCaption(QAccessibleInterface *node)
{
    // The engine gives a table's caption as a heading; a reader meets it as the table's.
    QAccessibleInterface *parent = node->parent();
    return node->role() == QAccessible::Heading && parent && parent->role() == QAccessible::Table;
}

Role roleOf(QAccessibleInterface *node)
{
    switch (node->role()) {
    case QAccessible::StaticText:
        return {role::Static, "static"};
    case QAccessible::Separator:
        return pagetext::isTextRun(node) ? Role {role::Static, "static"}
                                         : Role {role::Separator, "separator"};
    case QAccessible::WebDocument:
        return {role::DocumentWeb, "document web"};
    case QAccessible::Document:
        return {role::DocumentFrame, "document frame"};
    case QAccessible::Heading:
        return isTableCaption(node) ? Role {role::Caption, "caption"}
                                    : Role {role::Heading, "heading"};
    case QAccessible::Paragraph:
        return {role::Paragraph, "paragraph"};
    case QAccessible::Section:
        return {role::Section, "section"};
    case QAccessible::Grouping:
    case QAccessible::Pane:
        return {role::Panel, "panel"};
    case QAccessible::Link:
        return {role::Link, "link"};
    case QAccessible::Graphic:
        return {role::Image, "image"};
    case QAccessible::Table:
        return {role::Table, "table"};
    case QAccessible::Row:
        return {role::TableRow, "table row"};
    case QAccessible::Cell:
        return {role::TableCell, "table cell"};
    case QAccessible::ColumnHeader:
        return {role::ColumnHeader, "column header"};
    case QAccessible::RowHeader:
        return {role::RowHeader, "row header"};
    case QAccessible::List:
        return {role::List, "list"};
    case QAccessible::ListItem:
        return {role::ListItem, "list item"};
    case QAccessible::ComboBox:
        return {role::ComboBox, "combo box"};
    case QAccessible::PopupMenu:
        return {role::Menu, "menu"};
    case QAccessible::MenuItem:
        return {role::MenuItem, "menu item"};
    case QAccessible::MenuBar:
        return {role::MenuBar, "menu bar"};
    case QAccessible::Button:
        return {role::PushButton, "push button"};
    case QAccessible::CheckBox:
        return {role::CheckBox, "check box"};
    case QAccessible::RadioButton:
        return {role::RadioButton, "radio button"};
    case QAccessible::EditableText:
        return node->state().passwordEdit ? Role {role::PasswordText, "password text"}
                                          : Role {role::Entry, "entry"};
    case QAccessible::Form:
        return {role::Form, "form"};
    case QAccessible::Footer:
        return {role::Footer, "footer"};
    case QAccessible::Note:
        return {role::Comment, "comment"};
    case QAccessible::AlertMessage:
        return {role::Alert, "alert"};
    case QAccessible::Dialog:
        return {role::Dialog, "dialog"};
    case QAccessible::ProgressBar:
        return {role::ProgressBar, "progress bar"};
    case QAccessible::Slider:
        return {role::Slider, "slider"};
    case QAccessible::SpinBox:
        return {role::SpinButton, "spin button"};
    case QAccessible::ScrollBar:
        return {role::ScrollBar, "scroll bar"};
    case QAccessible::PageTab:
        return {role::PageTab, "page tab"};
    case QAccessible::PageTabList:
        return {role::PageTabList, "page tab list"};
    case QAccessible::ToolBar:
        return {role::ToolBar, "tool bar"};
    case QAccessible::ToolTip:
        return {role::ToolTip, "tool tip"};
    case QAccessible::Tree:
        return {role::Tree, "tree"};
    case QAccessible::TreeItem:
        return {role::TreeItem, "tree item"};
    case QAccessible::Canvas:
        return {role::Canvas, "canvas"};
    case QAccessible::Chart:
        return {role::Chart, "chart"};
    case QAccessible::Equation:
        return {role::Math, "math"};
    case QAccessible::ColorChooser:
        return {role::ColorChooser, "color chooser"};
    case QAccessible::Animation:
        return {role::Animation, "animation"};
    case QAccessible::Splitter:
        return {role::SplitPane, "split pane"};
    default:
        return {};
    }
}

QList<int> statesOf(QAccessibleInterface *node)
{
    const QAccessible::State s = node->state();
    QList<int> found;
    const auto add = [&found](bool on, int number) {
        if (on)
            found.append(number);
    };
    add(!s.disabled, state::Enabled);
    add(!s.disabled, state::Sensitive);
    add(!s.invisible, state::Visible);
    add(!s.invisible && !s.offscreen, state::Showing);
    add(s.busy, state::Busy);
    add(s.checked, state::Checked);
    add(s.collapsed, state::Collapsed);
    add(s.editable, state::Editable);
    add(s.expandable, state::Expandable);
    add(s.expanded, state::Expanded);
    add(s.focusable, state::Focusable);
    add(s.focused, state::Focused);
    add(s.modal, state::Modal);
    add(s.multiLine, state::MultiLine);
    add(s.multiSelectable, state::Multiselectable);
    add(s.pressed, state::Pressed);
    add(s.selectable, state::Selectable);
    add(s.selected, state::Selected);
    add(s.defaultButton, state::IsDefault);
    add(s.traversed, state::Visited);
    add(s.checkable, state::Checkable);
    add(s.hasPopup, state::HasPopup);
    add(s.readOnly, state::ReadOnly);
    return found;
}

// What a node is to a reader of the page: one of the page's, or one of the two that hold it in
// the page area, the view and the area itself. A reader takes the outermost document for the
// page's top, and walks from the page's end up to it: the area, the view and the page are one
// run of text, which holds nothing else of the area (its find bar).
enum class Kind { Other, Page, View, Area };

QWebEngineView *viewIn(QWidget *widget)
{
    return widget ? widget->findChild<QWebEngineView *>(QString(), Qt::FindDirectChildrenOnly)
                  : nullptr;
}

bool isArea(QWidget *widget)
{
    QAccessibleInterface *area = widget ? QAccessible::queryAccessibleInterface(widget) : nullptr;
    return area && area->role() == QAccessible::Document && viewIn(widget);
}

Kind kindOf(QAccessibleInterface *node)
{
    QObject *object = node->object();
    if (object && object->isWidgetType()) {
        if (auto *view = qobject_cast<QWebEngineView *>(object))
            return isArea(view->parentWidget()) ? Kind::View : Kind::Other;
        return isArea(static_cast<QWidget *>(object)) ? Kind::Area : Kind::Other;
    }
    return PageAccessibilityBus::viewOf(node) ? Kind::Page : Kind::Other;
}

pagetext::Text textFor(QAccessibleInterface *node)
{
    if (kindOf(node) != Kind::Area)
        return pagetext::textOf(node);
    pagetext::Text text;
    QWebEngineView *view = viewIn(static_cast<QWidget *>(node->object()));
    for (int i = 0; i < node->childCount(); ++i) {
        QAccessibleInterface *child = node->child(i);
        if (child && child->object() == view) {
            text.text = QString(QChar(0xfffc));
            text.pieces.push_back({0, 1, i, true, true});
        }
    }
    return text;
}

// The engine's own text of a field the user edits, which holds its caret and its selection; the
// text itself the engine gives as the field's value, and a reader has it as a page's text.
QAccessibleTextInterface *editedText(QAccessibleInterface *node)
{
    return node->state().editable ? node->textInterface() : nullptr;
}

bool isDocument(QAccessibleInterface *node)
{
    return node->role() == QAccessible::WebDocument;
}

bool isListBox(QAccessibleInterface *node)
{
    if (node->role() == QAccessible::ComboBox)
        return true;
    QAccessibleInterface *parent = node->parent();
    return node->role() == QAccessible::PopupMenu && parent
        && parent->role() == QAccessible::ComboBox;
}

// The document node is the top of, the page's or a frame's.
QAccessibleInterface *documentOf(QAccessibleInterface *node)
{
    QAccessibleInterface *found = nullptr;
    for (QAccessibleInterface *n = node; n && PageAccessibilityBus::viewOf(n); n = n->parent()) {
        if (isDocument(n))
            found = n;
    }
    return found;
}

int indexInParent(QAccessibleInterface *node, QAccessibleInterface *parent)
{
    const int count = parent->childCount();
    for (int i = 0; i < count; ++i) {
        if (parent->child(i) == node)
            return i;
    }
    return -1;
}

// The piece of its parent's text that stands for node, when node is one of a page's children
// with a character there.
const pagetext::Piece *pieceInParent(
    QAccessibleInterface *node, QAccessibleInterface *parent, const pagetext::Text &text)
{
    const int index = indexInParent(node, parent);
    for (const pagetext::Piece &piece : text.pieces) {
        if (piece.child == index && piece.embedded)
            return &piece;
    }
    return nullptr;
}

QAccessibleInterface *embeddingParent(QAccessibleInterface *node)
{
    if (pagetext::isTextRun(node) || kindOf(node) == Kind::Area)
        return nullptr;
    QAccessibleInterface *parent = node->parent();
    return parent && kindOf(parent) != Kind::Other ? parent : nullptr;
}

QString tagOf(QAccessibleInterface *node, int level)
{
    switch (node->role()) {
    case QAccessible::Heading:
        if (isTableCaption(node))
            return QStringLiteral("caption");
        return level > 0 ? QStringLiteral("h%1").arg(level) : QString();
    case QAccessible::Paragraph:
        return QStringLiteral("p");
    case QAccessible::Link:
        return QStringLiteral("a");
    case QAccessible::Graphic:
        return QStringLiteral("img");
    case QAccessible::Table:
        return QStringLiteral("table");
    case QAccessible::Row:
        return QStringLiteral("tr");
    case QAccessible::Cell:
        return QStringLiteral("td");
    case QAccessible::ColumnHeader:
    case QAccessible::RowHeader:
        return QStringLiteral("th");
    case QAccessible::List:
        return QStringLiteral("ul");
    case QAccessible::ListItem:
        return QStringLiteral("li");
    case QAccessible::ComboBox:
        return QStringLiteral("select");
    case QAccessible::MenuItem:
        return node->parent() && isListBox(node->parent()) ? QStringLiteral("option") : QString();
    case QAccessible::Button:
        return QStringLiteral("button");
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::EditableText:
        return QStringLiteral("input");
    case QAccessible::Form:
        return QStringLiteral("form");
    case QAccessible::Separator:
        return pagetext::isTextRun(node) ? QStringLiteral("br") : QStringLiteral("hr");
    default:
        return QString();
    }
}

QString displayOf(QAccessibleInterface *node)
{
    switch (node->role()) {
    case QAccessible::ListItem:
        return QStringLiteral("list-item");
    case QAccessible::Table:
        return QStringLiteral("table");
    case QAccessible::Row:
        return QStringLiteral("table-row");
    case QAccessible::Cell:
    case QAccessible::ColumnHeader:
    case QAccessible::RowHeader:
        return QStringLiteral("table-cell");
    case QAccessible::WebDocument:
        return QString();
    default:
        if (pagetext::isTextRun(node))
            return QString();
        return pagetext::isInline(node) ? QStringLiteral("inline") : QStringLiteral("block");
    }
}

int levelOf(QAccessibleInterface *node)
{
    if (node->role() != QAccessible::Heading || isTableCaption(node))
        return 0;
    QWebEngineView *view = PageAccessibilityBus::viewOf(node);
    QAccessibleInterface *document = documentOf(node);
    return view && document ? PageOutline::of(view->page())->levelOf(node, document) : 0;
}

Attributes attributesOf(QAccessibleInterface *node)
{
    Attributes found;
    // A reader reads the page the way it reads a browser built on the same engine.
    found.insert(QStringLiteral("toolkit"), QStringLiteral("Chromium"));
    const int level = levelOf(node);
    if (level > 0)
        found.insert(QStringLiteral("level"), QString::number(level));
    if (const QString tag = tagOf(node, level); !tag.isEmpty())
        found.insert(QStringLiteral("tag"), tag);
    if (const QString display = displayOf(node); !display.isEmpty())
        found.insert(QStringLiteral("display"), display);
    if (QObject *object = node->object(); object && !object->objectName().isEmpty())
        found.insert(QStringLiteral("id"), object->objectName());
    if (pagetext::isCell(node)) {
        const pagetext::Grid grid = pagetext::gridOf(pagetext::tableOf(node));
        if (const auto [row, column] = grid.placeOf(node); row >= 0)
            found.insert(QStringLiteral("table-cell-index"),
                QString::number(row * std::max(1, grid.columns) + column));
    }
    return found;
}

QStringList interfacesOf(QAccessibleInterface *node)
{
    QStringList found {AccessibleName, QStringLiteral("org.a11y.atspi.Component")};
    if (node->actionInterface() || node->valueInterface())
        found << QStringLiteral("org.a11y.atspi.Action");
    found << TextName << HypertextName;
    if (kindOf(node) != Kind::Page)
        return embeddingParent(node) ? found << HyperlinkName : found;
    if (node->editableTextInterface())
        found << QStringLiteral("org.a11y.atspi.EditableText");
    if (node->valueInterface())
        found << QStringLiteral("org.a11y.atspi.Value");
    // The engine's own table answers leave the table empty: a reader gets this one's.
    if (node->role() == QAccessible::Table)
        found << TableName;
    if (pagetext::isCell(node) && pagetext::tableOf(node))
        found << TableCellName;
    if (embeddingParent(node))
        found << HyperlinkName;
    if (isDocument(node))
        found << DocumentName << CollectionName;
    if (isListBox(node))
        found << SelectionName;
    return found;
}

QString pathOf(QAccessibleInterface *node)
{
    return node ? ObjectPrefix + QString::number(QAccessible::uniqueId(node)) : NullPath;
}

QVariant referenceTo(QAccessibleInterface *node, const QDBusConnection &connection)
{
    return QVariant::fromValue(
        AtspiReference {connection.baseService(), QDBusObjectPath(pathOf(node))});
}

QVariant linkTo(QAccessibleInterface *node, const QDBusConnection &connection)
{
    const QString path
        = node ? LinkPrefix + QString::number(QAccessible::uniqueId(node)) : NullPath;
    return QVariant::fromValue(AtspiReference {connection.baseService(), QDBusObjectPath(path)});
}

QVariant referencesTo(
    const std::vector<QAccessibleInterface *> &nodes, const QDBusConnection &connection)
{
    QList<AtspiReference> found;
    for (QAccessibleInterface *node : nodes)
        found.append({connection.baseService(), QDBusObjectPath(pathOf(node))});
    return QVariant::fromValue(found);
}

// Where the caret of a reader's browsing stands: put by the reader, until the reader is told of
// the focus moving; otherwise at the start of what the reader was told has the focus.
struct Caret
{
    QAccessible::Id node = 0;
    int offset = 0;
    QAccessible::Id focusThen = 0;
};

Caret &caret()
{
    static Caret place;
    return place;
}

QAccessible::Id &told()
{
    static QAccessible::Id node = 0;
    return node;
}

// A reader coming to a page from elsewhere, told of the page's document having the focus while
// the engine's focus is in the page already: the document has the reader's focus, and the page
// no caret, until the reader has taken the page in. It has once it has asked where the caret is
// in the document, and then kept still of the document a while.
class Awaiting : public QObject
{
public:
    static Awaiting &one()
    {
        static Awaiting *reader = new Awaiting;
        return *reader;
    }

    void start(QAccessibleInterface *document, std::function<void()> read)
    {
        m_read = std::move(read);
        m_asked = false;
        m_document = document ? QAccessible::uniqueId(document) : 0;
        m_view = m_area = 0;
        QAccessibleInterface *view = document ? document->parent() : nullptr;
        if (view && kindOf(view) == Kind::View) {
            m_view = QAccessible::uniqueId(view);
            if (QAccessibleInterface *area = view->parent())
                m_area = QAccessible::uniqueId(area);
        }
        m_quiet.stop();
        if (m_document)
            m_enough.start(UnaskedMs);
        else
            m_enough.stop();
    }

    bool isDocument(QAccessibleInterface *node) const
    {
        return m_document && QAccessible::uniqueId(node) == m_document;
    }
    // The document, its view or its area.
    bool holds(QAccessibleInterface *node) const
    {
        const QAccessible::Id id = QAccessible::uniqueId(node);
        return m_document && (id == m_document || id == m_view || id == m_area);
    }
    // The reader asked of the document, its view or its area.
    void asked(bool caret)
    {
        if (caret && !m_asked) {
            m_asked = true;
            m_enough.start(AskedMs);
        }
        if (m_asked)
            m_quiet.start(QuietMs);
    }

private:
    Awaiting()
        : QObject(QCoreApplication::instance())
    {
        for (QTimer *timer : {&m_quiet, &m_enough}) {
            timer->setSingleShot(true);
            connect(timer, &QTimer::timeout, this, &Awaiting::done);
        }
    }

    void done()
    {
        m_quiet.stop();
        m_enough.stop();
        m_document = m_view = m_area = 0;
        if (const std::function<void()> read = std::exchange(m_read, {}))
            read();
    }

    // How long the reader is waited for at most, before and after its first question, and how
    // long it keeps still once it has taken the page in.
    static constexpr int UnaskedMs = 500;
    static constexpr int AskedMs = 1500;
    static constexpr int QuietMs = 150;
    QAccessible::Id m_document = 0;
    QAccessible::Id m_view = 0;
    QAccessible::Id m_area = 0;
    bool m_asked = false;
    std::function<void()> m_read;
    QTimer m_quiet;
    QTimer m_enough;
};

std::pair<QAccessibleInterface *, int> caretPlace()
{
    const Caret &place = caret();
    if (place.node && place.focusThen == told()) {
        if (QAccessibleInterface *at = QAccessible::accessibleInterface(place.node))
            return {at, place.offset};
    }
    return {told() ? QAccessible::accessibleInterface(told()) : nullptr, 0};
}

int caretOffsetIn(QAccessibleInterface *node, const pagetext::Text &text)
{
    const auto [at, offset] = caretPlace();
    const int found = pagetext::offsetOf(node, text, at, offset);
    if (found >= 0)
        return found;
    return isDocument(node) ? 0 : -1;
}

QRect inCoordinates(QAccessibleInterface *node, QRect rect, uint coordinates)
{
    if (coordinates == 1) { // the window's
        if (QWebEngineView *view = PageAccessibilityBus::viewOf(node))
            rect.translate(-view->window()->mapToGlobal(QPoint(0, 0)));
    } else if (coordinates == 2) { // the parent's
        if (QAccessibleInterface *parent = node->parent())
            rect.translate(-parent->rect().topLeft());
    }
    return rect;
}

Unit unitOfBoundary(uint boundary)
{
    switch (boundary) {
    case 0:
        return Unit::Character;
    case 1:
    case 2:
        return Unit::Word;
    case 3:
    case 4:
        return Unit::Sentence;
    default:
        return Unit::Line;
    }
}

Unit unitOfGranularity(uint granularity)
{
    switch (granularity) {
    case 0:
        return Unit::Character;
    case 1:
        return Unit::Word;
    case 2:
        return Unit::Sentence;
    default:
        return Unit::Line;
    }
}

// A reader's search of the page (AT-SPI's match rule).
struct Rule
{
    QList<int> states;
    int stateMatch = 0;
    Attributes attributes;
    int attributeMatch = 0;
    QList<int> roles;
    int roleMatch = 0;
    QStringList interfaces;
    int interfaceMatch = 0;
    bool invert = false;
};

bool readRule(const QVariant &argument, Rule &rule)
{
    if (!argument.canConvert<QDBusArgument>())
        return false;
    const QDBusArgument in = argument.value<QDBusArgument>();
    if (in.currentSignature() != QLatin1String("(aiia{ss}iaiiasib)"))
        return false;
    in.beginStructure();
    in >> rule.states >> rule.stateMatch >> rule.attributes >> rule.attributeMatch >> rule.roles
        >> rule.roleMatch >> rule.interfaces >> rule.interfaceMatch >> rule.invert;
    in.endStructure();
    return true;
}

// The numbers whose bits are set in bits, a set of 32-bit words.
QList<int> bitsOf(const QList<int> &bits)
{
    QList<int> found;
    for (int word = 0; word < bits.size(); ++word) {
        for (int bit = 0; bit < 32; ++bit) {
            if (quint32(bits[word]) & (quint32(1) << bit))
                found.append(word * 32 + bit);
        }
    }
    return found;
}

template<typename T> bool matches(const QList<T> &wanted, const QList<T> &have, int how)
{
    if (wanted.isEmpty())
        return how != MatchEmpty || have.isEmpty();
    switch (how) {
    case MatchAll:
        return std::all_of(
            wanted.begin(), wanted.end(), [&have](const T &value) { return have.contains(value); });
    case MatchAny:
        return std::any_of(
            wanted.begin(), wanted.end(), [&have](const T &value) { return have.contains(value); });
    case MatchNone:
        return std::none_of(
            wanted.begin(), wanted.end(), [&have](const T &value) { return have.contains(value); });
    case MatchEmpty:
        return have.isEmpty();
    default:
        return true;
    }
}

bool matchesAttributes(const Attributes &wanted, const Attributes &have, int how)
{
    if (wanted.isEmpty())
        return true;
    int equal = 0;
    for (auto it = wanted.begin(); it != wanted.end(); ++it) {
        if (have.value(it.key()) == it.value())
            ++equal;
    }
    switch (how) {
    case MatchAll:
        return equal == wanted.size();
    case MatchAny:
        return equal > 0;
    case MatchNone:
        return equal == 0;
    default:
        return true;
    }
}

bool matchesRule(
    QAccessibleInterface *node, const Rule &rule, const QList<int> &roles, const QList<int> &states)
{
    const Role role = roleOf(node);
    const QList<int> nodeRoles {int(role.number)};
    bool found = matches(roles, nodeRoles, rule.roleMatch)
        && matches(states, statesOf(node), rule.stateMatch)
        && (rule.attributes.isEmpty()
            || matchesAttributes(rule.attributes, attributesOf(node), rule.attributeMatch));
    if (found && !rule.interfaces.isEmpty()) {
        QStringList have;
        for (const QString &name : interfacesOf(node))
            have << name.section(QLatin1Char('.'), -1).toLower();
        QStringList wanted;
        for (const QString &name : rule.interfaces)
            wanted << name.section(QLatin1Char('.'), -1).toLower();
        found = matches(wanted, have, rule.interfaceMatch);
    }
    return found != rule.invert;
}

void collect(QAccessibleInterface *node, const Rule &rule, const QList<int> &roles,
    const QList<int> &states, std::vector<QAccessibleInterface *> &found, int depth)
{
    if (depth > 200)
        return;
    const int count = node->childCount();
    for (int i = 0; i < count; ++i) {
        QAccessibleInterface *child = node->child(i);
        if (!child)
            continue;
        if (matchesRule(child, rule, roles, states))
            found.push_back(child);
        collect(child, rule, roles, states, found, depth + 1);
    }
}

std::vector<QAccessibleInterface *> search(QAccessibleInterface *root, const Rule &rule)
{
    std::vector<QAccessibleInterface *> found;
    collect(root, rule, bitsOf(rule.roles), bitsOf(rule.states), found, 0);
    return found;
}

// The page's nodes before or after (in the order of the page) the one at the path.
std::vector<QAccessibleInterface *> around(const std::vector<QAccessibleInterface *> &all,
    QAccessibleInterface *root, QAccessibleInterface *from, bool after)
{
    // The order of the page: every node below the root, each before its children.
    std::vector<QAccessibleInterface *> order;
    std::function<void(QAccessibleInterface *, int)> walk = [&](QAccessibleInterface *n, int d) {
        if (d > 200)
            return;
        for (int i = 0; i < n->childCount(); ++i) {
            if (QAccessibleInterface *c = n->child(i)) {
                order.push_back(c);
                walk(c, d + 1);
            }
        }
    };
    walk(root, 0);
    const auto at = std::find(order.begin(), order.end(), from);
    std::vector<QAccessibleInterface *> found;
    for (QAccessibleInterface *node : all) {
        const auto position = std::find(order.begin(), order.end(), node);
        if (at == order.end() || (after ? position > at : position < at))
            found.push_back(node);
    }
    return found;
}

class Answer
{
public:
    Answer(const QDBusMessage &message, const QDBusConnection &connection)
        : m_message(message)
        , m_connection(connection)
    { }

    bool with(const QVariantList &values) const
    {
        m_connection.send(m_message.createReply(values));
        return true;
    }
    bool with(const QVariant &value) const { return with(QVariantList {value}); }
    bool withProperty(const QVariant &value) const
    {
        return with(QVariant::fromValue(QDBusVariant(value)));
    }
    bool refused() const
    {
        m_connection.send(m_message.createErrorReply(
            QDBusError::InvalidArgs, QStringLiteral("The arguments do not fit the call.")));
        return true;
    }
    QVariant argument(int index) const
    {
        const QVariantList all = m_message.arguments();
        return index < all.size() ? all.at(index) : QVariant();
    }
    int integer(int index) const { return argument(index).toInt(); }
    const QDBusConnection &connection() const { return m_connection; }
    const QDBusMessage &message() const { return m_message; }

private:
    QDBusMessage m_message;
    QDBusConnection m_connection;
};

QVariant stateSet(const QList<int> &states)
{
    QList<uint> words {0, 0};
    for (const int number : states)
        words[number / 32] |= 1u << (number % 32);
    return QVariant::fromValue(words);
}

bool answerAccessible(QAccessibleInterface *node, const QString &member, const Answer &answer)
{
    if (member == QLatin1String("GetState")) {
        if (!Awaiting::one().isDocument(node))
            return false;
        QList<int> states = statesOf(node);
        states << state::Focusable << state::Focused;
        return answer.with(stateSet(states));
    }
    if (member == QLatin1String("GetAttributes")) {
        // A heading's level is known once the page's headings have been read.
        if (node->role() == QAccessible::Heading && !isTableCaption(node)) {
            if (QWebEngineView *view = PageAccessibilityBus::viewOf(node)) {
                PageOutline *outline = PageOutline::of(view->page());
                if (!outline->known()) {
                    const QAccessible::Id id = QAccessible::uniqueId(node);
                    outline->whenKnown(outline, [answer, id] {
                        QAccessibleInterface *heading = QAccessible::accessibleInterface(id);
                        answer.with(QVariant::fromValue(
                            heading && heading->isValid() ? attributesOf(heading) : Attributes()));
                    });
                    return true;
                }
            }
        }
        return answer.with(QVariant::fromValue(attributesOf(node)));
    }
    if (member == QLatin1String("GetInterfaces"))
        return answer.with(interfacesOf(node));
    const Role role = roleOf(node);
    if (!role.number)
        return false;
    if (member == QLatin1String("GetRole"))
        return answer.with(role.number);
    if (member == QLatin1String("GetRoleName") || member == QLatin1String("GetLocalizedRoleName"))
        return answer.with(QString::fromLatin1(role.name));
    return false;
}

bool answerText(QAccessibleInterface *node, const QString &member, const Answer &answer)
{
    const pagetext::Text text = textFor(node);
    const int length = int(text.text.size());
    const auto answerRange = [&answer](const pagetext::Range &r, const QString &all) {
        return answer.with({all.mid(r.start, r.end - r.start), r.start, r.end});
    };
    if (member == QLatin1String("GetText")) {
        const int start = std::clamp(answer.integer(0), 0, length);
        int end = answer.integer(1);
        if (end < 0 || end > length)
            end = length;
        return answer.with(text.text.mid(start, std::max(0, end - start)));
    }
    if (member == QLatin1String("GetCharacterAtOffset")) {
        const int offset = answer.integer(0);
        return answer.with(
            offset >= 0 && offset < length ? int(text.text.at(offset).unicode()) : 0);
    }
    if (member == QLatin1String("GetTextAtOffset") || member == QLatin1String("GetTextBeforeOffset")
        || member == QLatin1String("GetTextAfterOffset")) {
        const int shift = member == QLatin1String("GetTextBeforeOffset") ? -1
            : member == QLatin1String("GetTextAfterOffset")              ? 1
                                                                         : 0;
        const Unit unit = unitOfBoundary(answer.argument(1).toUInt());
        return answerRange(pagetext::rangeAt(text, answer.integer(0), unit, shift), text.text);
    }
    if (member == QLatin1String("GetStringAtOffset")) {
        const Unit unit = unitOfGranularity(answer.argument(1).toUInt());
        return answerRange(pagetext::rangeAt(text, answer.integer(0), unit), text.text);
    }
    if (member == QLatin1String("GetAttributes") || member == QLatin1String("GetAttributeRun"))
        return answer.with({QVariant::fromValue(Attributes()), 0, length});
    if (member == QLatin1String("GetDefaultAttributes"))
        return answer.with(QVariant::fromValue(Attributes()));
    if (member == QLatin1String("GetDefaultAttributeSet"))
        return answer.with(QStringList());
    if (member == QLatin1String("GetAttributeValue"))
        return answer.with(QString());
    if (member == QLatin1String("GetCharacterExtents")
        || member == QLatin1String("GetRangeExtents")) {
        const bool ofRange = member == QLatin1String("GetRangeExtents");
        const int start = answer.integer(0);
        const int end = ofRange ? answer.integer(1) : start + 1;
        const uint coordinates = answer.argument(ofRange ? 2 : 1).toUInt();
        const QRect rect
            = inCoordinates(node, pagetext::extents(node, text, start, end), coordinates);
        return answer.with({rect.x(), rect.y(), rect.width(), rect.height()});
    }
    if (member == QLatin1String("GetOffsetAtPoint")) {
        QRect point(answer.integer(0), answer.integer(1), 1, 1);
        // Back to the screen's coordinates, which the node's rectangles are in.
        const QRect origin = inCoordinates(node, QRect(0, 0, 1, 1), answer.argument(2).toUInt());
        point.translate(-origin.topLeft());
        return answer.with(pagetext::offsetAt(node, text, point.topLeft()));
    }
    QAccessibleTextInterface *edited = editedText(node);
    if (member == QLatin1String("GetNSelections"))
        return answer.with(edited ? edited->selectionCount() : 0);
    if (member == QLatin1String("GetSelection")) {
        int start = 0;
        int end = 0;
        if (edited)
            edited->selection(answer.integer(0), &start, &end);
        return answer.with({start, end});
    }
    if (member == QLatin1String("SetCaretOffset")) {
        const int offset = std::clamp(answer.integer(0), 0, length);
        if (edited)
            edited->setCursorPosition(offset);
        else
            caret() = {QAccessible::uniqueId(node), offset, told()};
        return answer.with(true);
    }
    if (edited && member == QLatin1String("SetSelection")) {
        edited->setSelection(answer.integer(0), answer.integer(1), answer.integer(2));
        return answer.with(true);
    }
    if (edited && member == QLatin1String("AddSelection")) {
        edited->addSelection(answer.integer(0), answer.integer(1));
        return answer.with(true);
    }
    if (edited && member == QLatin1String("RemoveSelection")) {
        edited->removeSelection(answer.integer(0));
        return answer.with(true);
    }
    if (member == QLatin1String("AddSelection") || member == QLatin1String("RemoveSelection")
        || member == QLatin1String("SetSelection") || member == QLatin1String("ScrollSubstringTo")
        || member == QLatin1String("ScrollSubstringToPoint"))
        return answer.with(false);
    return false;
}

bool answerHypertext(QAccessibleInterface *node, const QString &member, const Answer &answer)
{
    const pagetext::Text text = textFor(node);
    const std::vector<const pagetext::Piece *> links = text.embedded();
    if (member == QLatin1String("GetNLinks"))
        return answer.with(int(links.size()));
    if (member == QLatin1String("GetLink")) {
        const int index = answer.integer(0);
        if (index < 0 || index >= int(links.size()))
            return answer.with(linkTo(nullptr, answer.connection()));
        return answer.with(linkTo(node->child(links[index]->child), answer.connection()));
    }
    if (member == QLatin1String("GetLinkIndex")) {
        const int offset = answer.integer(0);
        for (size_t i = 0; i < links.size(); ++i) {
            if (links[i]->start == offset)
                return answer.with(int(i));
        }
        return answer.with(-1);
    }
    return false;
}

bool answerHyperlink(QAccessibleInterface *node, const QString &member, const Answer &answer)
{
    if (member == QLatin1String("GetObject"))
        return answer.with(
            referenceTo(answer.integer(0) == 0 ? node : nullptr, answer.connection()));
    if (member == QLatin1String("GetURI"))
        return answer.with(QString());
    if (member == QLatin1String("IsValid"))
        return answer.with(true);
    return false;
}

Attributes documentAttributes(QAccessibleInterface *node)
{
    Attributes found;
    found.insert(QStringLiteral("MimeType"), QStringLiteral("text/html"));
    found.insert(QStringLiteral("DocType"), QStringLiteral("html"));
    // The page's own address; a frame's document is not the page's.
    QWebEngineView *view = PageAccessibilityBus::viewOf(node);
    QAccessibleInterface *parent = node->parent();
    if (view && !(parent && PageAccessibilityBus::viewOf(parent))) {
        const QString url = view->page()->url().toString();
        found.insert(QStringLiteral("DocURL"), url);
        found.insert(QStringLiteral("URI"), url);
    }
    return found;
}

bool answerDocument(QAccessibleInterface *node, const QString &member, const Answer &answer)
{
    if (member == QLatin1String("GetLocale"))
        return answer.with(QString());
    if (member == QLatin1String("GetAttributes"))
        return answer.with(QVariant::fromValue(documentAttributes(node)));
    if (member == QLatin1String("GetAttributeValue"))
        return answer.with(documentAttributes(node).value(answer.argument(0).toString()));
    return false;
}

bool answerCollection(QAccessibleInterface *node, const QString &member, const Answer &answer)
{
    if (member == QLatin1String("GetActiveDescendant"))
        return answer.with(referenceTo(nullptr, answer.connection()));
    const bool from = member == QLatin1String("GetMatchesFrom");
    const bool to = member == QLatin1String("GetMatchesTo");
    if (member != QLatin1String("GetMatches") && !from && !to)
        return false;
    const int ruleAt = from || to ? 1 : 0;
    Rule rule;
    if (!readRule(answer.argument(ruleAt), rule))
        return answer.refused();
    const uint sort = answer.argument(ruleAt + 1).toUInt();
    const int count = answer.integer(from ? ruleAt + 3 : to ? ruleAt + 4 : ruleAt + 2);
    QAccessibleInterface *current = nullptr;
    if (from || to) {
        const QString path = answer.argument(0).value<QDBusObjectPath>().path();
        if (path.startsWith(ObjectPrefix))
            current = QAccessible::accessibleInterface(path.mid(ObjectPrefix.size()).toUInt());
    }
    const QAccessible::Id id = QAccessible::uniqueId(node);
    const QAccessible::Id currentId = current ? QAccessible::uniqueId(current) : 0;
    const auto reply = [answer, rule, sort, count, id, currentId, from, to] {
        QAccessibleInterface *root = QAccessible::accessibleInterface(id);
        std::vector<QAccessibleInterface *> found;
        if (root && root->isValid()) {
            found = search(root, rule);
            if (from || to) {
                QAccessibleInterface *at
                    = currentId ? QAccessible::accessibleInterface(currentId) : nullptr;
                found = around(found, root, at, from);
            }
        }
        if (sort == SortReverseCanonical)
            std::reverse(found.begin(), found.end());
        if (count > 0 && int(found.size()) > count)
            found.resize(count);
        answer.with(referencesTo(found, answer.connection()));
    };
    // A search by a heading's level waits for the levels to be known.
    QWebEngineView *view = PageAccessibilityBus::viewOf(node);
    if (view && rule.attributes.contains(QStringLiteral("level"))) {
        PageOutline *outline = PageOutline::of(view->page());
        outline->whenKnown(outline, reply);
        return true;
    }
    reply();
    return true;
}

std::vector<QAccessibleInterface *> selectedOf(QAccessibleInterface *node)
{
    std::vector<QAccessibleInterface *> found;
    const int count = node->childCount();
    for (int i = 0; i < count; ++i) {
        QAccessibleInterface *child = node->child(i);
        // A list box's chosen entry is in its list; the list is the box's.
        if (child && (node->role() == QAccessible::ComboBox || child->state().selected))
            found.push_back(child);
    }
    return found;
}

bool answerSelection(QAccessibleInterface *node, const QString &member, const Answer &answer)
{
    const std::vector<QAccessibleInterface *> selected = selectedOf(node);
    if (member == QLatin1String("GetSelectedChild")) {
        const int index = answer.integer(0);
        return answer.with(
            referenceTo(index >= 0 && index < int(selected.size()) ? selected[index] : nullptr,
                answer.connection()));
    }
    if (member == QLatin1String("IsChildSelected")) {
        QAccessibleInterface *child = node->child(answer.integer(0));
        return answer.with(
            child && std::find(selected.begin(), selected.end(), child) != selected.end());
    }
    if (member == QLatin1String("SelectChild") || member == QLatin1String("DeselectChild")
        || member == QLatin1String("DeselectSelectedChild") || member == QLatin1String("SelectAll")
        || member == QLatin1String("ClearSelection"))
        return answer.with(false);
    return false;
}

QAccessibleInterface *captionOf(QAccessibleInterface *table)
{
    const int count = table->childCount();
    for (int i = 0; i < count; ++i) {
        QAccessibleInterface *child = table->child(i);
        if (child && isTableCaption(child))
            return child;
    }
    return nullptr;
}

bool answerTable(QAccessibleInterface *node, const QString &member, const Answer &answer)
{
    const pagetext::Grid grid = pagetext::gridOf(node);
    const int columns = std::max(1, grid.columns);
    const auto cellAtIndex = [&grid, columns](int index) {
        return index < 0 ? std::pair<int, int> {-1, -1}
                         : std::pair<int, int> {index / columns, index % columns};
    };
    if (member == QLatin1String("GetAccessibleAt"))
        return answer.with(
            referenceTo(grid.cellAt(answer.integer(0), answer.integer(1)), answer.connection()));
    if (member == QLatin1String("GetIndexAt")) {
        const bool there = grid.cellAt(answer.integer(0), answer.integer(1));
        return answer.with(there ? answer.integer(0) * columns + answer.integer(1) : -1);
    }
    if (member == QLatin1String("GetRowAtIndex"))
        return answer.with(cellAtIndex(answer.integer(0)).first);
    if (member == QLatin1String("GetColumnAtIndex"))
        return answer.with(cellAtIndex(answer.integer(0)).second);
    if (member == QLatin1String("GetRowColumnExtentsAtIndex")) {
        const auto [row, column] = cellAtIndex(answer.integer(0));
        const bool there = grid.cellAt(row, column);
        return answer.with({there, row, column, there ? 1 : 0, there ? 1 : 0, false});
    }
    if (member == QLatin1String("GetRowExtentAt") || member == QLatin1String("GetColumnExtentAt"))
        return answer.with(grid.cellAt(answer.integer(0), answer.integer(1)) ? 1 : 0);
    if (member == QLatin1String("GetRowDescription")
        || member == QLatin1String("GetColumnDescription"))
        return answer.with(QString());
    if (member == QLatin1String("GetRowHeader")) {
        QAccessibleInterface *first = grid.cellAt(answer.integer(0), 0);
        return answer.with(
            referenceTo(first && first->role() == QAccessible::RowHeader ? first : nullptr,
                answer.connection()));
    }
    if (member == QLatin1String("GetColumnHeader")) {
        QAccessibleInterface *top = grid.cellAt(0, answer.integer(0));
        return answer.with(referenceTo(
            top && top->role() == QAccessible::ColumnHeader ? top : nullptr, answer.connection()));
    }
    if (member == QLatin1String("GetSelectedRows") || member == QLatin1String("GetSelectedColumns"))
        return answer.with(QVariant::fromValue(QList<int>()));
    if (member.startsWith(QLatin1String("Is")) || member.startsWith(QLatin1String("Add"))
        || member.startsWith(QLatin1String("Remove")))
        return answer.with(false);
    return false;
}

bool answerTableCell(QAccessibleInterface *node, const QString &member, const Answer &answer)
{
    if (member != QLatin1String("GetRowColumnSpan"))
        return false;
    const auto [row, column] = pagetext::gridOf(pagetext::tableOf(node)).placeOf(node);
    return answer.with({row >= 0, row, column, 1, 1});
}

bool answerProperty(QAccessibleInterface *node, const Answer &answer)
{
    const QString interface = answer.argument(0).toString();
    const QString name = answer.argument(1).toString();
    if (interface == TextName) {
        const pagetext::Text text = textFor(node);
        if (name == QLatin1String("CharacterCount"))
            return answer.withProperty(int(text.text.size()));
        if (name == QLatin1String("CaretOffset")) {
            Awaiting &reader = Awaiting::one();
            if (reader.isDocument(node)) {
                reader.asked(true);
                return answer.withProperty(int(text.text.size()));
            }
            if (reader.holds(node))
                return answer.withProperty(-1);
            if (QAccessibleTextInterface *edited = editedText(node))
                return answer.withProperty(edited->cursorPosition());
            return answer.withProperty(caretOffsetIn(node, text));
        }
    }
    if (interface == HyperlinkName) {
        QAccessibleInterface *parent = embeddingParent(node);
        const pagetext::Text text = textFor(parent);
        const pagetext::Piece *piece = parent ? pieceInParent(node, parent, text) : nullptr;
        if (name == QLatin1String("NAnchors"))
            return answer.withProperty(QVariant::fromValue(qint16(1)));
        if (name == QLatin1String("StartIndex"))
            return answer.withProperty(piece ? piece->start : -1);
        if (name == QLatin1String("EndIndex"))
            return answer.withProperty(piece ? piece->end : -1);
    }
    if (interface == DocumentName && isDocument(node)) {
        if (name == QLatin1String("CurrentPageNumber") || name == QLatin1String("PageCount"))
            return answer.withProperty(0);
    }
    if (interface == TableName && node->role() == QAccessible::Table) {
        const pagetext::Grid grid = pagetext::gridOf(node);
        if (name == QLatin1String("NRows"))
            return answer.withProperty(int(grid.rows.size()));
        if (name == QLatin1String("NColumns"))
            return answer.withProperty(grid.columns);
        if (name == QLatin1String("Caption"))
            return answer.withProperty(referenceTo(captionOf(node), answer.connection()));
        if (name == QLatin1String("Summary"))
            return answer.withProperty(referenceTo(nullptr, answer.connection()));
        if (name == QLatin1String("NSelectedRows") || name == QLatin1String("NSelectedColumns"))
            return answer.withProperty(0);
    }
    if (interface == TableCellName && pagetext::isCell(node)) {
        QAccessibleInterface *table = pagetext::tableOf(node);
        const auto [row, column] = pagetext::gridOf(table).placeOf(node);
        if (name == QLatin1String("Position"))
            return answer.withProperty(QVariant::fromValue(AtspiPlace {row, column}));
        if (name == QLatin1String("RowSpan") || name == QLatin1String("ColumnSpan"))
            return answer.withProperty(1);
        if (name == QLatin1String("Table"))
            return answer.withProperty(referenceTo(table, answer.connection()));
    }
    if (interface == SelectionName && isListBox(node)) {
        if (name == QLatin1String("NSelectedChildren"))
            return answer.withProperty(int(selectedOf(node).size()));
    }
    return false;
}

} // namespace

// Qt's bridge on the bus: its place becomes this one's as soon as it is there.
class BridgeWatch : public QAccessible::ActivationObserver
{
public:
    void accessibilityActiveChanged(bool active) override
    {
        if (active)
            look(0);
    }

    static void look(int attempt)
    {
        if (!QCoreApplication::instance())
            return;
        // After the bridge has made its place: it does so right after it tells of the change.
        QTimer::singleShot(attempt == 0 ? 0 : 200, QCoreApplication::instance(), [attempt] {
            if (!PageAccessibilityBus::takePlace() && attempt < 50)
                look(attempt + 1);
        });
    }
};

void PageAccessibilityBus::focusTold(QAccessibleInterface *node)
{
    told() = node ? QAccessible::uniqueId(node) : 0;
}

QAccessible::Id PageAccessibilityBus::toldFocus()
{
    return told();
}

void PageAccessibilityBus::awaitReader(QAccessibleInterface *document, std::function<void()> read)
{
    Awaiting::one().start(document, std::move(read));
}

void PageAccessibilityBus::tell(
    QAccessibleInterface *node, const QString &event, const QString &detail, int detail1)
{
    QDBusConnection bus(QStringLiteral("a11y"));
    if (!node || !bus.isConnected())
        return;
    const QString path = pathOf(node);
    QDBusMessage signal
        = QDBusMessage::createSignal(path, QStringLiteral("org.a11y.atspi.Event.Object"), event);
    const QVariant source = referenceTo(node, bus);
    signal.setArguments({detail, detail1, 0, QVariant::fromValue(QDBusVariant(source)),
        QVariant::fromValue(AtspiReference {bus.baseService(),
            QDBusObjectPath(QStringLiteral("/org/a11y/atspi/accessible/root"))})});
    bus.send(signal);
}

void PageAccessibilityBus::start()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    qDBusRegisterMetaType<AtspiReference>();
    qDBusRegisterMetaType<QList<AtspiReference>>();
    qDBusRegisterMetaType<Attributes>();
    qDBusRegisterMetaType<QList<uint>>();
    qDBusRegisterMetaType<AtspiPlace>();
    static BridgeWatch *watch = new BridgeWatch;
    QAccessible::installActivationObserver(watch);
    if (QAccessible::isActive())
        BridgeWatch::look(0);
}

bool PageAccessibilityBus::takePlace()
{
    // Qt's bridge names its connection to the accessibility bus so.
    QDBusConnection bus(QStringLiteral("a11y"));
    if (!bus.isConnected())
        return false;
    QObject *there = bus.objectRegisteredAt(ObjectsPath);
    if (!there)
        return false;
    if (dynamic_cast<PageAccessibilityBus *>(there))
        return true;
    auto *bridge = qobject_cast<QDBusVirtualObject *>(there);
    if (!bridge)
        return true; // not Qt's bridge: left as it is
    auto *front = new PageAccessibilityBus(bridge);
    bus.unregisterObject(ObjectsPath, QDBusConnection::UnregisterTree);
    if (!bus.registerVirtualObject(ObjectsPath, front, QDBusConnection::SubPath)) {
        bus.registerVirtualObject(ObjectsPath, bridge, QDBusConnection::SubPath);
        delete front;
    }
    return true;
}

PageAccessibilityBus::PageAccessibilityBus(QDBusVirtualObject *bridge)
    : QDBusVirtualObject(bridge)
    , m_bridge(bridge)
{ }

QWebEngineView *PageAccessibilityBus::viewOf(QAccessibleInterface *node)
{
    if (!node)
        return nullptr;
    if (QObject *object = node->object()) {
        if (object->isWidgetType())
            return nullptr;
        for (QObject *o = object->parent(); o; o = o->parent()) {
            if (o->isWidgetType())
                return qobject_cast<QWebEngineView *>(o);
        }
    }
    int depth = 0;
    for (QAccessibleInterface *n = node->parent(); n && depth < 200; n = n->parent(), ++depth) {
        if (n->role() == QAccessible::Application)
            return nullptr;
        if (QObject *object = n->object(); object && object->isWidgetType())
            return qobject_cast<QWebEngineView *>(object);
    }
    return nullptr;
}

QString PageAccessibilityBus::introspect(const QString &path) const
{
    return m_bridge ? m_bridge->introspect(path) : QString();
}

bool PageAccessibilityBus::handleMessage(
    const QDBusMessage &message, const QDBusConnection &connection)
{
    if (!m_bridge)
        return false;
    const QString path = message.path();
    const bool link = path.startsWith(LinkPrefix);
    QAccessibleInterface *node = nullptr;
    Kind kind = Kind::Other;
    if (path.startsWith(ObjectPrefix)) {
        bool number = false;
        const QAccessible::Id id
            = path.mid(link ? LinkPrefix.size() : ObjectPrefix.size()).toUInt(&number);
        node = number ? QAccessible::accessibleInterface(id) : nullptr;
        kind = node && node->isValid() ? kindOf(node) : Kind::Other;
    }
    const Answer answer(message, connection);
    const QString interface = message.interface();
    const QString member = message.member();
    if (kind != Kind::Other && Awaiting::one().holds(node))
        Awaiting::one().asked(false);
    if (link) {
        const bool answered = kind != Kind::Other && embeddingParent(node)
            && (interface == HyperlinkName
                    ? answerHyperlink(node, member, answer)
                    : interface == PropertiesName && answerProperty(node, answer));
        if (!answered)
            connection.send(message.createErrorReply(
                QDBusError::UnknownObject, QStringLiteral("The link is gone.")));
        return true;
    }
    bool answered = false;
    if (kind == Kind::Page) {
        if (interface == AccessibleName)
            answered = answerAccessible(node, member, answer);
        else if (interface == TextName)
            answered = answerText(node, member, answer);
        else if (interface == HypertextName)
            answered = answerHypertext(node, member, answer);
        else if (interface == HyperlinkName && embeddingParent(node))
            answered = answerHyperlink(node, member, answer);
        else if (interface == DocumentName && isDocument(node))
            answered = answerDocument(node, member, answer);
        else if (interface == CollectionName && isDocument(node))
            answered = answerCollection(node, member, answer);
        else if (interface == SelectionName && isListBox(node))
            answered = answerSelection(node, member, answer);
        else if (interface == TableName && node->role() == QAccessible::Table)
            answered = answerTable(node, member, answer);
        else if (interface == TableCellName && pagetext::isCell(node))
            answered = answerTableCell(node, member, answer);
        else if (interface == PropertiesName && member == QLatin1String("Get"))
            answered = answerProperty(node, answer);
    } else if (kind != Kind::Other) {
        // The view and the area: Qt's, with the text that holds the page.
        if (interface == AccessibleName && member == QLatin1String("GetInterfaces"))
            answered = answer.with(interfacesOf(node));
        else if (interface == TextName)
            answered = answerText(node, member, answer);
        else if (interface == HypertextName)
            answered = answerHypertext(node, member, answer);
        else if (interface == HyperlinkName && embeddingParent(node))
            answered = answerHyperlink(node, member, answer);
        else if (interface == PropertiesName && member == QLatin1String("Get"))
            answered = answerProperty(node, answer);
    }
    if (answered)
        return true;
    return m_bridge->handleMessage(message, connection);
}

} // namespace host::browser

#include "host/forms/textbox.h"

#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPalette>
#include <QSignalBlocker>
#include <QUrl>
#include <limits>

namespace host::design {

TextBox::TextBox(const QString &text, QWidget *parent)
    : QLineEdit(text, parent)
{
    // No length limit: the designer's MaxLength 0.
    setMaxLength(std::numeric_limits<int>::max());
    // A change made by the program (its text set, an undo called) leaves whatever history
    // QLineEdit kept: none after setText, the one edit undone after undo.
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (!m_inEvent) {
            m_holdsEdit = isUndoAvailable();
            m_lastEdit = Edit::Other;
        }
    });
}

void TextBox::setHideSelection(bool hide)
{
    m_hideSelection = hide;
}

TextBox::State TextBox::state() const
{
    return {text(), cursorPosition(), selectionStart(), selectionLength()};
}

bool TextBox::event(QEvent *event)
{
    // Every edit of the user's reaches the box as an event: keys, the input method, the mouse
    // (a middle-button paste, a drop) and the context menu with its actions.
    if (m_inEvent)
        return QLineEdit::event(event);
    const State before = state();
    Edit edit = Edit::Other;
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        if (modifiers == Qt::NoModifier && key->key() == Qt::Key_Backspace)
            edit = Edit::Backspace;
        else if (modifiers == Qt::NoModifier && key->key() == Qt::Key_Delete)
            edit = Edit::Delete;
        else if ((modifiers & ~Qt::ShiftModifier) == Qt::NoModifier && key->text().size() == 1
            && key->text().at(0).isPrint())
            edit = Edit::Typed;
    }
    m_inEvent = true;
    const bool result = QLineEdit::event(event);
    m_inEvent = false;
    const State after = state();
    if (after.text != before.text)
        edited(before, edit);
    else if (!(after == before))
        m_lastEdit = Edit::Other; // the cursor or the selection moved: the next edit is new
    return result;
}

void TextBox::edited(const State &before, Edit edit)
{
    if (isRedoAvailable()) {
        // An undo: what is left before it is nothing, as the history held one edit.
        m_holdsEdit = isUndoAvailable();
        m_lastEdit = Edit::Other;
        return;
    }
    // Keys typed one after another, or Backspace or Delete pressed one after another, with the
    // cursor where the last left it, are one edit, as QLineEdit counts them too; anything else
    // begins a new one.
    const bool goesOn = edit != Edit::Other && edit == m_lastEdit && before.selectionLength == 0;
    if (!goesOn && m_holdsEdit)
        keepOnly(before);
    m_holdsEdit = true;
    m_lastEdit = edit;
}

void TextBox::keepOnly(const State &before)
{
    const State after = state();
    // The changed part, found around the cursor: the text after the cursor is the same before
    // and after a change made at the cursor.
    const int common = int(std::min(before.text.size(), after.text.size()));
    int suffix = 0;
    while (suffix < common
        && before.text.at(before.text.size() - 1 - suffix)
            == after.text.at(after.text.size() - 1 - suffix))
        ++suffix;
    suffix = std::min(suffix, int(after.text.size()) - after.cursor);
    int prefix = 0;
    while (prefix < common - suffix && before.text.at(prefix) == after.text.at(prefix))
        ++prefix;
    const int removed = int(before.text.size()) - prefix - suffix;
    const QString inserted = after.text.mid(prefix, after.text.size() - prefix - suffix);

    const QSignalBlocker quiet(this);
    m_inEvent = true;
    // setText forgets the history; the change made again through insert is its one edit.
    QLineEdit::setText(before.text);
    if (removed > 0)
        setSelection(prefix, removed);
    else
        setCursorPosition(prefix);
    insert(inserted);
    if (!(state() == after)) {
        if (after.selectionLength > 0)
            setSelection(after.cursor == after.selectionStart
                    ? after.selectionStart + after.selectionLength
                    : after.selectionStart,
                after.cursor == after.selectionStart ? -after.selectionLength
                                                     : after.selectionLength);
        else
            setCursorPosition(after.cursor);
        m_lastEdit = Edit::Other;
    }
    m_inEvent = false;
}

void TextBox::dropEvent(QDropEvent *event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty() || isReadOnly()) {
        QLineEdit::dropEvent(event);
        return;
    }
    // One edit, which Ctrl+Z takes back whole.
    selectAll();
    insert(urls.first().toString(QUrl::FullyEncoded));
    event->acceptProposedAction();
}

void TextBox::focusOutEvent(QFocusEvent *event)
{
    // QLineEdit keeps its selection on focus loss but paints it in the inactive colours, which
    // many styles make invisible; a box that shows its selection keeps the active colours.
    if (!m_hideSelection) {
        QPalette p = palette();
        p.setColor(QPalette::Inactive, QPalette::Highlight,
            p.color(QPalette::Active, QPalette::Highlight));
        p.setColor(QPalette::Inactive, QPalette::HighlightedText,
            p.color(QPalette::Active, QPalette::HighlightedText));
        setPalette(p);
    }
    // QLineEdit drops the selection when the focus goes by Tab or a click elsewhere; this box
    // keeps it, cursor end and all.
    const int start = selectionStart();
    const int length = selectionLength();
    const bool cursorAtStart = cursorPosition() == start;
    QLineEdit::focusOutEvent(event);
    if (!m_hideSelection && start >= 0 && !hasSelectedText()) {
        if (cursorAtStart)
            setSelection(start + length, -length);
        else
            setSelection(start, length);
    }
}

} // namespace host::design

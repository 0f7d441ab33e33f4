#include "host/forms/textbox.h"

#include <QPalette>
#include <limits>

namespace host::design {

TextBox::TextBox(const QString &text, QWidget *parent)
    : QLineEdit(text, parent)
{
    // No length limit: the designer's MaxLength 0.
    setMaxLength(std::numeric_limits<int>::max());
}

void TextBox::setHideSelection(bool hide)
{
    m_hideSelection = hide;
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

#pragma once

#include <QLineEdit>

namespace host::design {

// A one-line text box. It keeps one level of undo, as the designer's text box does: Ctrl+Z takes
// back the last edit, and QLineEdit's history, which would keep every edit ever made, holds that
// one edit only. A link or a file dropped on it takes the place of its text, as an address box
// takes one; dropped text goes where it is dropped.
class TextBox : public QLineEdit
{
    Q_OBJECT

public:
    explicit TextBox(const QString &text, QWidget *parent = nullptr);
    // HideSelection False: the selection stays visible when the box loses the focus.
    void setHideSelection(bool hide);

protected:
    bool event(QEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    struct State
    {
        QString text;
        int cursor = 0;
        int selectionStart = -1;
        int selectionLength = 0;
        bool operator==(const State &other) const
        {
            return text == other.text && cursor == other.cursor
                && selectionStart == other.selectionStart
                && selectionLength == other.selectionLength;
        }
    };
    // How an edit changed the text, for telling whether it goes on with the one before.
    enum class Edit { Other, Typed, Backspace, Delete };

    State state() const;
    void edited(const State &before, Edit edit);
    // Makes the history hold the change from before to the present text as its one edit.
    void keepOnly(const State &before);

    bool m_hideSelection = true;
    bool m_inEvent = false;
    // Whether the history holds an edit before the present one, and what that edit was.
    bool m_holdsEdit = false;
    Edit m_lastEdit = Edit::Other;
};

} // namespace host::design

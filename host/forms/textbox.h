#pragma once

#include <QLineEdit>

namespace host::design {

// A one-line text box.
class TextBox : public QLineEdit
{
    Q_OBJECT

public:
    explicit TextBox(const QString &text, QWidget *parent = nullptr);
    // HideSelection False: the selection stays visible when the box loses the focus.
    void setHideSelection(bool hide);

protected:
    void focusOutEvent(QFocusEvent *event) override;

private:
    bool m_hideSelection = true;
};

} // namespace host::design

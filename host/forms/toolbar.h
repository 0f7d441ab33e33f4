#pragma once

#include <QFrame>
#include <QString>
#include <QToolButton>
#include <vector>

namespace host::design {

// A keyed toolbar button: the Button argument of the toolbar's ButtonClick.
struct Button
{
    QString Key;
    QString Caption;
    QString ToolTip;
    QString Image; // the key of its picture
};

// A toolbar of push buttons, each showing its picture above its caption, that reports a click
// by the clicked button; other controls can be placed inside it.
class Toolbar : public QFrame
{
    Q_OBJECT

public:
    explicit Toolbar(QWidget *parent = nullptr);
    // Adds a button of width by height twips at the toolbar's left, after the last one.
    QToolButton *addButton(const Button &button, int width, int height);
    const std::vector<Button> &buttons() const { return m_buttons; }
    QToolButton *buttonWidget(const QString &key) const;

signals:
    void ButtonClick(const host::design::Button &button);

private:
    std::vector<Button> m_buttons;
    std::vector<QToolButton *> m_widgets;
    int m_nextLeft = 0;
};

} // namespace host::design

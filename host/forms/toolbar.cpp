#include "host/forms/toolbar.h"

#include "host/forms/design.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QIcon>

namespace host::design {

namespace {

// A screen reader reads the toolbar as a tool bar, its buttons by their captions.
QAccessibleInterface *accessibleToolbar(const QString &className, QObject *object)
{
    if (className == QLatin1String("host::design::Toolbar") && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::ToolBar);
    return nullptr;
}

} // namespace

Toolbar::Toolbar(QWidget *parent)
    : QFrame(parent)
{
    static const bool accessible = [] {
        QAccessible::installFactory(accessibleToolbar);
        return true;
    }();
    Q_UNUSED(accessible);
    setFrameStyle(QFrame::NoFrame);
    setAutoFillBackground(true);
    windowedControl(this);
}

QToolButton *Toolbar::addButton(const Button &button, int width, int height)
{
    auto *widget = new QToolButton(this);
    widget->setObjectName(button.Key);
    widget->setText(button.Caption);
    widget->setToolTip(button.ToolTip);
    widget->setIcon(QIcon(picture(QStringLiteral(":/toolbar/%1.svg").arg(button.Image), 32)));
    widget->setIconSize(QSize(32, 32));
    widget->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    widget->setAutoRaise(true);
    widget->setFocusPolicy(Qt::NoFocus);
    widget->setGeometry(twipsToPixels(m_nextLeft), 0, twipsToPixels(width), twipsToPixels(height));
    m_nextLeft += width;
    m_buttons.push_back(button);
    m_widgets.push_back(widget);
    const Button clicked = button;
    connect(widget, &QToolButton::clicked, this, [this, clicked] { emit ButtonClick(clicked); });
    return widget;
}

QToolButton *Toolbar::buttonWidget(const QString &key) const
{
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        if (m_buttons[i].Key == key)
            return m_widgets[i];
    }
    return nullptr;
}

} // namespace host::design

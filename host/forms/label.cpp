#include "host/forms/label.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace host::design {

namespace {

// A screen reader reads a label by its text. A label that lies wholly outside the controls
// that contain it can never be seen, so a reader is told it is not showing either.
class AccessibleLabel : public QAccessibleWidget
{
public:
    explicit AccessibleLabel(Label *label)
        : QAccessibleWidget(label, QAccessible::StaticText)
    { }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return static_cast<QLabel *>(widget())->text();
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        if (widget()->isVisible() && widget()->visibleRegion().isEmpty()) {
            state.invisible = true;
            state.offscreen = true;
        }
        return state;
    }
};

QAccessibleInterface *accessibleLabel(const QString &className, QObject *object)
{
    if (className == QLatin1String("host::design::Label") && object->isWidgetType())
        return new AccessibleLabel(static_cast<Label *>(object));
    return nullptr;
}

} // namespace

Label::Label(const QString &caption, QWidget *parent)
    : QLabel(caption, parent)
{
    static const bool accessible = [] {
        QAccessible::installFactory(accessibleLabel);
        return true;
    }();
    Q_UNUSED(accessible);
    setWordWrap(true);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setAutoFillBackground(true);
    setFrameShape(QFrame::NoFrame);
    setTextFormat(Qt::PlainText);
    setFocusPolicy(Qt::NoFocus);
}

} // namespace host::design

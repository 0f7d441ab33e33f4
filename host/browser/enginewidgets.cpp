#include "host/browser/enginewidgets.h"

#include <QChildEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QWidget>

namespace host::browser {

EngineWidgets::EngineWidgets(QWidget *view)
    : QObject(view)
{
    follow(view);
    for (QWidget *child : view->findChildren<QWidget *>())
        follow(child);
}

void EngineWidgets::follow(QWidget *widget)
{
    widget->installEventFilter(this);
}

bool EngineWidgets::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ChildAdded:
        if (QObject *child = static_cast<QChildEvent *>(event)->child(); child->isWidgetType()) {
            auto *widget = static_cast<QWidget *>(child);
            follow(widget);
            emit widgetAdded(widget);
        }
        break;
    case QEvent::ShortcutOverride:
        emit shortcutOverride(static_cast<QKeyEvent *>(event));
        break;
    case QEvent::KeyPress:
        emit userActed();
        emit keyPressed(static_cast<QKeyEvent *>(event));
        break;
    case QEvent::MouseButtonPress:
    // Qt gives the page no press while a dialog of another window holds its renderer, only the
    // release: the user clicked all the same.
    case QEvent::MouseButtonRelease:
    case QEvent::TouchBegin:
        emit userActed();
        break;
    case QEvent::Drop:
        if (const QMimeData *data = static_cast<QDropEvent *>(event)->mimeData(); data->hasUrls())
            emit linksDropped(data->urls());
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace host::browser

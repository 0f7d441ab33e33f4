#include "host/lastwindow.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace host {

namespace {

const char KeptProperty[] = "quenzar1_hiddenToShowAgain";

bool counts(const QWidget *window)
{
    switch (window->windowType()) {
    case Qt::ToolTip:
    case Qt::Popup:
    case Qt::Desktop:
    case Qt::SplashScreen:
        return false;
    default:
        return true;
    }
}

// Whether every window window stands over is on the screen: a box that goes with the window it
// stands over went with it, and the program's end was that window's.
bool ownersShown(const QWidget *window)
{
    for (const QWidget *up = window->parentWidget(); up; up = up->parentWidget()) {
        up = up->window();
        if (!up->isVisible())
            return false;
    }
    return true;
}

} // namespace

LastWindowWatch::LastWindowWatch(std::function<void()> endProgram, QObject *parent)
    : QObject(parent)
    , m_endProgram(std::move(endProgram))
{
    qApp->installEventFilter(this);
}

LastWindowWatch::~LastWindowWatch()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

bool LastWindowWatch::eventFilter(QObject *watched, QEvent *event)
{
    // A window that goes is hidden by the program (its close, its destruction), never by the
    // window system: a minimized window is hidden spontaneously, and it is still there.
    if (event->type() == QEvent::Hide && !event->spontaneous() && watched->isWidgetType()) {
        const auto *window = static_cast<QWidget *>(watched);
        if (window->isWindow() && counts(window) && !window->property(KeptProperty).toBool()
            && ownersShown(window) && !anotherWindowShown(window) && m_endProgram)
            m_endProgram();
    }
    return QObject::eventFilter(watched, event);
}

bool anotherWindowShown(const QWidget *except)
{
    for (const QWidget *window : QApplication::topLevelWidgets()) {
        if (!counts(window))
            continue;
        bool shown = true;
        for (const QWidget *top = window; top && shown;
             top = top->parentWidget() ? top->parentWidget()->window() : nullptr)
            shown = top != except && top->isVisible();
        if (shown)
            return true;
    }
    return false;
}

void hideToShowAgain(QWidget *window)
{
    window->setProperty(KeptProperty, true);
    window->hide();
    window->setProperty(KeptProperty, QVariant());
}

} // namespace host

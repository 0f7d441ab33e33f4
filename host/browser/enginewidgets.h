#pragma once

#include <QKeyEvent>
#include <QList>
#include <QObject>
#include <QUrl>

QT_BEGIN_NAMESPACE
class QWidget;
QT_END_NAMESPACE

namespace host::browser {

// The widgets of the engine's view: the view makes the one that draws the page and takes its
// input later, anew for each renderer, and Qt Quick's own inside it. One follower watches them
// all as they come and tells the page area's parts what happens there: the keys (which go to
// the page first), the user acting on the page, links dropped on it, a new widget in the focus
// chain.
class EngineWidgets : public QObject
{
    Q_OBJECT

public:
    // Follows view and every widget made in it, for the view's life.
    explicit EngineWidgets(QWidget *view);

signals:
    void widgetAdded(QWidget *widget);
    // A key, a click or a touch on the page.
    void userActed();
    // A key about to be taken as a shortcut; accepted, the page's widget gets it as a key.
    void shortcutOverride(QKeyEvent *event);
    void keyPressed(QKeyEvent *event);
    // Links or files dropped on the page, which goes to them unless it takes them itself.
    void linksDropped(const QList<QUrl> &urls);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void follow(QWidget *widget);
};

} // namespace host::browser

#pragma once

#include "host/pagerules/pagecommand.h"

#include <QObject>

QT_BEGIN_NAMESPACE
class QKeyEvent;
class QWidget;
QT_END_NAMESPACE

namespace host::browser {

// The keys of a desktop browser's page area (host/pagerules/pagekeys.h): reload, back and
// forward, find, print, zoom, Esc to stop a load, the address box (Ctrl+L, Alt+D, F6) and Ctrl+W.
// They work anywhere in the page area's window; while the page has the focus, the page gets
// them first, and they act only when the page did not take them (a page's own find box keeps
// Ctrl+F), as in desktop browsers. Esc, which the engine never gives back, stops a load while it
// goes to the page; Ctrl+W never reaches the page, as in Chromium.
class PageShortcuts : public QObject
{
    Q_OBJECT

public:
    explicit PageShortcuts(QWidget *area);

    // What the page's widgets are offered (EngineWidgets): they take the page keys as keys, and
    // the view hands a key the page leaves back to the area.
    void pageShortcutOverride(QKeyEvent *event);
    void pageKeyPressed(QKeyEvent *event);

signals:
    void triggered(PageCommand command);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_area;
};

} // namespace host::browser

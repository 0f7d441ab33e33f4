#pragma once

#include "host/browser/pagecommand.h"

#include <QKeySequence>
#include <QList>
#include <QObject>

QT_BEGIN_NAMESPACE
class QKeyEvent;
class QWidget;
QT_END_NAMESPACE

namespace host::browser {

// The keys of a desktop browser's page area: reload, back and forward, find, print, zoom, and Esc
// to stop a load. They work anywhere in the page area's window; while the page has the focus,
// the page gets them first, and they act only when the page did not take them (a page's own find
// box keeps Ctrl+F), as in desktop browsers. Esc, which the engine never gives back, stops a load
// while it goes to the page.
class PageShortcuts : public QObject
{
    Q_OBJECT

public:
    explicit PageShortcuts(QWidget *area);

    // The engine takes the page's input in widget and in the widgets it makes in it; the keys
    // go to the page from there, and come back to the area when the page leaves them.
    void givePageFirst(QWidget *widget);

signals:
    void triggered(PageCommand command);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Key
    {
        QList<QKeySequence> keys;
        PageCommand command;
        bool pageOnly; // only while the page has the focus, and the page keeps it too (Esc)
    };
    const Key *find(const QKeyEvent *event) const;

    QWidget *m_area;
    QList<Key> m_keys;
};

} // namespace host::browser

#pragma once

#include "host/browser/pagecommand.h"

#include <QObject>

QT_BEGIN_NAMESPACE
class QWidget;
QT_END_NAMESPACE

namespace host::browser {

// The keys of a desktop browser's page area: reload, back and forward, find, print, zoom. They
// work while the focus is anywhere in the page area.
class PageShortcuts : public QObject
{
    Q_OBJECT

public:
    explicit PageShortcuts(QWidget *area);

signals:
    void triggered(PageCommand command);
};

} // namespace host::browser

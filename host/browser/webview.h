#pragma once

#include "host/pagerules/pagecommand.h"

#include <QWebEngineView>

namespace host::browser {

// The engine's view with its context menu cut to what works here: no entry that needs the
// developer tools, and Back, Forward, Reload and Save page as the page area's own commands.
class WebView : public QWebEngineView
{
    Q_OBJECT

public:
    explicit WebView(QWidget *parent);

signals:
    void commandRequested(PageCommand command);

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
};

} // namespace host::browser

#pragma once

#include <QString>

// The page area's own pages, shown in the page through setHtml where the engine has nothing to
// show: a text it cannot load, a page whose renderer died.
namespace host::browser {

QString cannotShowPage(const QString &text);
QString stoppedWorkingPage(const QString &address);

} // namespace host::browser

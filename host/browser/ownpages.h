#pragma once

#include <QString>

// The page area's own pages, shown in the page through setHtml where the engine has nothing to
// show: a text it cannot load, a page whose renderer died.
namespace host::browser {

QString cannotShowPage(const QString &text);
QString stoppedWorkingPage(const QString &address);
// The engine can start no page process any more (pageprocesses.h), and the page needs one.
QString noPageProcessPage(const QString &address);
// What the user is told where no page can be shown any more (its renderers cannot start).
QString noRendererNotice();
// problem: what was wrong with the certificate, as a sentence ("It has expired.").
QString certificateRefusedPage(const QString &address, const QString &problem);

} // namespace host::browser

#pragma once

#include <QtGlobal>

QT_BEGIN_NAMESPACE
class QUrl;
QT_END_NAMESPACE

// Where the engine's renderers come from. On Linux Chromium forks every renderer from one
// helper process, its zygote, which it starts once with the engine and never again. Once that
// helper is gone (killed) no new renderer can start for the rest of the run, and Qt WebEngine
// 6.4 does not say so. Without the sandbox (as root) the renderers running go on, and a load
// that needs a new one is mostly never announced at all, now and then announced and dropped as
// stopped. In the sandbox the zygote takes the renderers with it, their end is reported as
// normal (the engine asks the zygote how they ended), and a renderer it then tries to start is
// reported as ended with a status Qt has no name for, at once, again at each try.
namespace host::browser {

// A renderer of the engine's, running: the process it was forked from is the one every renderer
// comes from. The first one told is kept, so the page area tells each renderer it meets (the
// engine has no signal for a page's first renderer).
void notePageProcess(qint64 pid);

// Whether the engine can still start a renderer: true unless the process they are forked from
// was seen and has gone since.
bool pageProcessesCanStart();

// Whether the engine gives an address typed while the page shows from a renderer of its own:
// when it is of another site. Chromium's site is the scheme and the registrable domain; here it
// is the scheme and the host, so a page of another host of the same domain counts as another
// site. Nothing shown yet (from empty): the engine may take the renderer it started already.
bool needsRendererOfItsOwn(const QUrl &from, const QUrl &to);

} // namespace host::browser

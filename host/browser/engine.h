#pragma once

#include <QString>
#include <QtGlobal>

QT_BEGIN_NAMESPACE
class QWebEngineProfile;
QT_END_NAMESPACE

namespace host::browser {

// Sets up Qt WebEngine for this process. Call it before the QApplication is made (the program,
// the end-to-end tests and the benchmarks do): it shares OpenGL contexts, quiets Chromium's
// background network traffic, lets screen readers read the pages and, only when running as root,
// where Chromium's sandbox cannot start, turns the sandbox off and says so on stderr. Where the
// machine draws OpenGL only in software, the page area is drawn by Qt Quick's software renderer.
// So that a run leaves nothing behind: the engine's certificate store lives in memory where the
// user has no NSS database, no session bus is started for the process where none answers, the
// engine's sound makes no folders for a sound server that is not there (one that is there is
// used), Qt makes no runtime folder of its own where XDG_RUNTIME_DIR names none, what the engine
// makes for the run goes again when the QApplication ends (or the process exits), and what runs
// that were killed left goes at the next start.
void prepareEngine();

// Whether OpenGL is drawn in software only here: Mesa told so (LIBGL_ALWAYS_SOFTWARE), or no
// GPU render node.
bool softwareRasterizerOnly();

// The one engine profile of this process, made on first use and owned by the application. It is
// off the record: cookies, cache and storage live in memory, the few files the engine still
// keeps (Web SQL databases) in a temporary folder of the run's own, gone at its end, so the
// program leaves nothing and two copies of it never share a profile. Needs the QApplication:
// the engine starts with it, and pages get the desktop's colour scheme, dark where the
// application's palette is dark, as it is then.
QWebEngineProfile *profile();

// Once per process, after its first page has loaded: gives the C library's free heap back to
// the system. Starting the engine allocates and frees many megabytes that glibc keeps.
void releaseStartUpMemory();

// The user's download folder where there is one, otherwise the home folder: where a download
// is proposed to go. Never made by the program.
QString existingDownloadFolder();

} // namespace host::browser

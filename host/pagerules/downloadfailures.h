#pragma once

#include <QString>

namespace host {

// What the program found itself when it put a finished download in its place: the file the
// engine wrote was gone, or no longer what it wrote.
constexpr int DownloadFileRemoved = -1;

// Why a download ended without its file, in the user's words: reason is the engine's
// (Chromium's interrupt reason codes, also those Qt WebEngine has no name for) or
// DownloadFileRemoved.
QString downloadFailure(int reason);

// The engine's reason for a file system error (errno) met while putting a download in its place.
int downloadFailureOfFileError(int error);

} // namespace host

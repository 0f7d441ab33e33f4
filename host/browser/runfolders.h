#pragma once

#include <QString>

namespace host::browser {

// The folder of the temp folder (/tmp where TMPDIR names none) that this run keeps the engine's
// few files in. Its name carries the process (its id and the time it started, which tell a later
// run whether this one still runs) and a random part that nobody can know beforehand. The same for
// the whole process; nothing is made on disk here.
QString runFolder();

// Removes the folders that earlier runs left in the temp folder (a run that was killed has no
// end to remove its own): only folders named as runFolder() names them, only this user's, only
// those whose process has ended. What is in them goes too; a link is removed, never followed.
void removeFoldersOfEndedRuns();

// Removes folder with all it holds, where it is a folder (not a link to one) of this user's.
// Links in it are removed, never followed. False when it was not there or not all of it went.
bool removeOwnFolder(const QString &folder);

} // namespace host::browser

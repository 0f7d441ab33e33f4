#pragma once

#include <QString>

namespace host {

// A download's name without an extension gets the one its type gives (a page saved by its link
// is "p" otherwise); bytes of no particular type get none.
QString withTypeExtension(const QString &name, const QString &mimeType);

// The name shortened to room bytes of the file name's encoding: whole characters go from the
// end of the name before its extension, which stays while it fits.
QString fittedFileName(const QString &name, qsizetype room);

// What a page is saved as by default: its title made a file name, "page" without one, and the
// given extension.
QString savedPageFileName(const QString &title, const QString &extension);

// What a download is kept as by the run of process pid until it is whole and in the place the
// user chose: a hidden name that only this program makes, tag telling its downloads apart. The
// engine writes it as this name with ".download" appended; a copy on its way to another file
// system has ".part" appended.
QString unfinishedDownloadName(qint64 pid, quint64 tag);

// The process whose unfinished download a file of that name is (in any of the three forms
// above), or 0 for a name the program does not make: the file is then none of its business.
qint64 unfinishedDownloadOwner(const QString &fileName);

} // namespace host

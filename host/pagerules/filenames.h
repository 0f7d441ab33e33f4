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

} // namespace host

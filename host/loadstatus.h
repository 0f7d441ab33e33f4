#pragma once

#include <QString>

// The texts a status line shows while a page loads, one for each event of the control but the
// last two, which read alike: the main window's status line and the page windows' show the same.
namespace host::loadstatus {

inline QString contacting(const QString &address)
{
    return QStringLiteral("Contacting ") + address + QStringLiteral("...");
}

inline QString contacted(const QString &address)
{
    return address + QStringLiteral(" Contacted. Waiting for reply...");
}

inline QString complete()
{
    return QStringLiteral("Document Complete");
}

} // namespace host::loadstatus

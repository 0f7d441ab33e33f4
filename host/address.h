#pragma once

#include <QString>
#include <QUrl>
#include <QVariant>
#include <optional>

// How the page area reads a text handed to Navigate: as a browser's address box takes it, and
// whether the result can go to the engine at all. Anything it cannot load gets the page area's
// own "cannot be shown" page.
namespace host {

QUrl interpretAddress(const QString &text);
bool isLoadable(const QUrl &url);

// Refresh2's Level, in the control's numbers: 0 normal, 1 if expired, 3 completely (bypassing
// the cache). An empty level, which is what the program passes, is a normal reload as Refresh's;
// nothing for a level the control does not know.
enum class RefreshLevel { Normal, Completely };
std::optional<RefreshLevel> refreshLevel(const QVariant &level);

// The longest address the engine loads, encoded.
inline constexpr int MaxAddressBytes = 2 * 1024 * 1024;

} // namespace host

#pragma once

#include <QString>
#include <QUrl>

// How the page area reads a text handed to Navigate: as a browser's address box takes it, and
// whether the result can go to the engine at all. Anything it cannot load gets the page area's
// own "cannot be shown" page.
namespace host {

QUrl interpretAddress(const QString &text);
bool isLoadable(const QUrl &url);

// The longest address the engine loads, encoded.
inline constexpr int MaxAddressBytes = 2 * 1024 * 1024;

} // namespace host

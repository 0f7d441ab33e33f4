#pragma once

#include "host/browser/browsercontext.h"

#include <QString>

// What the program does before its first window: shared by the program and the benchmark that
// drives it, so that both start alike.
namespace startup {

// The application's name, version and icon. The forms runtime decides when the program ends
// (when its last visible window closes), not Qt.
void setUpApplication();

// Qt's own settings (the file dialog's history) are kept for the run only, never written.
void forgetQtSettings();

// The page area's own home and search pages, which lie beside the program.
host::browser::BrowserContext::Settings browserSettings(const QString &appPath);

} // namespace startup

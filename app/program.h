#pragma once

#include "host/browser/browser.h"
#include "host/browser/qtbrowserdialogs.h"
#include "host/forms/forms.h"
#include "host/qt/qtservices.h"
#include "host/registry/registry.h"

#include <memory>

// The program as its user runs it, assembled once for the program and for the benchmark that
// drives it: the system's registry, the desktop's services and dialogs, the page area on Qt
// WebEngine and the forms runtime with the program's windows. This is the one place that picks
// the real implementations. Made after the QApplication, with the engine prepared before it
// (host/browser/engine.h) and the application set up (app/startup.h).
class Program
{
public:
    // appPath: the program's folder, where its help pages and the page area's pages lie.
    explicit Program(const QString &appPath);
    ~Program();
    Program(const Program &) = delete;
    Program &operator=(const Program &) = delete;

    // Shows the start-up window, frmMain.
    void start();

    host::Runtime &runtime() { return m_runtime; }

private:
    std::unique_ptr<host::Registry> m_registry;
    host::qt::QtServices m_services;
    host::browser::QtBrowserDialogs m_dialogs;
    host::browser::Browser m_browser;
    host::Runtime m_runtime;
};

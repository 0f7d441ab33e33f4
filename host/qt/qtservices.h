#pragma once

#include "host/qt/browsercontext.h"
#include "host/services.h"

#include <memory>

namespace host::qt {

// The real services on Qt: message and file boxes, processes, the file system, the system's
// registry and the page engine.
class QtServices : public Services
{
public:
    // appPath: the running program's folder; browser: the settings of every page area made;
    // dialogs: what the page areas ask the user with (the desktop's own dialogs when none).
    QtServices(const QString &appPath, const BrowserContext::Settings &browser,
        BrowserDialogs *dialogs = nullptr);
    ~QtServices() override;

    int MsgBox(QWidget *owner, const QString &prompt, int buttons, const QString &title) override;
    qint64 Shell(const QString &pathName, int windowStyle) override;
    QString Dir(const QString &pathName) override;
    bool ShowOpen(QWidget *owner, CommonDialog &dialog) override;
    void End() override;
    QString AppPath() const override;
    WebBrowser *createWebBrowser(QWidget *parent) override;
    Registry &registry() override;

    // The common dialog's filter ("HTML Files | *.html") in Qt's form ("HTML Files (*.html)").
    static QStringList nameFilters(const QString &filter);

    // What the page areas share: their page windows and downloads (for tests).
    BrowserContext &browserContext() const { return *m_context; }

private:
    QString m_appPath;
    std::unique_ptr<Registry> m_registry;
    std::unique_ptr<BrowserDialogs> m_ownDialogs;
    std::unique_ptr<BrowserContext> m_context;
};

} // namespace host::qt

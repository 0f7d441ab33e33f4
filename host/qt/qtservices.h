#pragma once

#include "host/services.h"

namespace host::qt {

// The real services on Qt Widgets: message and file boxes, processes, the file system, the
// registry it is handed (the system's, picked by the program).
class QtServices : public Services
{
public:
    QtServices(const QString &appPath, Registry &registry);

    int MsgBox(QWidget *owner, const QString &prompt, int buttons, const QString &title) override;
    qint64 Shell(const QString &pathName, int windowStyle) override;
    QString Dir(const QString &pathName) override;
    bool ShowOpen(QWidget *owner, CommonDialog &dialog) override;
    void End() override;
    QString AppPath() const override;
    Registry &registry() override;

    // The common dialog's filter ("HTML Files | *.html") in Qt's form ("HTML Files (*.html)").
    static QStringList nameFilters(const QString &filter);

private:
    QString m_appPath;
    Registry &m_registry;
};

} // namespace host::qt

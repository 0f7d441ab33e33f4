#pragma once

#include "host/browser/browserdialogs.h"

#include <QHash>
#include <QPointer>

QT_BEGIN_NAMESPACE
class QDialog;
QT_END_NAMESPACE

namespace host::browser {

// The page area's questions as the desktop's own dialogs. A page's dialog is not modal to the
// application: it runs its own event loop while the rest of the program stays usable, so that
// Stop, the window's close box and Exit still work while a page keeps asking.
class QtBrowserDialogs : public BrowserDialogs
{
public:
    PageAnswer pageDialog(QWidget *owner, const PageDialog &dialog) override;
    void cancelPageDialogs(QWidget *owner) override;
    bool askYesNo(QWidget *owner, const QString &title, const QString &text) override;
    bool credentials(QWidget *owner, const QString &site, const QString &realm, QString &user,
        QString &password) override;
    QString saveFileName(QWidget *owner, const QString &proposed) override;
    QStringList chooseFiles(QWidget *owner, bool multiple) override;
    bool print(QWidget *owner, QPrinter &printer) override;
    bool openFolder(const QString &path) override;
    void inform(QWidget *owner, const QString &title, const QString &text) override;

private:
    QHash<QWidget *, QPointer<QDialog>> m_pageDialogs;
};

} // namespace host::browser

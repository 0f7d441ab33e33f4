#pragma once

#include "host/browser/browserdialogs.h"

#include <QHash>
#include <QPointer>

QT_BEGIN_NAMESPACE
class QDialog;
QT_END_NAMESPACE

namespace host::browser {

// The page area's questions as the desktop's own dialogs. A page's dialog and a Yes/No question
// are not modal to the application: each runs its own event loop while the rest of the program
// stays usable, so that Stop, the window's close box and Exit still work while a page keeps
// asking, and a question in one window does not hold the others. Each comes to the front with
// the window it is asked for, as a desktop browser shows the tab whose page asks.
class QtBrowserDialogs : public BrowserDialogs
{
protected:
    PageAnswer showPageDialog(QWidget *owner, const PageDialog &dialog) override;
    void cancelPageDialog(QWidget *owner) override;
    bool showYesNo(QWidget *owner, const QString &title, const QString &text) override;
    void cancelYesNoQuestion(QWidget *owner) override;
    bool showCredentials(QWidget *owner, const QString &site, const QString &realm, QString &user,
        QString &password) override;
    QString showSaveFileName(QWidget *owner, const QString &proposed) override;
    QStringList showFileChooser(QWidget *owner, FileChoice choice) override;
    bool showPrintDialog(QWidget *owner, QPrinter &printer) override;
    bool showFolder(const QString &path) override;
    void showInformation(QWidget *owner, const QString &title, const QString &text) override;
    void raiseQuestion(QWidget *owner) override;

private:
    QHash<QWidget *, QPointer<QDialog>> m_pageDialogs;
    QHash<QWidget *, QPointer<QDialog>> m_yesNo;
};

} // namespace host::browser

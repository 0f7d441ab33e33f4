#pragma once

#include <QString>
#include <QStringList>

QT_BEGIN_NAMESPACE
class QPrinter;
class QWidget;
QT_END_NAMESPACE

namespace host::browser {

// Every question the page area's own UI puts to the user: a page's dialogs, sign-in, a
// certificate or permission decision, where to save a download, which files to upload, the print
// dialog, and what the user has to be told. The program's implementation shows real dialogs
// (qtbrowserdialogs.h); tests answer them from a script, so no test waits for a box to appear.
// Each call returns when answered.
class BrowserDialogs
{
public:
    virtual ~BrowserDialogs() = default;

    // A page's alert, confirm, prompt or "leave this page?" question, titled with the page's
    // origin. With offerStop the box also offers to stop the page's further dialogs.
    struct PageDialog
    {
        enum class Kind { Alert, Confirm, Prompt, BeforeUnload };
        Kind kind = Kind::Alert;
        QString origin;
        QString message;
        QString defaultText; // Prompt
        bool offerStop = false;
    };
    struct PageAnswer
    {
        bool accepted = false; // OK (or Leave); false for Cancel, Esc and a cancelled dialog
        QString text; // Prompt
        bool stopDialogs = false; // the user chose to stop the page's further dialogs
    };
    virtual PageAnswer pageDialog(QWidget *owner, const PageDialog &dialog) = 0;
    // Ends the page dialog open for owner, if any, as cancelled: Stop, or the window going.
    virtual void cancelPageDialogs(QWidget *owner) = 0;

    // A Yes/No question whose default (Enter, Esc, the close box) is No: a certificate error, a
    // page's permission request, a page that stopped answering.
    virtual bool askYesNo(QWidget *owner, const QString &title, const QString &text) = 0;

    // User name and password for a site (or a proxy) and realm. False when cancelled.
    virtual bool credentials(
        QWidget *owner, const QString &site, const QString &realm, QString &user, QString &password)
        = 0;

    // Where to save a download, proposing a full path. The chosen path, or "" when cancelled.
    virtual QString saveFileName(QWidget *owner, const QString &proposed) = 0;

    // Files for a page's upload field; empty when cancelled.
    virtual QStringList chooseFiles(QWidget *owner, bool multiple) = 0;

    // The system's print dialog for printer (a PDF file works without a printer). False when
    // cancelled.
    virtual bool print(QWidget *owner, QPrinter &printer) = 0;

    // Shows a folder in the desktop's file manager; false when the desktop has none to show it.
    virtual bool openFolder(const QString &path) = 0;

    // Tells the user something that needs no answer but OK.
    virtual void inform(QWidget *owner, const QString &title, const QString &text) = 0;
};

} // namespace host::browser

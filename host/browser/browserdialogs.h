#pragma once

#include <QHash>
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
// Each call returns when answered. The seam counts its open questions itself, so a
// desktop's or a test's dialogs only show them.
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
    // The questions, each open for owner's window until it is answered (openFor).
    PageAnswer pageDialog(QWidget *owner, const PageDialog &dialog);
    // Ends the page dialog open for owner, if any, as cancelled: Stop, or the window going.
    void cancelPageDialogs(QWidget *owner);

    // A Yes/No question whose default (Enter, Esc, the close box) is No: a certificate error, a
    // page's permission request, a page that stopped answering.
    bool askYesNo(QWidget *owner, const QString &title, const QString &text);
    // Ends the Yes/No question open for owner, if any, as No: what it asked about went away.
    void cancelYesNo(QWidget *owner);

    // User name and password for a site (or a proxy) and realm. False when cancelled.
    bool credentials(QWidget *owner, const QString &site, const QString &realm, QString &user,
        QString &password);

    // Where to save a download, proposing a full path. The chosen path, or "" when cancelled.
    QString saveFileName(QWidget *owner, const QString &proposed);

    // Files for a page's upload field, or the folder whose files it takes; empty when cancelled.
    enum class FileChoice { One, Several, Folder };
    QStringList chooseFiles(QWidget *owner, FileChoice choice);

    // The system's print dialog for printer (a PDF file works without a printer). False when
    // cancelled.
    bool print(QWidget *owner, QPrinter &printer);

    // Shows a folder in the desktop's file manager; false when the desktop has none to show it.
    // Not a question: nothing waits for it.
    bool openFolder(const QString &path);

    // Tells the user something that needs no answer but OK.
    void inform(QWidget *owner, const QString &title, const QString &text);

    // Brings the question open for owner's window, if any, to the front with that window: the
    // user acted on a page the question holds.
    void bringToFront(QWidget *owner);

    // Whether a question is open for the window that owner stands in. While a box is open from
    // inside one of the engine's calls, the engine does none of its own work: the page's
    // renderer looks as if it had stopped answering, and must not be taken for it.
    bool openFor(const QWidget *owner) const;

protected:
    // What a desktop's (or a test's) dialogs do for each question; the calls above count the
    // question open around them.
    virtual PageAnswer showPageDialog(QWidget *owner, const PageDialog &dialog) = 0;
    virtual void cancelPageDialog(QWidget *owner) = 0;
    virtual bool showYesNo(QWidget *owner, const QString &title, const QString &text) = 0;
    virtual void cancelYesNoQuestion(QWidget *owner) = 0;
    virtual bool showCredentials(
        QWidget *owner, const QString &site, const QString &realm, QString &user, QString &password)
        = 0;
    virtual QString showSaveFileName(QWidget *owner, const QString &proposed) = 0;
    virtual QStringList showFileChooser(QWidget *owner, FileChoice choice) = 0;
    virtual bool showPrintDialog(QWidget *owner, QPrinter &printer) = 0;
    virtual bool showFolder(const QString &path) = 0;
    virtual void showInformation(QWidget *owner, const QString &title, const QString &text) = 0;
    virtual void raiseQuestion(QWidget *owner) = 0;

private:
    class Asking;
    QHash<const QWidget *, int> m_open; // by window
};

} // namespace host::browser

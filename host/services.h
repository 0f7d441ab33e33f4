#pragma once

#include <QString>

class QWidget;

namespace host {

class Registry;

// Message box styles and answers, by the forms runtime's own numbers.
enum MsgBoxStyle : int {
    vbOKOnly = 0,
    vbYesNo = 4,
    vbQuestion = 32,
    vbExclamation = 48,
};
enum MsgBoxResult : int {
    vbOK = 1,
    vbYes = 6,
    vbNo = 7,
};

// Window styles of Shell.
enum ShellWindowStyle : int {
    vbNormalFocus = 1,
    vbMaximizedFocus = 3,
};

// The settings of a file-open dialog, as a common dialog control holds them. Filter is in the
// control's own form: description and pattern separated by a bar, pairs by further bars.
struct CommonDialog
{
    QString DefaultExt;
    QString DialogTitle;
    QString Filter;
    QString InitDir;
    QString FileName;
};

// Everything a window needs of the platform that would block a test or reach outside the
// program: boxes, dialogs, processes, the file system, the registry. The Qt implementation lives
// in host/qt/, a recording fake in tests/fakes/. The page area comes from a WebBrowserFactory
// (host/webbrowser.h).
class Services
{
public:
    virtual ~Services() = default;

    // A modal box; title is never empty here (the runtime puts in the application title).
    // Returns the button pressed: vbOK, vbYes or vbNo.
    virtual int MsgBox(QWidget *owner, const QString &prompt, int buttons, const QString &title)
        = 0;

    // Starts the program at pathName, without a shell and without arguments, and does not wait.
    // Raises host::Error when it cannot start. Returns the new process's id.
    virtual qint64 Shell(const QString &pathName, int windowStyle) = 0;

    // The file's name when pathName names an existing file, otherwise "".
    virtual QString Dir(const QString &pathName) = 0;

    // Shows the modal file-open dialog. True when a file was chosen; then dialog.FileName holds
    // its full path. False when cancelled, with dialog.FileName as it was.
    virtual bool ShowOpen(QWidget *owner, CommonDialog &dialog) = 0;

    // Ends the program at once.
    virtual void End() = 0;

    // The running program's folder.
    virtual QString AppPath() const = 0;

    virtual Registry &registry() = 0;
};

} // namespace host

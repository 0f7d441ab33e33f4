/*
 * Answers the program's service calls with Qt dialogs, detached processes and file lookups. MsgBox
 * and ShowOpen block in exec() and share one pattern of guards around the box. Failures differ by
 * call: Shell throws an Error, Dir returns an empty string, and ShowOpen returns false.
 */
#include "host/qt/qtservices.h"

#include "host/error.h"
#include "host/forms/design.h"
#include "host/qt/modal.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <memory>

namespace host::qt {

// The registry is held by reference and must outlive this object.
QtServices::QtServices(const QString &appPath, Registry &registry)
    : m_appPath(appPath)
    , m_registry(registry)
{ }

int QtServices::MsgBox(QWidget *owner, const QString &prompt, int buttons, const QString &title)
{
    // Declared before the box so that it is destroyed after it: the focus moves only once the box
    // is gone.
    const FocusReturn focus(owner);
    // The low three bits pick the buttons, and 0x70 masks the icon further down: 0x24 splits into
    // 0x4 and 0x20. A set other than vbYesNo gets a single OK button.
    const bool yesNo = (buttons & 0x7) == vbYesNo;
    std::unique_ptr<QMessageBox> made = yesNo ? std::make_unique<ButtonsOnlyMessageBox>(owner)
                                              : std::make_unique<QMessageBox>(owner);
    QMessageBox &box = *made;
    const KeepInReach reach(&box);
    // A message box has no icon in its title bar.
    box.setWindowIcon(design::noIcon());
    box.setWindowTitle(title);
    box.setText(prompt);
    box.setTextFormat(Qt::PlainText);
    const int icon = buttons & 0x70;
    box.setIcon(icon == vbQuestion  ? QMessageBox::Question
            : icon == vbExclamation ? QMessageBox::Warning
                                    : QMessageBox::NoIcon);
    if (yesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
    }
    const int answer = box.exec();
    return answer == QMessageBox::Yes ? vbYes : answer == QMessageBox::No ? vbNo : vbOK;
}

qint64 QtServices::Shell(const QString &pathName, int windowStyle)
{
    // The window style is the started program's own business on this desktop: a process
    // cannot be told how to show its window here. The program's own copy opens maximized anyway.
    Q_UNUSED(windowStyle);
    const QFileInfo file(pathName);
    // A folder fails this test too. The path is passed on whole as the program, so spaces in it do
    // not split off arguments.
    if (pathName.isEmpty() || !file.isFile())
        throw Error(QStringLiteral("File not found: \"%1\"").arg(pathName));
    qint64 pid = 0;
    if (!QProcess::startDetached(pathName, {}, QString(), &pid))
        throw Error(QStringLiteral("Cannot start \"%1\"").arg(pathName));
    return pid;
}

QString QtServices::Dir(const QString &pathName)
{
    const QFileInfo file(pathName);
    // Gives the last part of the path only, "page.html" for "/home/a/page.html". Folders count as
    // existing, and wildcards are not expanded.
    return !pathName.isEmpty() && file.exists() ? file.fileName() : QString();
}

QStringList QtServices::nameFilters(const QString &filter)
{
    QStringList filters;
    const QStringList parts = filter.split(QLatin1Char('|'));
    // Takes label and pattern in pairs and drops an unpaired last part: "A|*.a|B" gives just "A
    // (*.a)".
    for (int i = 0; i + 1 < parts.size(); i += 2)
        filters << QStringLiteral("%1 (%2)").arg(parts[i].trimmed(), parts[i + 1].trimmed());
    return filters;
}

bool QtServices::ShowOpen(QWidget *owner, CommonDialog &dialog)
{
    const FocusReturn focus(owner);
    QFileDialog box(owner, dialog.DialogTitle);
    const KeepInReach reach(&box);
    box.setAcceptMode(QFileDialog::AcceptOpen);
    box.setFileMode(QFileDialog::ExistingFile);
    box.setNameFilters(nameFilters(dialog.Filter));
    box.setDefaultSuffix(dialog.DefaultExt);
    // An initial folder that names no folder here leaves the dialog where it would open anyway.
    if (!dialog.InitDir.isEmpty() && QFileInfo(dialog.InitDir).isDir())
        box.setDirectory(dialog.InitDir);
    if (!dialog.FileName.isEmpty())
        box.selectFile(dialog.FileName);
    // On cancel the caller's FileName stays as it was.
    if (box.exec() != QDialog::Accepted || box.selectedFiles().isEmpty())
        return false;
    dialog.FileName = QDir::toNativeSeparators(box.selectedFiles().constFirst());
    return true;
}

void QtServices::End()
{
    // Only asks the event loop to end: the call returns, and the caller's next statements still
    // run.
    QCoreApplication::exit(0);
}

QString QtServices::AppPath() const
{
    return m_appPath;
}

Registry &QtServices::registry()
{
    return m_registry;
}

} // namespace host::qt

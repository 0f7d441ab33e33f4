#include "tests/fakes/fakeservices.h"

#include "host/error.h"

#include <QFileInfo>

namespace fakes {

FakeWebBrowser::FakeWebBrowser(QWidget *parent)
    : host::WebBrowser(parent)
{
    setFocusPolicy(Qt::StrongFocus);
}

void FakeWebBrowser::call(const QString &entry, const QString &name)
{
    log << entry;
    if (onCall)
        onCall(entry);
    if (refuse.contains(name))
        throw host::Error(QStringLiteral("The page area refused %1.").arg(name));
}

void FakeWebBrowser::Navigate(const QString &url)
{
    call(QStringLiteral("Navigate(%1)").arg(url), QStringLiteral("Navigate"));
}

void FakeWebBrowser::GoBack()
{
    call(QStringLiteral("GoBack"), QStringLiteral("GoBack"));
}

void FakeWebBrowser::GoForward()
{
    call(QStringLiteral("GoForward"), QStringLiteral("GoForward"));
}

void FakeWebBrowser::GoHome()
{
    call(QStringLiteral("GoHome"), QStringLiteral("GoHome"));
}

void FakeWebBrowser::GoSearch()
{
    call(QStringLiteral("GoSearch"), QStringLiteral("GoSearch"));
}

void FakeWebBrowser::Refresh()
{
    call(QStringLiteral("Refresh"), QStringLiteral("Refresh"));
}

void FakeWebBrowser::Refresh2(QVariant &level)
{
    // Stored before call(), which may throw, so a refused Refresh2 still leaves its level here.
    refresh2Levels << level;
    call(QStringLiteral("Refresh2"), QStringLiteral("Refresh2"));
}

void FakeWebBrowser::Stop()
{
    call(QStringLiteral("Stop"), QStringLiteral("Stop"));
}

void FakeWebBrowser::raise(const QString &event)
{
    if (event == QLatin1String("DownloadBegin"))
        emit DownloadBegin();
    else if (event == QLatin1String("NavigateComplete2"))
        emit NavigateComplete2(QStringLiteral("http://127.0.0.1/"));
    else if (event == QLatin1String("DownloadComplete"))
        emit DownloadComplete();
    else if (event == QLatin1String("DocumentComplete"))
        emit DocumentComplete(QStringLiteral("http://127.0.0.1/"));
    else
        qFatal("FakeWebBrowser: no event %s", qPrintable(event));
}

int FakeServices::MsgBox(QWidget *, const QString &prompt, int buttons, const QString &title)
{
    // The callback gets this local copy, so it stays valid if a nested box makes msgBoxes grow.
    const MsgBoxCall box {prompt, buttons, title};
    msgBoxes << box;
    if (whileBoxOpen)
        whileBoxOpen(box);
    // Read only after the callback, which may therefore still queue the answer for this very box.
    if (msgBoxAnswers.empty())
        return host::vbOK;
    const int answer = msgBoxAnswers.front();
    msgBoxAnswers.pop_front();
    return answer;
}

qint64 FakeServices::Shell(const QString &pathName, int windowStyle)
{
    shells << ShellCall {pathName, windowStyle};
    if (pathName.isEmpty() || unstartable.contains(pathName))
        throw host::Error(QStringLiteral("File not found: \"%1\"").arg(pathName));
    return 4242;
}

QString FakeServices::Dir(const QString &pathName)
{
    dirs << pathName;
    // Compares the whole path but answers the last part alone: "/a/b.txt" gives "b.txt".
    return existingFiles.contains(pathName) ? QFileInfo(pathName).fileName() : QString();
}

bool FakeServices::ShowOpen(QWidget *, host::CommonDialog &dialog)
{
    showOpens << ShowOpenCall {dialog};
    if (dialogAnswers.empty())
        return false;
    // An empty optional uses up one turn as a cancel and leaves the dialog's FileName untouched.
    const std::optional<QString> answer = dialogAnswers.front();
    dialogAnswers.pop_front();
    if (!answer)
        return false;
    dialog.FileName = *answer;
    return true;
}

void FakeServices::End()
{
    ++ends;
}

QString FakeServices::AppPath() const
{
    return appPath;
}

host::WebBrowser *FakeServices::createWebBrowser(QWidget *parent)
{
    auto *browser = new FakeWebBrowser(parent);
    // Kept as a QPointer, which turns null once the widget is deleted, so browser() can return
    // null even after a page area was made.
    browsers << browser;
    return browser;
}

host::Registry &FakeServices::registry()
{
    if (!registryImpl)
        throw host::Error(QStringLiteral("No registry in this test."));
    return *registryImpl;
}

} // namespace fakes

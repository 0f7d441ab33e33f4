#pragma once

#include "host/services.h"
#include "host/webbrowser.h"

#include <QPointer>
#include <QStringList>
#include <deque>
#include <functional>
#include <optional>

namespace fakes {

// A page area that records every call ("Navigate(http://)", "GoBack", ...) into log and raises
// its events only when a test tells it to. A call named in refuse raises host::Error instead.
class FakeWebBrowser : public host::WebBrowser
{
    Q_OBJECT

public:
    explicit FakeWebBrowser(QWidget *parent = nullptr);

    void Navigate(const QString &url) override;
    void GoBack() override;
    void GoForward() override;
    void GoHome() override;
    void GoSearch() override;
    void Refresh() override;
    void Refresh2(QVariant &level) override;
    void Stop() override;

    // Raises the named event: "DownloadBegin", "NavigateComplete2", "DownloadComplete" or
    // "DocumentComplete".
    void raise(const QString &event);

    QStringList log;
    QStringList refuse;
    // The level each Refresh2 was given, as it stood.
    QList<QVariant> refresh2Levels;
    // Called with each call's log entry as it is made, before a refusal is raised.
    std::function<void(const QString &)> onCall;

private:
    void call(const QString &entry, const QString &name);
};

struct MsgBoxCall
{
    QString prompt;
    int buttons;
    QString title;
};

struct ShellCall
{
    QString pathName;
    int windowStyle;
};

struct ShowOpenCall
{
    host::CommonDialog dialog;
};

// Services that record what was asked and answer as a test scripts them, and the page areas they
// make: fakes that record the calls and raise the events a test asks for.
class FakeServices : public host::Services, public host::WebBrowserFactory
{
public:
    int MsgBox(QWidget *owner, const QString &prompt, int buttons, const QString &title) override;
    qint64 Shell(const QString &pathName, int windowStyle) override;
    QString Dir(const QString &pathName) override;
    bool ShowOpen(QWidget *owner, host::CommonDialog &dialog) override;
    void End() override;
    QString AppPath() const override;
    host::WebBrowser *createWebBrowser(QWidget *parent) override;
    host::Registry &registry() override;

    // Scripts: the next answers of message boxes (vbOK when none is left), the file the next
    // dialog picks (cancelled when none), the files Dir finds, paths Shell cannot start.
    std::deque<int> msgBoxAnswers;
    std::deque<std::optional<QString>> dialogAnswers;
    QStringList existingFiles;
    QStringList unstartable;
    QString appPath = QStringLiteral("/opt/quenzar1");
    host::Registry *registryImpl = nullptr;
    // Runs inside each message box, while it is "open": a test can look at the windows then.
    std::function<void(const MsgBoxCall &)> whileBoxOpen;

    QList<MsgBoxCall> msgBoxes;
    QList<ShellCall> shells;
    QStringList dirs;
    QList<ShowOpenCall> showOpens;
    int ends = 0;
    QList<QPointer<FakeWebBrowser>> browsers;

    FakeWebBrowser *browser() const
    {
        return browsers.isEmpty() ? nullptr : browsers.last().data();
    }
};

} // namespace fakes

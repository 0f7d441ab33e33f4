#pragma once

#include "host/qt/qtservices.h"
#include "tests/support/scripteddialogs.h"

#include <QList>
#include <QStringList>
#include <deque>

namespace testsupport {

// The real services of the program, but a message box is recorded ("title|prompt") and answered
// from the script instead of shown (vbOK, or vbNo for a Yes/No box, when the script is empty),
// the page areas' questions go to scripted dialogs, and each started process is remembered so
// that the test can end it.
class ScriptedServices : public host::qt::QtServices
{
public:
    ScriptedServices(const QString &appPath, const host::qt::BrowserContext::Settings &browser,
        ScriptedDialogs &dialogs)
        : QtServices(appPath, browser, &dialogs)
    { }

    int MsgBox(QWidget *, const QString &prompt, int buttons, const QString &title) override
    {
        boxes << title + QLatin1Char('|') + prompt;
        if (!answers.empty()) {
            const int answer = answers.front();
            answers.pop_front();
            return answer;
        }
        return (buttons & 0x7) == host::vbYesNo ? host::vbNo : host::vbOK;
    }

    qint64 Shell(const QString &pathName, int windowStyle) override
    {
        const qint64 pid = QtServices::Shell(pathName, windowStyle);
        started << pid;
        return pid;
    }

    QStringList boxes;
    std::deque<int> answers;
    QList<qint64> started;
};

} // namespace testsupport

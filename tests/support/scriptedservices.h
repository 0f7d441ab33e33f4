#pragma once

#include "host/qt/qtservices.h"
#include "host/registry/registry.h"

#include <QList>
#include <QStringList>
#include <deque>
#include <memory>

namespace testsupport {

namespace detail {
// Made before the services that read it.
struct SystemRegistry
{
    std::unique_ptr<host::Registry> systemRegistry = host::createSystemRegistry();
};
} // namespace detail

// The real services of the program on the system's registry, but a message box is recorded
// ("title|prompt") and answered from the script instead of shown (vbOK, or vbNo for a Yes/No box,
// when the script is empty), and each started process is remembered so that the test can end it.
class ScriptedServices : private detail::SystemRegistry, public host::qt::QtServices
{
public:
    explicit ScriptedServices(const QString &appPath)
        : QtServices(appPath, *systemRegistry)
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

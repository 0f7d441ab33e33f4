#include "host/browser/pageprocesses.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QUrl>
#include <unistd.h>

namespace host::browser {

namespace {

struct Process
{
    qint64 pid = 0;
    QByteArray started; // its start time, so that a later process with its number is not it
};

Process &source()
{
    static Process process;
    return process;
}

// The fields of /proc/PID/stat after the command's name, from the state on (the 3rd field);
// empty when there is no such process.
QList<QByteArray> stat(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray text = file.readAll();
    return text.mid(text.lastIndexOf(')') + 2).split(' ');
}

} // namespace

void notePageProcess(qint64 pid)
{
    // The first renderer seen tells: they all come from the same one.
    if (source().pid != 0 || pid <= 0)
        return;
    const QList<QByteArray> renderer = stat(pid);
    // The state, the parent (4th) ...; the start time is the 22nd.
    if (renderer.size() < 20)
        return;
    const qint64 parent = renderer[1].toLongLong();
    // Started by this process itself (no zygote, or a single process): nothing to watch.
    if (parent <= 1 || parent == getpid())
        return;
    const QList<QByteArray> zygote = stat(parent);
    if (zygote.size() < 20)
        return;
    source() = {parent, zygote[19]};
}

bool pageProcessesCanStart()
{
    const Process &zygote = source();
    if (zygote.pid == 0)
        return true;
    const QList<QByteArray> now = stat(zygote.pid);
    // Gone, or dead and not yet waited for (Chromium never waits for its zygote).
    return now.size() >= 20 && now[19] == zygote.started && now[0] != "Z" && now[0] != "X";
}

bool needsRendererOfItsOwn(const QUrl &from, const QUrl &to)
{
    if (from.isEmpty() || from.scheme() == QLatin1String("about"))
        return false;
    return from.scheme() != to.scheme() || from.host().compare(to.host(), Qt::CaseInsensitive) != 0;
}

} // namespace host::browser

#include "host/browser/runfolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace host::browser {

namespace {

const char Prefix[] = "Quenzar1-";

QString tempFolder()
{
    // Qt names none where TMPDIR names a folder that is not there.
    const QString temp = QDir::tempPath();
    return temp.isEmpty() ? QStringLiteral("/tmp") : temp;
}

// When the process started, in clock ticks after the machine's start (the 22nd field of
// /proc/PID/stat): with its id it names one process, also once the id is taken again. Empty where
// there is no such process, or no /proc.
QByteArray startTime(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return QByteArray();
    // "pid (name) state ppid ...": the name may hold spaces and parentheses.
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 19 ? fields[19] : QByteArray();
}

// Removes all in the open folder, which it closes; a link is removed, never followed.
bool removeAllIn(int folder)
{
    DIR *entries = fdopendir(folder);
    if (!entries) {
        close(folder);
        return false;
    }
    bool all = true;
    while (const dirent *entry = readdir(entries)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        const int inner = openat(
            dirfd(entries), entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        const bool gone = inner >= 0
            ? removeAllIn(inner) && unlinkat(dirfd(entries), entry->d_name, AT_REMOVEDIR) == 0
            : unlinkat(dirfd(entries), entry->d_name, 0) == 0;
        all = all && gone;
    }
    closedir(entries);
    return all;
}

// Removes the folder name of the open folder parent, a folder of this user's, with all in it.
bool removeOwn(int parent, const char *name)
{
    const int folder = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0)
        return false;
    struct stat status;
    if (fstat(folder, &status) != 0 || status.st_uid != geteuid()) {
        close(folder);
        return false;
    }
    return removeAllIn(folder) && unlinkat(parent, name, AT_REMOVEDIR) == 0;
}

} // namespace

QString runFolder()
{
    // Never destroyed: the clean-up at exit may run after the statics have gone.
    static const QString *folder = [] {
        QRandomGenerator *random = QRandomGenerator::system();
        return new QString(tempFolder() + QLatin1Char('/') + QLatin1String(Prefix)
            + QString::number(getpid()) + QLatin1Char('-')
            + QString::fromLatin1(startTime(getpid())) + QLatin1Char('-')
            + QStringLiteral("%1").arg(random->generate64(), 16, 16, QLatin1Char('0'))
            + QStringLiteral("%1").arg(random->generate64(), 16, 16, QLatin1Char('0')));
    }();
    return *folder;
}

void removeFoldersOfEndedRuns()
{
    // Without /proc no run can be told to have ended.
    if (startTime(getpid()).isEmpty())
        return;
    const int temp
        = open(QFile::encodeName(tempFolder()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (temp < 0)
        return;
    DIR *entries = fdopendir(temp);
    if (!entries) {
        close(temp);
        return;
    }
    static const QRegularExpression runName(
        QStringLiteral("^%1(\\d+)-(\\d+)-[0-9a-f]{32}$").arg(QLatin1String(Prefix)));
    QList<QByteArray> ended;
    while (const dirent *entry = readdir(entries)) {
        const QRegularExpressionMatch run = runName.match(QFile::decodeName(entry->d_name));
        if (run.hasMatch() && startTime(run.captured(1).toInt()) != run.captured(2).toLatin1())
            ended << QByteArray(entry->d_name);
    }
    for (const QByteArray &name : std::as_const(ended))
        removeOwn(dirfd(entries), name.constData());
    closedir(entries);
}

bool removeOwnFolder(const QString &folder)
{
    const QFileInfo place(folder);
    const int parent
        = open(QFile::encodeName(place.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0)
        return false;
    const bool removed = removeOwn(parent, QFile::encodeName(place.fileName()).constData());
    close(parent);
    return removed;
}

} // namespace host::browser

#include "tests/support/otheruser.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testsupport::otheruser {

namespace {

const char TestUser[] = "quenzar1-test";

} // namespace

QString normalAccount(Account &account)
{
    if (geteuid() != 0) {
        const passwd *self = getpwuid(getuid());
        account = {self ? QString::fromLocal8Bit(self->pw_name) : QString::number(getuid()),
            getuid(), getgid()};
        return QString();
    }
    if (QStandardPaths::findExecutable("setpriv").isEmpty())
        return QStringLiteral("setpriv (util-linux) is missing: no run as a normal user");
    const passwd *user = getpwnam(TestUser);
    QString failure;
    // Tests running side by side may make it at the same moment, and all but one fail to.
    for (int attempt = 0; !user && attempt < 5; ++attempt) {
        if (attempt > 0)
            QTest::qWait(200);
        QProcess useradd;
        useradd.start("useradd",
            {"--no-create-home", "--home-dir", "/nonexistent", "--shell", "/usr/sbin/nologin",
                "--user-group", "--comment", "Quenzar1 tests", TestUser});
        if (!useradd.waitForFinished(30000))
            return QStringLiteral("no normal user: useradd does not run");
        failure = QString::fromLocal8Bit(useradd.readAllStandardError()).trimmed();
        user = getpwnam(TestUser);
    }
    if (!user)
        return QStringLiteral("no normal user: useradd %1 failed: %2").arg(TestUser, failure);
    account = {QString::fromLocal8Bit(user->pw_name), user->pw_uid, user->pw_gid};
    // Chromium's sandbox needs user namespaces, which a machine may keep from normal users.
    QProcess sandbox;
    sandbox.start("setpriv",
        {QStringLiteral("--reuid=%1").arg(account.uid),
            QStringLiteral("--regid=%1").arg(account.gid), "--clear-groups", "--", "unshare",
            "--user", "--pid", "--net", "--fork", "true"});
    if (!sandbox.waitForFinished(30000) || sandbox.exitCode() != 0)
        return QStringLiteral("%1 may not make user namespaces here, which Chromium's sandbox "
                              "needs: %2")
            .arg(account.name, QString::fromLocal8Bit(sandbox.readAllStandardError()).trimmed());
    return QString();
}

QString rootAccount(Account &account)
{
    if (geteuid() != 0)
        return QStringLiteral("the test is not running as root: no run as root");
    account = {QStringLiteral("root"), 0, 0};
    return QString();
}

Run runCase(const Account &account, const QString &function, const QProcessEnvironment &environment,
    int timeout)
{
    Run run;
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/quenzar1-user-XXXXXX"));
    if (!folder.isValid() || chmod(QFile::encodeName(folder.path()).constData(), 0755) != 0) {
        run.output = QStringLiteral("cannot make a folder for the run");
        return run;
    }
    QProcessEnvironment all = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME",
             "QTWEBENGINE_DISABLE_SANDBOX"})
        all.remove(name);
    for (const char *name : {"HOME", "TMPDIR", "XDG_RUNTIME_DIR"}) {
        const QString path = folder.path() + QLatin1Char('/') + QString::fromLatin1(name).toLower();
        const QByteArray encoded = QFile::encodeName(path);
        if (mkdir(encoded.constData(), 0700) != 0
            || chown(encoded.constData(), account.uid, account.gid) != 0) {
            run.output = QStringLiteral("cannot make %1").arg(path);
            return run;
        }
        all.insert(name, path);
    }
    all.insert("USER", account.name);
    all.insert("LOGNAME", account.name);
    all.insert(CaseVariable, function);
    for (const QString &name : environment.keys())
        all.insert(name, environment.value(name));

    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setProcessEnvironment(all);
    process.setWorkingDirectory(folder.path());
    const QString program = QCoreApplication::applicationFilePath();
    if (account.uid == geteuid() && account.gid == getegid()) {
        process.start(program, {function});
    } else {
        process.start("setpriv",
            {QStringLiteral("--reuid=%1").arg(account.uid),
                QStringLiteral("--regid=%1").arg(account.gid), "--clear-groups", "--", program,
                function});
    }
    // The test's own services (a bus's, say) go on answering meanwhile.
    const bool ended = process.state() != QProcess::NotRunning
        && QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, timeout);
    if (!ended) {
        process.kill();
        process.waitForFinished();
    }
    run.output = QString::fromLocal8Bit(process.readAll());
    run.ranThrough
        = ended && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    return run;
}

} // namespace testsupport::otheruser

// What a start takes away of the folders earlier runs left in the temp folder: the folders of
// this user's runs that have ended, with all in them, and nothing else: not a run that goes on,
// not another user's folder, not what a link names, not another program's entry.
#include "host/browser/runfolders.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

class tst_RunFolders : public QObject
{
    Q_OBJECT

public:
    enum Entry {
        EndedRun, // a folder of a run whose process has ended
        RunOfReusedId, // a folder named by the id of a process that started later
        GoingRun, // the folder of this process
        OtherUsersRun, // an ended run's folder of another user
        LinkToFolder, // a link named as a run's folder, to a folder of the user's
        FileNamedAsRun,
        OtherName, // a name of an older naming or of another program
    };
    Q_ENUM(Entry)

private slots:
    void initTestCase();
    void startRemovesOnlyEndedRunsOfItsUser_data();
    void startRemovesOnlyEndedRunsOfItsUser();

private:
    QString runName(qint64 pid, const QByteArray &started) const;

    QTemporaryDir m_temp;
    qint64 m_endedPid = 0;
    QByteArray m_ownStart;
};

void tst_RunFolders::initTestCase()
{
    QVERIFY(m_temp.isValid());
    qputenv("TMPDIR", QFile::encodeName(m_temp.path()));
    // This process's own name: "Quenzar1-PID-START-RANDOM".
    const QStringList parts = QFileInfo(host::browser::runFolder()).fileName().split('-');
    QCOMPARE(parts.size(), 4);
    QCOMPARE(parts[1].toLongLong(), qint64(getpid()));
    QVERIFY2(QFileInfo(host::browser::runFolder()).path() == m_temp.path(),
        qPrintable(host::browser::runFolder()));
    m_ownStart = parts[2].toLatin1();
    QProcess ended;
    ended.start("true");
    QVERIFY(ended.waitForStarted());
    m_endedPid = ended.processId();
    QVERIFY(ended.waitForFinished());
}

QString tst_RunFolders::runName(qint64 pid, const QByteArray &started) const
{
    return QStringLiteral("Quenzar1-%1-%2-0123456789abcdef0123456789abcdef")
        .arg(pid)
        .arg(QString::fromLatin1(started));
}

void tst_RunFolders::startRemovesOnlyEndedRunsOfItsUser_data()
{
    QTest::addColumn<Entry>("entry");
    QTest::addColumn<bool>("removed");
    QTest::newRow("a run that ended") << EndedRun << true;
    QTest::newRow("a run whose id another process took") << RunOfReusedId << true;
    QTest::newRow("this run") << GoingRun << false;
    QTest::newRow("another user's run") << OtherUsersRun << false;
    QTest::newRow("a link named as a run") << LinkToFolder << false;
    QTest::newRow("a file named as a run") << FileNamedAsRun << false;
    QTest::newRow("another name") << OtherName << false;
}

void tst_RunFolders::startRemovesOnlyEndedRunsOfItsUser()
{
    QFETCH(Entry, entry);
    QFETCH(bool, removed);
    const QString temp = m_temp.path();
    // Outside the temp folder: what a link of a run's folder names, which stays whole.
    QTemporaryDir outside;
    QVERIFY(outside.isValid());
    QVERIFY(QDir(outside.path()).mkdir("kept"));
    QFile mine(outside.path() + "/kept/mine");
    QVERIFY(mine.open(QIODevice::WriteOnly) && mine.write("the user's") > 0);
    mine.close();

    QString name;
    switch (entry) {
    case EndedRun:
    case OtherUsersRun:
        name = runName(m_endedPid, "1");
        break;
    case RunOfReusedId:
        name = runName(getpid(), QByteArray::number(m_ownStart.toLongLong() - 1));
        break;
    case GoingRun:
        name = QFileInfo(host::browser::runFolder()).fileName();
        break;
    case LinkToFolder:
    case FileNamedAsRun:
        name = runName(m_endedPid, "1");
        break;
    case OtherName:
        name = QStringLiteral("Quenzar1-0123456789abcdef0123456789abcdef");
        break;
    }
    const QString path = temp + '/' + name;
    if (entry == LinkToFolder) {
        QVERIFY(QFile::link(outside.path() + "/kept", path));
    } else if (entry == FileNamedAsRun) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    } else {
        // As the engine fills it: folders, files, and a link out of it.
        QVERIFY(QDir().mkpath(path + "/databases-off-the-record/0"));
        QFile database(path + "/databases-off-the-record/0/1");
        QVERIFY(database.open(QIODevice::WriteOnly) && database.write("kept") > 0);
        database.close();
        QVERIFY(QFile::link(outside.path() + "/kept", path + "/databases-off-the-record/out"));
    }
    if (entry == OtherUsersRun) {
        if (geteuid() != 0)
            QSKIP("Only root makes a folder of another user's");
        QVERIFY(lchown(QFile::encodeName(path).constData(), 65534, 65534) == 0);
    }

    host::browser::removeFoldersOfEndedRuns();

    QCOMPARE(!QFileInfo(path).exists() && !QFileInfo(path).isSymLink(), removed);
    QVERIFY2(mine.exists(), "what a link named went too");
    QVERIFY(QDir(temp).removeRecursively() && QDir().mkpath(temp));
}

QTEST_GUILESS_MAIN(tst_RunFolders)

#include "tst_runfolders.moc"

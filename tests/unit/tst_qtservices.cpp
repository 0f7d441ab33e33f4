// The real services that need no display: the common dialog's filter in Qt's form, Dir on the
// real file system and Shell starting real programs. The services' library links no engine.
#include "host/error.h"
#include "host/qt/qtservices.h"
#include "host/registry/registry_memory.h"
#include "tests/support/timeout.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using testsupport::Timeout;

class tst_QtServices : public QObject
{
    Q_OBJECT

private slots:
    void nameFilters_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("qt");
        QTest::newRow("the dialog's own")
            << "HTML Files | *.html" << QStringList {"HTML Files (*.html)"};
        QTest::newRow("two pairs")
            << "HTML|*.htm;*.html|All|*.*" << QStringList {"HTML (*.htm;*.html)", "All (*.*)"};
        QTest::newRow("no pattern") << "HTML Files" << QStringList {};
        QTest::newRow("empty") << "" << QStringList {};
    }

    void nameFilters()
    {
        QFETCH(QString, filter);
        QFETCH(QStringList, qt);
        QCOMPARE(host::qt::QtServices::nameFilters(filter), qt);
    }

    void dirNamesExistingFilesOnly()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QFile file(folder.filePath("MSINFO32.EXE"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        host::MemoryRegistry registry;
        host::qt::QtServices services(folder.path(), registry);
        QCOMPARE(services.Dir(folder.filePath("MSINFO32.EXE")), QString("MSINFO32.EXE"));
        QCOMPARE(services.Dir(folder.filePath("missing.exe")), QString());
        QCOMPARE(services.Dir(QString()), QString());
    }

    // A program starts by its path alone: no shell reads the text, so a path with shell
    // characters names a file and nothing else.
    void shellStartsByPathOnly()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QVERIFY(QDir::setCurrent(folder.path()));
        // Were the text given to a shell, it would run "touch ran" as well.
        const QString script = folder.filePath("tool; touch ran");
        QFile file(script);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n: > started\n");
        file.close();
        QVERIFY(file.setPermissions(file.permissions() | QFileDevice::ExeOwner));

        host::MemoryRegistry registry;
        host::qt::QtServices services(folder.path(), registry);
        QVERIFY(services.Shell(script, host::vbNormalFocus) > 0);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(folder.filePath("started")), Timeout);
        QVERIFY(!QFile::exists(folder.filePath("ran")));

        QVERIFY_THROWS_EXCEPTION(host::Error, services.Shell(folder.filePath("missing"), 1));
        QVERIFY_THROWS_EXCEPTION(host::Error, services.Shell(folder.path(), 1));
        QVERIFY_THROWS_EXCEPTION(host::Error, services.Shell(QString(), 1));
        QVERIFY_THROWS_EXCEPTION(host::Error, services.Shell("true", 1)); // PATH is not searched
    }
};

QTEST_GUILESS_MAIN(tst_QtServices)
#include "tst_qtservices.moc"

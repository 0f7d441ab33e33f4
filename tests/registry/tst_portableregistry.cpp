// The registry the program reads off Windows: it names the desktop's system-information tool
// found on PATH, where Windows names MSINFO32, and lets nobody change anything.

#include "about/getkeyvalue.h"
#include "host/registry/registry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const char *const msinfoKey = "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO";
const char *const locationKey = "SOFTWARE\\Microsoft\\Shared Tools Location";

} // namespace

class tst_PortableRegistry : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void toolOnPath_data();
    void toolOnPath();
    void readOnly();
    void answersAsTheSystemIsAtEachRead();

private:
    // Makes "exe:folder/name" (an executable file), "file:folder/name" (one without any execute
    // right) or "dir:folder/name" (a folder) below the temporary folder.
    void make(const QString &entry);

    QByteArray m_path;
    QString m_current;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_PortableRegistry::init()
{
    m_path = qgetenv("PATH");
    m_current = QDir::currentPath();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void tst_PortableRegistry::cleanup()
{
    qputenv("PATH", m_path);
    QDir::setCurrent(m_current);
    m_dir.reset();
}

void tst_PortableRegistry::make(const QString &entry)
{
    const QString kind = entry.section(':', 0, 0);
    const QString path = m_dir->filePath(entry.section(':', 1));
    QVERIFY(QDir().mkpath(kind == "dir" ? path : QFileInfo(path).path()));
    if (kind == "dir")
        return;
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n");
    file.close();
    const QFile::Permissions readWrite = QFile::ReadOwner | QFile::WriteOwner;
    QVERIFY(file.setPermissions(kind == "exe"
            ? readWrite | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther
            : readWrite));
}

void tst_PortableRegistry::toolOnPath_data()
{
    // PATH's folders are below the temporary folder unless they start with "/" or are relative
    // ("./"); "" in the result means the key is missing.
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QStringList>("path");
    QTest::addColumn<QString>("found");

    QTest::newRow("the tool in the only folder")
        << QStringList {"exe:one/hardinfo"} << QStringList {"one"} << "one/hardinfo";
    QTest::newRow("a folder written with a trailing slash")
        << QStringList {"exe:one/kinfocenter"} << QStringList {"one/"} << "one/kinfocenter";
    QTest::newRow("a later folder of PATH")
        << QStringList {"exe:two/gnome-system-monitor"} << QStringList {"one", "two"}
        << "two/gnome-system-monitor";
    QTest::newRow("the earlier tool of the list wins over the earlier folder")
        << QStringList {"exe:one/gnome-system-monitor", "exe:two/hardinfo"}
        << QStringList {"one", "two"} << "two/hardinfo";
    QTest::newRow("the same tool in two folders: the first folder")
        << QStringList {"exe:one/kinfocenter", "exe:two/kinfocenter"} << QStringList {"one", "two"}
        << "one/kinfocenter";
    QTest::newRow("a file without execute rights is passed over")
        << QStringList {"file:one/hardinfo", "exe:two/hardinfo"} << QStringList {"one", "two"}
        << "two/hardinfo";
    QTest::newRow("a folder named like a tool is passed over")
        << QStringList {"dir:one/hardinfo"} << QStringList {"one"} << "";
    QTest::newRow("a relative folder is passed over")
        << QStringList {"exe:one/hardinfo"} << QStringList {"./one"} << "";
    QTest::newRow("no tool on PATH")
        << QStringList {"exe:one/firefox"} << QStringList {"one"} << "";
    QTest::newRow("PATH empty") << QStringList {} << QStringList {} << "";
}

void tst_PortableRegistry::toolOnPath()
{
    QFETCH(QStringList, entries);
    QFETCH(QStringList, path);
    QFETCH(QString, found);
    for (const QString &entry : entries)
        make(entry);
    if (QTest::currentTestFailed())
        return;
    QStringList folders;
    for (const QString &folder : path)
        folders << (folder.startsWith("./") ? folder : m_dir->filePath(folder));
    QVERIFY(QDir::setCurrent(m_dir->path()));
    qputenv("PATH", folders.join(':').toLocal8Bit());

    std::unique_ptr<host::Registry> registry = host::createSystemRegistry();
    std::string KeyVal;
    const bool result = GetKeyValue(*registry, host::HKEY_LOCAL_MACHINE, msinfoKey, "PATH", KeyVal);
    QCOMPARE(result, !found.isEmpty());
    QCOMPARE(QString::fromStdString(KeyVal), found.isEmpty() ? QString() : m_dir->filePath(found));
    if (found.isEmpty()) {
        host::RegKey key = 0;
        QCOMPARE(
            registry->RegOpenKeyExA(host::HKEY_LOCAL_MACHINE, msinfoKey, 0, host::KEY_READ, &key),
            host::ERROR_FILE_NOT_FOUND);
    }
    // The second place the About window looks is never there.
    QVERIFY(!GetKeyValue(*registry, host::HKEY_LOCAL_MACHINE, locationKey, "MSINFO", KeyVal));
}

void tst_PortableRegistry::readOnly()
{
    make("exe:one/hardinfo");
    qputenv("PATH", m_dir->filePath("one").toLocal8Bit());
    std::unique_ptr<host::Registry> registry = host::createSystemRegistry();

    host::RegKey key = 0;
    QCOMPARE(registry->RegOpenKeyExA(host::HKEY_LOCAL_MACHINE, msinfoKey, 0, 0x2003F, &key),
        host::ERROR_ACCESS_DENIED);
    QCOMPARE(
        registry->RegOpenKeyExA(host::HKEY_LOCAL_MACHINE, msinfoKey, 0, host::KEY_SET_VALUE, &key),
        host::ERROR_ACCESS_DENIED);
    // As on Windows, key and value names are read without regard to case.
    QCOMPARE(registry->RegOpenKeyExA(host::HKEY_LOCAL_MACHINE,
                 "software\\MICROSOFT\\shared tools\\msinfo", 0, host::KEY_READ, &key),
        host::ERROR_SUCCESS);
    std::uint8_t buffer[1024] = {};
    std::uint32_t type = 0;
    std::uint32_t size = sizeof buffer;
    QCOMPARE(registry->RegQueryValueExA(key, "path", &type, buffer, &size), host::ERROR_SUCCESS);
    QCOMPARE(type, host::REG_SZ);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(buffer), int(size)),
        m_dir->filePath("one/hardinfo").toLocal8Bit() + '\0');
    QCOMPARE(registry->RegCloseKey(key), host::ERROR_SUCCESS);
}

// Nothing is looked up once: each read finds the tool as PATH holds it at that moment, put in
// place, moved or taken away after the registry was made.
void tst_PortableRegistry::answersAsTheSystemIsAtEachRead()
{
    QVERIFY(QDir().mkpath(m_dir->filePath("one")));
    QVERIFY(QDir().mkpath(m_dir->filePath("two")));
    qputenv("PATH", (m_dir->filePath("one") + ':' + m_dir->filePath("two")).toLocal8Bit());
    std::unique_ptr<host::Registry> registry = host::createSystemRegistry();
    const auto read = [&] {
        std::string KeyVal = "before";
        return GetKeyValue(*registry, host::HKEY_LOCAL_MACHINE, msinfoKey, "PATH", KeyVal)
            ? QString::fromStdString(KeyVal)
            : QString();
    };
    QCOMPARE(read(), QString());

    make("exe:two/kinfocenter");
    QCOMPARE(read(), m_dir->filePath("two/kinfocenter"));
    make("exe:one/hardinfo"); // a tool earlier in the list
    QCOMPARE(read(), m_dir->filePath("one/hardinfo"));
    QVERIFY(QFile::remove(m_dir->filePath("one/hardinfo")));
    QCOMPARE(read(), m_dir->filePath("two/kinfocenter"));
    QVERIFY(QFile::remove(m_dir->filePath("two/kinfocenter")));
    QCOMPARE(read(), QString());

    // A key opened while the tool was there, read after it went: the key is gone, as a key
    // removed from Windows' registry under an open handle is.
    make("exe:one/hardinfo");
    host::RegKey key = 0;
    QCOMPARE(registry->RegOpenKeyExA(host::HKEY_LOCAL_MACHINE, msinfoKey, 0, host::KEY_READ, &key),
        host::ERROR_SUCCESS);
    QVERIFY(QFile::remove(m_dir->filePath("one/hardinfo")));
    std::uint8_t buffer[1024] = {};
    std::uint32_t size = sizeof buffer;
    QCOMPARE(
        registry->RegQueryValueExA(key, "PATH", nullptr, buffer, &size), host::ERROR_KEY_DELETED);
    QCOMPARE(registry->RegCloseKey(key), host::ERROR_SUCCESS);
}

QTEST_APPLESS_MAIN(tst_PortableRegistry)
#include "tst_portableregistry.moc"

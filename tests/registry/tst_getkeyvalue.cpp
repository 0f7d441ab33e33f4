// GetKeyValue on the in-memory registry: the shared table of cases, the registry's own answers
// held to Windows', and what only the in-memory registry can stage (any answer to any call).

#include "about/getkeyvalue.h"
#include "host/registry/registry_memory.h"
#include "tests/registry/registry_suite.h"

#include <QtTest>

using namespace registrytest;

Q_DECLARE_METATYPE(const RegistryCase *)
Q_DECLARE_METATYPE(const ContractCheck *)

namespace {

QByteArray bytes(const std::string &text)
{
    return QByteArray(text.data(), qsizetype(text.size()));
}

const char *const key = "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO";

} // namespace

class tst_GetKeyValue : public QObject
{
    Q_OBJECT

private slots:
    void registryCase_data();
    void registryCase();
    void contract_data();
    void contract();
    void anyFailedCallFails_data();
    void anyFailedCallFails();
    void sizeReportedBeyondTheBuffer();
    void everySizeAndType();
    void deletedKey();
};

void tst_GetKeyValue::registryCase_data()
{
    QTest::addColumn<const RegistryCase *>("c");
    for (const RegistryCase &c : registryCases())
        QTest::newRow(c.tag) << &c;
}

void tst_GetKeyValue::registryCase()
{
    QFETCH(const RegistryCase *, c);
    MemoryFixture fixture;
    const CaseOutcome outcome = runCase(fixture, *c);

    QVERIFY2(outcome.skipped.empty(), outcome.skipped.c_str());
    QCOMPARE(outcome.result, c->result);
    QCOMPARE(bytes(outcome.keyVal), bytes(c->keyVal));
    QCOMPARE(outcome.handlesLeftOpen, std::size_t(0));
    QCOMPARE(fixture.memory().openHandleCount(), std::size_t(0));
}

void tst_GetKeyValue::contract_data()
{
    QTest::addColumn<const ContractCheck *>("check");
    for (const ContractCheck &check : contractChecks())
        QTest::newRow(check.tag) << &check;
}

void tst_GetKeyValue::contract()
{
    QFETCH(const ContractCheck *, check);
    MemoryFixture fixture;
    const std::string found = check->run(fixture);
    QVERIFY2(found.empty(), found.c_str());
    fixture.clear();
    QCOMPARE(fixture.memory().openHandleCount(), std::size_t(0));
}

// Whatever the reason a call fails, the result is "" and False, and a key that opened is
// closed again.
void tst_GetKeyValue::anyFailedCallFails_data()
{
    QTest::addColumn<bool>("atOpen");
    QTest::addColumn<long>("code");
    QTest::newRow("open: access denied") << true << host::ERROR_ACCESS_DENIED;
    QTest::newRow("open: invalid handle") << true << host::ERROR_INVALID_HANDLE;
    QTest::newRow("open: an unknown code") << true << 0x7fffffffL;
    QTest::newRow("query: access denied") << false << host::ERROR_ACCESS_DENIED;
    QTest::newRow("query: more data") << false << host::ERROR_MORE_DATA;
    QTest::newRow("query: key deleted") << false << host::ERROR_KEY_DELETED;
    QTest::newRow("query: a negative code") << false << -1L;
}

void tst_GetKeyValue::anyFailedCallFails()
{
    QFETCH(bool, atOpen);
    QFETCH(long, code);
    host::MemoryRegistry registry;
    registry.setValue(host::HKEY_LOCAL_MACHINE, key, "PATH", host::REG_SZ, "C:\\msinfo32.exe"s);
    if (atOpen)
        registry.forceOpenResult(code);
    else
        registry.forceQueryResult(code);

    std::string KeyVal = "before";
    QVERIFY(!GetKeyValue(registry, host::HKEY_LOCAL_MACHINE, key, "PATH", KeyVal));
    QCOMPARE(bytes(KeyVal), QByteArray());
    QCOMPARE(registry.openHandleCount(), std::size_t(0));
}

// A registry that reports more data than it was given room for must not make the reader look
// past its buffer.
void tst_GetKeyValue::sizeReportedBeyondTheBuffer()
{
    host::MemoryRegistry registry;
    registry.setValue(host::HKEY_LOCAL_MACHINE, key, "PATH", host::REG_SZ, std::string(1500, 'a'));
    registry.forceQueryResult(host::ERROR_SUCCESS);

    std::string KeyVal;
    QVERIFY(GetKeyValue(registry, host::HKEY_LOCAL_MACHINE, key, "PATH", KeyVal));
    QCOMPARE(bytes(KeyVal), QByteArray(1024, 'a'));
    QCOMPARE(registry.openHandleCount(), std::size_t(0));
}

// Sizes around the buffer's edge with every type and both kinds of last byte: data that fits
// is read, data that does not fails, nothing but text changes a text-typed KeyVal, and no key
// is ever left open.
void tst_GetKeyValue::everySizeAndType()
{
    const std::size_t sizes[] = {0, 1, 2, 3, 4, 5, 7, 8, 9, 16, 1022, 1023, 1024, 1025, 2000};
    const std::uint32_t types[]
        = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0x7fffffff, 0xffffffff};
    for (std::size_t size : sizes) {
        for (std::uint32_t type : types) {
            for (char last : {'\0', 'z'}) {
                std::string data(size, 'q');
                if (size > 0)
                    data.back() = last;
                host::MemoryRegistry registry;
                registry.setValue(host::HKEY_LOCAL_MACHINE, key, "PATH", type, data);
                std::string KeyVal = "before";
                const bool result
                    = GetKeyValue(registry, host::HKEY_LOCAL_MACHINE, key, "PATH", KeyVal);

                const QByteArray where = QByteArray("size ") + QByteArray::number(qulonglong(size))
                    + " type " + QByteArray::number(type) + " last "
                    + QByteArray::number(int(last));
                QVERIFY2(registry.openHandleCount() == 0, where);
                QVERIFY2(result == (size <= 1024), where);
                if (!result) {
                    QVERIFY2(KeyVal.empty(), where);
                } else if (type == host::REG_SZ) {
                    const bool dropped = size > 0 && last == '\0';
                    QVERIFY2(KeyVal == data.substr(0, dropped ? size - 1 : size), where);
                } else if (type == host::REG_DWORD) {
                    QVERIFY2(!KeyVal.empty()
                            && KeyVal.find_first_not_of("0123456789") == std::string::npos,
                        where);
                } else {
                    QVERIFY2(KeyVal == "before", where);
                }
            }
        }
    }
}

// What Windows answers on a handle whose key was deleted after it was opened.
void tst_GetKeyValue::deletedKey()
{
    host::MemoryRegistry registry;
    registry.setValue(host::HKEY_LOCAL_MACHINE, key, "PATH", host::REG_SZ, "x\0"s);
    host::RegKey handle = 0;
    QCOMPARE(registry.RegOpenKeyExA(host::HKEY_LOCAL_MACHINE, key, 0, host::KEY_READ, &handle),
        host::ERROR_SUCCESS);
    QVERIFY(registry.removeKey(host::HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft"));
    std::uint8_t buffer[4];
    std::uint32_t size = sizeof buffer;
    QCOMPARE(
        registry.RegQueryValueExA(handle, "PATH", nullptr, buffer, &size), host::ERROR_KEY_DELETED);
    QCOMPARE(registry.RegCloseKey(handle), host::ERROR_SUCCESS);
    QCOMPARE(registry.openHandleCount(), std::size_t(0));
}

QTEST_APPLESS_MAIN(tst_GetKeyValue)
#include "tst_getkeyvalue.moc"

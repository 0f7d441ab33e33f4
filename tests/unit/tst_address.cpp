// How the page area reads a text handed to Navigate, and which results go to the engine; and
// Refresh2's levels.
#include "host/address.h"

#include <QTest>

class tst_Address : public QObject
{
    Q_OBJECT

private slots:
    void addresses_data();
    void addresses();
    void refreshLevels_data();
    void refreshLevels();
};

void tst_Address::addresses_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("loadable");

    QTest::newRow("host name") << "example.org"
                               << "http://example.org" << true;
    // The outer blanks are gone from the result, while the scheme and path stay as typed.
    QTest::newRow("blanks around") << "  http://h/a  "
                                   << "http://h/a" << true;
    QTest::newRow("local path") << "/tmp/page.html"
                                << "file:///tmp/page.html" << true;
    QTest::newRow("http without host") << "http://"
                                       << "http://" << false;
    QTest::newRow("https without host") << "https://"
                                        << "https://" << false;
    QTest::newRow("three slashes") << "http:///"
                                   << "http:///" << false;
    QTest::newRow("empty") << ""
                           << "" << false;
    // The text already has a scheme, and its host contains a blank. No spelling is compared here,
    // only that the result is not loadable.
    QTest::newRow("own scheme taken as written") << "http://a b/"
                                                 << "" << false;
    QTest::newRow("javascript") << "javascript:alert(1)"
                                << "javascript:alert(1)" << false;
    QTest::newRow("mailto") << "mailto:x@example.org"
                            << "mailto:x@example.org" << false;
    QTest::newRow("about:blank") << "about:blank"
                                 << "about:blank" << true;
    QTest::newRow("other about page") << "about:settings"
                                      << "about:settings" << false;
    QTest::newRow("file URL") << "file:///tmp/a.html"
                              << "file:///tmp/a.html" << true;
    QTest::newRow("chrome page") << "chrome://crash"
                                 << "chrome://crash" << true;
    QTest::newRow("view-source of http") << "view-source:http://h/a"
                                         << "view-source:http://h/a" << true;
    QTest::newRow("view-source of nothing") << "view-source:http://"
                                            << "view-source:http://" << false;
    QTest::newRow("unknown scheme") << "foo://bar"
                                    << "foo://bar" << false;
    // The prefix is 10 characters long, so MaxAddressBytes - 10 letters q fill the address exactly
    // to the limit. Each character is ASCII, so characters and bytes count the same.
    const QString address = QStringLiteral("http://h/?");
    QTest::newRow("as long as the engine takes")
        << address + QString(host::MaxAddressBytes - address.size(), u'q') << "" << true;
    // One q more than the row before, which pins the limit as inclusive.
    QTest::newRow("longer than the engine takes")
        << address + QString(host::MaxAddressBytes - address.size() + 1, u'q') << "" << false;
}

void tst_Address::addresses()
{
    QFETCH(QString, text);
    QFETCH(QString, address);
    QFETCH(bool, loadable);
    const QUrl url = host::interpretAddress(text);
    if (!address.isEmpty())
        QCOMPARE(url.toString(), address);
    QCOMPARE(host::isLoadable(url), loadable);
}

void tst_Address::refreshLevels_data()
{
    QTest::addColumn<QVariant>("level");
    QTest::addColumn<int>("kind"); // -1: refused
    const int normal = int(host::RefreshLevel::Normal);
    const int completely = int(host::RefreshLevel::Completely);
    QTest::newRow("empty, as the program passes it") << QVariant() << normal;
    QTest::newRow("null text") << QVariant(QString()) << normal;
    QTest::newRow("blank text") << QVariant(QStringLiteral("  ")) << normal;
    QTest::newRow("0, normal") << QVariant(0) << normal;
    QTest::newRow("1, if expired") << QVariant(1) << normal;
    QTest::newRow("3, completely") << QVariant(3) << completely;
    QTest::newRow("3 as text") << QVariant(QStringLiteral("3")) << completely;
    QTest::newRow("2, no level of the control's") << QVariant(2) << -1;
    QTest::newRow("negative") << QVariant(-1) << -1;
    QTest::newRow("not a number") << QVariant(QStringLiteral("full")) << -1;
}

void tst_Address::refreshLevels()
{
    QFETCH(QVariant, level);
    QFETCH(int, kind);
    const std::optional<host::RefreshLevel> read = host::refreshLevel(level);
    QCOMPARE(read ? int(*read) : -1, kind);
}

QTEST_APPLESS_MAIN(tst_Address)
#include "tst_address.moc"

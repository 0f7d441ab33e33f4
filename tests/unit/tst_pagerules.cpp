#include "host/pagerules/certificates.h"
#include "host/pagerules/downloadfailures.h"
#include "host/pagerules/filenames.h"
#include "host/pagerules/pagekeys.h"

#include <QTest>
#include <cerrno>

using host::CertificateFacts;
using host::PageCommand;
using host::PageKey;

Q_DECLARE_METATYPE(CertificateFacts::Error)
Q_DECLARE_METATYPE(PageKey::Page)

// What the page area decides without the engine: the keys, the names of a certificate's
// problems, the names of downloads and saved pages, why a download failed. The engine's side of
// each (a key pressed into a page, a certificate from a server, a download saved) is tested end to
// end.
class tst_PageRules : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void keys_data();
    void keys();
    void certificates_data();
    void certificates();
    void typeExtension_data();
    void typeExtension();
    void fittedName_data();
    void fittedName();
    void savedPage_data();
    void savedPage();
    void unfinishedDownload_data();
    void unfinishedDownload();
    void downloadFailure_data();
    void downloadFailure();
};

void tst_PageRules::keys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("command"); // -1: not a page key
    QTest::addColumn<PageKey::Page>("page");
    const Qt::KeyboardModifiers none;
    const auto row
        = [](const char *name, int key, Qt::KeyboardModifiers modifiers, const QString &text,
              int command, PageKey::Page page = PageKey::Page::First) {
              QTest::newRow(name) << key << modifiers << text << command << page;
          };
    row("F5", Qt::Key_F5, none, "", int(PageCommand::Reload));
    row("Ctrl+R", Qt::Key_R, Qt::ControlModifier, "\x12", int(PageCommand::Reload));
    row("Ctrl+Shift+R", Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier, "\x12",
        int(PageCommand::ReloadBypassingCache));
    row("Shift+F5", Qt::Key_F5, Qt::ShiftModifier, "", int(PageCommand::ReloadBypassingCache));
    row("Alt+Left", Qt::Key_Left, Qt::AltModifier, "", int(PageCommand::Back));
    row("the Back key", Qt::Key_Back, none, "", int(PageCommand::Back));
    row("Alt+Right", Qt::Key_Right, Qt::AltModifier, "", int(PageCommand::Forward));
    row("Ctrl+F", Qt::Key_F, Qt::ControlModifier, "\x06", int(PageCommand::Find));
    row("F3", Qt::Key_F3, none, "", int(PageCommand::FindNext));
    row("Shift+F3", Qt::Key_F3, Qt::ShiftModifier, "", int(PageCommand::FindPrevious));
    row("Ctrl+P", Qt::Key_P, Qt::ControlModifier, "\x10", int(PageCommand::Print));
    row("Ctrl+0", Qt::Key_0, Qt::ControlModifier, "0", int(PageCommand::ZoomReset));
    row("Ctrl+= (plus without Shift)", Qt::Key_Equal, Qt::ControlModifier, "=",
        int(PageCommand::ZoomIn));
    row("Ctrl+Shift+= typing +", Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier, "+",
        int(PageCommand::ZoomIn));
    row("Ctrl and the keypad's +", Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier, "+",
        int(PageCommand::ZoomIn));
    row("Ctrl+Minus", Qt::Key_Minus, Qt::ControlModifier, "-", int(PageCommand::ZoomOut));
    row("Esc, which the page gets too", Qt::Key_Escape, none, "\x1b", int(PageCommand::StopLoading),
        PageKey::Page::Too);
    row("Ctrl+L", Qt::Key_L, Qt::ControlModifier, "\x0c", int(PageCommand::FocusAddress));
    row("Alt+D", Qt::Key_D, Qt::AltModifier, "d", int(PageCommand::FocusAddress));
    row("F6", Qt::Key_F6, none, "", int(PageCommand::NextPane));
    row("Shift+F6", Qt::Key_F6, Qt::ShiftModifier, "", int(PageCommand::NextPane));
    row("Ctrl+W, which the page never sees", Qt::Key_W, Qt::ControlModifier, "\x17",
        int(PageCommand::CloseWindow), PageKey::Page::Never);
    // Shift that changes a letter is a key of its own, and plain keys are the page's.
    row("Ctrl+Shift+F", Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier, "\x06", -1);
    row("Ctrl+Shift+P", Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier, "\x10", -1);
    row("r", Qt::Key_R, none, "r", -1);
    row("Left", Qt::Key_Left, none, "", -1);
    row("Ctrl+Left", Qt::Key_Left, Qt::ControlModifier, "", -1);
    row("Alt+Shift+Left", Qt::Key_Left, Qt::AltModifier | Qt::ShiftModifier, "", -1);
    row("F4", Qt::Key_F4, none, "", -1);
    // Alt+Shift+D types a capital letter, and d alone is typing.
    row("Alt+Shift+D", Qt::Key_D, Qt::AltModifier | Qt::ShiftModifier, "D", -1);
    row("d", Qt::Key_D, none, "d", -1);
    row("Ctrl+Shift+W", Qt::Key_W, Qt::ControlModifier | Qt::ShiftModifier, "\x17", -1);
}

void tst_PageRules::keys()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QString, text);
    QFETCH(int, command);
    QFETCH(PageKey::Page, page);
    const host::PageKey *matched = host::matchPageKey(key, modifiers, text);
    if (command < 0) {
        QVERIFY2(
            !matched, qPrintable(QString::number(int(matched ? matched->command : PageCommand()))));
        return;
    }
    QVERIFY(matched);
    QCOMPARE(int(matched->command), command);
    QCOMPARE(matched->page, page);
}

void tst_PageRules::certificates_data()
{
    QTest::addColumn<CertificateFacts>("facts");
    QTest::addColumn<QString>("problems");
    using Error = CertificateFacts::Error;
    const QDateTime now(QDate(2027, 1, 3), QTime(12, 0), Qt::UTC);
    const QDateTime lastYear(QDate(2026, 1, 3), QTime(12, 0), Qt::UTC);
    const QDateTime nextYear(QDate(2028, 2, 4), QTime(12, 0), Qt::UTC);
    const auto facts
        = [&](const QString &host, const QStringList &alternatives, const QStringList &common,
              Error error, int chain = 1, bool selfSigned = false) {
              CertificateFacts f;
              f.host = host;
              f.known = true;
              f.alternativeNames = alternatives;
              f.commonNames = common;
              f.effective = lastYear;
              f.expiry = nextYear;
              f.chainLength = chain;
              f.selfSigned = selfSigned;
              f.error = error;
              f.description = QStringLiteral("The engine's own words.");
              return f;
          };
    const QString selfSigned
        = "The certificate is self-signed: no certificate authority vouches for it.";
    const QString unknownIssuer = "The certificate was issued by an authority this computer does "
                                  "not know: an unknown issuer.";

    QTest::newRow("self-signed") << facts(
        "example.org", {"example.org"}, {"example.org"}, Error::AuthorityInvalid, 1, true)
                                 << selfSigned;
    QTest::newRow("self-signed at the end of a chain is an unknown issuer") << facts("example.org",
        {"example.org"}, {}, Error::AuthorityInvalid, 2, true) << unknownIssuer;
    QTest::newRow("unknown issuer")
        << facts("example.org", {"example.org"}, {}, Error::AuthorityInvalid, 2) << unknownIssuer;
    QTest::newRow("another host, by its common name")
        << facts("example.org", {"other.net"}, {"Other"}, Error::NameInvalid)
        << "The certificate is for another host name (Other), not for example.org.";
    QTest::newRow("another host, no common name") << facts("example.org", {"other.net"}, {},
        Error::NameInvalid) << "The certificate is for another host name, not for example.org.";
    QTest::newRow("the common name counts without alternative names")
        << facts("example.org", {}, {"example.org"}, Error::Other) << "The engine's own words.";
    QTest::newRow("alternative names come before the common name")
        << facts("example.org", {"other.net"}, {"example.org"}, Error::NameInvalid)
        << "The certificate is for another host name (example.org), not for example.org.";
    QTest::newRow("names ignore case") << facts("Example.ORG", {"example.org"}, {}, Error::Revoked)
                                       << "The certificate was revoked by its issuer.";
    QTest::newRow("a wildcard names one level below") << facts("www.example.org", {"*.example.org"},
        {}, Error::Revoked) << "The certificate was revoked by its issuer.";
    QTest::newRow("a wildcard names no deeper level")
        << facts("a.www.example.org", {"*.example.org"}, {}, Error::NameInvalid)
        << "The certificate is for another host name, not for a.www.example.org.";
    QTest::newRow("a wildcard does not name the domain itself")
        << facts("example.org", {"*.example.org"}, {}, Error::NameInvalid)
        << "The certificate is for another host name, not for example.org.";
    CertificateFacts expired = facts("example.org", {"example.org"}, {}, Error::DateInvalid);
    expired.expiry = lastYear;
    expired.effective = lastYear.addYears(-1);
    QTest::newRow("expired") << expired << "The certificate expired on Saturday, 3 January 2026.";
    CertificateFacts early = facts("example.org", {"example.org"}, {}, Error::DateInvalid);
    early.effective = nextYear;
    QTest::newRow("not valid yet")
        << early << "The certificate is not valid yet: not before Friday, 4 February 2028.";
    CertificateFacts several
        = facts("example.org", {"other.net"}, {"other.net"}, Error::AuthorityInvalid, 1, true);
    several.expiry = lastYear;
    QTest::newRow("every problem, each named")
        << several
        << "The certificate is for another host name (other.net), not for example.org. The "
           "certificate expired on Saturday, 3 January 2026. "
            + selfSigned;
    QTest::newRow("a date problem the certificate does not show: the engine's words") << facts(
        "example.org", {"example.org"}, {}, Error::DateInvalid) << "The engine's own words.";
    CertificateFacts unknown;
    unknown.host = "example.org";
    unknown.error = Error::Other;
    unknown.description = "The engine's own words.";
    QTest::newRow("no certificate handed: the engine's words")
        << unknown << "The engine's own words.";
}

void tst_PageRules::certificates()
{
    QFETCH(CertificateFacts, facts);
    QFETCH(QString, problems);
    const QDateTime now(QDate(2027, 1, 3), QTime(12, 0), Qt::UTC);
    QCOMPARE(host::certificateProblems(facts, now), problems);
}

void tst_PageRules::typeExtension_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("named");
    QTest::newRow("a page saved by its link") << "p"
                                              << "text/html"
                                              << "p.html";
    QTest::newRow("a PDF") << "report"
                           << "application/pdf"
                           << "report.pdf";
    QTest::newRow("bytes of no type") << "blob"
                                      << "application/octet-stream"
                                      << "blob";
    QTest::newRow("a type nobody knows") << "thing"
                                         << "application/x-no-such-type"
                                         << "thing";
    QTest::newRow("an extension of its own stays") << "notes.v2"
                                                   << "text/html"
                                                   << "notes.v2";
    QTest::newRow("a known extension stays") << "a.txt"
                                             << "text/html"
                                             << "a.txt";
}

void tst_PageRules::typeExtension()
{
    QFETCH(QString, name);
    QFETCH(QString, type);
    QFETCH(QString, named);
    QCOMPARE(host::withTypeExtension(name, type), named);
}

void tst_PageRules::fittedName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("room"); // bytes
    QTest::addColumn<QString>("fitted");
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80"); // 4 bytes, 2 UTF-16 units
    const QString accented = QStringLiteral("x\u0301"); // no composed form: 3 bytes
    QTest::newRow("fits as it is")
        << QString(242, 'c') + ".txt" << 246 << QString(242, 'c') + ".txt";
    QTest::newRow("one byte too long")
        << QString(243, 'c') + ".txt" << 246 << QString(242, 'c') + ".txt";
    QTest::newRow("300 characters")
        << QString(296, 'a') + ".txt" << 246 << QString(242, 'a') + ".txt";
    QTest::newRow("two bytes each")
        << QString(200, QChar(0xE9)) + ".txt" << 246 << QString(121, QChar(0xE9)) + ".txt";
    QTest::newRow("four bytes each, never half a character")
        << emoji.repeated(70) + ".txt" << 246 << emoji.repeated(60) + ".txt";
    QTest::newRow("accents stay with their letters")
        << accented.repeated(100) + ".txt" << 246 << accented.repeated(80) + ".txt";
    QTest::newRow("a two-part extension stays whole")
        << QString(300, 'b') + ".tar.gz" << 246 << QString(239, 'b') + ".tar.gz";
    QTest::newRow("no extension") << QString(300, 'd') << 246 << QString(246, 'd');
    QTest::newRow("an extension longer than the room goes")
        << "x." + QString(20, 'e') << 10 << "x." + QString(8, 'e');
}

void tst_PageRules::fittedName()
{
    QFETCH(QString, name);
    QFETCH(int, room);
    QFETCH(QString, fitted);
    const QString result = host::fittedFileName(name, room);
    QCOMPARE(result, fitted);
    QVERIFY(QFile::encodeName(result).size() <= room);
}

void tst_PageRules::savedPage_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("name");
    QTest::newRow("a title") << "Python documentation"
                             << "Python documentation.html";
    QTest::newRow("space around it goes") << "  spaced  "
                                          << "spaced.html";
    QTest::newRow("no title") << ""
                              << "page.html";
    QTest::newRow("only spaces") << "   "
                                 << "page.html";
    QTest::newRow("no path in it") << "../../etc/passwd"
                                   << ".._.._etc_passwd.html";
    QTest::newRow("what file systems refuse") << "a\\b:c*d?e\"f<g>h|i"
                                              << "a_b_c_d_e_f_g_h_i.html";
    QTest::newRow("control characters") << "tab\there\nnew"
                                        << "tab_here_new.html";
}

void tst_PageRules::savedPage()
{
    QFETCH(QString, title);
    QFETCH(QString, name);
    QCOMPARE(host::savedPageFileName(title, "html"), name);
}

void tst_PageRules::unfinishedDownload_data()
{
    // A run's unfinished downloads are removed by a later run once that process is gone: a name
    // taken for one must be one only the program makes.
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("owner"); // 0: not the program's
    const QString ours = host::unfinishedDownloadName(4242, 0xabcdef0123456789ULL);
    QTest::newRow("kept until it is in place") << ours << qint64(4242);
    QTest::newRow("as the engine writes it") << ours + ".download" << qint64(4242);
    QTest::newRow("on its way to another file system") << ours + ".part" << qint64(4242);
    QTest::newRow("a small tag keeps its width") << host::unfinishedDownloadName(7, 1) << qint64(7);
    QTest::newRow("the engine's partial file of a user's name")
        << "notes.txt.download" << qint64(0);
    QTest::newRow("another suffix after it") << ours + ".download.txt" << qint64(0);
    QTest::newRow("something before it") << "x" + ours << qint64(0);
    QTest::newRow("not hidden") << ours.mid(1) << qint64(0);
    QTest::newRow("a tag too short") << ".quenzar1-download-4242-abcdef" << qint64(0);
    QTest::newRow("a tag in capitals") << ".quenzar1-download-4242-ABCDEF0123456789" << qint64(0);
    QTest::newRow("no process") << ".quenzar1-download-0-abcdef0123456789" << qint64(0);
    QTest::newRow("a process that is no number")
        << ".quenzar1-download-x-abcdef0123456789" << qint64(0);
}

void tst_PageRules::unfinishedDownload()
{
    QFETCH(QString, name);
    QFETCH(qint64, owner);
    QCOMPARE(host::unfinishedDownloadOwner(name), owner);
}

void tst_PageRules::downloadFailure_data()
{
    QTest::addColumn<int>("reason");
    QTest::addColumn<int>("fileError"); // 0: reason is the engine's
    QTest::addColumn<QString>("text");
    const QString noSpace = "There is not enough free space on the disk.";
    QTest::newRow("the disk full") << 3 << 0 << noSpace;
    QTest::newRow("the network failed") << 20 << 0 << "The network failed.";
    // Reasons Qt WebEngine 6.4 has no words for, and would name a cancel by the user.
    QTest::newRow("less than the server announced")
        << 38 << 0 << "The server broke off before the whole file had come.";
    QTest::newRow("the server cannot go on") << 31 << 0
                                             << "The server cannot go on from where the "
                                                "download stopped.";
    QTest::newRow("sent on to another site")
        << 39 << 0 << "The server sent the download on to another site.";
    QTest::newRow("the program ending") << 41 << 0 << "The program was ending.";
    QTest::newRow("a reason of a later engine") << 77 << 0 << "The download failed (reason 77).";
    // Met while the finished file is put where the user chose.
    QTest::newRow("no space there") << 0 << ENOSPC << noSpace;
    QTest::newRow("over the user's quota") << 0 << EDQUOT << noSpace;
    QTest::newRow("a read-only file system") << 0 << EROFS << "The folder may not be written to.";
    QTest::newRow("the file gone")
        << 0 << ENOENT << "The file was removed before the download was complete.";
    QTest::newRow("anything else") << 0 << EIO << "The file could not be written.";
}

void tst_PageRules::downloadFailure()
{
    QFETCH(int, reason);
    QFETCH(int, fileError);
    QFETCH(QString, text);
    QCOMPARE(
        host::downloadFailure(fileError ? host::downloadFailureOfFileError(fileError) : reason),
        text);
}

QTEST_APPLESS_MAIN(tst_PageRules)
#include "tst_pagerules.moc"

// A page printed as the print dialog said, read back from what came out: Print to File, and
// printers of a real print system, a CUPS server the test starts on a configuration of its own
// with a PDF printer of cups-filters' (a printer that sends PDF, here into a file) and, as root,
// cups-pdf. The PDFs are read with poppler's pdfinfo and pdftotext: the pages, the text on each,
// their orientation. The print dialog is the test's script, which sets the dialog's choices on
// its printer, and once Qt's own print dialog, worked through the X server.
#include "host/browser/qtbrowserdialogs.h"
#include "host/browser/qtwebbrowser.h"
#include "tests/support/e2emain.h"
#include "tests/support/httpserver.h"
#include "tests/support/pagearea.h"
#include "tests/support/seat.h"
#include "tests/support/timeout.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebEngineView>
#include <csignal>
#include <cups/cups.h>
#include <memory>
#include <optional>
#include <sys/prctl.h>
#include <unistd.h>

using testsupport::HttpServer;
using testsupport::PageArea;
namespace seat = testsupport::seat;

namespace {

// A print system starts, and runs its filters, slower than anything else the tests wait for.
constexpr int Timeout = 2 * testsupport::Timeout;

// Three pages, each with its marker.
const char ThreePages[]
    = "<style>div { font: 40px sans-serif; break-after: page; }</style>"
      "<div>page-1-marker</div><div>page-2-marker</div><div>page-3-marker</div>";

// A long documentation page: some forty pages of text with headings and a table.
QByteArray longPage()
{
    QByteArray body;
    for (int section = 1; section <= 60; ++section) {
        body += "<h2>Section " + QByteArray::number(section) + "</h2>";
        for (int paragraph = 0; paragraph < 6; ++paragraph)
            body += "<p>The package manager keeps a list of the packages installed, with the "
                    "versions and the files of each, and checks a new package's signature "
                    "before it unpacks it. Paragraph "
                + QByteArray::number(paragraph) + " of section " + QByteArray::number(section)
                + ".</p>";
        body += "<table border=1><tr><td>name</td><td>version</td></tr><tr><td>libc6</td>"
                "<td>2.36</td></tr></table>";
    }
    return body + "<p>long-page-end-marker</p>";
}

// What a PDF holds, as poppler reads it.
struct Printout
{
    QStringList markers; // each page's marker number ("1" for "page-1-marker"), or ""
    bool landscape = false; // the first page's text runs along the paper's long side
    qint64 size = 0;
    QString text; // the whole text
};

QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(Timeout) || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

std::optional<Printout> readPdf(const QString &path)
{
    const QString info = run("pdfinfo", {"-f", "1", "-l", "1", path});
    const auto pages
        = QRegularExpression("^Pages:\\s+(\\d+)", QRegularExpression::MultilineOption).match(info);
    const auto size = QRegularExpression(
        "^Page\\s+1 size:\\s+([\\d.]+) x ([\\d.]+)", QRegularExpression::MultilineOption)
                          .match(info);
    const auto rotation
        = QRegularExpression("^Page\\s+1 rot:\\s+(\\d+)", QRegularExpression::MultilineOption)
              .match(info);
    if (!pages.hasMatch() || !size.hasMatch())
        return std::nullopt;
    Printout out;
    out.size = QFileInfo(path).size();
    out.text = run("pdftotext", {path, "-"});
    for (int page = 1; page <= pages.captured(1).toInt(); ++page) {
        const QString text = run(
            "pdftotext", {"-f", QString::number(page), "-l", QString::number(page), path, "-"});
        out.markers << QRegularExpression("page-(\\d)-marker").match(text).captured(1);
    }
    // On a printer a landscape page is the paper turned: its text runs up the sheet, where
    // a file's page is wider than high. Either way the text runs along the long side.
    bool wide = size.captured(1).toDouble() > size.captured(2).toDouble();
    if (rotation.hasMatch() && rotation.captured(1).toInt() % 180 == 90)
        wide = !wide;
    const auto word = QRegularExpression("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" "
                                         "xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">page-1-marker")
                          .match(run("pdftotext", {"-bbox", "-f", "1", "-l", "1", path, "-"}));
    if (word.hasMatch()) {
        const bool across = word.captured(3).toDouble() - word.captured(1).toDouble()
            > word.captured(4).toDouble() - word.captured(2).toDouble();
        out.landscape = wide == across;
    } else {
        out.landscape = wide;
    }
    return out;
}

// A CUPS server of the test's own: its configuration, spool, logs and socket in a scratch
// folder, no network port, and three printers: "pdf-file" (cups-filters' PDF printer, whose
// device is a file), "refusing" (takes no jobs) and, as root, "cups-pdf". The cups-pdf backend
// runs only as root (it sets its user id to 0), and reads where to write from
// /etc/cups/cups-pdf.conf alone: the server runs in a mount namespace of its own in which a
// scratch configuration stands in that file's place. Its queue makes the copies itself (a
// PostScript printer is otherwise trusted to, and the PDF cups-pdf writes would show one).
class PrintSystem
{
public:
    ~PrintSystem()
    {
        if (m_server.state() != QProcess::NotRunning) {
            m_server.terminate();
            if (!m_server.waitForFinished(10000))
                m_server.kill();
            m_server.waitForFinished();
        }
    }

    QString start()
    {
        if (!m_dir.isValid())
            return "no scratch folder";
        const QString root = m_dir.path();
        // The server's filters run as lp when it runs as root.
        QFile::setPermissions(root,
            QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
        for (const char *folder :
            {"etc/ppd", "spool/tmp", "cache", "run", "log", "out", "cups-pdf"})
            QDir(root).mkpath(folder);
        for (const char *open : {"spool/tmp", "out", "cups-pdf"})
            QFile::setPermissions(root + '/' + open, QFileDevice::Permissions(0x7777));
        const bool asRoot = geteuid() == 0;
        cupsPdf = asRoot && QFile::exists("/usr/lib/cups/backend/cups-pdf")
            && QProcess::execute("unshare", {"--mount", "true"}) == 0;

        write("etc/cupsd.conf",
            "Listen " + socket()
                + "\nLogLevel warn\nWebInterface No\nBrowsing No\n"
                  "DefaultAuthType None\n<Location />\nOrder allow,deny\nAllow all\n</Location>\n"
                  "<Policy default>\n<Limit All>\nOrder allow,deny\nAllow "
                  "all\n</Limit>\n</Policy>\n");
        QString files = "ServerRoot " + root + "/etc\nRequestRoot " + root + "/spool\nTempDir "
            + root + "/spool/tmp\nCacheDir " + root + "/cache\nStateDir " + root + "/run\nErrorLog "
            + root + "/log/error_log\nAccessLog " + root + "/log/access_log\nPageLog " + root
            + "/log/page_log\nFileDevice Yes\n";
        if (asRoot)
            files += "User lp\nGroup lp\nSystemGroup root\n";
        write("etc/cups-files.conf", files);

        const QString pdfPrinter = "/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd";
        if (!QFile::copy(pdfPrinter, root + "/etc/ppd/pdf-file.ppd")
            || !QFile::copy(pdfPrinter, root + "/etc/ppd/refusing.ppd"))
            return "cups-filters' PDF printer is missing: " + pdfPrinter;
        QString printers = "<DefaultPrinter pdf-file>\nDeviceURI file:" + fileOutput()
            + "\nState Idle\nAccepting Yes\n</Printer>\n<Printer refusing>\nDeviceURI file:" + root
            + "/out/refused.pdf\nState Idle\nAccepting No\n</Printer>\n";
        if (cupsPdf) {
            QFile ppd("/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd");
            if (!ppd.open(QIODevice::ReadOnly))
                return "cups-pdf's PPD is missing";
            QByteArray text = ppd.readAll();
            text.replace("*PCFileName:", "*cupsManualCopies: True\n*PCFileName:");
            write("etc/ppd/cups-pdf.ppd", text);
            write("etc/cups-pdf.conf",
                "Out " + root + "/cups-pdf\nSpool " + root + "/spool/cups-pdf\nLog " + root
                    + "/log\nGSTmp " + root + "/spool/tmp\nGrp lp\n");
            // With the filters' default renderer the page's TrueType fonts become Type 3
            // fonts without their text on the way to PostScript; Debian's notes on cups-pdf
            // advise Cairo's.
            printers += "<Printer cups-pdf>\nDeviceURI cups-pdf:/\nState Idle\nAccepting "
                        "Yes\nOption pdftops-renderer pdftocairo\n</Printer>\n";
        }
        write("etc/printers.conf", printers);

        const QStringList server = {"/usr/sbin/cupsd", "-f", "-c", root + "/etc/cupsd.conf", "-s",
            root + "/etc/cups-files.conf"};
        m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Ends with the test, also when the test dies.
        m_server.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
        if (cupsPdf) {
            const QStringList namespaced = {"--mount", "sh", "-c",
                "mount --bind \"$0\" /etc/cups/cups-pdf.conf && exec \"$@\"",
                root + "/etc/cups-pdf.conf"};
            m_server.start("unshare", namespaced + server);
        } else {
            m_server.start(server.first(), server.mid(1));
        }
        if (!m_server.waitForStarted())
            return "cupsd does not start: " + m_server.errorString();
        qputenv("CUPS_SERVER", socket().toUtf8());
        if (!QTest::qWaitFor([&] { return printerCount() == (cupsPdf ? 3 : 2); }, Timeout))
            return "cupsd does not answer on " + socket();
        return QString();
    }

    QString socket() const { return m_dir.filePath("run/cups.sock"); }
    QString fileOutput() const { return m_dir.filePath("out/job.pdf"); }

    // Before a job: nothing printed.
    void clear()
    {
        QFile::remove(fileOutput());
        for (const QString &name : QDir(m_dir.filePath("cups-pdf")).entryList(QDir::Files))
            QFile::remove(m_dir.filePath("cups-pdf/" + name));
    }

    // Once the printer's jobs are done: what the last one printed, or "" when it did not end
    // completed.
    QString printed(const QString &printer)
    {
        const QByteArray name = printer.toUtf8();
        ipp_jstate_t state = IPP_JSTATE_PENDING;
        const bool done = QTest::qWaitFor(
            [&] {
                cups_job_t *jobs = nullptr;
                const int count = cupsGetJobs2(
                    CUPS_HTTP_DEFAULT, &jobs, name.constData(), 0, CUPS_WHICHJOBS_ALL);
                int newest = 0;
                for (int i = 0; i < count; ++i)
                    if (jobs[i].id > newest) {
                        newest = jobs[i].id;
                        state = jobs[i].state;
                    }
                cupsFreeJobs(count, jobs);
                return newest > 0 && state > IPP_JSTATE_STOPPED;
            },
            Timeout);
        if (!done || state != IPP_JSTATE_COMPLETED)
            return QString();
        if (printer == "pdf-file")
            return fileOutput();
        const QStringList out = QDir(m_dir.filePath("cups-pdf")).entryList({"*.pdf"}, QDir::Files);
        return out.size() == 1 ? m_dir.filePath("cups-pdf/" + out.first()) : QString();
    }

    bool cupsPdf = false;

private:
    void write(const QString &name, const QByteArray &text)
    {
        QFile file(m_dir.filePath(name));
        if (file.open(QIODevice::WriteOnly))
            file.write(text);
    }
    void write(const QString &name, const QString &text) { write(name, text.toUtf8()); }

    int printerCount()
    {
        cups_dest_t *dests = nullptr;
        const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
        cupsFreeDests(count, dests);
        return count;
    }

    QTemporaryDir m_dir {QDir::tempPath() + "/quenzar1-print-XXXXXX"};
    QProcess m_server;
};

// The desktop's own print dialog; every other question the script's.
class DesktopPrintDialog : public testsupport::ScriptedDialogs
{
protected:
    bool showPrintDialog(QWidget *owner, QPrinter &printer) override
    {
        asked << "print";
        return m_desktop.print(owner, printer);
    }

private:
    host::browser::QtBrowserDialogs m_desktop;
};

} // namespace

class tst_Printing : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void asChosen_data();
    void asChosen();
    void longPageToFile();
    void failuresAreTold_data();
    void failuresAreTold();
    void rangeInTheDesktopPrintDialog();

private:
    // Ctrl+P pressed into the page, and its printed() once it came.
    std::optional<bool> printPage();
    QString workPrintDialog(QPrintDialog *box);
    QString m_noPrintSystem;
    PrintSystem m_system;
    HttpServer m_server;
    QTemporaryDir m_dir;
    DesktopPrintDialog m_desktopDialogs;
    std::unique_ptr<PageArea> m_area;
};

void tst_Printing::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_noPrintSystem = m_system.start();
    QVERIFY(m_server.listen());
    m_server.setPage("/three.html", "Three pages", ThreePages);
    m_server.setPage("/long.html", "Long page", longPage());
}

void tst_Printing::init()
{
    const bool desktopDialog
        = QByteArray(QTest::currentTestFunction()) == "rangeInTheDesktopPrintDialog";
    m_area = std::make_unique<PageArea>(
        host::browser::BrowserContext::Settings {}, desktopDialog ? &m_desktopDialogs : nullptr);
    QVERIFY(m_area->ready());
    m_system.clear();
}

void tst_Printing::cleanup()
{
    m_area.reset();
    m_desktopDialogs.asked.clear();
    QTRY_VERIFY_WITH_TIMEOUT(QApplication::topLevelWidgets().isEmpty(), Timeout);
}

std::optional<bool> tst_Printing::printPage()
{
    QSignalSpy printed(m_area->browser, &host::browser::QtWebBrowser::printed);
    m_area->browser->view()->setFocus();
    if (!QTest::qWaitFor([&] { return m_area->input()->hasFocus(); }, Timeout))
        return std::nullopt;
    seat::key("ctrl+p");
    if (!QTest::qWaitFor([&] { return !printed.isEmpty(); }, Timeout))
        return std::nullopt;
    return printed.first().first().toBool();
}

void tst_Printing::asChosen_data()
{
    QTest::addColumn<QString>("printer"); // "" for Print to File
    QTest::addColumn<QString>("ranges");
    QTest::addColumn<int>("copies");
    QTest::addColumn<bool>("collate");
    QTest::addColumn<bool>("lastPageFirst");
    QTest::addColumn<bool>("landscape");
    QTest::addColumn<QStringList>("markers"); // on each page printed, in order
    const struct
    {
        const char *name;
        const char *ranges;
        int copies;
        bool collate;
        bool lastPageFirst;
        bool landscape;
        const char *markers;
    } cases[] = {
        {"all pages", "", 1, true, false, false, "1 2 3"},
        {"range 2-3", "2-3", 1, true, false, false, "2 3"},
        {"range 1-2", "1-2", 1, true, false, false, "1 2"},
        {"2 copies collated", "", 2, true, false, false, "1 2 3 1 2 3"},
        {"2 copies uncollated", "", 2, false, false, false, "1 1 2 2 3 3"},
        {"range 1-2 last page first, 2 copies collated", "1-2", 2, true, true, false, "2 1 2 1"},
        {"landscape", "", 1, true, false, true, "1 2 3"},
    };
    for (const char *printer : {"", "pdf-file", "cups-pdf"})
        for (const auto &c : cases)
            QTest::addRow("%s, %s", *printer ? printer : "Print to File", c.name)
                << QString(printer) << QString(c.ranges) << c.copies << c.collate << c.lastPageFirst
                << c.landscape << QString(c.markers).split(' ');
}

void tst_Printing::asChosen()
{
    QFETCH(QString, printer);
    QFETCH(QString, ranges);
    QFETCH(int, copies);
    QFETCH(bool, collate);
    QFETCH(bool, lastPageFirst);
    QFETCH(bool, landscape);
    QFETCH(QStringList, markers);
    if (!printer.isEmpty() && !m_noPrintSystem.isEmpty())
        QSKIP(qPrintable(m_noPrintSystem));
    if (printer == "cups-pdf" && !m_system.cupsPdf)
        QSKIP("cups-pdf prints only for a print server that runs as root, with a mount "
              "namespace of its own");
    QVERIFY(m_area->load(m_server.url("/three.html"), "Three pages"));

    const QString file = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()) + ".pdf");
    m_area->dialogs.printChoices.push_back([&](QPrinter &chosen) {
        if (printer.isEmpty()) {
            chosen.setOutputFormat(QPrinter::PdfFormat);
            chosen.setOutputFileName(file);
        } else {
            chosen.setPrinterName(printer);
        }
        if (!ranges.isEmpty()) {
            chosen.setPrintRange(QPrinter::PageRange);
            chosen.setPageRanges(QPageRanges::fromString(ranges));
        }
        chosen.setCopyCount(copies);
        chosen.setCollateCopies(collate);
        chosen.setPageOrder(lastPageFirst ? QPrinter::LastPageFirst : QPrinter::FirstPageFirst);
        chosen.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    });
    QCOMPARE(printPage(), std::optional<bool>(true));
    QCOMPARE(m_area->dialogs.asked, QStringList {"print"});

    const QString out = printer.isEmpty() ? file : m_system.printed(printer);
    QVERIFY2(!out.isEmpty(), "the print server did not complete the job");
    const auto printout = readPdf(out);
    QVERIFY(printout);
    QCOMPARE(printout->markers, markers);
    QCOMPARE(printout->landscape, landscape);
}

void tst_Printing::longPageToFile()
{
    // A PDF of text, not of pictures of pages: a few megabytes at most.
    QVERIFY(m_area->load(m_server.url("/long.html"), "Long page"));
    const QString file = m_dir.filePath("long.pdf");
    m_area->dialogs.printFiles.push_back(file);
    QCOMPARE(printPage(), std::optional<bool>(true));
    const auto printout = readPdf(file);
    QVERIFY(printout);
    QVERIFY2(printout->markers.size() >= 20, qPrintable(QString::number(printout->markers.size())));
    QVERIFY(printout->text.simplified().contains("Paragraph 5 of section 60."));
    QVERIFY(printout->text.contains("long-page-end-marker"));
    QVERIFY2(printout->size < 3 * 1024 * 1024, qPrintable(QString::number(printout->size)));
}

void tst_Printing::failuresAreTold_data()
{
    QTest::addColumn<QString>("printer"); // "" for Print to File
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("ranges");
    QTest::addColumn<QString>("told");
    QTest::newRow("a file in a folder that is not there") << ""
                                                          << "missing/page.pdf"
                                                          << ""
                                                          << "The page could not be saved as ";
    QTest::newRow("pages the page does not have") << ""
                                                  << "ranges/page.pdf"
                                                  << "5-9"
                                                  << "This page has 3 pages, none among 5-9.";
    QTest::newRow("a printer that takes no jobs") << "refusing"
                                                  << ""
                                                  << ""
                                                  << "refusing did not take the page: ";
}

void tst_Printing::failuresAreTold()
{
    QFETCH(QString, printer);
    QFETCH(QString, file);
    QFETCH(QString, ranges);
    QFETCH(QString, told);
    if (!printer.isEmpty() && !m_noPrintSystem.isEmpty())
        QSKIP(qPrintable(m_noPrintSystem));
    QVERIFY(m_area->load(m_server.url("/three.html"), "Three pages"));
    const QString path = file.isEmpty() ? QString() : m_dir.filePath(file);
    if (!path.isEmpty() && !file.startsWith("missing/"))
        QVERIFY(QDir(m_dir.path()).mkpath(QFileInfo(file).path()));
    m_area->dialogs.printChoices.push_back([&](QPrinter &chosen) {
        if (printer.isEmpty()) {
            chosen.setOutputFormat(QPrinter::PdfFormat);
            chosen.setOutputFileName(path);
        } else {
            chosen.setPrinterName(printer);
        }
        if (!ranges.isEmpty()) {
            chosen.setPrintRange(QPrinter::PageRange);
            chosen.setPageRanges(QPageRanges::fromString(ranges));
        }
    });
    QCOMPARE(printPage(), std::optional<bool>(false));
    QCOMPARE(m_area->dialogs.asked.size(), 2);
    QVERIFY2(m_area->dialogs.asked.at(1).startsWith("inform Print|" + told),
        qPrintable(m_area->dialogs.asked.join('\n')));
    if (!path.isEmpty()) {
        QVERIFY(!QFile::exists(path));
        QCOMPARE(QDir(QFileInfo(path).path()).entryList(QDir::Files), QStringList());
    }
}

// The range 2 to 3 set in Qt's print dialog as a user sets it, and Print; what went wrong, or "".
QString tst_Printing::workPrintDialog(QPrintDialog *box)
{
    const auto button = [&](const QString &text) -> QAbstractButton * {
        for (QAbstractButton *b : box->findChildren<QAbstractButton *>())
            if (b->text() == text && b->isVisible())
                return b;
        return nullptr;
    };
    const auto clickOn = [](QWidget *widget) {
        seat::click(widget, widget->rect().center());
        return QTest::qWaitFor([&] { return widget->hasFocus(); }, Timeout);
    };
    if (!QTest::qWaitFor([&] { return box->isActiveWindow(); }, Timeout))
        return "the print dialog is not the active window";
    QAbstractButton *options = button("&Options >>");
    if (!options)
        return "no Options >> button";
    seat::click(options, options->rect().center());
    auto *range = box->findChild<QRadioButton *>("printRange");
    auto *from = box->findChild<QSpinBox *>("from");
    auto *to = box->findChild<QSpinBox *>("to");
    if (!range || !from || !to)
        return "no \"Pages from\" with its two boxes";
    if (!QTest::qWaitFor([&] { return range->isVisible(); }, Timeout))
        return "Options >> did not show the range";
    if (!clickOn(range) || !QTest::qWaitFor([&] { return to->isEnabled(); }, Timeout))
        return "\"Pages from\" did not take the click";
    for (const auto &[spin, value] : {std::pair {to, 3}, std::pair {from, 2}}) {
        if (!clickOn(spin))
            return "a page number's box did not take the click";
        seat::key("ctrl+a");
        seat::key(QString::number(value));
        if (!QTest::qWaitFor([&, s = spin, v = value] { return s->value() == v; }, Timeout))
            return QString("the page number %1 was not typed in").arg(value);
    }
    QAbstractButton *print = button("&Print");
    if (!print)
        return "no Print button";
    seat::click(print, print->rect().center());
    return QString();
}

void tst_Printing::rangeInTheDesktopPrintDialog()
{
    if (!m_noPrintSystem.isEmpty())
        QSKIP(qPrintable(m_noPrintSystem));
    QVERIFY(m_area->load(m_server.url("/three.html"), "Three pages"));
    // The dialog opens on the print server's default printer, pdf-file. Its range is set as a
    // user sets it: Options >>, "Pages from", 2 to 3, Print, each clicked or typed through the
    // X server.
    QString failed = "the print dialog did not open";
    QTimer poll;
    poll.setInterval(100);
    connect(&poll, &QTimer::timeout, this, [&] {
        auto *box = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget());
        if (!box)
            return;
        poll.stop();
        failed = workPrintDialog(box);
        if (!failed.isEmpty())
            box->reject();
    });
    poll.start();
    const auto outcome = printPage();
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    QCOMPARE(outcome, std::optional<bool>(true));
    const QString out = m_system.printed("pdf-file");
    QVERIFY2(!out.isEmpty(), "the print server did not complete the job");
    const auto printout = readPdf(out);
    QVERIFY(printout);
    QCOMPARE(printout->markers, QStringList({"2", "3"}));
}

QUENZAR1_E2E_MAIN(tst_Printing)
#include "tst_printing.moc"

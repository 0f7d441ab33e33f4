#include "host/printing/pdfpages.h"
#include "host/printing/printjob.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QRegularExpression>
#include <QTest>

using host::printing::PdfPages;
using host::printing::PrintJob;

namespace {

// A PDF written as the objects are listed, with a cross-reference table to match: "N <<...>>"
// each, the catalog first. A later section (an update) may follow with more objects.
QByteArray pdf(const QList<QByteArray> &objects, const QList<QByteArray> &update = {})
{
    QByteArray out = "%PDF-1.4\n";
    const auto section = [&](const QList<QByteArray> &list, const QByteArray &extra) {
        QList<QPair<int, qsizetype>> offsets;
        for (const QByteArray &object : list) {
            const int space = object.indexOf(' ');
            offsets.append({object.left(space).toInt(), out.size()});
            out += object.left(space) + " 0 obj\n" + object.mid(space + 1) + "\nendobj\n";
        }
        const qsizetype xref = out.size();
        out += "xref\n";
        for (const auto &[number, offset] : offsets)
            out += QByteArray::number(number) + " 1\n"
                + QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
        out += "trailer\n<</Size 20 /Root 1 0 R" + extra + ">>\nstartxref\n"
            + QByteArray::number(xref) + "\n%%EOF\n";
        return xref;
    };
    const qsizetype first = section(objects, " /Info (a \\) (nested) title)");
    if (!update.isEmpty())
        section(update, " /Prev " + QByteArray::number(first));
    return out;
}

} // namespace

// What the print dialog chose, turned into the pages that go out and the print system's
// options, and the PDF document's pages put in that order.
class tst_PrintJob : public QObject
{
    Q_OBJECT

private slots:
    void pages_data();
    void pages();
    void cupsOptions();
    void fromPrinter();

    void readsPages_data();
    void readsPages();
    void composes_data();
    void composes();
    void composesQtsOwnPdf();
};

void tst_PrintJob::pages_data()
{
    QTest::addColumn<int>("documentPages");
    QTest::addColumn<QString>("ranges");
    QTest::addColumn<int>("copies");
    QTest::addColumn<bool>("collate");
    QTest::addColumn<bool>("lastPageFirst");
    QTest::addColumn<bool>("toFile");
    QTest::addColumn<QString>("expected"); // page numbers from 1
    QTest::newRow("all") << 3 << "" << 1 << true << false << true << "1 2 3";
    QTest::newRow("a range") << 3 << "2-3" << 1 << true << false << true << "2 3";
    QTest::newRow("ranges and a page") << 6 << "1,3-4,6" << 1 << true << false << true << "1 3 4 6";
    QTest::newRow("a range past the end") << 3 << "2-9" << 1 << true << false << true << "2 3";
    QTest::newRow("a range past the end only") << 3 << "5-9" << 1 << true << false << true << "";
    QTest::newRow("collated copies to a file")
        << 3 << "" << 2 << true << false << true << "1 2 3 1 2 3";
    QTest::newRow("uncollated copies to a file")
        << 3 << "" << 2 << false << false << true << "1 1 2 2 3 3";
    QTest::newRow("last page first, collated")
        << 3 << "1-2" << 2 << true << true << true << "2 1 2 1";
    QTest::newRow("last page first, uncollated")
        << 3 << "" << 2 << false << true << true << "3 3 2 2 1 1";
    QTest::newRow("copies to a printer: one, it makes the rest")
        << 3 << "2-3" << 3 << false << false << false << "2 3";
    QTest::newRow("a printer, last page first") << 3 << "" << 2 << true << true << false << "3 2 1";
}

void tst_PrintJob::pages()
{
    QFETCH(int, documentPages);
    QFETCH(QString, ranges);
    QFETCH(int, copies);
    QFETCH(bool, collate);
    QFETCH(bool, lastPageFirst);
    QFETCH(bool, toFile);
    QFETCH(QString, expected);
    PrintJob job;
    job.fileName = toFile ? "page.pdf" : "";
    job.printerName = "printer";
    job.ranges = QPageRanges::fromString(ranges);
    job.copies = copies;
    job.collate = collate;
    job.lastPageFirst = lastPageFirst;
    QStringList got;
    for (const int page : job.pages(documentPages))
        got << QString::number(page + 1);
    QCOMPARE(got.join(' '), expected);
}

void tst_PrintJob::cupsOptions()
{
    PrintJob job;
    job.printerName = "printer";
    job.layout = QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF());
    job.copies = 2;
    job.collate = false;
    job.sides = PrintJob::Sides::ShortEdge;
    job.grayscale = true;
    job.systemOptions = QStringList {"number-up", "2", "job-sheets", "none,none"};
    QStringList options;
    for (const auto &[name, value] : job.cupsOptions())
        options << name + '=' + value;
    QCOMPARE(options,
        QStringList({"media=A4", "orientation-requested=4", "copies=2",
            "multiple-document-handling=separate-documents-uncollated-copies",
            "sides=two-sided-short-edge", "print-color-mode=monochrome", "number-up=2",
            "job-sheets=none,none"}));

    PrintJob one;
    one.layout = QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF());
    options.clear();
    for (const auto &[name, value] : one.cupsOptions())
        options << name + '=' + value;
    QCOMPARE(options,
        QStringList({"media=Letter", "orientation-requested=3", "copies=1", "sides=one-sided"}));
}

void tst_PrintJob::fromPrinter()
{
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName("/somewhere/page.pdf");
    printer.setPageLayout(
        QPageLayout(QPageSize(QPageSize::A5), QPageLayout::Landscape, QMarginsF(5, 6, 7, 8)));
    printer.setPrintRange(QPrinter::PageRange);
    printer.setPageRanges(QPageRanges::fromString("2-4,7"));
    printer.setCopyCount(3);
    printer.setCollateCopies(false);
    printer.setPageOrder(QPrinter::LastPageFirst);
    printer.setColorMode(QPrinter::GrayScale);
    const PrintJob job = PrintJob::fromPrinter(printer);
    QVERIFY(job.toFile());
    QCOMPARE(job.fileName, QString("/somewhere/page.pdf"));
    QCOMPARE(job.layout.pageSize().id(), QPageSize::A5);
    QCOMPARE(job.layout.orientation(), QPageLayout::Landscape);
    QCOMPARE(job.ranges.toString(), QString("2-4,7"));
    QCOMPARE(job.copies, 3);
    QVERIFY(!job.collate);
    QVERIFY(job.lastPageFirst);
    QVERIFY(job.grayscale);

    // Pages chosen but the range not taken: all of them.
    printer.setPrintRange(QPrinter::AllPages);
    QVERIFY(PrintJob::fromPrinter(printer).ranges.isEmpty());
}

void tst_PrintJob::readsPages_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<int>("count"); // 0: not read
    const QByteArray catalog = "1 <</Type /Catalog /Pages 2 0 R>>";
    QTest::newRow("flat") << pdf({catalog, "2 <</Type /Pages /Count 2 /Kids [3 0 R 4 0 R]>>",
        "3 <</Type /Page /Parent 2 0 R /Contents 10 0 R>>",
        "4 <</Type /Page /Parent 2 0 R /Contents 11 0 R>>"})
                          << 2;
    QTest::newRow("a tree, strings and comments in the way")
        << pdf({catalog, "2 <</Type /Pages /Kids [5 0 R 4 0 R] % [9 0 R]\n/Count 3>>",
               "5 <</Type /Pages /Kids [3 0 R 6 0 R] /Extra (a ] >> string)>>",
               "3 <</Type /Page /Contents 10 0 R>>", "6 <</Type /Page /Contents 12 0 R>>",
               "4 <</Type /Page /Contents 11 0 R /Name <414243>>>"})
        << 3;
    QTest::newRow("an update that adds a page")
        << pdf({catalog, "2 <</Type /Pages /Kids [3 0 R]>>", "3 <</Type /Page>>"},
               {"2 <</Type /Pages /Kids [3 0 R 4 0 R]>>", "4 <</Type /Page>>"})
        << 2;
    QTest::newRow("not a PDF") << QByteArray("<html>") << 0;
    QTest::newRow("no cross-references") << QByteArray("%PDF-1.4\n1 0 obj\n<<>>\nendobj\n") << 0;
    QTest::newRow("a loop in the tree")
        << pdf({catalog, "2 <</Type /Pages /Kids [3 0 R]>>", "3 <</Type /Pages /Kids [2 0 R]>>"})
        << 0;
    QTest::newRow("a page that is not there")
        << pdf({catalog, "2 <</Type /Pages /Kids [3 0 R 8 0 R]>>", "3 <</Type /Page>>"}) << 0;
    QTest::newRow("no pages") << pdf({catalog, "2 <</Type /Pages /Kids []>>"}) << 0;
    QTest::newRow("cut short")
        << pdf({catalog, "2 <</Type /Pages /Kids [3 0 R]>>", "3 <</Type /Page>>"}).left(60) << 0;
}

void tst_PrintJob::readsPages()
{
    QFETCH(QByteArray, document);
    QFETCH(int, count);
    const auto pages = PdfPages::read(document);
    QCOMPARE(pages ? pages->count() : 0, count);
}

void tst_PrintJob::composes_data()
{
    QTest::addColumn<QList<int>>("order");
    QTest::newRow("the second page") << QList<int> {1};
    QTest::newRow("the first page") << QList<int> {0};
    QTest::newRow("reversed") << QList<int> {1, 0};
    QTest::newRow("copies") << QList<int> {0, 0, 1, 1};
    QTest::newRow("many copies") << QList<int>(300, 1);
}

void tst_PrintJob::composes()
{
    QFETCH(QList<int>, order);
    // The second page takes its fonts and its paper from the tree above it and links to the
    // first; a third object of a page is not in the tree.
    const QByteArray source = pdf({"1 <</Type /Catalog /Pages 2 0 R /Lang (en)>>",
        "2 <</Type /Pages /Kids [3 0 R 5 0 R] /Count 2 /MediaBox [0 0 842 595]>>",
        "3 <</Type /Page /Parent 2 0 R /Contents 10 0 R /MediaBox [0 0 595 842]>>",
        "5 <</Type /Pages /Parent 2 0 R /Kids [4 0 R] /Resources <</Font <</F1 9 0 R>>>>>>",
        "4 <</Type /Page /Parent 5 0 R /Contents 11 0 R /Rotate 90 /Annots [12 0 R]>>",
        "6 <</Type /Page /Parent 2 0 R /Contents 13 0 R>>",
        "9 <</Type /Font /Subtype /Type1 /BaseFont /Helvetica>>",
        "10 <</Length 15>>\nstream\nfirst-page-text\nendstream",
        "11 <</Length 14 0 R>>\nstream\nsecond-page-text endobj\nendstream", "14 23",
        "12 <</Type /Annot /Subtype /Link /Dest [3 0 R /Fit]>>",
        "13 <</Length 14>>\nstream\nnot-in-the-tree\nendstream"});
    const auto pages = PdfPages::read(source);
    QVERIFY(pages);
    QCOMPARE(pages->count(), 2);
    const QByteArray composed = pages->compose(std::vector<int>(order.begin(), order.end()));
    QVERIFY(composed.startsWith("%PDF-1.4\n"));
    QVERIFY(composed.endsWith("%%EOF\n"));

    const auto again = PdfPages::read(composed);
    QVERIFY(again);
    QCOMPARE(again->count(), int(order.size()));
    // Each new page names its source's contents, with what it took from the tree above it.
    QList<int> shown;
    auto it = QRegularExpression("(\\d+) 0 obj\\n<</Type /Page\\n(.*?)>>\\nendobj",
        QRegularExpression::DotMatchesEverythingOption)
                  .globalMatch(QString::fromLatin1(composed));
    QString firstCopyOfFirst;
    while (it.hasNext()) {
        const auto match = it.next();
        const QString entries = match.captured(2);
        QVERIFY(entries.contains(QRegularExpression("/Parent \\d+ 0 R$")));
        if (entries.contains("/Contents 10 0 R")) {
            QVERIFY(entries.contains("/MediaBox [0 0 595 842]"));
            QVERIFY(!entries.contains("/Resources"));
            if (firstCopyOfFirst.isEmpty())
                firstCopyOfFirst = match.captured(1);
            shown << 0;
        } else {
            QVERIFY(entries.contains("/Contents 11 0 R"));
            QVERIFY(entries.contains("/MediaBox [0 0 842 595]"));
            QVERIFY(entries.contains("/Resources <</Font <</F1 9 0 R>>>>"));
            QVERIFY(entries.contains("/Rotate 90"));
            shown << 1;
        }
    }
    QCOMPARE(shown, order);
    QVERIFY(composed.contains("/Lang (en)"));
    QVERIFY(composed.contains("/Info (a \\) (nested) title)"));
    // What the pages chosen draw with, and only that; the link to the first page leads to its
    // first copy, or nowhere when it was left out.
    QCOMPARE(composed.contains("first-page-text"), order.contains(0));
    QCOMPARE(composed.contains("second-page-text endobj"), order.contains(1));
    QCOMPARE(composed.contains("/BaseFont /Helvetica"), order.contains(1));
    QVERIFY(!composed.contains("not-in-the-tree"));
    if (order.contains(1))
        QVERIFY(composed.contains("/Dest ["
            + (order.contains(0) ? firstCopyOfFirst.toLatin1() + " 0 R" : "null") + " /Fit]"));
}

void tst_PrintJob::composesQtsOwnPdf()
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        QPainter painter(&writer);
        for (int page = 1; page <= 3; ++page) {
            if (page > 1)
                writer.newPage();
            painter.drawText(100, 100, QString("page-%1-marker").arg(page));
        }
    }
    const auto pages = PdfPages::read(buffer.data());
    QVERIFY(pages);
    QCOMPARE(pages->count(), 3);
    const auto again = PdfPages::read(pages->compose({2, 1, 0, 2}));
    QVERIFY(again);
    QCOMPARE(again->count(), 4);
}

QTEST_MAIN(tst_PrintJob)
#include "tst_printjob.moc"

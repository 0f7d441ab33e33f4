#pragma once

#include <QByteArray>
#include <QPageLayout>
#include <QPageRanges>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

QT_BEGIN_NAMESPACE
class QPrinter;
QT_END_NAMESPACE

namespace host::printing {

// What the print dialog chose, as plain values: where the page goes (a PDF file, or a printer of
// the print system), its paper and margins, which pages, how many copies in which order.
struct PrintJob
{
    enum class Sides { OneSided, LongEdge, ShortEdge };

    QString fileName; // Print to File; empty for a printer
    QString printerName;
    QPageLayout layout;
    QPageRanges ranges; // empty: every page
    int copies = 1;
    bool collate = true;
    bool lastPageFirst = false;
    Sides sides = Sides::OneSided;
    bool grayscale = false;
    // The print system's own options that the dialog set (job sheets, pages per sheet, the
    // printer's options...), name and value in turn.
    QStringList systemOptions;

    static PrintJob fromPrinter(const QPrinter &printer);

    bool toFile() const { return !fileName.isEmpty(); }
    // The document's pages (counted from 0) in the order they go out; none when the ranges hold
    // none of them. A file holds every copy; a printer is sent one and makes the copies itself
    // (cupsOptions()), which keeps them apart for its finishing and two-sided printing.
    std::vector<int> pages(int documentPages) const;
    // The options of the print system's job for a printer.
    std::vector<std::pair<QByteArray, QByteArray>> cupsOptions() const;
};

} // namespace host::printing

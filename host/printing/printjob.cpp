#include "host/printing/printjob.h"

#include <QPrintEngine>
#include <QPrinter>
#include <algorithm>

namespace host::printing {

namespace {

// Where Qt's print dialog leaves the print system's options it set (its CUPS support's own key
// of the print engine's properties).
constexpr auto SystemOptionsKey = QPrintEngine::PrintEnginePropertyKey(0xfe00);

} // namespace

PrintJob PrintJob::fromPrinter(const QPrinter &printer)
{
    PrintJob job;
    if (printer.outputFormat() == QPrinter::PdfFormat || !printer.outputFileName().isEmpty())
        job.fileName = printer.outputFileName();
    job.printerName = printer.printerName();
    job.layout = printer.pageLayout();
    if (printer.printRange() == QPrinter::PageRange)
        job.ranges = printer.pageRanges();
    job.copies = qMax(1, printer.copyCount());
    job.collate = printer.collateCopies();
    job.lastPageFirst = printer.pageOrder() == QPrinter::LastPageFirst;
    switch (printer.duplex()) {
    case QPrinter::DuplexNone:
        break;
    case QPrinter::DuplexAuto:
        job.sides = job.layout.orientation() == QPageLayout::Landscape ? Sides::ShortEdge
                                                                       : Sides::LongEdge;
        break;
    case QPrinter::DuplexLongSide:
        job.sides = Sides::LongEdge;
        break;
    case QPrinter::DuplexShortSide:
        job.sides = Sides::ShortEdge;
        break;
    }
    job.grayscale = printer.colorMode() == QPrinter::GrayScale;
    const QStringList options = printer.printEngine()
        ? printer.printEngine()->property(SystemOptionsKey).toStringList()
        : QStringList();
    for (qsizetype i = 0; i + 1 < options.size(); i += 2) {
        // Pages the dialog left to the print system to pick are picked here like any other,
        // so that they are the same in a file.
        if (options.at(i) == QLatin1String("page-ranges")) {
            if (job.ranges.isEmpty())
                job.ranges = QPageRanges::fromString(options.at(i + 1));
            continue;
        }
        job.systemOptions << options.at(i) << options.at(i + 1);
    }
    return job;
}

std::vector<int> PrintJob::pages(int documentPages) const
{
    std::vector<int> chosen;
    for (int page = 0; page < documentPages; ++page)
        if (ranges.isEmpty() || ranges.contains(page + 1))
            chosen.push_back(page);
    if (lastPageFirst)
        std::reverse(chosen.begin(), chosen.end());
    if (!toFile() || copies <= 1)
        return chosen;
    std::vector<int> out;
    if (collate) {
        for (int copy = 0; copy < copies; ++copy)
            out.insert(out.end(), chosen.begin(), chosen.end());
    } else {
        for (const int page : chosen)
            out.insert(out.end(), std::size_t(copies), page);
    }
    return out;
}

std::vector<std::pair<QByteArray, QByteArray>> PrintJob::cupsOptions() const
{
    std::vector<std::pair<QByteArray, QByteArray>> options;
    options.emplace_back("media", layout.pageSize().key().toUtf8());
    // The pages are laid out in this orientation already; the printer is told so that it puts
    // them on its paper that way rather than by its own default.
    options.emplace_back("orientation-requested",
        layout.orientation() == QPageLayout::Landscape ? QByteArray("4") : QByteArray("3"));
    options.emplace_back("copies", QByteArray::number(copies));
    if (copies > 1)
        options.emplace_back("multiple-document-handling",
            collate ? QByteArray("separate-documents-collated-copies")
                    : QByteArray("separate-documents-uncollated-copies"));
    switch (sides) {
    case Sides::OneSided:
        options.emplace_back("sides", "one-sided");
        break;
    case Sides::LongEdge:
        options.emplace_back("sides", "two-sided-long-edge");
        break;
    case Sides::ShortEdge:
        options.emplace_back("sides", "two-sided-short-edge");
        break;
    }
    if (grayscale)
        options.emplace_back("print-color-mode", "monochrome");
    for (qsizetype i = 0; i + 1 < systemOptions.size(); i += 2)
        options.emplace_back(systemOptions.at(i).toUtf8(), systemOptions.at(i + 1).toUtf8());
    return options;
}

} // namespace host::printing

#include "host/printing/printout.h"

#include "host/printing/pdfpages.h"

#include <QCoreApplication>
#include <QSaveFile>
#include <cups/cups.h>
#include <numeric>

namespace host::printing {

namespace {

QString toFile(const QString &fileName, const QByteArray &pdf)
{
    QSaveFile file(fileName);
    if (file.open(QIODevice::WriteOnly) && file.write(pdf) == pdf.size() && file.commit())
        return QString();
    return QCoreApplication::translate("Printing", "The page could not be saved as %1: %2.")
        .arg(fileName, file.errorString());
}

QString toPrinter(const PrintJob &job, const QString &title, const QByteArray &pdf)
{
    // A printer's instance ("name/instance") is a client's set of defaults; the server knows the
    // printer by its name.
    const QByteArray printer = job.printerName.section(QLatin1Char('/'), 0, 0).toUtf8();
    const QByteArray name = title.toUtf8();
    cups_option_t *options = nullptr;
    int count = 0;
    for (const auto &[option, value] : job.cupsOptions())
        count = cupsAddOption(option.constData(), value.constData(), count, &options);
    const int id
        = cupsCreateJob(CUPS_HTTP_DEFAULT, printer.constData(), name.constData(), count, options);
    cupsFreeOptions(count, options);
    bool sent = id > 0
        && cupsStartDocument(
               CUPS_HTTP_DEFAULT, printer.constData(), id, name.constData(), CUPS_FORMAT_PDF, 1)
            == HTTP_STATUS_CONTINUE;
    constexpr qsizetype Chunk = 64 * 1024;
    for (qsizetype at = 0; sent && at < pdf.size(); at += Chunk)
        sent = cupsWriteRequestData(
                   CUPS_HTTP_DEFAULT, pdf.constData() + at, size_t(qMin(Chunk, pdf.size() - at)))
            == HTTP_STATUS_CONTINUE;
    if (id > 0 && sent)
        sent = cupsFinishDocument(CUPS_HTTP_DEFAULT, printer.constData())
            <= IPP_STATUS_OK_EVENTS_COMPLETE;
    if (sent)
        return QString();
    const QString reason = QString::fromUtf8(cupsLastErrorString());
    if (id > 0)
        cupsCancelJob2(CUPS_HTTP_DEFAULT, printer.constData(), id, 0);
    return QCoreApplication::translate("Printing", "%1 did not take the page: %2.")
        .arg(job.printerName, reason);
}

} // namespace

QString printOut(const PrintJob &job, const QString &title, const QByteArray &pdf)
{
    const std::optional<PdfPages> document = PdfPages::read(pdf);
    if (!document)
        return QCoreApplication::translate(
            "Printing", "The page could not be made ready for printing.");
    const std::vector<int> order = job.pages(document->count());
    if (order.empty())
        return (document->count() == 1
                ? QCoreApplication::translate("Printing", "This page has 1 page, not among %1.")
                : QCoreApplication::translate("Printing", "This page has %2 pages, none among %1."))
            .arg(job.ranges.toString())
            .arg(document->count());
    std::vector<int> whole(std::size_t(document->count()));
    std::iota(whole.begin(), whole.end(), 0);
    const QByteArray out = order == whole ? pdf : document->compose(order);
    if (out.isEmpty())
        return QCoreApplication::translate(
            "Printing", "The page could not be made ready for printing.");
    return job.toFile() ? toFile(job.fileName, out) : toPrinter(job, title, out);
}

} // namespace host::printing

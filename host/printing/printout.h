#pragma once

#include "host/printing/printjob.h"

#include <QByteArray>
#include <QString>

namespace host::printing {

// A page's PDF document (from the page engine) put out as the job says: the pages chosen, in
// their order and copies, written to the PDF file chosen, or sent to the printer as a job of the
// print system (CUPS) straight from memory. It waits for the file system or the print server:
// run it away from the user interface's thread. The text to tell the user when it failed ("" when
// it did not); a file is written whole or not at all.
QString printOut(const PrintJob &job, const QString &title, const QByteArray &pdf);

} // namespace host::printing

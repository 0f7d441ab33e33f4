#include "host/browser/printing.h"

#include "host/browser/browserdialogs.h"
#include "host/printing/printjob.h"
#include "host/printing/printout.h"

#include <QPointer>
#include <QPrinter>
#include <QThread>
#include <QWebEnginePage>
#include <QWidget>
#include <memory>

namespace host::browser {

using host::printing::PrintJob;

Printing::Printing(QWebEnginePage *page, BrowserDialogs &dialogs, QWidget *owner)
    : QObject(owner)
    , m_page(page)
    , m_dialogs(dialogs)
    , m_owner(owner)
{ }

void Printing::print()
{
    QPrinter printer(QPrinter::HighResolution);
    if (!m_dialogs.print(m_owner, printer))
        return;
    const PrintJob job = PrintJob::fromPrinter(printer);
    QString title = m_page->title();
    if (title.isEmpty())
        title = m_page->url().toDisplayString();
    // The whole page is laid out, and the pages chosen are picked from it afterwards: the
    // engine would lay out every page for ranges that hold none of them, where the user is to
    // be told instead. The callback comes on this thread, also when the page goes first.
    const QPointer<Printing> self(this);
    m_page->printToPdf(
        [self, job, title](const QByteArray &pdf) {
            if (!self)
                return;
            if (pdf.isEmpty()) {
                self->m_dialogs.inform(self->m_owner, tr("Print"),
                    tr("The page could not be made ready for printing."));
                emit self->printed(false);
                return;
            }
            auto failure = std::make_shared<QString>();
            QThread *thread = QThread::create([job, title, pdf, failure] {
                *failure = host::printing::printOut(job, title, pdf);
            });
            connect(thread, &QThread::finished, thread, &QObject::deleteLater);
            connect(thread, &QThread::finished, self, [self, failure] {
                if (!failure->isEmpty())
                    self->m_dialogs.inform(self->m_owner, tr("Print"), *failure);
                emit self->printed(failure->isEmpty());
            });
            thread->start();
        },
        job.layout);
}

} // namespace host::browser

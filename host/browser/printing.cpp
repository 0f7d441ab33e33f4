#include "host/browser/printing.h"

#include "host/browser/browserdialogs.h"
#include "host/printing/printjob.h"
#include "host/printing/printout.h"

#include <QPointer>
#include <QPrinter>
#include <QThread>
#include <QWebEnginePage>
#include <QWidget>

namespace host::browser {

using host::printing::PrintJob;

namespace {

// The PDF put in order and sent on, away from the window's thread: a long page's copies take
// seconds. A thread class of its own rather than QThread::create, whose std::thread would make
// the program depend on the dynamic loader itself, which Debian's package checks refuse.
class PrintOut : public QThread
{
public:
    PrintOut(const PrintJob &job, const QString &title, const QByteArray &pdf, QObject *parent)
        : QThread(parent)
        , m_job(job)
        , m_title(title)
        , m_pdf(pdf)
    { }

    // What went wrong, or nothing; read once it has finished.
    QString failure;

protected:
    void run() override { failure = host::printing::printOut(m_job, m_title, m_pdf); }

private:
    PrintJob m_job;
    QString m_title;
    QByteArray m_pdf;
};

} // namespace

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
            auto *thread = new PrintOut(job, title, pdf, self);
            connect(thread, &QThread::finished, self, [self, thread] {
                thread->deleteLater();
                if (!thread->failure.isEmpty())
                    self->m_dialogs.inform(self->m_owner, tr("Print"), thread->failure);
                emit self->printed(thread->failure.isEmpty());
            });
            thread->start();
        },
        job.layout);
}

} // namespace host::browser

#include "host/browser/printandsave.h"

#include "host/browser/browsercontext.h"
#include "host/browser/browserdialogs.h"
#include "host/browser/downloads.h"
#include "host/browser/engine.h"
#include "host/pagerules/filenames.h"

#include <QDir>
#include <QPrinter>
#include <QWebEngineDownloadRequest>
#include <QWebEngineView>
#include <memory>

namespace host::browser {

PrintAndSave::PrintAndSave(QWebEngineView *view, BrowserContext &context, QWidget *owner)
    : QObject(owner)
    , m_view(view)
    , m_context(context)
    , m_owner(owner)
{ }

void PrintAndSave::print()
{
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    if (!m_context.dialogs.print(m_owner, *printer))
        return;
    // The page is printed asynchronously; the printer lives until it is done.
    connect(m_view, &QWebEngineView::printFinished, this, [this, printer](bool success) {
        disconnect(m_view, &QWebEngineView::printFinished, this, nullptr);
        emit printed(success);
    });
    m_view->print(printer.get());
}

void PrintAndSave::savePage()
{
    // Asked here with the download folder proposed: the engine's own Save page would make its
    // default download folder first.
    const QString chosen = m_context.dialogs.saveFileName(m_owner,
        QDir(existingDownloadFolder())
            .filePath(savedPageFileName(m_view->page()->title(), QStringLiteral("html"))));
    if (chosen.isEmpty())
        return;
    m_context.downloads.expectSavedPage(chosen);
    // As a browser saves a page whole: the HTML, and its pictures, styles and frames in a folder
    // beside it, which the saved page reads them from.
    m_view->page()->save(chosen, QWebEngineDownloadRequest::CompleteHtmlSaveFormat);
}

} // namespace host::browser

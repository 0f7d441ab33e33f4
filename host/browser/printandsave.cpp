#include "host/browser/printandsave.h"

#include "host/browser/browsercontext.h"
#include "host/browser/browserdialogs.h"
#include "host/browser/downloads.h"
#include "host/browser/engine.h"
#include "host/browser/printing.h"
#include "host/pagerules/filenames.h"

#include <QDir>
#include <QWebEngineDownloadRequest>
#include <QWebEngineView>

namespace host::browser {

PrintAndSave::PrintAndSave(QWebEngineView *view, BrowserContext &context, QWidget *owner)
    : QObject(owner)
    , m_view(view)
    , m_context(context)
    , m_owner(owner)
    , m_printing(new Printing(view->page(), context.dialogs, owner))
{
    connect(m_printing, &Printing::printed, this, &PrintAndSave::printed);
}

void PrintAndSave::print()
{
    m_printing->print();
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

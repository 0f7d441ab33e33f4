#pragma once

#include "host/browser/browserdialogs.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

namespace host::browser {

// The page area's dialogs, as the program was handed them, and which windows have one open now.
// While a box is open from inside one of the engine's calls, the engine does none of its own
// work: the page's renderer looks as if it had stopped answering, and must not be taken for it.
class OpenQuestions : public BrowserDialogs
{
public:
    explicit OpenQuestions(BrowserDialogs &dialogs);

    // Whether a question is open for the window that owner stands in.
    bool openFor(const QWidget *owner) const;

    PageAnswer pageDialog(QWidget *owner, const PageDialog &dialog) override;
    void cancelPageDialogs(QWidget *owner) override;
    bool askYesNo(QWidget *owner, const QString &title, const QString &text) override;
    bool credentials(QWidget *owner, const QString &site, const QString &realm, QString &user,
        QString &password) override;
    QString saveFileName(QWidget *owner, const QString &proposed) override;
    QStringList chooseFiles(QWidget *owner, bool multiple) override;
    bool print(QWidget *owner, QPrinter &printer) override;
    bool openFolder(const QString &path) override;
    void inform(QWidget *owner, const QString &title, const QString &text) override;

private:
    class Asking;

    BrowserDialogs &m_dialogs;
    QHash<const QWidget *, int> m_open; // by window
};

} // namespace host::browser

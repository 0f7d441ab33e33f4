#include "host/browser/browserdialogs.h"

#include <QWidget>

namespace host::browser {

// Counts one question as open for its window while it lives.
class BrowserDialogs::Asking
{
public:
    Asking(BrowserDialogs &dialogs, const QWidget *owner)
        : m_dialogs(dialogs)
        , m_window(owner ? owner->window() : nullptr)
    {
        ++m_dialogs.m_open[m_window];
    }
    Asking(const Asking &) = delete;
    Asking &operator=(const Asking &) = delete;
    ~Asking()
    {
        if (--m_dialogs.m_open[m_window] == 0)
            m_dialogs.m_open.remove(m_window);
    }

private:
    BrowserDialogs &m_dialogs;
    const QWidget *m_window;
};

void BrowserDialogs::bringToFront(QWidget *owner)
{
    if (openFor(owner))
        raiseQuestion(owner);
}

bool BrowserDialogs::openFor(const QWidget *owner) const
{
    return owner && m_open.contains(owner->window());
}

BrowserDialogs::PageAnswer BrowserDialogs::pageDialog(QWidget *owner, const PageDialog &dialog)
{
    const Asking asking(*this, owner);
    return showPageDialog(owner, dialog);
}

void BrowserDialogs::cancelPageDialogs(QWidget *owner)
{
    cancelPageDialog(owner);
}

bool BrowserDialogs::askYesNo(QWidget *owner, const QString &title, const QString &text)
{
    const Asking asking(*this, owner);
    return showYesNo(owner, title, text);
}

void BrowserDialogs::cancelYesNo(QWidget *owner)
{
    cancelYesNoQuestion(owner);
}

bool BrowserDialogs::credentials(
    QWidget *owner, const QString &site, const QString &realm, QString &user, QString &password)
{
    const Asking asking(*this, owner);
    return showCredentials(owner, site, realm, user, password);
}

QString BrowserDialogs::saveFileName(QWidget *owner, const QString &proposed)
{
    const Asking asking(*this, owner);
    return showSaveFileName(owner, proposed);
}

QStringList BrowserDialogs::chooseFiles(QWidget *owner, FileChoice choice)
{
    const Asking asking(*this, owner);
    return showFileChooser(owner, choice);
}

bool BrowserDialogs::print(QWidget *owner, QPrinter &printer)
{
    const Asking asking(*this, owner);
    return showPrintDialog(owner, printer);
}

bool BrowserDialogs::openFolder(const QString &path)
{
    return showFolder(path);
}

void BrowserDialogs::inform(QWidget *owner, const QString &title, const QString &text)
{
    const Asking asking(*this, owner);
    showInformation(owner, title, text);
}

} // namespace host::browser

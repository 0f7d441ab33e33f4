/*
 * Passes each dialog request on to the wrapped dialogs and keeps a count per window of those still
 * running. A method that asks something holds an Asking on its stack, so the count rises before
 * the wrapped call and falls when that call returns or throws. openFor() reads the same table.
 */
#include "host/browser/openquestions.h"

namespace host::browser {

// Counts one question as open for its window while it lives.
class OpenQuestions::Asking
{
public:
    // The window is looked up once and kept, so the destructor lowers the same entry even if owner
    // has moved to another window meanwhile. Without an owner the count goes under null, which
    // openFor() does not report.
    Asking(OpenQuestions &questions, const QWidget *owner)
        : m_questions(questions)
        , m_window(owner ? owner->window() : nullptr)
    {
        ++m_questions.m_open[m_window];
    }
    // A copy would lower the count twice for one question.
    Asking(const Asking &) = delete;
    Asking &operator=(const Asking &) = delete;
    ~Asking()
    {
        // openFor() tests for the key, not its number, so an entry must go at zero. Two nested
        // questions count 1, 2, 1, and then the entry is removed.
        if (--m_questions.m_open[m_window] == 0)
            m_questions.m_open.remove(m_window);
    }

private:
    OpenQuestions &m_questions;
    const QWidget *m_window;
};

OpenQuestions::OpenQuestions(BrowserDialogs &dialogs)
    : m_dialogs(dialogs)
{ }

bool OpenQuestions::openFor(const QWidget *owner) const
{
    return owner && m_open.contains(owner->window());
}

BrowserDialogs::PageAnswer OpenQuestions::pageDialog(QWidget *owner, const PageDialog &dialog)
{
    const Asking asking(*this, owner);
    return m_dialogs.pageDialog(owner, dialog);
}

// Not counted, since it asks nothing; a cancelled question leaves the count when its own
// pageDialog() call returns.
void OpenQuestions::cancelPageDialogs(QWidget *owner)
{
    m_dialogs.cancelPageDialogs(owner);
}

bool OpenQuestions::askYesNo(QWidget *owner, const QString &title, const QString &text)
{
    const Asking asking(*this, owner);
    return m_dialogs.askYesNo(owner, title, text);
}

bool OpenQuestions::credentials(
    QWidget *owner, const QString &site, const QString &realm, QString &user, QString &password)
{
    const Asking asking(*this, owner);
    return m_dialogs.credentials(owner, site, realm, user, password);
}

QString OpenQuestions::saveFileName(QWidget *owner, const QString &proposed)
{
    const Asking asking(*this, owner);
    return m_dialogs.saveFileName(owner, proposed);
}

QStringList OpenQuestions::chooseFiles(QWidget *owner, bool multiple)
{
    const Asking asking(*this, owner);
    return m_dialogs.chooseFiles(owner, multiple);
}

bool OpenQuestions::print(QWidget *owner, QPrinter &printer)
{
    const Asking asking(*this, owner);
    return m_dialogs.print(owner, printer);
}

bool OpenQuestions::openFolder(const QString &path)
{
    return m_dialogs.openFolder(path);
}

void OpenQuestions::inform(QWidget *owner, const QString &title, const QString &text)
{
    const Asking asking(*this, owner);
    m_dialogs.inform(owner, title, text);
}

} // namespace host::browser

#pragma once

#include "host/browser/browserdialogs.h"

#include <QPrinter>
#include <QSet>
#include <QStringList>
#include <deque>
#include <functional>
#include <optional>

namespace testsupport {

// The page area's questions answered from a script and recorded, one line each, in the order
// asked: "page Alert|origin|message|stop offered", "yesno title|text", "credentials site|realm",
// "save proposed path", "files" (or "files multiple", "folder"), "print", "inform title|text",
// and "withdrawn title" for a Yes/No question the page area took back while it was open. What is
// not scripted gets the safe answer: a page dialog OK (Cancel for a prompt's text), No, no sign-in,
// no file, no printing; a folder is shown unless openFolderFails.
class ScriptedDialogs : public host::browser::BrowserDialogs
{
protected:
    PageAnswer showPageDialog(QWidget *owner, const PageDialog &dialog) override
    {
        ask(QStringLiteral("page %1|%2|%3|%4")
                .arg(kindName(dialog.kind), dialog.origin, dialog.message,
                    dialog.offerStop ? QStringLiteral("stop offered") : QString()));
        m_open.insert(owner);
        if (whilePageDialogOpen)
            whilePageDialogOpen(dialog);
        const bool cancelled = !m_open.contains(owner);
        m_open.remove(owner);
        if (cancelled)
            return {};
        if (pageAnswers.empty())
            return {true, dialog.defaultText, false};
        const PageAnswer answer = pageAnswers.front();
        pageAnswers.pop_front();
        return answer;
    }

    void cancelPageDialog(QWidget *owner) override { m_open.remove(owner); }

    bool showYesNo(QWidget *owner, const QString &title, const QString &text) override
    {
        m_openYesNo.insert(owner);
        ask(QStringLiteral("yesno %1|%2").arg(title, text));
        if (whileYesNoOpen)
            whileYesNoOpen(title, text);
        const bool cancelled = !m_openYesNo.contains(owner);
        m_openYesNo.remove(owner);
        if (cancelled) {
            asked << QStringLiteral("withdrawn %1").arg(title);
            return false;
        }
        return pop(yesNoAnswers, false);
    }

    void cancelYesNoQuestion(QWidget *owner) override { m_openYesNo.remove(owner); }

    void raiseQuestion(QWidget *) override { ++raised; }

    bool showCredentials(QWidget *, const QString &site, const QString &realm, QString &user,
        QString &password) override
    {
        ask(QStringLiteral("credentials %1|%2").arg(site, realm));
        const auto answer = pop(credentialAnswers, std::nullopt);
        if (!answer)
            return false;
        user = answer->first;
        password = answer->second;
        return true;
    }

    QString showSaveFileName(QWidget *, const QString &proposed) override
    {
        ask(QStringLiteral("save %1").arg(proposed));
        return pop(saveAnswers, QString());
    }

    QStringList showFileChooser(QWidget *, FileChoice choice) override
    {
        ask(choice == FileChoice::Folder        ? QStringLiteral("folder")
                : choice == FileChoice::Several ? QStringLiteral("files multiple")
                                                : QStringLiteral("files"));
        return pop(fileAnswers, QStringList());
    }

    bool showPrintDialog(QWidget *, QPrinter &printer) override
    {
        ask(QStringLiteral("print"));
        if (!printChoices.empty()) {
            const auto choose = printChoices.front();
            printChoices.pop_front();
            choose(printer);
            return true;
        }
        const QString file = pop(printFiles, QString());
        if (file.isEmpty())
            return false;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        return true;
    }

    bool showFolder(const QString &path) override
    {
        openedFolders << path;
        return !openFolderFails;
    }

    void showInformation(QWidget *, const QString &title, const QString &text) override
    {
        asked << QStringLiteral("inform %1|%2").arg(title, text);
    }

public:
    // Whether a Yes/No question is "open" now (from inside whileYesNoOpen).
    bool yesNoOpen() const { return !m_openYesNo.isEmpty(); }

    QStringList asked;
    int raised = 0; // how often an open question was brought to the front again
    std::deque<PageAnswer> pageAnswers;
    std::deque<bool> yesNoAnswers;
    std::deque<std::optional<std::pair<QString, QString>>> credentialAnswers;
    std::deque<QString> saveAnswers;
    std::deque<QStringList> fileAnswers;
    std::deque<QString> printFiles; // Print to File, to that file
    // What the user chose in the print dialog, set on its printer as the dialog sets it (the
    // printer's name, Print to File, pages, copies, orientation...); then Print.
    std::deque<std::function<void(QPrinter &)>> printChoices;
    QStringList openedFolders;
    bool openFolderFails = false; // as on a desktop with no file manager
    // Run while a page dialog or a Yes/No box is "open": a test can act on the program then.
    std::function<void(const PageDialog &)> whilePageDialogOpen;
    std::function<void(const QString &, const QString &)> whileYesNoOpen;
    // Run while any question is "open", with its line of asked: a test can keep it open a while.
    std::function<void(const QString &)> whileOpen;

private:
    void ask(const QString &question)
    {
        asked << question;
        if (whileOpen)
            whileOpen(question);
    }

    static QString kindName(PageDialog::Kind kind)
    {
        switch (kind) {
        case PageDialog::Kind::Alert:
            return QStringLiteral("Alert");
        case PageDialog::Kind::Confirm:
            return QStringLiteral("Confirm");
        case PageDialog::Kind::Prompt:
            return QStringLiteral("Prompt");
        case PageDialog::Kind::BeforeUnload:
            return QStringLiteral("BeforeUnload");
        }
        return QString();
    }

    template<typename T, typename D> static T pop(std::deque<T> &answers, D fallback)
    {
        if (answers.empty())
            return T(fallback);
        T answer = answers.front();
        answers.pop_front();
        return answer;
    }

    QSet<QWidget *> m_open;
    QSet<QWidget *> m_openYesNo;
};

} // namespace testsupport

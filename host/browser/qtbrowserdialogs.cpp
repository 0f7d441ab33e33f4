#include "host/browser/qtbrowserdialogs.h"

#include "host/qt/accessibility.h"
#include "host/qt/modal.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QFileDialog>
#include <QFontMetrics>
#include <QFormLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>

namespace host::browser {

using host::qt::FocusReturn;

namespace {

// Wide enough for the window manager to show caption whole in its title bar, beside the bar's
// buttons: window managers elide a caption that does not fit, and a page's caption is its
// origin, which the user must be able to read. Title bars set their caption in bold, about the
// size of the desktop's font, and their buttons are about as wide as the bar is high.
void fitCaption(QWidget *window, const QString &caption)
{
    QFont title = QGuiApplication::font();
    title.setBold(true);
    const QFontMetrics metrics(title);
    const int buttons = 8 * metrics.height();
    int width = metrics.horizontalAdvance(caption) + buttons;
    if (const QScreen *screen = window->screen())
        width = qMin(width, screen->availableGeometry().width() * 9 / 10);
    window->setMinimumWidth(qMax(window->minimumWidth(), width));
}

// The window a question is asked for comes to the front with it: a page window behind the main
// window, or minimized, would hide the question the page waits for.
void raiseOwnerWindow(QWidget *owner)
{
    QWidget *window = owner ? owner->window() : nullptr;
    if (!window || !window->isVisible())
        return;
    if (window->isMinimized())
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->raise();
    window->activateWindow();
}

// Shows box without holding the program's other windows and returns once it is answered.
void runUnheld(QDialog *box)
{
    QEventLoop loop;
    QObject::connect(box, &QDialog::finished, &loop, &QEventLoop::quit);
    QObject::connect(box, &QObject::destroyed, &loop, &QEventLoop::quit);
    box->show();
    box->raise();
    box->activateWindow();
    loop.exec();
}

} // namespace

BrowserDialogs::PageAnswer QtBrowserDialogs::showPageDialog(
    QWidget *owner, const PageDialog &dialog)
{
    using Kind = PageDialog::Kind;
    const FocusReturn focus(owner);
    // On the heap: the window it stands over may be destroyed while it is open (its close box),
    // and takes the box with it.
    auto *box = new QDialog(owner ? owner->window() : nullptr);
    const QPointer<QDialog> alive(box);
    const auto drop = qScopeGuard([&alive] { delete alive.data(); });
    box->setWindowTitle(dialog.origin);
    fitCaption(box, dialog.origin);
    // Not modal to the program: the page waits for the answer, the user's other windows don't.
    box->setWindowModality(Qt::NonModal);
    // A screen reader reads an alert's text as it comes up, as it does the program's own notice
    // boxes.
    if (dialog.kind == Kind::Alert)
        host::qt::setAccessibleRole(box, QAccessible::AlertMessage);
    auto *layout = new QVBoxLayout(box);
    auto *message = new QLabel(box);
    message->setTextFormat(Qt::PlainText);
    message->setWordWrap(true);
    message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Selectable, it would be a stop of the keyboard's that the keyboard can do nothing with.
    message->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(message);
    QLineEdit *input = nullptr;
    if (dialog.kind == Kind::Prompt) {
        input = new QLineEdit(dialog.defaultText, box);
        layout->addWidget(input);
        // The question names the field for a screen reader. A label with a buddy takes an
        // ampersand as its shortcut's mark: the page's own ampersands are doubled to stay text.
        message->setBuddy(input);
        message->setText(QString(dialog.message).replace(QLatin1Char('&'), QLatin1String("&&")));
    } else {
        message->setText(dialog.message);
    }
    QCheckBox *stop = nullptr;
    if (dialog.offerStop) {
        stop = new QCheckBox(
            QStringLiteral("Prevent this page from creating additional dialogs"), box);
        layout->addWidget(stop);
    }
    auto *buttons = new QDialogButtonBox(box);
    QPushButton *accept = nullptr;
    if (dialog.kind == Kind::BeforeUnload) {
        accept = buttons->addButton(QStringLiteral("Leave"), QDialogButtonBox::AcceptRole);
        buttons->addButton(QStringLiteral("Stay"), QDialogButtonBox::RejectRole);
    } else {
        accept = buttons->addButton(QDialogButtonBox::Ok);
        if (dialog.kind != Kind::Alert)
            buttons->addButton(QDialogButtonBox::Cancel);
    }
    QObject::connect(buttons, &QDialogButtonBox::accepted, box, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, box, &QDialog::reject);
    layout->addWidget(buttons);
    // The answer the page waits for has the focus, not the box that stops its dialogs, which
    // would come first.
    if (input)
        input->setFocus();
    else
        accept->setFocus();

    m_pageDialogs.insert(owner, box);
    raiseOwnerWindow(owner);
    runUnheld(box);
    m_pageDialogs.remove(owner);
    if (!alive)
        return {};

    PageAnswer answer;
    answer.accepted = box->result() == QDialog::Accepted;
    answer.text = input ? input->text() : QString();
    answer.stopDialogs = stop && stop->isChecked();
    return answer;
}

void QtBrowserDialogs::cancelPageDialog(QWidget *owner)
{
    if (QDialog *box = m_pageDialogs.value(owner))
        box->reject();
}

bool QtBrowserDialogs::showYesNo(QWidget *owner, const QString &title, const QString &text)
{
    const FocusReturn focus(owner);
    auto *box = new QMessageBox(QMessageBox::Question, title, text,
        QMessageBox::Yes | QMessageBox::No, owner ? owner->window() : nullptr);
    const QPointer<QMessageBox> alive(box);
    const auto drop = qScopeGuard([&alive] { delete alive.data(); });
    box->setTextFormat(Qt::PlainText);
    box->setDefaultButton(QMessageBox::No);
    box->setEscapeButton(QMessageBox::No);
    box->setWindowModality(Qt::NonModal);
    m_yesNo.insert(owner, box);
    raiseOwnerWindow(owner);
    runUnheld(box);
    m_yesNo.remove(owner);
    return alive && box->clickedButton() == box->button(QMessageBox::Yes);
}

void QtBrowserDialogs::raiseQuestion(QWidget *owner)
{
    QDialog *box = m_pageDialogs.value(owner);
    if (!box)
        box = m_yesNo.value(owner);
    if (!box)
        return;
    raiseOwnerWindow(owner);
    box->raise();
    box->activateWindow();
}

void QtBrowserDialogs::cancelYesNoQuestion(QWidget *owner)
{
    if (QDialog *box = m_yesNo.value(owner))
        box->reject();
}

bool QtBrowserDialogs::showCredentials(
    QWidget *owner, const QString &site, const QString &realm, QString &user, QString &password)
{
    const FocusReturn focus(owner);
    raiseOwnerWindow(owner);
    QDialog box(owner ? owner->window() : nullptr);
    box.setWindowTitle(QStringLiteral("Sign in"));
    auto *layout = new QFormLayout(&box);
    auto *what = new QLabel(realm.isEmpty()
            ? QStringLiteral("%1 asks for a user name and password.").arg(site)
            : QStringLiteral("%1 asks for a user name and password for \"%2\".").arg(site, realm),
        &box);
    what->setTextFormat(Qt::PlainText);
    what->setWordWrap(true);
    layout->addRow(what);
    auto *name = new QLineEdit(user, &box);
    auto *secret = new QLineEdit(&box);
    secret->setEchoMode(QLineEdit::Password);
    layout->addRow(QStringLiteral("&User name:"), name);
    layout->addRow(QStringLiteral("&Password:"), secret);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &box);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Sign in"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &box, &QDialog::reject);
    layout->addRow(buttons);
    if (box.exec() != QDialog::Accepted)
        return false;
    user = name->text();
    password = secret->text();
    return true;
}

QString QtBrowserDialogs::showSaveFileName(QWidget *owner, const QString &proposed)
{
    const FocusReturn focus(owner);
    raiseOwnerWindow(owner);
    return QFileDialog::getSaveFileName(
        owner ? owner->window() : nullptr, QStringLiteral("Save File"), proposed);
}

QStringList QtBrowserDialogs::showFileChooser(QWidget *owner, FileChoice choice)
{
    const FocusReturn focus(owner);
    raiseOwnerWindow(owner);
    QWidget *parent = owner ? owner->window() : nullptr;
    QString one;
    switch (choice) {
    case FileChoice::Several:
        return QFileDialog::getOpenFileNames(parent, QStringLiteral("Choose Files"));
    case FileChoice::Folder:
        one = QFileDialog::getExistingDirectory(parent, QStringLiteral("Choose Folder"));
        break;
    case FileChoice::One:
        one = QFileDialog::getOpenFileName(parent, QStringLiteral("Choose File"));
        break;
    }
    return one.isEmpty() ? QStringList() : QStringList {one};
}

bool QtBrowserDialogs::showPrintDialog(QWidget *owner, QPrinter &printer)
{
    const FocusReturn focus(owner);
    raiseOwnerWindow(owner);
    QPrintDialog box(&printer, owner ? owner->window() : nullptr);
    return box.exec() == QDialog::Accepted;
}

bool QtBrowserDialogs::showFolder(const QString &path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void QtBrowserDialogs::showInformation(QWidget *owner, const QString &title, const QString &text)
{
    const FocusReturn focus(owner);
    raiseOwnerWindow(owner);
    QMessageBox box(
        QMessageBox::Information, title, text, QMessageBox::Ok, owner ? owner->window() : nullptr);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

} // namespace host::browser

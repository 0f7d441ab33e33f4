#include "host/qt/qtwebbrowser.h"

#include "host/address.h"
#include "host/error.h"
#include "host/qt/browsercontext.h"
#include "host/qt/browserdialogs.h"
#include "host/qt/engine.h"
#include "host/qt/webpage.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDataStream>
#include <QDir>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMetaObject>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEngineDownloadRequest>
#include <QWebEngineFindTextResult>
#include <QWebEngineFullScreenRequest>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEngineView>
#include <QWindow>
#include <csignal>
#include <memory>
#include <sys/types.h>

// The adapter between Qt WebEngine and the event state machine (host/navigation.h): every
// command and every signal of the engine that matters for the four events is handed to the
// machine as plain values, and what it decides is delivered here, each event queued so that
// none is raised from inside the call that caused it. Whatever else the page area does (keys,
// find, print, fullscreen, the renderer watch) goes through the same commands, so the events
// follow it as they follow any load.

namespace host::qt {

// The engine's view with its context menu cut to what works here: no entry that needs the
// developer tools.
class QtWebBrowser::View : public QWebEngineView
{
public:
    View(QtWebBrowser *browser)
        : QWebEngineView(host::qt::profile(), browser)
        , m_browser(browser)
    { }

protected:
    void contextMenuEvent(QContextMenuEvent *event) override
    {
        QMenu *menu = createStandardContextMenu();
        menu->removeAction(pageAction(QWebEnginePage::InspectElement));
        // Back, Forward and Reload of the menu are the control's own commands.
        const auto replace = [&](QWebEnginePage::WebAction action,
                                 void (QtWebBrowser::*command)()) {
            QAction *engine = pageAction(action);
            if (!menu->actions().contains(engine))
                return;
            auto *own = new QAction(engine->icon(), engine->text(), menu);
            own->setEnabled(engine->isEnabled());
            QObject::connect(own, &QAction::triggered, m_browser, [browser = m_browser, command] {
                try {
                    (browser->*command)();
                } catch (const host::Error &) {
                    // Nothing there to go to: the entry was shown disabled anyway.
                }
            });
            menu->insertAction(engine, own);
            menu->removeAction(engine);
        };
        replace(QWebEnginePage::Back, &QtWebBrowser::GoBack);
        replace(QWebEnginePage::Forward, &QtWebBrowser::GoForward);
        replace(QWebEnginePage::Reload, &QtWebBrowser::Refresh);
        replace(QWebEnginePage::SavePage, &QtWebBrowser::savePage);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(event->globalPos());
    }

private:
    QtWebBrowser *m_browser;
};

namespace {

QString ownPage(const QString &title, const QString &paragraphs)
{
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%1</title>"
                          "<style>body{font-family:sans-serif;margin:2em;color:#222}"
                          "h1{font-size:1.3em}code{word-break:break-all}</style></head>"
                          "<body><h1>%1</h1>%2</body></html>")
        .arg(title.toHtmlEscaped(), paragraphs);
}

QString cannotShowPage(const QString &text)
{
    const QString what = text.trimmed().isEmpty()
        ? QStringLiteral("<p>No address was given.</p>")
        : QStringLiteral("<p>The address <code>%1</code> cannot be shown.</p>")
              .arg(text.toHtmlEscaped());
    return ownPage(QStringLiteral("This address cannot be shown"),
        what + QStringLiteral("<p>Check the address and try again.</p>"));
}

QString stoppedWorkingPage(const QString &address)
{
    const QString what = address.isEmpty()
        ? QStringLiteral("<p>The page stopped working.</p>")
        : QStringLiteral("<p>The page <code>%1</code> stopped working.</p>")
              .arg(address.toHtmlEscaped());
    return ownPage(QStringLiteral("This page stopped working"),
        what + QStringLiteral("<p>Reload it or go to another address.</p>"));
}

} // namespace

QtWebBrowser::QtWebBrowser(QWidget *parent, BrowserContext &context)
    : WebBrowser(parent)
    , m_context(context)
    , m_findBar(new QWidget(this))
    , m_findText(new QLineEdit(m_findBar))
    , m_findStatus(new QLabel(m_findBar))
    , m_watch(new QTimer(this))
{
    // A control with a window of its own: the arrow until the page shows a pointer of its own,
    // never the pointer of the window around it.
    setCursor(Qt::ArrowCursor);
    // Blank, as an empty page is, until the engine's view is there.
    setAutoFillBackground(true);
    QPalette blank = palette();
    blank.setColor(QPalette::Window, blank.color(QPalette::Base));
    setPalette(blank);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addStretch(1); // where the view goes
    layout->addWidget(m_findBar);

    // The find bar, below the page while it is open.
    m_findBar->setObjectName(QStringLiteral("findBar"));
    // The desktop's own colours, whatever the window around the page area shows.
    m_findBar->setPalette(QApplication::palette());
    m_findBar->setAutoFillBackground(true);
    auto *bar = new QHBoxLayout(m_findBar);
    bar->setContentsMargins(4, 2, 4, 2);
    auto *label = new QLabel(QStringLiteral("&Find:"), m_findBar);
    label->setBuddy(m_findText);
    auto *previous = new QPushButton(QStringLiteral("&Previous"), m_findBar);
    auto *next = new QPushButton(QStringLiteral("&Next"), m_findBar);
    auto *close = new QPushButton(QStringLiteral("Close"), m_findBar);
    for (QPushButton *button : {previous, next, close})
        button->setAutoDefault(false);
    bar->addWidget(label);
    bar->addWidget(m_findText, 1);
    bar->addWidget(previous);
    bar->addWidget(next);
    bar->addWidget(m_findStatus);
    bar->addWidget(close);
    m_findBar->hide();
    connect(m_findText, &QLineEdit::textChanged, this, [this] { find(false); });
    connect(m_findText, &QLineEdit::returnPressed, this,
        [this] { find(QApplication::keyboardModifiers() & Qt::ShiftModifier); });
    connect(previous, &QPushButton::clicked, this, [this] { find(true); });
    connect(next, &QPushButton::clicked, this, [this] { find(false); });
    connect(close, &QPushButton::clicked, this, &QtWebBrowser::hideFindBar);

    createActions();

    m_watch->setInterval(1000);
    connect(m_watch, &QTimer::timeout, this, &QtWebBrowser::probe);
}

void QtWebBrowser::ensureEngine()
{
    if (m_view)
        return;
    m_context.watchDownloads();
    m_view = new View(this);
    m_page = new WebPage(m_context, this,
        [this](const QUrl &url, QWebEnginePage::NavigationType type, bool isMainFrame) {
            onNavigationRequested(url, type, isMainFrame);
        });
    m_page->setParent(m_view);
    m_view->setPage(m_page);
    auto *box = static_cast<QVBoxLayout *>(layout());
    delete box->takeAt(0); // the stretch that kept its place
    box->insertWidget(0, m_view, 1);
    // In its place and on the screen at once, not at the layout's next turn.
    box->activate();
    m_view->show();
    const bool hadFocus = hasFocus();
    setFocusProxy(m_view);
    if (hadFocus)
        m_view->setFocus();

    connect(m_page, &QWebEnginePage::findTextFinished, this,
        [this](const QWebEngineFindTextResult &result) {
            m_findStatus->setText(result.numberOfMatches() == 0
                    ? QStringLiteral("No matches")
                    : QStringLiteral("%1 of %2")
                          .arg(result.activeMatch())
                          .arg(result.numberOfMatches()));
        });
    connect(m_page, &QWebEnginePage::loadingChanged, this, &QtWebBrowser::onLoadingChanged);
    connect(m_page, &QWebEnginePage::urlChanged, this, &QtWebBrowser::onUrlChanged);
    connect(m_page, &QWebEnginePage::renderProcessTerminated, this,
        [this](QWebEnginePage::RenderProcessTerminationStatus status, int) {
            onRenderProcessTerminated(status);
        });
    connect(
        m_page, &QWebEnginePage::fullScreenRequested, this, &QtWebBrowser::onFullScreenRequested);
    connect(m_page, &QWebEnginePage::printRequested, this, &QtWebBrowser::print);
    m_view->installEventFilter(this);
    queuePlaceInTabOrder();
    // The page's renderer process starts now rather than with the first navigation, which
    // would wait for it. Qt starts a page that is shown from a zero timer, and a command queued
    // while the engine was starting (GO! clicked meanwhile) comes before that timer; writing
    // out the page's history starts it at once, the same way, and nothing else: no navigation,
    // no script, none of the page area's events.
    QByteArray history;
    QDataStream stream(&history, QIODevice::WriteOnly);
    stream << *m_page->history();
}

QtWebBrowser::View *QtWebBrowser::engineView()
{
    ensureEngine();
    return m_view;
}

WebPage *QtWebBrowser::page()
{
    ensureEngine();
    return m_page;
}

void QtWebBrowser::showEvent(QShowEvent *event)
{
    WebBrowser::showEvent(event);
    if (m_view)
        return;
    // The engine starts once the window's first picture is on the screen: the window does not
    // wait for it, and a command given before it starts the engine at once.
    if (QWindow *window = this->window()->windowHandle()) {
        m_exposing = window;
        window->installEventFilter(this);
    } else {
        QTimer::singleShot(0, this, &QtWebBrowser::ensureEngine);
    }
}

QtWebBrowser::~QtWebBrowser()
{
    m_context.dialogs().cancelPageDialogs(this);
    if (m_page) {
        // The page may still report while it is torn down; nothing of that reaches this object.
        m_page->detach();
        m_page->disconnect(this);
        delete m_page;
    }
    // While the page fills the screen its view lives in the fullscreen window, which goes too.
    delete m_fullScreen.data();
}

void QtWebBrowser::createActions()
{
    // The keys of a desktop browser's page area. They work while the focus is anywhere in it
    // and go through the same commands as the toolbar's, so the events follow them.
    const auto add = [this](const QList<QKeySequence> &keys, auto slot) {
        auto *action = new QAction(this);
        action->setShortcuts(keys);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(action, &QAction::triggered, this, [this, slot] {
            try {
                slot();
            } catch (const host::Error &) {
                // Back or Forward with nothing there: a key does nothing then.
            }
        });
        addAction(action);
        return action;
    };
    add({QKeySequence(Qt::Key_F5), QKeySequence(Qt::CTRL | Qt::Key_R)}, [this] { Refresh(); });
    add({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R), QKeySequence(Qt::SHIFT | Qt::Key_F5)},
        [this] {
            QVariant level(3);
            Refresh2(level);
        });
    add({QKeySequence(Qt::ALT | Qt::Key_Left), QKeySequence(Qt::Key_Back)}, [this] { GoBack(); });
    add({QKeySequence(Qt::ALT | Qt::Key_Right), QKeySequence(Qt::Key_Forward)},
        [this] { GoForward(); });
    add({QKeySequence(Qt::CTRL | Qt::Key_F)}, [this] { showFindBar(); });
    add({QKeySequence(Qt::Key_F3)}, [this] { find(false); });
    add({QKeySequence(Qt::SHIFT | Qt::Key_F3)}, [this] { find(true); });
    add({QKeySequence(Qt::CTRL | Qt::Key_P)}, [this] { print(); });
    add({QKeySequence(Qt::CTRL | Qt::Key_0)}, [this] { engineView()->setZoomFactor(1.0); });
    add({QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)},
        [this] { engineView()->setZoomFactor(qMin(5.0, engineView()->zoomFactor() * 1.1)); });
    add({QKeySequence(Qt::CTRL | Qt::Key_Minus)},
        [this] { engineView()->setZoomFactor(qMax(0.25, engineView()->zoomFactor() / 1.1)); });
    QAction *escape = add({QKeySequence(Qt::Key_Escape)}, [this] { hideFindBar(); });
    escape->setParent(m_findBar);
    removeAction(escape);
    m_findBar->addAction(escape);
}

// ---- Find, print, fullscreen ------------------------------------------------------------------

void QtWebBrowser::showFindBar()
{
    m_findBar->show();
    m_findText->setFocus(Qt::ShortcutFocusReason);
    m_findText->selectAll();
}

void QtWebBrowser::find(bool backwards)
{
    if (!m_findBar->isVisible())
        return showFindBar();
    if (m_findText->text().isEmpty()) {
        page()->findText(QString());
        m_findStatus->clear();
        return;
    }
    page()->findText(
        m_findText->text(), backwards ? QWebEnginePage::FindBackward : QWebEnginePage::FindFlags());
}

void QtWebBrowser::hideFindBar()
{
    page()->findText(QString()); // clears the marks
    m_findStatus->clear();
    m_findBar->hide();
    engineView()->setFocus(Qt::OtherFocusReason);
}

QWebEngineView *QtWebBrowser::view() const
{
    const_cast<QtWebBrowser *>(this)->ensureEngine();
    return m_view;
}

QString QtWebBrowser::findStatus() const
{
    return m_findStatus->text();
}

void QtWebBrowser::savePage()
{
    // Asked here with the download folder proposed: the engine's own Save page would make its
    // default download folder first.
    QString name = page()->title().trimmed();
    name.replace(
        QRegularExpression(QStringLiteral("[/\\\\:*?\"<>|\\x00-\\x1f]")), QStringLiteral("_"));
    if (name.isEmpty())
        name = QStringLiteral("page");
    const QString chosen = m_context.dialogs().saveFileName(
        this, QDir(BrowserContext::downloadFolder()).filePath(name + QStringLiteral(".html")));
    if (chosen.isEmpty())
        return;
    m_context.expectSavedPage(chosen);
    page()->save(chosen, QWebEngineDownloadRequest::SingleHtmlSaveFormat);
}

void QtWebBrowser::print()
{
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    if (!m_context.dialogs().print(this, *printer))
        return;
    ensureEngine();
    // The page is printed asynchronously; the printer lives until it is done.
    connect(m_view, &QWebEngineView::printFinished, this, [this, printer](bool success) {
        disconnect(m_view, &QWebEngineView::printFinished, this, nullptr);
        emit printed(success);
    });
    engineView()->print(printer.get());
}

void QtWebBrowser::onFullScreenRequested(QWebEngineFullScreenRequest request)
{
    request.accept();
    if (request.toggleOn()) {
        if (m_fullScreen)
            return;
        // The view goes into a window of its own that fills the screen; Esc brings it back.
        auto *window = new QWidget(nullptr, Qt::Window);
        window->setObjectName(QStringLiteral("fullScreen"));
        auto *layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_view);
        auto *leave = new QAction(window);
        leave->setShortcut(Qt::Key_Escape);
        leave->setShortcutContext(Qt::WindowShortcut);
        connect(leave, &QAction::triggered, m_page,
            [page = m_page] { page->triggerAction(QWebEnginePage::ExitFullScreen); });
        window->addAction(leave);
        m_fullScreen = window;
        window->showFullScreen();
        window->activateWindow();
        engineView()->setFocus();
        return;
    }
    if (!m_fullScreen)
        return;
    static_cast<QVBoxLayout *>(layout())->insertWidget(0, m_view, 1);
    engineView()->show();
    m_fullScreen->deleteLater();
    m_fullScreen.clear();
    window()->activateWindow();
    engineView()->setFocus();
}

void QtWebBrowser::hideEvent(QHideEvent *event)
{
    WebBrowser::hideEvent(event);
    if (m_fullScreen)
        return; // the view lives in the fullscreen window meanwhile
    if (m_page)
        page()->stopDialogs();
    m_context.dialogs().cancelPageDialogs(this);
}

// ---- The renderer watch -----------------------------------------------------------------------

// The engine makes its view, and the view the widget that draws the page (anew when the page
// moves to another renderer), after the window set its tab order, and the view comes back from
// the fullscreen window; Qt puts such a widget at the end of the window's focus chain, where
// Tab would reach the page after the window's last control. Put the widgets of the page area
// back in a row where the area stands: the page, then the find bar.
void QtWebBrowser::placeInTabOrder()
{
    m_placing = false;
    // Qt orders only widgets that take the focus, and the area itself hands it on: the row
    // follows the last one before the area.
    QWidget *after = previousInFocusChain();
    while (after != this && (after->focusPolicy() == Qt::NoFocus || isAncestorOf(after)))
        after = after->previousInFocusChain();
    if (after == this)
        return; // nothing else in the window takes the focus
    const auto follow = [&after](QWidget *widget) {
        QWidget::setTabOrder(after, widget);
        after = widget;
    };
    if (m_view && isAncestorOf(m_view)) {
        // The view hands the focus on to the widget it draws in, and Qt counts the view's own
        // place in the chain as that widget's. Setting a view's proxy brings the view to the
        // proxy's place.
        QWidget *drawing = m_view->focusProxy();
        if (drawing && m_view->isAncestorOf(drawing) && drawing->focusPolicy() != Qt::NoFocus) {
            follow(drawing);
            m_view->setFocusProxy(nullptr);
            m_view->setFocusProxy(drawing);
        }
    }
    // Then the find bar.
    for (QWidget *widget : findChildren<QWidget *>()) {
        if (!widget->isWindow() && !widget->focusProxy() && widget->focusPolicy() != Qt::NoFocus
            && !(m_view && (widget == m_view || m_view->isAncestorOf(widget))))
            follow(widget);
    }
}

void QtWebBrowser::widgetAdded(const QChildEvent *event)
{
    // Only once the engine is there: before, the window orders the area's own widgets.
    if (m_view && event->added() && event->child()->isWidgetType())
        queuePlaceInTabOrder();
}

void QtWebBrowser::queuePlaceInTabOrder()
{
    // Once the new widget is made whole, and once for a burst of them.
    if (m_placing)
        return;
    m_placing = true;
    QMetaObject::invokeMethod(this, &QtWebBrowser::placeInTabOrder, Qt::QueuedConnection);
}

void QtWebBrowser::childEvent(QChildEvent *event)
{
    WebBrowser::childEvent(event);
    widgetAdded(event);
}

bool QtWebBrowser::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view && event->type() == QEvent::ChildAdded)
        widgetAdded(static_cast<QChildEvent *>(event));
    if (watched == m_exposing && event->type() == QEvent::Expose && m_exposing->isExposed()) {
        m_exposing->removeEventFilter(this);
        m_exposing.clear();
        QTimer::singleShot(0, this, &QtWebBrowser::ensureEngine);
    }
    // The user acting on the page, or a load waiting, is when a page that stopped answering
    // matters: watch the renderer then.
    if (watched == m_view
        && (event->type() == QEvent::KeyPress || event->type() == QEvent::MouseButtonPress))
        m_watch->start();
    return WebBrowser::eventFilter(watched, event);
}

void QtWebBrowser::probe()
{
    if (m_answered < m_probe) {
        if (m_asking || m_unanswered.elapsed() < UnansweredMs)
            return;
        const QString site = page()->url().toDisplayString(QUrl::RemovePath | QUrl::RemoveQuery);
        m_asking = true;
        const bool stop = m_context.dialogs().askYesNo(this, QStringLiteral("Page not answering"),
            QStringLiteral("The page %1 is not answering.\n\nStop it? You can then reload it or "
                           "go to another address.")
                .arg(site.isEmpty() ? QStringLiteral("on show") : site));
        m_asking = false;
        if (stop && m_answered < m_probe) {
            const qint64 pid = page()->renderProcessPid();
            if (pid > 0)
                ::kill(pid_t(pid), SIGKILL); // the crash page and its recovery take over
        } else {
            m_unanswered.restart(); // wait as long again before asking once more
        }
        return;
    }
    if (!page()->isLoading() && !m_navigation.isOpen() && m_probe > 0) {
        m_watch->stop(); // answering, and nothing waits: nothing to watch
        return;
    }
    const quint64 sent = ++m_probe;
    m_unanswered.start();
    page()->runJavaScript(
        QStringLiteral("0"), [browser = QPointer<QtWebBrowser>(this), sent](const QVariant &) {
            if (browser)
                browser->probeAnswered(sent);
        });
}

void QtWebBrowser::probeAnswered(quint64 probe)
{
    m_answered = qMax(m_answered, probe);
}

// ---- Commands ---------------------------------------------------------------------------------

void QtWebBrowser::Navigate(const QString &url)
{
    navigateTo(interpretAddress(url), url);
}

void QtWebBrowser::GoBack()
{
    QWebEngineHistory *history = page()->history();
    if (!history->canGoBack())
        throw host::Error(QStringLiteral("There is no earlier page to go back to."));
    m_navigation.commandStarted(history->backItem().url());
    history->back();
    deliver();
}

void QtWebBrowser::GoForward()
{
    QWebEngineHistory *history = page()->history();
    if (!history->canGoForward())
        throw host::Error(QStringLiteral("There is no later page to go forward to."));
    m_navigation.commandStarted(history->forwardItem().url());
    history->forward();
    deliver();
}

void QtWebBrowser::GoHome()
{
    const QUrl home = m_context.settings().homePage;
    navigateTo(home, home.toString());
}

void QtWebBrowser::GoSearch()
{
    const QUrl search = m_context.settings().searchPage;
    navigateTo(search, search.toString());
}

void QtWebBrowser::Refresh()
{
    reload(QWebEnginePage::Reload);
}

void QtWebBrowser::Refresh2(QVariant &level)
{
    // The old control's levels: 0 normal, 1 if expired, 3 completely (bypassing the cache). The
    // program leaves the level empty, which is a normal reload like Refresh.
    if (!level.isValid() || level.isNull()
        || (level.typeId() == QMetaType::QString && level.toString().trimmed().isEmpty())) {
        reload(QWebEnginePage::Reload);
        return;
    }
    bool ok = false;
    const int value = level.toInt(&ok);
    if (!ok || (value != 0 && value != 1 && value != 3))
        throw host::Error(QStringLiteral("The refresh level must be 0, 1 or 3."));
    reload(value == 3 ? QWebEnginePage::ReloadAndBypassCache : QWebEnginePage::Reload);
}

void QtWebBrowser::Stop()
{
    // Stop always ends a page's dialogs, also one that is open now, so that a page asking in a
    // loop cannot keep the user from the program.
    page()->stopDialogs();
    m_context.dialogs().cancelPageDialogs(this);
    if (!m_navigation.stop(page()->isLoading()))
        return;
    page()->triggerAction(QWebEnginePage::Stop);
    deliver();
}

void QtWebBrowser::navigateTo(const QUrl &url, const QString &text)
{
    if (!isLoadable(url)) {
        m_navigation.ownPageStarted(text);
        page()->setHtml(cannotShowPage(text));
    } else {
        m_navigation.commandStarted(url);
        page()->load(url);
    }
    deliver();
}

void QtWebBrowser::reload(QWebEnginePage::WebAction action)
{
    // Our stopped-working page stands for the page that crashed: reloading loads that again.
    if (const std::optional<QUrl> dead = m_navigation.pageToRecover()) {
        navigateTo(*dead, dead->toString());
        return;
    }
    if (!m_navigation.reloadStarted(
            page()->history()->count() > 0, page()->isLoading(), page()->url()))
        return;
    page()->triggerAction(action);
    deliver();
}

// ---- Engine signals ---------------------------------------------------------------------------

void QtWebBrowser::onNavigationRequested(
    const QUrl &url, QWebEnginePage::NavigationType type, bool isMainFrame)
{
    m_navigation.navigationRequested(
        url, type == QWebEnginePage::NavigationTypeRedirect, isMainFrame);
    deliver();
}

void QtWebBrowser::onLoadingChanged(const QWebEngineLoadingInfo &info)
{
    switch (info.status()) {
    case QWebEngineLoadingInfo::LoadStartedStatus:
        page()->resetForNewDocument();
        m_watch->start();
        m_navigation.loadStarted(info.url());
        break;
    case QWebEngineLoadingInfo::LoadStoppedStatus:
        m_navigation.loadEnded(Navigation::LoadStatus::Stopped, info.url());
        break;
    case QWebEngineLoadingInfo::LoadSucceededStatus:
        m_navigation.loadEnded(Navigation::LoadStatus::Succeeded, info.url());
        break;
    case QWebEngineLoadingInfo::LoadFailedStatus:
        m_navigation.loadEnded(Navigation::LoadStatus::Failed, info.url());
        break;
    }
    deliver();
    if (info.status() != QWebEngineLoadingInfo::LoadStartedStatus)
        releaseStartUpMemory();
}

void QtWebBrowser::onUrlChanged(const QUrl &url)
{
    m_navigation.urlChanged(url, page()->isLoading());
    deliver();
}

void QtWebBrowser::onRenderProcessTerminated(QWebEnginePage::RenderProcessTerminationStatus status)
{
    m_navigation.renderProcessTerminated(
        status != QWebEnginePage::NormalTerminationStatus, page()->url());
    deliver();
    // The dead page's own end (loadFinished(false)) follows this signal and must be behind us
    // before our page starts.
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_navigation.renderProcessTerminationSettled();
            deliver();
        },
        Qt::QueuedConnection);
}

void QtWebBrowser::deliver()
{
    for (const Navigation::Output &output : m_navigation.takeOutputs()) {
        if (output.kind == Navigation::Output::Kind::ShowStoppedPage) {
            // Already a turn of the event loop after the crash: shown at once.
            page()->setHtml(stoppedWorkingPage(output.text));
            continue;
        }
        QMetaObject::invokeMethod(
            this,
            [this, output] {
                switch (output.kind) {
                case Navigation::Output::Kind::DownloadBegin:
                    emit DownloadBegin();
                    break;
                case Navigation::Output::Kind::NavigateComplete2:
                    emit NavigateComplete2(output.text);
                    break;
                case Navigation::Output::Kind::DownloadComplete:
                    emit DownloadComplete();
                    break;
                case Navigation::Output::Kind::DocumentComplete:
                    emit DocumentComplete(output.text);
                    break;
                case Navigation::Output::Kind::ShowStoppedPage:
                    break;
                }
            },
            Qt::QueuedConnection);
    }
}

} // namespace host::qt

#include "host/forms/forms.h"

#include "host/error.h"
#include "host/forms/windowmanager.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCloseEvent>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QWindow>
#include <QWindowStateChangeEvent>

namespace host {

namespace {

constexpr int FixedBorderStep = 30000; // pixels

// The client area paints the window's own background. Its colours are not handed down as a
// palette: every control keeps its own default colours, as on the original, where a window's
// colours never reached its controls.
class FormClient : public QWidget
{
public:
    FormClient(const design::Look &look, QWidget *parent)
        : QWidget(parent)
        , m_look(look)
    {
        if (look.pointer != design::Pointer::Default)
            setCursor(design::cursor(look.pointer));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (m_look.backColor)
            QPainter(this).fillRect(rect(), design::colour(*m_look.backColor));
    }

private:
    design::Look m_look;
};

// A window without a taskbar button (About, Cool Links, the plug-in pages) is a dialog to a
// screen reader, which reads its texts as it opens; the main window stays a frame.
QAccessibleInterface *accessibleForm(const QString &className, QObject *object)
{
    if (className != QLatin1String("host::Form") || !object->isWidgetType())
        return nullptr;
    auto *form = static_cast<Form *>(object);
    return form->design().showInTaskbar ? nullptr
                                        : new QAccessibleWidget(form, QAccessible::Dialog);
}

} // namespace

Form::Form(Runtime &runtime, const FormDesign &design)
    : m_runtime(runtime)
    , m_design(design)
    , m_client(new FormClient(design.look, this))
{
    static const bool accessible = [] {
        QAccessible::installFactory(accessibleForm);
        return true;
    }();
    Q_UNUSED(accessible);
    setObjectName(design.name);
    setWindowTitle(design.caption);
    m_client->setObjectName(QStringLiteral("client"));
    m_client->setFont(design.look.font ? design::font(*design.look.font) : design::defaultFont());
    setCentralWidget(m_client);
    m_client->installEventFilter(this);

    const QSize client(
        design::twipsToPixels(design.clientWidth), design::twipsToPixels(design.clientHeight));
    // A window without a taskbar button is a tool window to the desktop: that is the one hint
    // Qt gives every platform for it.
    Qt::WindowFlags flags = (design.showInTaskbar ? Qt::Window : Qt::Tool) | Qt::CustomizeWindowHint
        | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
    if (design.borderStyle != FormDesign::BorderStyle::FixedToolWindow)
        flags |= Qt::WindowSystemMenuHint;
    if (design.minButton)
        flags |= Qt::WindowMinimizeButtonHint;
    if (design.maxButton)
        flags |= Qt::WindowMaximizeButtonHint;
    setWindowFlags(flags);
    if (design.borderStyle == FormDesign::BorderStyle::FixedToolWindow) {
        m_client->setFixedSize(client);
        layout()->setSizeConstraint(QLayout::SetFixedSize);
    } else {
        m_client->resize(client);
        resize(client);
    }
    // fitToDesign() adds the menu bar, once the window has made it.
    setWindowIcon(design.hasIcon ? design::programIcon() : design::noIcon());

    // Going from one menu to the next closes one popup and opens the other; the window takes
    // the focus back in between, and Qt tells a screen reader that the window's focus widget
    // has it again, after it told of the new menu. A reader then reads that widget and never
    // the menu: what is lit in the menus is told last.
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow *focused) {
        if (focused && focused == windowHandle())
            QTimer::singleShot(0, this, [this] { tellMenuFocus(); });
    });

    // The menu captions carry no access keys, so a keyboard reaches the menus the way Linux
    // desktops offer for that: F10 opens the first one, the arrows go on from there.
    auto *openMenus = new QShortcut(QKeySequence(Qt::Key_F10), this);
    connect(openMenus, &QShortcut::activated, this, [this] {
        auto *bar = qobject_cast<QMenuBar *>(menuWidget());
        if (!bar || bar->isHidden())
            return;
        for (QAction *menu : bar->actions()) {
            if (menu->isVisible() && menu->isEnabled() && menu->menu()) {
                bar->setActiveAction(menu);
                return;
            }
        }
    });
}

Form::~Form() = default;

void Form::fitToDesign()
{
    if (m_design.borderStyle == FormDesign::BorderStyle::FixedToolWindow)
        return; // its layout holds the client area at its size
    const QSize client(
        design::twipsToPixels(m_design.clientWidth), design::twipsToPixels(m_design.clientHeight));
    // The design's client area lies below the menu bar.
    int menu = 0;
    if (const QWidget *bar = menuWidget(); bar && !bar->isHidden()) {
        menu = bar->hasHeightForWidth() ? bar->heightForWidth(client.width())
                                        : bar->sizeHint().height();
    }
    const QSize restored(client.width(), client.height() + menu);
    resize(restored);
    // A fixed single border: the edges cannot be dragged, yet the window can be maximized. A
    // window manager offers maximize only to a window that may change its size, so it may, but
    // only in steps from the restored size far larger than any screen; a maximized window is
    // not held to the steps.
    setBaseSize(restored);
    setSizeIncrement(FixedBorderStep, FixedBorderStep);
}

void Form::bringToFront()
{
    m_runtime.m_front = this;
    raise();
    const WaylandWindows *wayland = m_runtime.m_wayland;
    const bool throughCompositor = wayland && wayland->canActivate();
    if (!throughCompositor)
        activateWindow();
    // A window that is not mapped yet cannot be activated; the window manager then keeps the
    // focus where the user clicked last, and the new window opens behind. Ask again as soon as
    // it is on the screen. (A Wayland compositor sends no frames to a window that other windows
    // cover, and Qt then calls it not exposed; it is on the screen all the same.)
    if (QWindow *window = windowHandle(); window && !window->isExposed() && !m_mapped) {
        m_activateWhenExposed = true;
        m_activeBefore = QApplication::activeWindow();
        window->installEventFilter(this);
    } else if (throughCompositor) {
        activateOnWayland();
    }
}

void Form::activateOnWayland()
{
    if (m_runtime.m_wayland->activate(windowHandle()) != WaylandWindows::Activation::NoKeyboard)
        return;
    // The keyboard is on its way between two of the program's windows (a window or a box has
    // just closed): asked again once one of them has it, if that happens soon.
    auto *again = new QObject(this);
    connect(qApp, &QGuiApplication::focusWindowChanged, again, [this, again](QWindow *focused) {
        if (!focused)
            return;
        again->deleteLater();
        if (m_runtime.m_front == this && isVisible() && !isActiveWindow())
            m_runtime.m_wayland->activate(windowHandle());
    });
    QTimer::singleShot(1000, again, [again] { again->deleteLater(); });
}

void Form::dock(QWidget *control, design::Align align)
{
    m_docked.emplace_back(control, align);
    layoutDocked();
}

void Form::layoutDocked()
{
    for (const auto &[control, align] : m_docked) {
        if (!control)
            continue;
        const int height = control->height();
        if (align == design::Align::Top)
            control->setGeometry(0, 0, m_client->width(), height);
        else if (align == design::Align::Bottom)
            control->setGeometry(0, m_client->height() - height, m_client->width(), height);
    }
}

bool Form::eventFilter(QObject *watched, QEvent *event)
{
    // On Wayland a menu opens as a popup of the window, which the compositor is asked to give
    // the keyboard to (a grab). kwin gives it only with the next key pressed, and none at all
    // meanwhile when the menu before it goes: going from one menu to the next with Left or
    // Right, the program has the keyboard in no window for a moment, and Qt, taking the program
    // for left, closes every menu. Without the grab the keyboard stays with the window, whose
    // keys Qt hands to the open menu, as it hands it the pointer's clicks on the window; a
    // click on another program's window closes the menus, as that program gets the keyboard.
    // Only the type Qt's plugin reads is changed; to the program the menu stays a popup.
    if (event->type() == QEvent::Show && qobject_cast<QMenu *>(watched)) {
        if (QWindow *popup = static_cast<QWidget *>(watched)->windowHandle())
            popup->setFlags((popup->flags() & ~Qt::WindowType_Mask) | Qt::ToolTip);
    }
    if (watched == windowHandle() && event->type() == QEvent::Expose && windowHandle()->isExposed())
        m_mapped = true;
    if (m_activateWhenExposed && watched == windowHandle() && event->type() == QEvent::Expose
        && windowHandle()->isExposed()) {
        m_activateWhenExposed = false;
        // Only while no other window was brought to the front since, and the user has not
        // gone to another window meanwhile.
        QTimer::singleShot(0, this, [this] {
            if (m_runtime.m_front != this || isActiveWindow()
                || QApplication::activeWindow() != m_activeBefore)
                return;
            raise();
            if (m_runtime.m_wayland && m_runtime.m_wayland->canActivate())
                activateOnWayland();
            else
                activateWindow();
        });
    }
    // The window manager's own word that the window is maximized, which the widget does not
    // hear of when it asked for that state itself; from then on a normal state is the user's.
    if (m_confirmMaximized && watched == windowHandle()
        && event->type() == QEvent::WindowStateChange && event->spontaneous()
        && (windowHandle()->windowStates() & Qt::WindowMaximized))
        m_confirmMaximized = false;
    if (watched == m_client && event->type() == QEvent::Resize)
        layoutDocked();
    return QMainWindow::eventFilter(watched, event);
}

void Form::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    refuseMissingButtons();
    if (m_centreWhenRestored && !(windowState() & (Qt::WindowMaximized | Qt::WindowMinimized))) {
        QTimer::singleShot(0, this, [this] {
            // Once the frame is known: the window manager tells it after mapping.
            if (!m_centreWhenRestored || isMaximized() || isMinimized()
                || frameGeometry() == geometry())
                return;
            m_centreWhenRestored = false;
            centreOnScreen();
        });
    }
    if (!m_confirmMaximized)
        return;
    if (isMaximized()) {
        if (static_cast<QWindowStateChangeEvent *>(event)->oldState() & Qt::WindowMaximized)
            m_confirmMaximized = false; // the window manager's own word
        return;
    }
    // On X11 the page engine's surface makes the window map without the maximized state it
    // asked for, and the window manager then reports it normal before the user could have
    // done anything: ask once more, now that the window is mapped. Only that report is in
    // doubt: a state the program asked for is meant, and a Wayland compositor maps a window
    // in the state asked before its first picture, so there a normal state is the user's
    // (through the title bar Qt draws) and must stay.
    m_confirmMaximized = false;
    if (event->spontaneous() && !isMinimized()
        && QGuiApplication::platformName() == QLatin1String("xcb"))
        QTimer::singleShot(0, this, [this] { showMaximized(); });
}

void Form::refuseMissingButtons()
{
    // On Wayland Qt draws the title bar itself, and its decoration gives every window a
    // minimize and a maximize button; a window whose design has neither keeps its state. (On
    // X11 the window manager draws them, from the hints the window gives.)
    if (QGuiApplication::platformName() != QLatin1String("wayland"))
        return;
    const Qt::WindowStates state = windowHandle() ? windowHandle()->windowStates() : windowState();
    const bool minimized = !m_design.minButton && (state & Qt::WindowMinimized);
    const bool maximized = !m_design.maxButton && (state & Qt::WindowMaximized);
    if (!minimized && !maximized)
        return;
    QTimer::singleShot(0, this, [this, minimized] {
        windowHandle()->setWindowStates(
            windowHandle()->windowStates() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
        setWindowState(windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
        // The compositor has taken a minimized window off the screen, and a Wayland client
        // cannot ask for it back: it is shown anew.
        if (minimized && isVisible()) {
            const bool front = m_runtime.m_front == this;
            hideToShowAgain(this);
            show();
            if (front)
                bringToFront();
        }
    });
}

void Form::followMenus()
{
    auto *bar = qobject_cast<QMenuBar *>(menuWidget());
    if (!bar)
        return;
    if (QGuiApplication::platformName() == QLatin1String("wayland"))
        keepKeyboardWithWindow(bar->actions());
    for (QAction *title : bar->actions()) {
        QMenu *menu = title->menu();
        if (!menu)
            continue;
        connect(menu, &QMenu::aboutToShow, this, [this, bar, menu] {
            QTimer::singleShot(0, menu, [this, bar, menu] {
                if (!QAccessible::isActive() || !menu->isVisible()
                    || bar->activeAction() != menu->menuAction())
                    return;
                // Opened from the next menu's title by Right or Left, Qt lights the menu's
                // first item and a screen reader reads that item alone, never the menu it is
                // in. While a reader listens the menu opens unlit instead, as F10 opens the
                // first one, and the reader names it; Down lights its first item.
                menu->setActiveAction(nullptr);
                tellMenuFocus();
            });
        });
    }
}

void Form::keepKeyboardWithWindow(const QList<QAction *> &items)
{
    for (QAction *item : items) {
        if (QMenu *menu = item->menu()) {
            menu->installEventFilter(this);
            keepKeyboardWithWindow(menu->actions());
        }
    }
}

void Form::tellMenuFocus()
{
    auto *bar = qobject_cast<QMenuBar *>(menuWidget());
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    if (!bar || !menu || !isActiveWindow() || !menu->parentWidget()
        || menu->parentWidget()->window() != this)
        return;
    if (QAction *item = menu->activeAction()) {
        QAccessibleEvent focus(menu, QAccessible::Focus);
        focus.setChild(int(menu->actions().indexOf(item)));
        QAccessible::updateAccessibility(&focus);
    } else if (QAction *title = bar->activeAction()) {
        QAccessibleEvent focus(bar, QAccessible::Focus);
        focus.setChild(int(bar->actions().indexOf(title)));
        QAccessible::updateAccessibility(&focus);
    }
}

void Form::centreOnScreen()
{
    if (const QScreen *screen = this->screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

void Form::showEvent(QShowEvent *event)
{
    // A tool window has a close box and nothing else. X11 window managers take the boxes from
    // the window's type rather than from the hints Qt gives for them: openbox gives a utility
    // window (Qt's type for a tool window) every box, and leaves minimize and maximize off only
    // for a toolbar. Others draw no frame at all around a toolbar (metacity and mutter), so it is
    // openbox's alone; Qt's own type stays next in the list. Set here, when the window exists
    // and is not mapped yet: Qt passes the type on only to a window already made.
    if (m_design.borderStyle == FormDesign::BorderStyle::FixedToolWindow
        && design::windowManagerName() == QLatin1String("Openbox"))
        setAttribute(Qt::WA_X11NetWmWindowTypeToolBar);
    QMainWindow::showEvent(event);
}

void Form::hideEvent(QHideEvent *event)
{
    m_mapped = false;
    QMainWindow::hideEvent(event);
}

void Form::closeEvent(QCloseEvent *event)
{
    event->accept();
    if (!m_unloading)
        m_runtime.formClosing(this);
}

Runtime::Runtime(
    Services &services, WebBrowserFactory &pageAreas, const AppIdentity &identity, QObject *parent)
    : QObject(parent)
    , m_services(services)
    , m_pageAreas(pageAreas)
    , m_identity(identity)
    , m_lastWindow(new LastWindowWatch([this] { End(); }, this))
{
    if (FrameSafety::needed())
        m_frameSafety = new FrameSafety(this);
    if (WaylandWindows::needed())
        m_wayland = new WaylandWindows(this);
}

Runtime::~Runtime()
{
    // Its windows are destroyed with it, which is not the user closing the last of them.
    delete m_lastWindow;
    if (m_frameSafety) {
        QList<QWidget *> shown;
        for (auto &[name, form] : m_forms) {
            if (form)
                shown << form.data();
        }
        m_frameSafety->hideNow(shown);
    }
    for (auto &[name, form] : m_forms) {
        if (form) {
            form->m_unloading = true;
            delete form.data();
        }
    }
}

void Runtime::registerForm(FormName name, Factory factory)
{
    m_factories[name.toString()] = std::move(factory);
}

Form *Runtime::instance(FormName name) const
{
    return instance(name.toString());
}

Form *Runtime::instance(const QString &name) const
{
    const auto it = m_forms.find(name);
    return it == m_forms.end() ? nullptr : it->second.data();
}

Form *Runtime::Show(FormName formName)
{
    const QString name = formName.toString();
    Form *form = instance(name);
    if (!form) {
        const auto factory = m_factories.find(name);
        if (factory == m_factories.end())
            throw Error(QStringLiteral("The program has no window named %1.").arg(name));
        form = factory->second(*this);
        form->fitToDesign();
        form->followMenus();
        m_forms[name] = form;
        form->Form_Load();
        emit formLoaded(name);

        const FormDesign &d = form->design();
        switch (d.startUpPosition) {
        case FormDesign::StartUpPosition::Manual:
            // The stored place is the client area's corner, not the frame's.
            form->setGeometry(QRect(
                QPoint(design::twipsToPixels(d.left), design::twipsToPixels(d.top)), form->size()));
            break;
        case FormDesign::StartUpPosition::CenterScreen:
            form->centreOnScreen();
            // The frame is not known before the window is on the screen, so the place can be
            // off by its title bar: put right where the window is first restored.
            form->m_centreWhenRestored = true;
            break;
        case FormDesign::StartUpPosition::WindowsDefault:
            break;
        }
        if (d.windowState == FormDesign::WindowState::Maximized) {
            // The design size stays the window's restored size.
            form->m_confirmMaximized = true;
            form->showMaximized();
            if (QWindow *window = form->windowHandle())
                window->installEventFilter(form);
        }
    } else if (!form->isVisible() && form->m_hiddenAt) {
        // By the client area's place, not the frame's: while the window is unmapped Qt no
        // longer knows the frame's size, and a frame position would put the client area there.
        // Through the QWindow, which marks the place as the program's even where it has not
        // changed: a window the user dragged carries no place of its own otherwise, and the
        // window manager places it anew when it is mapped again.
        form->setGeometry(QRect(*form->m_hiddenAt, form->size()));
        if (QWindow *window = form->windowHandle())
            window->setPosition(*form->m_hiddenAt);
    }
    if (m_frameSafety)
        m_frameSafety->cancel(form);
    // A minimized window is shown by coming back from the taskbar as it was, maximized or not;
    // a window without a taskbar button has no other way back.
    if (form->isMinimized())
        form->setWindowState(form->windowState() & ~Qt::WindowMinimized);
    form->show();
    // The decoration Qt draws on Wayland sets the window's state on the window itself, which
    // the widget does not hear of; and there the window says when it is on the screen.
    if (QWindow *window = form->windowHandle(); window && window != form->m_watchedWindow) {
        form->m_watchedWindow = window;
        window->installEventFilter(form);
        connect(
            window, &QWindow::windowStateChanged, form, [form] { form->refuseMissingButtons(); });
    }
    form->bringToFront();
    return form;
}

void Runtime::Hide(FormName name)
{
    Form *form = instance(name);
    if (!form)
        return;
    if (form->isVisible())
        form->m_hiddenAt = form->geometry().topLeft();
    whenIdle(form, [form = QPointer<Form>(form)] {
        if (form)
            hideToShowAgain(form);
    });
}

void Runtime::whenIdle(QWidget *window, std::function<void()> action)
{
    if (m_frameSafety)
        m_frameSafety->whenIdle(window, std::move(action));
    else
        action();
}

void Runtime::Unload(FormName formName)
{
    const QString name = formName.toString();
    Form *form = instance(name);
    if (!form)
        return;
    m_forms.erase(name);
    form->m_unloading = true;
    whenIdle(form, [form = QPointer<Form>(form)] {
        if (!form)
            return;
        form->close();
        form->deleteLater();
    });
    emit formUnloaded(name);
}

void Runtime::formClosing(Form *form)
{
    const QString name = form->name();
    if (instance(name) != form)
        return;
    m_forms.erase(name);
    form->m_unloading = true;
    form->deleteLater();
    emit formUnloaded(name);
}

QWidget *Runtime::activeForm() const
{
    if (QWidget *active = QApplication::activeWindow())
        return active;
    for (const auto &[name, form] : m_forms) {
        if (form && form->isVisible())
            return form;
    }
    return nullptr;
}

int Runtime::MsgBox(const QString &prompt, int buttons, const QString &title)
{
    return m_services.MsgBox(
        activeForm(), prompt, buttons, title.isNull() ? m_identity.Title : title);
}

qint64 Runtime::Shell(const QString &pathName, int windowStyle)
{
    return m_services.Shell(pathName, windowStyle);
}

QString Runtime::Dir(const QString &pathName)
{
    return m_services.Dir(pathName);
}

bool Runtime::ShowOpen(CommonDialog &dialog)
{
    return m_services.ShowOpen(activeForm(), dialog);
}

void Runtime::End()
{
    m_services.End();
}

QString Runtime::AppPath() const
{
    return m_services.AppPath();
}

WebBrowser *Runtime::createWebBrowser(QWidget *parent)
{
    return m_pageAreas.createWebBrowser(parent);
}

Registry &Runtime::registry()
{
    return m_services.registry();
}

void Runtime::run(const std::function<void()> &handler)
{
    QString description;
    try {
        handler();
        return;
    } catch (const Error &error) {
        description = error.description();
    } catch (const std::exception &error) {
        description = QString::fromLocal8Bit(error.what());
    }
    try {
        MsgBox(description, vbExclamation, m_identity.Title);
    } catch (...) {
        // Nothing is left to report the failure with; the program goes on all the same.
    }
}

} // namespace host

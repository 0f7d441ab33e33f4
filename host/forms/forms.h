#pragma once

#include "host/forms/design.h"
#include "host/forms/waylandwindows.h"
#include "host/framesafety.h"
#include "host/lastwindow.h"
#include "host/services.h"
#include "host/webbrowser.h"

#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <map>
#include <optional>
#include <type_traits>

namespace host {

class Runtime;

// The application object's identity: App.Title, App.Major, App.Minor, App.Revision. The program
// hands it to the runtime; the runtime itself names no program.
struct AppIdentity
{
    QString Title;
    int Major = 0;
    int Minor = 0;
    int Revision = 0;
};

// The name of one window of the program. Windows refer to each other by constants of this type
// (window_names/formnames.h), never by a string, so a misspelt name does not compile.
class FormName
{
public:
    explicit constexpr FormName(const char *name)
        : m_name(name)
    { }
    QString toString() const { return QString::fromLatin1(m_name); }

private:
    const char *m_name;
};

// The settings of a window as its design data gives them.
struct FormDesign
{
    enum class StartUpPosition { Manual = 0, CenterScreen = 2, WindowsDefault = 3 };
    enum class BorderStyle { FixedSingle = 1, FixedToolWindow = 4 };
    enum class WindowState { Normal = 0, Maximized = 2 };

    QString name;
    QString caption;
    int clientWidth = 0; // twips
    int clientHeight = 0;
    StartUpPosition startUpPosition = StartUpPosition::WindowsDefault;
    int left = 0; // twips from the screen's top-left corner, for Manual
    int top = 0;
    BorderStyle borderStyle = BorderStyle::FixedSingle;
    bool minButton = true;
    bool maxButton = true;
    bool showInTaskbar = true; // false: a tool window, which the desktop gives no button
    WindowState windowState = WindowState::Normal;
    bool hasIcon = false;
    design::Look look;
};

// One window of the program: its design data and the handlers of its events. The runtime makes
// its one shared instance on first Show and raises Form_Load; its close box unloads it.
class Form : public QMainWindow
{
    Q_OBJECT

public:
    Form(Runtime &runtime, const FormDesign &design);
    ~Form() override;

    const FormDesign &design() const { return m_design; }
    QString name() const { return m_design.name; }
    QString Caption() const { return windowTitle(); }
    void setCaption(const QString &caption) { setWindowTitle(caption); }

    // The area below the menu bar in which the controls stand at their designed places.
    QWidget *client() const { return m_client; }

    // Raised once per load, before the window is first shown.
    virtual void Form_Load() { }

protected:
    Runtime &runtime() const { return m_runtime; }

    // Runs handler for each emission of signal, inside the runtime's default error handling.
    template<typename Sender, typename Signal, typename Handler>
    void handle(Sender *sender, Signal signal, Handler handler);

    // Raises the window and gives it the focus, also when it is only about to be mapped.
    void bringToFront();

    // Keeps a control docked to the top or bottom edge of the client area at its height.
    void dock(QWidget *control, design::Align align);

    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    friend class Runtime;
    void layoutDocked();
    // Sizes the window so that the area below its menu bar has the design's client size.
    void fitToDesign();
    void centreOnScreen();
    void refuseMissingButtons();
    void followMenus();
    void keepKeyboardWithWindow(const QList<QAction *> &items);
    void activateOnWayland();
    void tellMenuFocus();
    bool eventFilter(QObject *watched, QEvent *event) override;

    Runtime &m_runtime;
    FormDesign m_design;
    QWidget *m_client;
    std::vector<std::pair<QPointer<QWidget>, design::Align>> m_docked;
    std::optional<QPoint> m_hiddenAt;
    bool m_unloading = false;
    bool m_confirmMaximized = false;
    bool m_centreWhenRestored = false;
    bool m_activateWhenExposed = false;
    bool m_mapped = false; // on the screen since it was last shown
    QPointer<QWidget> m_activeBefore;
    QPointer<QWindow> m_watchedWindow;
};

// The forms runtime: the windows' shared instances and their lifecycle, the services the
// windows call, and the default error handling every event handler runs inside.
class Runtime : public QObject
{
    Q_OBJECT

public:
    using Factory = std::function<Form *(Runtime &)>;

    Runtime(Services &services, WebBrowserFactory &pageAreas, const AppIdentity &identity,
        QObject *parent = nullptr);
    ~Runtime() override;

    void registerForm(FormName name, Factory factory);
    // A window class with its Name, made by its constructor from the runtime.
    template<typename T> void registerForm()
    {
        registerForm(T::Name, [](Runtime &runtime) { return new T(runtime); });
    }

    // Creates the window if it is not loaded (raising its Load), shows it modeless and brings
    // it to the front. A window hidden before comes back where it was hidden.
    Form *Show(FormName name);
    template<typename T> T *Show() { return static_cast<T *>(Show(T::Name)); }
    // Hides the window and keeps it with its state; nothing happens when it is not loaded.
    void Hide(FormName name);
    // Destroys the window; the next Show loads it anew from its design data.
    void Unload(FormName name);
    // The loaded instance, or null.
    Form *instance(FormName name) const;
    template<typename T> T *instance() const { return qobject_cast<T *>(instance(T::Name)); }

    // The services, with the runtime's own defaults filled in.
    int MsgBox(const QString &prompt, int buttons = vbOKOnly, const QString &title = QString());
    qint64 Shell(const QString &pathName, int windowStyle);
    QString Dir(const QString &pathName);
    bool ShowOpen(CommonDialog &dialog);
    void End();
    QString AppPath() const;
    const AppIdentity &App() const { return m_identity; }
    WebBrowser *createWebBrowser(QWidget *parent);
    Registry &registry();

    // Runs one event handler inside the default error handling: an error that reaches it is
    // shown in a box titled with the application title, and the program goes on.
    void run(const std::function<void()> &handler);

signals:
    void formLoaded(const QString &name);
    void formUnloaded(const QString &name);

private:
    friend class Form;
    void formClosing(Form *form);
    QWidget *activeForm() const;
    Form *instance(const QString &name) const;
    // Runs action, which closes or hides window, where the platform can take it (FrameSafety).
    void whenIdle(QWidget *window, std::function<void()> action);

    Services &m_services;
    WebBrowserFactory &m_pageAreas;
    AppIdentity m_identity;
    std::map<QString, Factory> m_factories;
    std::map<QString, QPointer<Form>> m_forms;
    QPointer<Form> m_front; // the window last brought to the front
    FrameSafety *m_frameSafety = nullptr;
    // Ends the program when its last window goes, a form or any other.
    LastWindowWatch *m_lastWindow;
    WaylandWindows *m_wayland = nullptr;
};

template<typename Sender, typename Signal, typename Handler>
void Form::handle(Sender *sender, Signal signal, Handler handler)
{
    connect(sender, signal, this, [this, handler](auto &&...args) {
        m_runtime.run([&] {
            if constexpr (std::is_invocable_v<Handler, decltype(args)...>)
                handler(args...);
            else
                handler();
        });
    });
}

} // namespace host

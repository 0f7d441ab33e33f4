/*
 * Builds the browser's main window and turns its buttons and menu items into calls on the page
 * area, the runtime and the other windows. Starting a navigation only asks for it: the control's
 * four events come back later and write the progress into StatusBar2, which the button handlers
 * also write to, so the latest writer wins. The address box is read when GO! is clicked and again
 * by the progress texts, but no page change writes to it. Toolbar failures are swallowed, while
 * errors from the menu items and GO! leave their handlers.
 */
#include "main_window/frmmain.h"

#include "host/app.h"
#include "host/error.h"
#include "host/loadstatus.h"
#include "host/webbrowser.h"

#include <QMenuBar>

using namespace host;
using namespace host::design;

namespace {

// Shared by all the message boxes this window opens.
const QString NoticeTitle = QStringLiteral("Quenzar Notice");

// One row of the toolbar table. The key is also what Toolbar1_ButtonClick compares, so a key
// renamed here and not there gives a button that does nothing and reports nothing.
struct ToolbarButton
{
    const char *caption;
    const char *key;
    const char *toolTip;
};

// Each button shows the picture stored under its own key.
const ToolbarButton ToolbarButtons[] = {
    {"Back", "keyBack", "Go back a page"},
    {"Forward", "keyForward", "Go forward a page"},
    {"Reload", "keyReload", "Reload the current page"},
    {"Home", "keyHome", "Go to the home page"},
    {"Search", "keySearch", "Go to the search page"},
    {"Pr0n", "keyPron", "Pr0n..."},
    {"Stop", "keyStop", "Stop loading current page"},
    {"Clear All", "keyClear", "Clear Address Box and Browser Window"},
};

// Eight buttons of about 825 twips reach 6600, where Command2 begins.
constexpr int ToolbarButtonWidth = 825;
// Leaves 90 of the toolbar's height of 1110 free.
constexpr int ToolbarButtonHeight = 1020;

} // namespace

// Static, so the design can be read without making a window; the constructor hands the same record
// to the Form base before any control exists.
FormDesign frmMain::formDesign()
{
    FormDesign d;
    d.name = Name.toString();
    d.caption = QStringLiteral("--==[ Quenzar1 ]==--");
    d.clientWidth = 15270;
    d.clientHeight = 10425;
    d.startUpPosition = FormDesign::StartUpPosition::CenterScreen;
    d.borderStyle = FormDesign::BorderStyle::FixedSingle;
    // The client size above is still the one that the coordinates in createControls() are measured
    // against; the toolbar and StatusBar2, for instance, are exactly 15270 wide.
    d.windowState = FormDesign::WindowState::Maximized;
    d.hasIcon = true;
    d.look.backColor = 0x80000012;
    d.look.foreColor = 0x8000000E;
    d.look.pointer = Pointer::ClosedHand;
    return d;
}

// The order matters: connectHandlers() uses the pointers that the two calls before it fill in, and
// these hold no valid address until then.
frmMain::frmMain(Runtime &runtime)
    : Form(runtime, formDesign())
{
    createControls();
    createMenus();
    connectHandlers();
}

// Creates, places and orders the controls, then presets the file dialog. Positions count from the
// parent's corner, so those of Command2 and Label2, which are children of the toolbar, are
// measured inside it.
void frmMain::createControls()
{
    QWidget *area = client();

    // Created from the bottom of the design's stacking order up: a later widget lies above an
    // earlier one, so the address box and GO! cover the toolbar's lowest edge and the top of
    // the page area, and the status bar covers the page area's foot.
    Toolbar1 = new Toolbar(area);
    Toolbar1->setObjectName("Toolbar1");
    Toolbar1->setAccessibleName(QStringLiteral("Navigation"));
    place(Toolbar1, 0, 0, 15270, 1110);
    for (const ToolbarButton &b : ToolbarButtons) {
        // The key is passed twice, first as the button's identity and last as the name of its
        // picture.
        Toolbar1->addButton(
            {b.key, b.caption, b.toolTip, b.key}, ToolbarButtonWidth, ToolbarButtonHeight);
    }

    Command2 = new CommandButton(QStringLiteral("Lanch AllAdvantage Mode!"), Toolbar1);
    Command2->setObjectName("Command2");
    place(Command2, 6600, 0, 2295, 1155);
    applyLook(Command2, {{}, {}, Pointer::Default, Font {"MS Sans Serif", 13.5, 400}});

    // Below the toolbar's lower edge, so it is never seen.
    Label2 = new Label(QStringLiteral("ff"), Toolbar1);
    Label2->setObjectName("Label2");
    place(Label2, 6120, 3120, 9495, 255);

    StatusBar1 = new StatusBar(
        QStringLiteral("Quenzar1 web browser, version 0.1, by the Quenzar1 developers"), area);
    StatusBar1->setObjectName("StatusBar1");
    StatusBar1->setFixedText(true);
    place(StatusBar1, 8880, 240, 6375, 735);

    // Made by the runtime and not with new, so this window depends on no particular engine and
    // tests can supply a fake. No page is loaded here; the first navigation waits for the user.
    WebBrowser1 = runtime().createWebBrowser(area);
    WebBrowser1->setObjectName("WebBrowser1");
    place(WebBrowser1, 0, 1080, 15375, 9255);

    Text1 = new TextBox(QStringLiteral("http://"), area);
    Text1->setObjectName("Text1");
    // The top, 1080, lies 30 above the toolbar's lower edge at 1110, and the box hides the page
    // area down to 1080 + 285 = 1365.
    place(Text1, 0, 1080, 15255, 285);
    Text1->setToolTip(QStringLiteral("Address Bar"));
    Text1->setAccessibleName(QStringLiteral("Address Bar"));
    Text1->setHideSelection(false);
    Text1->setFrame(false);
    applyLook(Text1, {0x80000007, 0x80000005, Pointer::IBeam, {}});

    Combo1 = new QComboBox(area);
    Combo1->setObjectName("Combo1");
    Combo1->setEditable(true);
    Combo1->setEditText(QStringLiteral("Combo1"));
    place(Combo1, 9360, 0, 1455, 315);
    // Hidden, yet it keeps its place in the tab chain below; Qt passes over hidden widgets when
    // Tab is pressed.
    Combo1->setVisible(false);

    Command1 = new CommandButton(QStringLiteral("GO!"), area);
    Command1->setObjectName("Command1");
    // Starts 375 before the address box ends at 15255, so it must be created after Text1, or the
    // box would cover most of the button.
    place(Command1, 14880, 1080, 495, 255);
    Command1->setGraphical(true);
    applyLook(Command1, {0x80000000, {}, Pointer::PointingHand, {}});

    StatusBar2 = new StatusBar(QStringLiteral("Quenzar1. Ready for Input."), area);
    StatusBar2->setObjectName("StatusBar2");
    // 10170 + 255 = 10425, the full client height. The page area ends at 1080 + 9255 = 10335, so
    // this bar hides its last 165.
    place(StatusBar2, 0, 10170, 15270, 255);
    dock(Toolbar1, Align::Top);
    dock(StatusBar2, Align::Bottom);

    // The tab order of the design: the toolbar first, by its buttons; the labels and the
    // status bars take no focus.
    Toolbar1->setFocusPolicy(Qt::NoFocus);
    StatusBar1->setFocusPolicy(Qt::NoFocus);
    StatusBar2->setFocusPolicy(Qt::NoFocus);
    // Links each button to the one before it; the first has no predecessor and is only remembered.
    QWidget *previous = nullptr;
    for (const Button &button : Toolbar1->buttons()) {
        QWidget *widget = Toolbar1->buttonWidget(button.Key);
        if (previous)
            QWidget::setTabOrder(previous, widget);
        previous = widget;
    }
    // The loop leaves the last toolbar button in previous; this relies on the button table not
    // being empty.
    QWidget::setTabOrder(previous, WebBrowser1);
    QWidget::setTabOrder(WebBrowser1, Text1);
    QWidget::setTabOrder(Text1, Combo1);
    QWidget::setTabOrder(Combo1, Command1);
    QWidget::setTabOrder(Command1, Command2);
    // Typing goes to the page area at first, not to the address box, until the user moves the
    // focus.
    WebBrowser1->setFocus();

    CommonDialog1.DefaultExt = QStringLiteral("html");
    CommonDialog1.DialogTitle = QStringLiteral("Open Local URL...");
    CommonDialog1.Filter = QStringLiteral("HTML Files | *.html");
    CommonDialog1.InitDir = QStringLiteral("\"C:\\\"");
    // OpenPageMnu_Click reads this only after the dialog reports a choice.
    CommonDialog1.FileName.clear();
}

// Adds a menu to the menu bar or, as a submenu, to another menu. The parent must be one of these
// two: whatever is not a menu bar is cast to QMenu without a check.
QMenu *frmMain::createMenu(QWidget *parent, const char *name, const QString &caption)
{
    QMenu *menu = nullptr;
    if (auto *bar = qobject_cast<QMenuBar *>(parent))
        menu = bar->addMenu(caption);
    else
        menu = static_cast<QMenu *>(parent)->addMenu(caption);
    menu->setObjectName(QString::fromLatin1(name));
    // The menu and the action that opens it are separate objects; both carry the name, so a search
    // for either type finds it.
    menu->menuAction()->setObjectName(QString::fromLatin1(name));
    // A screen reader names the open menu by it, as the menu bar names its title.
    menu->setAccessibleName(caption);
    return menu;
}

// The action belongs to the menu it is added to, so the returned pointer is valid only as long as
// that menu.
QAction *frmMain::createItem(QMenu *menu, const char *name, const QString &caption)
{
    QAction *item = menu->addAction(caption);
    item->setObjectName(QString::fromLatin1(name));
    return item;
}

// The order of the calls is the order on the screen. The items do nothing until connectHandlers()
// has run.
void frmMain::createMenus()
{
    QMenuBar *bar = menuBar();
    FileMnu = createMenu(bar, "FileMnu", "File");
    // Its parent is a menu and not the bar, which makes it a submenu of File.
    NewMnu = createMenu(FileMnu, "NewMnu", "New");
    BrowserWindowMnu = createItem(NewMnu, "BrowserWindowMnu", "Browser Window");
    OpenPageMnu = createItem(FileMnu, "OpenPageMnu", "Open Local URL");
    CrapModeMnu = createItem(FileMnu, "CrapModeMnu", "Crap Mode");
    ExitMnu = createItem(FileMnu, "ExitMnu", "Exit");

    ViewMnu = createMenu(bar, "ViewMnu", "View");
    ZeffoMnu = createItem(ViewMnu, "ZeffoMnu", "Zeffo!");
    RefreshPageMnu = createItem(ViewMnu, "RefreshPageMnu", "Refresh Page");
    SkinsMnu = createItem(ViewMnu, "SkinsMnu", "Skins...");

    NavigateMnu = createMenu(bar, "NavigateMnu", "Navigate");
    ForwardMnu = createItem(NavigateMnu, "ForwardMnu", "Forward");
    BackMnu = createItem(NavigateMnu, "BackMnu", "Back");
    ReloadMnu = createItem(NavigateMnu, "ReloadMnu", "Reload");
    HomeMnu = createItem(NavigateMnu, "HomeMnu", "Home");
    SearchMnu = createItem(NavigateMnu, "SearchMnu", "Search");
    CoolLinksMnu = createItem(NavigateMnu, "CoolLinksMnu", "Cool Links");

    QuenzarMnu = createMenu(bar, "QuenzarMnu", "Quenzar");
    HelpMnu = createItem(QuenzarMnu, "HelpMnu", "Help...");
    MemberServicesMnu = createItem(QuenzarMnu, "MemberServicesMnu", "Member Services");
    PluginsMnu = createItem(QuenzarMnu, "PluginsMnu", "Plugins");
    AboutMnu = createItem(QuenzarMnu, "AboutMnu", "About");
}

// Connects through handle() and not through a plain connect(), because handlers such as
// BackMnu_Click let host::Error escape, and Qt does not support exceptions thrown out of a slot
// into its event loop.
void frmMain::connectHandlers()
{
    handle(ExitMnu, &QAction::triggered, [this] { ExitMnu_Click(); });
    handle(Command1, &QPushButton::clicked, [this] { Command1_Click(); });
    handle(Toolbar1, &Toolbar::ButtonClick,
        [this](const Button &button) { Toolbar1_ButtonClick(button); });
    handle(BackMnu, &QAction::triggered, [this] { BackMnu_Click(); });
    handle(ForwardMnu, &QAction::triggered, [this] { ForwardMnu_Click(); });
    handle(ReloadMnu, &QAction::triggered, [this] { ReloadMnu_Click(); });
    handle(HomeMnu, &QAction::triggered, [this] { HomeMnu_Click(); });
    handle(SearchMnu, &QAction::triggered, [this] { SearchMnu_Click(); });
    handle(RefreshPageMnu, &QAction::triggered, [this] { RefreshPageMnu_Click(); });
    handle(OpenPageMnu, &QAction::triggered, [this] { OpenPageMnu_Click(); });
    handle(HelpMnu, &QAction::triggered, [this] { HelpMnu_Click(); });
    handle(BrowserWindowMnu, &QAction::triggered, [this] { BrowserWindowMnu_Click(); });
    handle(WebBrowser1, &WebBrowser::DownloadBegin, [this] { WebBrowser1_DownloadBegin(); });
    // The signal carries the address reached, but the lambda drops it; the handler quotes the
    // address box instead.
    handle(
        WebBrowser1, &WebBrowser::NavigateComplete2, [this] { WebBrowser1_NavigateComplete2(); });
    handle(WebBrowser1, &WebBrowser::DownloadComplete, [this] { WebBrowser1_DownloadComplete(); });
    handle(WebBrowser1, &WebBrowser::DocumentComplete, [this] { WebBrowser1_DocumentComplete(); });
    handle(Command2, &QPushButton::clicked, [this] { Command2_Click(); });
    handle(CrapModeMnu, &QAction::triggered, [this] { CrapModeMnu_Click(); });
    handle(ZeffoMnu, &QAction::triggered, [this] { ZeffoMnu_Click(); });
    handle(SkinsMnu, &QAction::triggered, [this] { SkinsMnu_Click(); });
    handle(MemberServicesMnu, &QAction::triggered, [this] { MemberServicesMnu_Click(); });
    handle(AboutMnu, &QAction::triggered, [this] { AboutMnu_Click(); });
    handle(CoolLinksMnu, &QAction::triggered, [this] { CoolLinksMnu_Click(); });
    handle(PluginsMnu, &QAction::triggered, [this] { PluginsMnu_Click(); });
}

void frmMain::Form_Load()
{
    setCaption(QStringLiteral("--==[ Quenzar1 ]==--"));
}

void frmMain::ExitMnu_Click()
{
    runtime().End();
}

// Navigation commands.

void frmMain::Command1_Click()
{
    WebBrowser1->Navigate(Text1->text());
}

// Picks the action by the button's key; a key that matches no row changes nothing. With no earlier
// page, for example, keyBack writes "Going Back...", GoBack() raises, and the text stays with no
// message box, whereas the menu's Back lets the same error out.
void frmMain::Toolbar1_ButtonClick(const Button &Button)
{
    const QString key = Button.Key;
    const auto status = [this](const char *text) {
        StatusBar2->setSimpleText(QString::fromLatin1(text));
    };
    // The trap covers the steps of a matched row only: a failing step ends the handler silently,
    // leaving the last status text written.
    try {
        if (key == QLatin1String("keyBack")) {
            status("Going Back...");
            WebBrowser1->GoBack();
        } else if (key == QLatin1String("keyForward")) {
            status("Going Forward...");
            WebBrowser1->GoForward();
        } else if (key == QLatin1String("keyReload")) {
            status("Refreshing Page...");
            WebBrowser1->Refresh();
        } else if (key == QLatin1String("keyHome")) {
            status("Retrieving Home Page...");
            WebBrowser1->GoHome();
        } else if (key == QLatin1String("keySearch")) {
            status("Retrieving Search Page...");
            WebBrowser1->GoSearch();
        } else if (key == QLatin1String("keyPron")) {
            status("Launching Pr0n Mode...");
            runtime().MsgBox(QStringLiteral("Sorry, this feature ('Pr0n Mode') isn't implemented "
                                            "in the Korrin version."),
                vbQuestion, NoticeTitle);
        } else if (key == QLatin1String("keyStop")) {
            status("Stopping URL Load...");
            WebBrowser1->Stop();
        } else if (key == QLatin1String("keyClear")) {
            // The control's events never arrive inside these calls, so the texts replace one
            // another and "Clear Complete!" stands until the blank page begins to load. By then
            // the address box is empty, and the progress reads "Contacting ...". Should Stop()
            // raise, the steps after it are skipped.
            status("Stopping URL Load...");
            WebBrowser1->Stop();
            status("Clearing Browser Window...");
            WebBrowser1->Navigate(QStringLiteral("about:blank"));
            status("Clearing Text Box...");
            Text1->setText(QString());
            status("Clear Complete!");
        }
    } catch (const std::exception &) { }
}

// Unlike the toolbar's Back, this writes no status text and catches nothing, so a refusal goes to
// the default error handling.
void frmMain::BackMnu_Click()
{
    WebBrowser1->GoBack();
}

void frmMain::ForwardMnu_Click()
{
    WebBrowser1->GoForward();
}

void frmMain::ReloadMnu_Click()
{
    // Refresh2 takes its argument by reference, so it needs a named variable; left empty, it
    // states no refresh level.
    QVariant level;
    WebBrowser1->Refresh2(level);
}

void frmMain::HomeMnu_Click()
{
    WebBrowser1->GoHome();
}

// The menu's Search goes to the home page; the toolbar's goes to the search page.
void frmMain::SearchMnu_Click()
{
    WebBrowser1->GoHome();
}

void frmMain::RefreshPageMnu_Click()
{
    WebBrowser1->Refresh();
}

void frmMain::OpenPageMnu_Click()
{
    // A cancelled dialog leaves the page the user is on.
    if (runtime().ShowOpen(CommonDialog1))
        WebBrowser1->Navigate(CommonDialog1.FileName);
}

void frmMain::HelpMnu_Click()
{
    const QString sep = QString::fromLatin1(PathSeparator);
    // Hands the control a file path, not a URL, and leaves the address box as it was.
    WebBrowser1->Navigate(runtime().AppPath() + sep + "help" + sep + "index.html");
}

void frmMain::BrowserWindowMnu_Click()
{
    // Starts the program again as a process of its own, so the new window shares no address,
    // status or mode with this one.
    runtime().Shell(
        runtime().AppPath() + QString::fromLatin1(PathSeparator) + QString::fromLatin1(ProgramFile),
        vbMaximizedFocus);
}

// Load progress: each text quotes the address box as it stands when the event arrives.

void frmMain::WebBrowser1_DownloadBegin()
{
    // After Back from page two to page one, the box still holds the address of page two, and that
    // is the address shown here.
    StatusBar2->setSimpleText(loadstatus::contacting(Text1->text()));
}

void frmMain::WebBrowser1_NavigateComplete2()
{
    StatusBar2->setSimpleText(loadstatus::contacted(Text1->text()));
}

// Needed beside DocumentComplete, because a stopped load ends with this event alone and the bar
// would otherwise go on saying that it is contacting the site.
void frmMain::WebBrowser1_DownloadComplete()
{
    StatusBar2->setSimpleText(loadstatus::complete());
}

void frmMain::WebBrowser1_DocumentComplete()
{
    StatusBar2->setSimpleText(loadstatus::complete());
}

// Modes and notices.

void frmMain::Command2_Click()
{
    // Replaced two lines further down before control returns to the event loop. The next load
    // overwrites the final status text too, but the caption stays.
    StatusBar2->setSimpleText(QStringLiteral("Launching AllAdvantage Mode..."));
    setCaption(QStringLiteral("--==[ Quenzar1 Internet Explorer ]==-"));
    StatusBar2->setSimpleText(QStringLiteral("--==[ Quenzar1 AllAdvantage Mode ]==--"));
}

void frmMain::CrapModeMnu_Click()
{
    // Written before the box opens and not replaced afterwards, so it remains until something else
    // writes to the bar.
    StatusBar2->setSimpleText(QStringLiteral("Launching Crap Mode..."));
    // Whatever the answer, Crap Mode it is.
    runtime().MsgBox(
        QStringLiteral(
            "Warning: Launching Crap mode is extremly crap, and you can only reset it by "
            "closing and re-starting Quenzar. Are you sure you want to launch "
            "CrapMode(TM)? (Note: Since this is crap mode, it doesn't matter what you "
            "select, it will just use CrapMode anyway!)"),
        vbExclamation + vbYesNo, NoticeTitle);
    setCaption(QStringLiteral("Insert CrapMode Here"));
}

void frmMain::ZeffoMnu_Click()
{
    runtime().MsgBox(QStringLiteral("Zeffo is not implemented in the Korrin version!"),
        vbExclamation, NoticeTitle);
}

void frmMain::SkinsMnu_Click()
{
    runtime().MsgBox(QStringLiteral("Sorry, this feature ('Skins') is yet to be completed. Please "
                                    "make sure you have the latest version of Quenzar. "),
        vbExclamation, NoticeTitle);
}

void frmMain::MemberServicesMnu_Click()
{
    runtime().MsgBox(QStringLiteral("Sorry, this feature ('Member Services') is yet to be "
                                    "completed. Please make sure you have the latest version of "
                                    "Quenzar. "),
        vbExclamation, NoticeTitle);
}

// Secondary windows: modeless, without an owner.

void frmMain::AboutMnu_Click()
{
    // The other windows are reached by form name through the runtime, so this file needs none of
    // their headers.
    runtime().Show(forms::frmAbout);
}

void frmMain::CoolLinksMnu_Click()
{
    runtime().Show(forms::frmLinks);
}

void frmMain::PluginsMnu_Click()
{
    runtime().Show(forms::frmMurmilo);
}

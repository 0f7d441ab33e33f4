/*
 * Declares the main window, with its controls, menus and handlers public so that tests can read
 * the widgets and trigger the menu items directly. The widget pointers are filled by the private
 * helpers during construction, and Qt's parent tree owns what they point to. The handlers are
 * ordinary member functions, tied to signals only in connectHandlers().
 */
#pragma once

#include "host/forms/commandbutton.h"
#include "host/forms/forms.h"
#include "host/forms/label.h"
#include "host/forms/statusbar.h"
#include "host/forms/textbox.h"
#include "host/forms/toolbar.h"
#include "window_names/formnames.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>

namespace host {
// A forward declaration is enough while only a pointer is held; code that calls the control
// includes its header.
class WebBrowser;
}

// The browser itself: the program's start-up window.
class frmMain : public host::Form
{
    Q_OBJECT

public:
    // The runtime shows and hides the window by this name, and formDesign() copies it into the
    // design record.
    static constexpr host::FormName Name = forms::frmMain;

    explicit frmMain(host::Runtime &runtime);

    void Form_Load() override;

    // The design data of the window, for whoever needs to read it back.
    static host::FormDesign formDesign();

    // Controls.
    host::design::StatusBar *StatusBar2;
    host::design::CommandButton *Command1;
    QComboBox *Combo1;
    host::design::TextBox *Text1;
    host::WebBrowser *WebBrowser1;
    host::design::Toolbar *Toolbar1;
    host::design::CommandButton *Command2;
    host::design::Label *Label2;
    host::design::StatusBar *StatusBar1;
    // Held by value, so the settings made in createControls() last from one opening to the next.
    host::CommonDialog CommonDialog1;

    // Menus.
    QMenu *FileMnu;
    QMenu *NewMnu;
    QAction *BrowserWindowMnu;
    QAction *OpenPageMnu;
    QAction *CrapModeMnu;
    QAction *ExitMnu;
    QMenu *ViewMnu;
    QAction *ZeffoMnu;
    QAction *RefreshPageMnu;
    QAction *SkinsMnu;
    QMenu *NavigateMnu;
    QAction *ForwardMnu;
    QAction *BackMnu;
    QAction *ReloadMnu;
    QAction *HomeMnu;
    QAction *SearchMnu;
    QAction *CoolLinksMnu;
    QMenu *QuenzarMnu;
    QAction *HelpMnu;
    QAction *MemberServicesMnu;
    QAction *PluginsMnu;
    QAction *AboutMnu;

    // Handlers.
    void ExitMnu_Click();
    void Command1_Click();
    // In the definition the parameter hides the type of the same name.
    void Toolbar1_ButtonClick(const host::design::Button &Button);
    void BackMnu_Click();
    void ForwardMnu_Click();
    void ReloadMnu_Click();
    void HomeMnu_Click();
    void SearchMnu_Click();
    void RefreshPageMnu_Click();
    void OpenPageMnu_Click();
    void HelpMnu_Click();
    void BrowserWindowMnu_Click();
    void WebBrowser1_DownloadBegin();
    void WebBrowser1_NavigateComplete2();
    void WebBrowser1_DownloadComplete();
    void WebBrowser1_DocumentComplete();
    void Command2_Click();
    void CrapModeMnu_Click();
    void ZeffoMnu_Click();
    void SkinsMnu_Click();
    void MemberServicesMnu_Click();
    void AboutMnu_Click();
    void CoolLinksMnu_Click();
    void PluginsMnu_Click();

private:
    // These three run once each, from the constructor, in the order declared.
    void createControls();
    void createMenus();
    void connectHandlers();
    QAction *createItem(QMenu *menu, const char *name, const QString &caption);
    QMenu *createMenu(QWidget *parent, const char *name, const QString &caption);
};

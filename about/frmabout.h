#pragma once

#include "host/forms/commandbutton.h"
#include "host/forms/forms.h"
#include "host/forms/label.h"
#include "host/forms/line.h"
#include "window_names/formnames.h"

#include <QLabel>
#include <array>

// The About window: icon, title, version, the developers' address and a warning, with OK and
// the launcher of the system's information tool.
class frmAbout : public host::Form
{
    Q_OBJECT

public:
    static constexpr host::FormName Name = forms::frmAbout;

    explicit frmAbout(host::Runtime &runtime);

    void Form_Load() override;

    static host::FormDesign formDesign();

    // Controls.
    QLabel *picIcon;
    host::design::Label *lblTitle;
    host::design::Label *lblVersion;
    host::design::Label *lblDescription;
    std::array<host::design::Line *, 2> Line1;
    host::design::Label *lblDisclaimer;
    host::design::CommandButton *cmdOK;
    host::design::CommandButton *cmdSysInfo;

    // Handlers.
    void cmdOK_Click();
    void cmdSysInfo_Click();

    void StartSysInfo();

protected:
    // cmdOK is the default and the cancel button; a QMainWindow has neither, so the keys are
    // taken here, where those the focused control leaves unused arrive.
    void keyPressEvent(QKeyEvent *event) override;

private:
    void createControls();
};

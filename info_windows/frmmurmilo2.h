#pragma once

#include "host/forms/commandbutton.h"
#include "host/forms/forms.h"
#include "host/forms/label.h"
#include "window_names/formnames.h"

// The second plug-in page: what Murmilo will do, and the way back to the main window.
class frmMurmilo2 : public host::Form
{
    Q_OBJECT

public:
    static constexpr host::FormName Name = forms::frmMurmilo2;

    explicit frmMurmilo2(host::Runtime &runtime);

    static host::FormDesign formDesign();

    // Controls.
    host::design::Label *Label1;
    host::design::CommandButton *Command1;

    // Handlers.
    void Command1_Click();
};

#pragma once

#include "host/forms/commandbutton.h"
#include "host/forms/design.h"
#include "host/forms/forms.h"
#include "host/forms/label.h"
#include "host/forms/line.h"
#include "host/forms/picturebox.h"
#include "window_names/formnames.h"

// The first plug-in page: announces Murmilo and leads on to the second page or back to the
// main window.
class frmMurmilo : public host::Form
{
    Q_OBJECT

public:
    static constexpr host::FormName Name = forms::frmMurmilo;

    explicit frmMurmilo(host::Runtime &runtime);

    static host::FormDesign formDesign();

    // Controls.
    host::design::PictureBox *Picture1;
    host::design::Label *Label1;
    host::design::Label *Label2;
    host::design::Line *Line1;
    host::design::Label *Label3;
    host::design::CommandButton *Command1;
    host::design::CommandButton *Command2;

    // Handlers.
    void Command1_Click();
    void Command2_Click();
};

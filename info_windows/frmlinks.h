#pragma once

#include "host/forms/forms.h"
#include "host/forms/label.h"
#include "window_names/formnames.h"

// The Cool Links window: two link-styled labels and a note. It has no code of its own, so a
// click on a label opens nothing however much it looks like a link.
class frmLinks : public host::Form
{
    Q_OBJECT

public:
    static constexpr host::FormName Name = forms::frmLinks;

    explicit frmLinks(host::Runtime &runtime);

    static host::FormDesign formDesign();

    // Controls.
    host::design::Label *Label1;
    host::design::Label *Label3;
    host::design::Label *Label2;
};

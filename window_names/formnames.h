#pragma once

#include "host/forms/forms.h"

// The windows of the program, by name. The windows, which show each other, name one another by
// these without depending on one another's classes, and the project description (app/) registers
// each window under its name; neither includes the other for it.
namespace forms {

inline constexpr host::FormName frmMain {"frmMain"};
inline constexpr host::FormName frmAbout {"frmAbout"};
inline constexpr host::FormName frmLinks {"frmLinks"};
inline constexpr host::FormName frmMurmilo {"frmMurmilo"};
inline constexpr host::FormName frmMurmilo2 {"frmMurmilo2"};

inline constexpr host::FormName all[] = {frmMain, frmAbout, frmLinks, frmMurmilo, frmMurmilo2};

} // namespace forms

#pragma once

#include "host/forms/forms.h"

// The windows of the program, by name: part of the project description (project.cpp), kept
// apart so that the windows, which show each other, can name one another without depending on
// one another's classes.
namespace forms {

inline constexpr host::FormName frmMain {"frmMain"};
inline constexpr host::FormName frmAbout {"frmAbout"};
inline constexpr host::FormName frmLinks {"frmLinks"};
inline constexpr host::FormName frmMurmilo {"frmMurmilo"};
inline constexpr host::FormName frmMurmilo2 {"frmMurmilo2"};

inline constexpr host::FormName all[] = {frmMain, frmAbout, frmLinks, frmMurmilo, frmMurmilo2};

} // namespace forms

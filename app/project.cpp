#include "app/project.h"

#include "about/frmabout.h"
#include "info_windows/frmlinks.h"
#include "info_windows/frmmurmilo.h"
#include "info_windows/frmmurmilo2.h"
#include "main_window/frmmain.h"

void describeProject(host::Runtime &runtime)
{
    runtime.registerForm(frmMain::Name, [](host::Runtime &r) { return new frmMain(r); });
    runtime.registerForm(frmAbout::Name, [](host::Runtime &r) { return new frmAbout(r); });
    runtime.registerForm(frmLinks::Name, [](host::Runtime &r) { return new frmLinks(r); });
    runtime.registerForm(frmMurmilo::Name, [](host::Runtime &r) { return new frmMurmilo(r); });
    runtime.registerForm(frmMurmilo2::Name, [](host::Runtime &r) { return new frmMurmilo2(r); });
}

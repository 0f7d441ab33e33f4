#include "app/project.h"

#include "main_window/frmmain.h"

void describeProject(host::Runtime &runtime)
{
    runtime.registerForm(frmMain::Name, [](host::Runtime &r) { return new frmMain(r); });
}

/*
 * Supplies the identity that the Runtime constructor takes, then registers the window classes on
 * that runtime before its run() shows frmMain.
 */
#include "app/project.h"

#include "about/frmabout.h"
#include "app/version.h"
#include "info_windows/frmlinks.h"
#include "info_windows/frmmurmilo.h"
#include "info_windows/frmmurmilo2.h"
#include "main_window/frmmain.h"

void describeProject(host::Runtime &runtime)
{
    runtime.registerForm<frmMain>();
    runtime.registerForm<frmAbout>();
    runtime.registerForm<frmLinks>();
    runtime.registerForm<frmMurmilo>();
    runtime.registerForm<frmMurmilo2>();
}

host::AppIdentity projectIdentity()
{
    // Order matters: frmAbout joins the three numbers with dots as its version text.
    return {QStringLiteral(QUENZAR1_TITLE), QUENZAR1_VERSION_MAJOR, QUENZAR1_VERSION_MINOR,
        QUENZAR1_VERSION_REVISION};
}

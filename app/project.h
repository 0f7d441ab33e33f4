#pragma once

#include "host/forms/forms.h"

// The program's project description: its windows with their design data. The start-up window
// is frmMain.
void describeProject(host::Runtime &runtime);

// The program's title and version, for the runtime's App object.
host::AppIdentity projectIdentity();

#pragma once

namespace host {
class Runtime;
}

// The program's project description: its windows with their design data. The start-up window
// is frmMain.
void describeProject(host::Runtime &runtime);

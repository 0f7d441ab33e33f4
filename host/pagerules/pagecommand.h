#pragma once

namespace host {

// What the page area's keys and its context menu ask of it; the page area carries each out
// through the same commands as the toolbar's, so the events follow them.
enum class PageCommand {
    Back,
    Forward,
    Reload,
    ReloadBypassingCache,
    Find,
    FindNext,
    FindPrevious,
    Print,
    SavePage,
    ZoomIn,
    ZoomOut,
    ZoomReset,
    StopLoading, // Esc: stops a load, if one is under way
    FocusAddress, // the address box of the window, its text selected
    NextPane, // from the page to the address box, from elsewhere in the window to the page
    CloseWindow, // the page's own window, never a window of the program's design
};

} // namespace host

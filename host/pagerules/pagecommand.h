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
};

} // namespace host

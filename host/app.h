#pragma once

// How the program's texts name files beside it. The original joined its folder with texts such
// as "\help\index.html" and "\quenzar1.exe"; that join is kept exactly on Windows, and made with
// the system's own separator elsewhere, where the program's file has no ".exe". Nothing is
// normalised or tested for existence.
namespace host {

#ifdef _WIN32
inline constexpr const char PathSeparator[] = "\\";
inline constexpr const char ProgramFile[] = "quenzar1.exe";
#else
inline constexpr const char PathSeparator[] = "/";
inline constexpr const char ProgramFile[] = "quenzar1";
#endif

} // namespace host

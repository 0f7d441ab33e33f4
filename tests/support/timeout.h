#pragma once

// How long a test waits for what its step sets off (a window framed by the window manager, a
// key through the X server, a page the engine loads, a process that starts) before it fails. A
// passing wait ends as soon as its condition holds, so only a failing test pays for it: long
// enough for a test on two cores that other work keeps busy, or under the sanitizers. Every
// wait of the tests gives it (tests/lint/waits.py checks that none takes Qt's five seconds);
// a wait that shows that something does not happen keeps a time of its own. The scripts read
// it from here (timeout.sh, and tests/accessibility/reader.py).
namespace testsupport {

constexpr int Timeout = 30000; // milliseconds

} // namespace testsupport

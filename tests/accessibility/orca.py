"""What Orca, the screen reader, says while a user works the program with the keyboard (run.sh
--orca: its speech is read from its debug log). Tab names each toolbar button, GO! and the
address box; a page loaded with GO! has its status texts spoken up to "Document Complete"; F10
and Right name each menu; About is read as a dialog with its version, its author and its
warning; Esc brings back the main window and the control that had the focus; Shift+Tab into
the page names the page area, the page and the control it lands on, and the page's alert is read
as an alert with its text; flat review of the toolbar's line reads what is on the screen and not
the label "ff", which never is."""
import sys

import reader
from reader import find

PAGE = ("<title>A page</title><h1>A page</h1><p><a href='#end'>A link</a></p>"
        "<p id='end'><button onclick=\"alert('Hello from the page')\">Alert</button></p>")


def main(path):
    orca = reader.Orca()
    failures = []
    program = None
    try:
        if not orca.ready():
            return reader.report(["Orca did not start: %s" % orca], "")
        program = reader.Program(path)
        if not program.application():
            return reader.report(["the program's main window is not on the accessibility bus"], "")
        reader.pump(1)
        main_window = program.window(reader.MAIN)

        def spoken(action, expected, seconds=reader.TIMEOUT):
            """Presses the keys action names (or calls it); what Orca said then, each expected
            text failing the test unless it was said (within what Orca said). Orca says
            something of every key here, flat review's included: what it says of a key is
            waited for, not let go after a fixed while."""
            orca.mark()
            action() if callable(action) else reader.key(action)
            said = lambda: " | ".join(orca.said())
            reader.wait_for(lambda: orca.said() and all(e in said() for e in expected), seconds)
            reader.pump(0.3)
            missed = [e for e in expected if e not in said()]
            if missed:
                failures.append("after %s Orca said %r, without %s"
                                % (getattr(action, "__name__", action), said(), missed))
            return orca.said()

        def address_box():
            # Orca says nothing of a control the user clicks: it was the user's own doing.
            reader.click(find(main_window, "text", "Address Bar"))
            reader.wait_for(lambda: "focused" in reader.states(find(main_window, "text", "Address Bar")))

        # Flat review, line by line from the menu bar's down to the status line's.
        address_box()
        for _ in range(4):
            if any(s.startswith("File View") for s in spoken("KP_Home", [])):
                break
        lines = []
        for _ in range(8):
            lines += spoken("KP_Prior", [])
            if any("Ready for Input" in s for s in lines):
                break
        if not any("Back Forward" in s for s in lines) or not any("GO!" in s for s in lines):
            failures.append("flat review read the lines %s" % lines)
        if any("ff" in s.split() for s in lines):
            failures.append("flat review read the label 'ff': %s" % lines)

        address_box()
        for name in ["GO!", "Lanch AllAdvantage Mode!", "Back", "Forward", "Reload", "Home",
                     "Search", "Pr0n", "Stop", "Clear All"]:
            spoken("Tab", [name + " push button"])

        base = reader.serve({"/page.html": PAGE})
        url = base + "page.html"
        address_box()
        reader.key("ctrl+a")
        reader.type_text(url)
        spoken("Tab", ["GO! push button"])
        spoken("space", ["Contacting %s..." % url, "Document Complete"])

        spoken("F10", ["File"])
        spoken("Right", ["View"])
        spoken("Right", ["Navigate"])
        spoken("Right", ["Quenzar"])
        for item in ["Help...", "Member Services", "Plugins", "About"]:
            spoken("Down", [item])
        spoken("Return", ["About Quenzar1 dialog", "Quenzar1 Version 0.0.1",
                          "Quenzar1 is written by the Quenzar1 developers",
                          "Warning: Quenzar1 is unfinished software", "OK push button"])
        spoken("Escape", ["--==[ Quenzar1 ]==-- frame", "GO! push button"])

        # Into the page, back from the address box, to its last control; the page's alert.
        spoken("shift+Tab", ["Address Bar text"])
        spoken("shift+Tab",
               ["Page area document frame", "A page document web", "Alert push button"])
        spoken("space", ["alert " + base.rstrip("/"), "Hello from the page", "OK push button"])
        spoken("Return", ["Alert push button"])

    finally:
        if program:
            program.end()
        orca.end()
    return reader.report(failures, "Orca said what a user must hear")


sys.exit(main(sys.argv[1]))

"""What a screen reader hears while a user works the main window with the keyboard: the events
it is sent (the focus moving, a text shown, a window activated), recorded as they come. Tab goes
round the main window, naming each control with its role, the empty page area by its name; a
page loaded with GO! tells each text of the status line once and in order, each as it was
written; Tab into the page names its link, whatever the engine says of its document meanwhile;
F10 and Right name each menu as it opens, with no word of the control the menus were opened
from; About opens as a dialog with the focus on OK, and Esc gives the focus back to the control
that had it, GO! or the page's link. Every focus event names a control a reader can say."""
import sys

import reader
from reader import find

# Roles a focus event may name, with the control's name.
NAMED = {"push button", "text", "menu item", "link", "document web", "document frame"}
ROUND = ["GO!", "Lanch AllAdvantage Mode!", "Back", "Forward", "Reload", "Home", "Search",
         "Pr0n", "Stop", "Clear All", "Page area", "Address Bar"]
PAGE = "<title>A page</title><h1>A page</h1><p><a href='#end'>A link</a></p><p id='end'>End</p>"


def described(events):
    """The names of the focus events, one for a run of events on the same control."""
    out = []
    for e in events:
        if not out or out[-1] != e.name:
            out.append(e.name)
    return out


def main(path):
    program = reader.Program(path)
    failures = []
    focus_seen = []
    try:
        if not program.application():
            return reader.report(["the program's main window is not on the accessibility bus"], "")
        listener = reader.Listener()
        main_window = program.window(reader.MAIN)

        def last_focus():
            focus = listener.of("focus")
            return (focus[-1].role, focus[-1].name) if focus else None

        def menus(steps, context):
            """Works the menus by the keys of steps, each lighting a menu item: each named as it
            comes, and no focus anywhere else meanwhile."""
            for keys, lit in steps:
                listener.clear()
                reader.key(keys)
                reader.wait_for(lambda: last_focus() == ("menu item", lit))
                reader.pump(0.5)
                focus_seen.extend(listener.of("focus"))
                if last_focus() != ("menu item", lit):
                    failures.append("%s, after %s the reader's focus is on %s, not the menu item "
                                    "%r" % (context, keys, last_focus(), lit))
                strays = [e for e in listener.of("focus") if e.role != "menu item"]
                if strays:
                    failures.append("%s, %s sent focus events to %s" % (context, keys, strays))

        def about(context, back):
            """Return on the lit About: the dialog with the focus on OK; Esc: the focus on back."""
            listener.clear()
            reader.key("Return")
            reader.wait_for(lambda: any(e.name == "OK" for e in listener.of("focus")))
            reader.pump(0.5)
            windows = [(e.role, e.name) for e in listener.of("window")]
            if ("dialog", "About Quenzar1") not in windows:
                failures.append("%s, About was activated as %s, not as the dialog "
                                "'About Quenzar1'" % (context, windows))
            if last_focus() != ("push button", "OK"):
                failures.append("%s, About opened with the reader's focus on %s, not OK"
                                % (context, last_focus()))
            focus_seen.extend(listener.of("focus"))
            listener.clear()
            reader.key("Escape")
            reader.wait_for(lambda: any(e.name == reader.MAIN for e in listener.of("window"))
                            and last_focus() == back)
            reader.pump(0.5)
            if last_focus() != back:
                failures.append("%s, after Esc from About the reader's focus is on %s, not %s"
                                % (context, last_focus(), back))
            focus_seen.extend(listener.of("focus"))

        # Tab round the main window from the address box, the page area still empty.
        reader.click(find(main_window, "text", "Address Bar"))
        reader.wait_for(lambda: any(e.name == "Address Bar" for e in listener.of("focus")))
        listener.clear()
        for i in range(len(ROUND)):
            before = len(listener.of("focus"))
            reader.key("Tab")
            reader.wait_for(lambda: len(listener.of("focus")) > before)
            reader.pump(0.2)
        focus_seen += listener.of("focus")
        got = described(listener.of("focus"))
        if got != ROUND:
            failures.append("Tab round the main window: %s, not %s" % (got, ROUND))

        # GO! with a page, the address typed: the status line's texts.
        base = reader.serve({"/page.html": PAGE})
        url = base + "page.html"
        reader.key("ctrl+a")
        reader.type_text(url)
        listener.clear()
        reader.key("Tab")
        reader.wait_for(lambda: any(e.name == "GO!" for e in listener.of("focus")))
        reader.key("space")
        told = lambda: [e.name for e in listener.of("shown") if e.role == "notification"]
        reader.wait_for(lambda: "Document Complete" in told())
        reader.pump(1)
        expected = ["Contacting %s..." % url, "%s Contacted. Waiting for reply..." % url,
                    "Document Complete"]
        if told() != expected:
            failures.append("the status line told %s, not %s" % (told(), expected))
        focus_seen += listener.of("focus")

        # The menus by the keyboard from GO!: each one named as it opens, and About.
        menus([("F10", "File"), ("Right", "View"), ("Right", "Navigate"), ("Right", "Quenzar"),
               ("Down", "Help..."), ("Up", "About")], "from GO!")
        about("from GO!", ("push button", "GO!"))

        # Into the page by the keyboard, back from the address box: its link.
        listener.clear()
        for keys in ("shift+Tab", "shift+Tab"):
            reader.key(keys)
            reader.pump(0.3)
        reader.wait_for(lambda: last_focus() == ("link", "A link"))
        reader.pump(1)
        focus_seen += listener.of("focus")
        if last_focus() != ("link", "A link"):
            failures.append("Tab into the page left the reader's focus on %s, not its link "
                            "(focus events %s)" % (last_focus(), listener.of("focus")))

        # The menus and About from the page's link.
        menus([("F10", "File"), ("Right", "View"), ("Left", "File"), ("Left", "Quenzar"),
               ("Up", "About")], "from the page")
        about("from the page", ("link", "A link"))

        for e in focus_seen:
            if e.role not in NAMED or not e.name:
                failures.append("a focus event on a %s named %r" % (e.role, e.name))
    finally:
        program.end()
    return reader.report(failures, "focus, status line, menus and About told as expected")


sys.exit(main(sys.argv[1]))

"""What a screen reader hears while a user works the main window with the keyboard: the events
it is sent (the focus moving, a text shown, a window activated), recorded as they come. Tab goes
round the main window, naming each control with its role; a page loaded with GO! tells each text
of the status line once and in order, each as it was written; F10 and Right name each menu as it
opens; About opens as a dialog with the focus on OK, and Esc gives the focus back to the control
that had it. The page area's own name and role are not checked here."""
import sys

import reader
from reader import find, walk

# Roles a focus event may name, with the control's name.
NAMED = {"push button", "text", "menu item", "link"}
ROUND = ["GO!", "Lanch AllAdvantage Mode!", "Back", "Forward", "Reload", "Home", "Search",
         "Pr0n", "Stop", "Clear All", "(page area)", "Address Bar"]


def described(events, area):
    """The focus events as (role, name), the page area's as one '(page area)'."""
    out = []
    for e in events:
        label = "(page area)" if e.within & area else e.name
        if not out or out[-1] != label:
            out.append(label)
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
        area = reader.page_area(main_window)

        # Tab round the main window from the address box.
        reader.click(find(main_window, "text", "Address Bar"))
        reader.wait_for(lambda: any(e.name == "Address Bar" for e in listener.of("focus")))
        listener.clear()
        for i in range(len(ROUND)):
            before = len(listener.of("focus"))
            reader.key("Tab")
            reader.wait_for(lambda: len(listener.of("focus")) > before, 5)
            reader.pump(0.2)
        focus_seen += listener.of("focus")
        got = described(listener.of("focus"), area)
        if got != ROUND:
            failures.append("Tab round the main window: %s, not %s" % (got, ROUND))

        # GO! with a page, the address typed: the status line's texts.
        base = reader.serve({"/page.html": "<title>A page</title><h1>A page</h1>"})
        url = base + "page.html"
        reader.key("ctrl+a")
        reader.type_text(url)
        listener.clear()
        reader.key("Tab")
        reader.wait_for(lambda: any(e.name == "GO!" for e in listener.of("focus")), 5)
        reader.key("space")
        told = lambda: [e.name for e in listener.of("shown") if e.role == "notification"]
        reader.wait_for(lambda: "Document Complete" in told(), 20)
        reader.pump(1)
        expected = ["Contacting %s..." % url, "%s Contacted. Waiting for reply..." % url,
                    "Document Complete"]
        if told() != expected:
            failures.append("the status line told %s, not %s" % (told(), expected))
        focus_seen += listener.of("focus")

        # The menus by the keyboard: each one named as it opens, and About.
        for keys, lit in [("F10", "File"), ("Right", "View"), ("Right", "Navigate"),
                          ("Right", "Quenzar"), ("Down", "Help..."), ("Up", "About")]:
            listener.clear()
            reader.key(keys)
            reader.wait_for(lambda: listener.of("focus") and listener.of("focus")[-1].name == lit, 5)
            reader.pump(0.5)
            last = listener.of("focus")[-1] if listener.of("focus") else None
            focus_seen += listener.of("focus")
            if last is None or (last.role, last.name) != ("menu item", lit):
                failures.append("after %s the reader's focus is on %s, not the menu item %r"
                                % (keys, last, lit))
        listener.clear()
        reader.key("Return")
        reader.wait_for(lambda: any(e.name == "OK" for e in listener.of("focus")), 10)
        reader.pump(0.5)
        windows = [(e.role, e.name) for e in listener.of("window")]
        if ("dialog", "About Quenzar1") not in windows:
            failures.append("About was activated as %s, not as the dialog 'About Quenzar1'" % windows)
        focus = [(e.role, e.name) for e in listener.of("focus")]
        if not focus or focus[-1] != ("push button", "OK"):
            failures.append("About opened with the reader's focus on %s, not OK" % focus[-1:])
        focus_seen += listener.of("focus")
        listener.clear()
        reader.key("Escape")
        reader.wait_for(lambda: any(e.name == reader.MAIN for e in listener.of("window"))
                        and listener.of("focus"), 10)
        reader.pump(0.5)
        focus = [(e.role, e.name) for e in listener.of("focus")]
        if not focus or focus[-1] != ("push button", "GO!"):
            failures.append("after Esc from About the reader's focus is on %s, not GO!" % focus[-1:])
        focus_seen += listener.of("focus")

        for e in focus_seen:
            if e.within & area:
                continue
            if e.role not in NAMED or not e.name:
                failures.append("a focus event on a %s named %r" % (e.role, e.name))
    finally:
        program.end()
    return reader.report(failures, "focus, status line, menus and About told as expected")


sys.exit(main(sys.argv[1]))

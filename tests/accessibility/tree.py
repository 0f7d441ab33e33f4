"""Reads the running program's accessibility tree over AT-SPI, as a screen reader does, and
compares it with what a user must hear: the window by its caption, the toolbar and its buttons
by their captions, the address box, GO!, the status line as the one status bar, the page area by
its name, holding the page's document, the menus; then opens the secondary windows through their
menu items' actions (and the second plug-in page through Next) and reads each, a dialog, by its
caption, buttons and labels. In every window each place the focus can stand has a name and a
role, a line reads as a separator, and what can never be seen (the label "ff") is not shown to
the reader; the application holds only windows that are on the screen."""
import sys

import reader
from reader import states, walk

MAIN = [("frame", reader.MAIN), ("tool bar", "Navigation")] + [
    ("push button", caption) for caption in
    ("Back", "Forward", "Reload", "Home", "Search", "Pr0n", "Stop", "Clear All")] + [
    ("text", "Address Bar"), ("push button", "GO!"),
    ("status bar", "Quenzar1. Ready for Input."), ("document frame", "Page area"),
    ("document web", ""), ("menu bar", ""),
    ("menu item", "File"), ("menu item", "View"), ("menu item", "Navigate"),
    ("menu item", "Quenzar"), ("menu item", "Exit"), ("menu item", "About"),
    ("label", "Quenzar1 web browser, version 0.1, by the Quenzar1 developers"),
]
# Each secondary window: the action that opens it (a menu item of the main window, or a button
# of a window read before), its caption, its buttons and labels, and how many separators.
SECONDARY = [
    (("menu item", "About"), "About Quenzar1",
     [("push button", "OK"), ("push button", "System Info..."), ("label", "Quenzar1"),
      ("label", "Quenzar1 Version 0.0.1"), ("image", "Program icon")], 2),
    (("menu item", "Cool Links"), "Cool Links",
     [("label", "Get Paid to use the internet"), ("label", "Velcro Comet official homepage!")], 0),
    (("menu item", "Plugins"), "Quenzar Plug-ins: Murmilo",
     [("push button", "Next"), ("push button", "Cancel"), ("label", "Murmilo"),
      ("label", "A Plugin for Quenzar"), ("image", "Music note")], 1),
    (("push button", "Next"), "Quenzar Plugins: Murmilo (2)", [("push button", "OK")], 0),
]
# Roles that say nothing of what a control is.
UNSAID = {"filler", "panel", "unknown", "invalid", "redundant object"}


def missing(nodes, expected):
    have = [(role, name) for role, name, _ in nodes]
    return ["no %s named %r" % e for e in expected if e not in have]


def unnamed_stops(window, nodes, skip):
    """Places the focus can stand that a reader could not name, outside skip (the page's
    document, which is page.py's)."""
    found = []
    for role, name, node in nodes:
        if reader.ident(node) in skip:
            continue
        s = states(node)
        if "focusable" in s and "showing" in s and (not name or role in UNSAID):
            found.append("%s: a focusable %s named %r" % (window, role, name))
    return found


def leaf_fillers(window, nodes, skip=frozenset()):
    """Controls read as nothing but an empty filler (a line, say)."""
    return ["%s: an empty filler" % window for role, name, node in nodes
            if role == "filler" and node.childCount == 0 and "showing" in states(node)
            and reader.ident(node) not in skip]


def main(path):
    program = reader.Program(path)
    failures = []
    read = 0
    try:
        app = program.application()
        if app is None:
            return reader.report(["the program's main window is not on the accessibility bus"], "")
        frame = program.window(reader.MAIN)
        main_nodes = nodes = walk(frame)
        read = len(nodes)
        failures += missing(nodes, MAIN)
        failures += unnamed_stops("the main window", nodes, reader.page(frame))
        document = [node for role, _, node in nodes if role == "document web"]
        holders = reader.ancestors(document[0]) if document else []
        if ("document frame", "Page area") not in holders:
            failures.append("the page's document is not in the page area but in %s" % holders)
        status_bars = [name for role, name, _ in nodes if role == "status bar"]
        if status_bars != ["Quenzar1. Ready for Input."]:
            failures.append("the status bars are %s, not the status line alone" % status_bars)
        for role, name, node in nodes:
            if (role, name) == ("label", "ff") and states(node) & {"showing", "visible"}:
                failures.append("the label 'ff', which is never seen, is %s"
                                % " and ".join(sorted(states(node) & {"showing", "visible"})))

        for (role, name), caption, expected, separators in SECONDARY:
            # A menu item of the main window, or a button of the window read last.
            within = main_nodes if role == "menu item" else nodes
            opener = [node for r, n, node in within if (r, n) == (role, name)]
            if not opener:
                failures.append("no %s named %r" % (role, name))
                continue
            opener[0].queryAction().doAction(0)
            window = program.wait_window(caption)
            if window is None:
                failures.append("no window named %r" % caption)
                break
            if window.getRoleName() != "dialog":
                failures.append("%s is a %s, not a dialog" % (caption, window.getRoleName()))
            nodes = walk(window)
            read += len(nodes)
            failures += ["%s: %s" % (caption, m) for m in missing(nodes, expected)]
            failures += unnamed_stops(caption, nodes, set())
            failures += leaf_fillers(caption, nodes)
            count = sum(1 for r, _, _ in nodes if r == "separator")
            if count != separators:
                failures.append("%s has %d separators, not %d" % (caption, count, separators))

        for i in range(app.childCount):
            child = app.getChildAtIndex(i)
            if child is not None and not {"showing", "visible"} <= states(child):
                failures.append("the application holds a %s %r that is not on the screen"
                                % (child.getRoleName(), child.name))
    finally:
        program.end()
    return reader.report(
        failures, "the accessibility tree has every control of the tables (%d nodes read)" % read)


sys.exit(main(sys.argv[1]))

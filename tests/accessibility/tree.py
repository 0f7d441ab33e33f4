"""Reads the running program's accessibility tree over AT-SPI, as a screen reader does, and
compares it with what a user must hear: the window by its caption, the toolbar's buttons by
their captions, the address box, GO!, the status lines as status bars, the page area as the
document, the menus; then opens About through its menu item's action and reads that window."""
import sys
import time

import pyatspi


def walk(node, found, depth=0):
    if node is None or depth > 20:
        return found
    try:
        found.append((node.getRoleName(), node.name, node))
        for i in range(node.childCount):
            walk(node.getChildAtIndex(i), found, depth + 1)
    except Exception:  # a node that went away meanwhile
        pass
    return found


def program(title, seconds=30):
    desktop = pyatspi.Registry.getDesktop(0)
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.name == "Quenzar1":
                for role, name, node in walk(app, []):
                    if role == "frame" and name == title:
                        return app
        time.sleep(0.2)
    return None


def missing(nodes, expected):
    have = [(role, name) for role, name, _ in nodes]
    return [e for e in expected if e not in have]


MAIN = [("frame", "--==[ Quenzar1 ]==--"), ("tool bar", "")] + [
    ("push button", caption) for caption in
    ("Back", "Forward", "Reload", "Home", "Search", "Pr0n", "Stop", "Clear All")] + [
    ("text", "Address Bar"), ("push button", "GO!"),
    ("status bar", "Quenzar1. Ready for Input."), ("document web", ""), ("menu bar", ""),
    ("menu item", "File"), ("menu item", "View"), ("menu item", "Navigate"),
    ("menu item", "Quenzar"), ("menu item", "Exit"), ("menu item", "About"),
]
ABOUT = [("frame", "About Quenzar1"), ("push button", "OK"), ("push button", "System Info..."),
         ("label", "Quenzar1"), ("label", "Version 0.0.1")]


def main():
    app = program("--==[ Quenzar1 ]==--")
    if app is None:
        print("FAIL: the program's main window is not on the accessibility bus")
        return 1
    nodes = walk(app, [])
    failures = missing(nodes, MAIN)
    about = [node for role, name, node in nodes if role == "menu item" and name == "About"]
    if about:
        about[0].queryAction().doAction(0)
        if program("About Quenzar1", 15) is None:
            failures.append(("frame", "About Quenzar1"))
        else:
            failures += missing(walk(app, []), ABOUT)
    for role, name in failures:
        print("FAIL: no %s named %r" % (role, name))
    if not failures:
        print("the accessibility tree has every control of the table (%d nodes read)" % len(nodes))
    return 1 if failures else 0


sys.exit(main())

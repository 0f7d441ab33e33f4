"""Reads the running program's accessibility tree over AT-SPI, as a screen reader does, and
compares it with what a user must hear: the window by its caption, the toolbar's buttons by
their captions, the address box, GO!, the status lines as status bars, the page area as the
document, the menus; then opens the secondary windows through their menu items' actions (and
the second plug-in page through Next) and reads each by its caption, buttons and labels."""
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


def window(title, seconds=30):
    """The program's application node and its frame of that caption, once it is on the bus."""
    desktop = pyatspi.Registry.getDesktop(0)
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.name == "Quenzar1":
                for role, name, node in walk(app, []):
                    if role == "frame" and name == title:
                        return app, node
        time.sleep(0.2)
    return None, None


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
# Each secondary window: the action that opens it (a menu item of the main window, or a button
# of a window read before), its caption, and its buttons and labels.
SECONDARY = [
    (("menu item", "About"), "About Quenzar1",
     [("push button", "OK"), ("push button", "System Info..."), ("label", "Quenzar1"),
      ("label", "Version 0.0.1")]),
    (("menu item", "Cool Links"), "Cool Links",
     [("label", "Get Paid to use the internet"), ("label", "Velcro Comet official homepage!")]),
    (("menu item", "Plugins"), "Quenzar Plug-ins: Murmilo",
     [("push button", "Next"), ("push button", "Cancel"), ("label", "Murmilo"),
      ("label", "A Plugin for Quenzar")]),
    (("push button", "Next"), "Quenzar Plugins: Murmilo (2)", [("push button", "OK")]),
]


def main():
    app, frame = window("--==[ Quenzar1 ]==--")
    if app is None:
        print("FAIL: the program's main window is not on the accessibility bus")
        return 1
    main_nodes = nodes = walk(frame, [])
    read = len(nodes)
    failures = missing(nodes, MAIN)
    for (role, name), caption, expected in SECONDARY:
        # A menu item of the main window, or a button of the window read last.
        within = main_nodes if role == "menu item" else nodes
        opener = [node for r, n, node in within if (r, n) == (role, name)]
        if not opener:
            failures.append((role, name))
            continue
        opener[0].queryAction().doAction(0)
        app, frame = window(caption, 15)
        if frame is None:
            failures.append(("frame", caption))
            break
        nodes = walk(frame, [])
        read += len(nodes)
        failures += missing(nodes, expected)
    for role, name in failures:
        print("FAIL: no %s named %r" % (role, name))
    if not failures:
        print("the accessibility tree has every control of the tables (%d nodes read)" % read)
    return 1 if failures else 0


sys.exit(main())

"""The page in the page area as a screen reader reads it: a page loaded with GO! shows its
heading, its link and its button by name under the document, Tab inside the page moves the
reader's focus to the link and then the button, and the help pages (Help...) read too."""
import sys

import reader
from reader import find, walk

PAGE = ("<!DOCTYPE html><html lang='en'><head><title>A page</title></head><body>"
        "<h1>A heading</h1><p><a href='#more'>A link</a></p><button>A button</button>"
        "<p id='more'>The end.</p></body></html>")


def document(program, title):
    main = program.window(reader.MAIN)
    return find(main, "document web", title) if main else None


def holds(node, expected):
    have = [(role, name) for role, name, _ in walk(node)]
    return [e for e in expected if e not in have]


def main(path):
    program = reader.Program(path)
    failures = []
    try:
        if not program.application():
            return reader.report(["the program's main window is not on the accessibility bus"], "")
        listener = reader.Listener()
        base = reader.serve({"/page.html": PAGE})

        reader.load(program, base + "page.html")
        expected = [("heading", "A heading"), ("link", "A link"), ("push button", "A button")]
        reader.wait_for(lambda: document(program, "A page") is not None
                        and not holds(document(program, "A page"), expected))
        page = document(program, "A page")
        if page is None:
            failures.append("no document named 'A page' after GO!")
        else:
            failures += ["the page has no %s named %r" % e for e in holds(page, expected)]

        # Tab from inside the page to the address box: the link, then the button.
        listener.clear()
        for _ in range(6):
            before = len(listener.of("focus"))
            reader.key("Tab")
            reader.wait_for(lambda: len(listener.of("focus")) > before)
            reader.pump(0.8)
            if any(e.name == "Address Bar" for e in listener.of("focus")):
                break
        focus = [(e.role, e.name) for e in listener.of("focus")]
        inside = [f for f in focus if f in (("link", "A link"), ("push button", "A button"))]
        if inside != [("link", "A link"), ("push button", "A button")]:
            failures.append("Tab through the page gave focus to %s" % focus)

        help_item = find(program.window(reader.MAIN), "menu item", "Help...")
        help_item.queryAction().doAction(0)
        contents = [("heading", "Welcome to Quenzar1"), ("link", "The window"),
                    ("link", "Commands"), ("link", "Menus")]
        title = "Quenzar1 Help: Contents"
        reader.wait_for(lambda: document(program, title) is not None
                        and not holds(document(program, title), contents))
        help_page = document(program, title)
        if help_page is None:
            failures.append("no document named %r after Help..." % title)
        else:
            failures += ["the help page has no %s named %r" % e for e in holds(help_page, contents)]
    finally:
        program.end()
    return reader.report(failures, "the page, Tab through it and the help pages read as expected")


sys.exit(main(sys.argv[1]))

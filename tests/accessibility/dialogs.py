"""What a screen reader hears of the windows a page brings up while the user works the page and
answers them with the keyboard: a page's alert comes as an alert titled with the page's origin,
its text shown with it and the focus on OK, also the page's second alert, which offers to stop
its dialogs; a prompt is a dialog whose text field is named by the question, its label, which
the focus never stops at; a download's window comes as a dialog named by its caption, with the
focus on a named button of its own and its progress bar named."""
import os
import sys
import tempfile

import pyatspi

import reader
from reader import find, states, walk

ALERT = "Hello from the page"
AGAIN = "Once more from the page"
QUESTION = "Your name & town, please"
STOP = "Prevent this page from creating additional dialogs"
PAGE = ("<!DOCTYPE html><html lang='en'><head><title>Dialogs</title></head><body>"
        "<p><button onclick=\"alert('%s'); alert('%s')\">Alert</button></p>"
        "<p><button onclick=\"prompt('%s', 'Nobody')\">Prompt</button></p>"
        "<p><a href='/file.bin' download>Download</a></p></body></html>" % (ALERT, AGAIN, QUESTION))


def labelled_by(node):
    targets = []
    for relation in node.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
            targets += [relation.getTarget(i) for i in range(relation.getNTargets())]
    return targets


def main(path):
    failures = []
    # Where the download goes: a home of the test's own, which the program proposes.
    home = tempfile.TemporaryDirectory()
    os.environ["HOME"] = home.name
    program = reader.Program(path)
    try:
        if not program.application():
            return reader.report(["the program's main window is not on the accessibility bus"], "")
        listener = reader.Listener()
        base = reader.serve({"/page.html": PAGE,
                             "/file.bin": ("application/octet-stream", b"\0" * 4096)})
        origin = base.rstrip("/")
        reader.load(program, base + "page.html")
        main_window = program.window(reader.MAIN)
        reader.wait_for(lambda: find(main_window, "push button", "Prompt") is not None)

        def last_focus():
            focus = listener.of("focus")
            return (focus[-1].role, focus[-1].name) if focus else None

        def comes(role, caption, keys, focus=None):
            """Presses keys; the window of role and caption that is activated then, with the
            reader's focus on focus (or on a named button of the window's)."""
            listener.clear()
            reader.key(keys)
            window = program.wait_window(caption, role)
            on = lambda e: (e.role, e.name) == focus if focus else \
                e.role == "push button" and e.name and window and reader.ident(window) in e.within
            reader.wait_for(lambda: listener.of("focus") and on(listener.of("focus")[-1]))
            reader.pump(0.5)
            activated = [(e.role, e.name) for e in listener.of("window")]
            if (role, caption) not in activated:
                failures.append("after %s the windows activated were %s, not the %s %r"
                                % (keys, activated, role, caption))
            last = listener.of("focus")[-1] if listener.of("focus") else None
            if last is None or not on(last):
                failures.append("the %s %r came with the reader's focus on %s, not %s"
                                % (role, caption, last, focus or "a named button of its own"))
            return window

        # Into the page from the address box, back to its first button.
        reader.click(find(main_window, "text", "Address Bar"))
        for _ in range(3):
            reader.key("shift+Tab")
            reader.pump(0.3)
        if not reader.wait_for(lambda: last_focus() == ("push button", "Alert")):
            return reader.report(["Shift+Tab into the page: the focus on %s" % (last_focus(),)], "")

        # The page's alert, then its second, which offers to stop the page's dialogs.
        for text, keys in [(ALERT, "space"), (AGAIN, "Return")]:
            alert = comes("alert", origin, keys, ("push button", "OK"))
            shown = [(e.role, e.name) for e in listener.of("shown")]
            if ("label", text) not in shown:
                failures.append("the alert %r was shown without its text: %s" % (text, shown))
            if text == AGAIN and (alert is None or find(alert, "check box", STOP) is None):
                failures.append("the second alert does not offer to stop the page's dialogs")
        reader.key("Return")
        reader.wait_for(lambda: program.window(origin) is None
                        and last_focus() == ("push button", "Alert"))

        # The prompt: its field named by the question, which is its label.
        reader.key("Tab")
        prompt = comes("dialog", origin, "space", ("text", QUESTION))
        field = find(prompt, "text", QUESTION) if prompt else None
        labels = [(n.getRoleName(), n.name) for n in labelled_by(field)] if field else []
        if labels != [("label", QUESTION)]:
            failures.append("the prompt's field is labelled by %s, not by its question" % labels)
        for role, name, node in walk(prompt) if prompt else []:
            if role == "label" and "focusable" in states(node):
                failures.append("the prompt's label %r is a place the focus can stand" % name)
        reader.key("Escape")
        reader.wait_for(lambda: program.window(origin) is None
                        and last_focus() == ("push button", "Prompt"))

        # A download: where to save it, the proposed file in the home; then its window.
        reader.key("Tab")
        reader.wait_for(lambda: last_focus() == ("link", "Download"))
        listener.clear()
        reader.key("Return")
        if not reader.wait_for(lambda: any(e.role == "dialog" for e in listener.of("window"))):
            failures.append("no dialog asked where to save the download")
        reader.pump(1)
        caption = "Download: file.bin"
        window = comes("dialog", caption, "Return")
        bars = [name for role, name, _ in walk(window) if role == "progress bar"] if window else []
        if len(bars) != 1 or not bars[0]:
            failures.append("the download window's progress bars are named %s" % bars)
        done = lambda: any(n.startswith("Done") for r, n, _ in walk(window) if r == "label")
        reader.wait_for(done)
        reader.key("Escape")
        reader.wait_for(lambda: program.window(caption) is None)
    finally:
        program.end()
        home.cleanup()
    return reader.report(failures, "page dialogs and the download window read as expected")


sys.exit(main(sys.argv[1]))

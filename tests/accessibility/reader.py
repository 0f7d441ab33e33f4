"""What the accessibility tests share: the program started on the test's desktop, its tree read
over AT-SPI as a screen reader reads it, the events a reader hears recorded as they come, keys
pressed through the X server as a user presses them, a loopback web server for pages, and what
Orca said (run.sh --orca)."""
import functools
import http.server
import os
import re
import shutil
import subprocess
import sys
import threading
import time

import pyatspi
from gi.repository import GLib

APP = "Quenzar1"
MAIN = "--==[ Quenzar1 ]==--"


def _timeout():
    """The tests' one timeout (tests/support/timeout.h), in seconds."""
    header = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support", "timeout.h")
    with open(header) as text:
        return int(re.search(r"^constexpr int Timeout = (\d+);", text.read(), re.M).group(1)) / 1000


# How long a wait for what a step sets off (a window, an event, a word of Orca's) lasts before it
# fails; a passing wait ends as soon as its condition holds.
TIMEOUT = _timeout()


def walk(node, found=None, depth=0):
    """(role, name, node) of node and every node below it."""
    found = [] if found is None else found
    if node is None or depth > 40:
        return found
    try:
        found.append((node.getRoleName(), node.name, node))
        for i in range(node.childCount):
            walk(node.getChildAtIndex(i), found, depth + 1)
    except Exception:  # a node that went away meanwhile
        pass
    return found


def states(node):
    try:
        return {pyatspi.stateToString(s) for s in node.getState().getStates()}
    except Exception:
        return set()


def ident(node):
    """What tells one node from another (pyatspi's objects do not compare)."""
    try:
        return node.path
    except Exception:
        return None


def page(window):
    """The idents of the page's document in window and everything in it."""
    for role, _, node in walk(window):
        if role == "document web":
            return {ident(n) for _, _, n in walk(node)}
    return set()


def ancestors(node):
    """(role, name) of each node above node, the nearest first."""
    found = []
    try:
        while node.parent is not None and len(found) < 40:
            node = node.parent
            found.append((node.getRoleName(), node.name))
    except Exception:  # gone meanwhile
        pass
    return found


def find(node, role, name):
    for r, n, found in walk(node):
        if (r, n) == (role, name):
            return found
    return None


class Program:
    """The built program, started on the test's desktop and ended with the test."""

    def __init__(self, path):
        self.process = subprocess.Popen([path], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        self.app = None
        self.errors = b""

    def application(self, seconds=TIMEOUT):
        """The program's application node, once it is on the bus with its main window."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            desktop = pyatspi.Registry.getDesktop(0)
            for i in range(desktop.childCount):
                app = desktop.getChildAtIndex(i)
                try:
                    if app is not None and app.name == APP and self.window(MAIN, app=app):
                        self.app = app
                        return app
                except Exception:
                    pass
            pump(0.2)
        return None

    def window(self, title, role=None, app=None):
        app = app or self.app
        for i in range(app.childCount if app else 0):
            child = app.getChildAtIndex(i)
            try:
                if child is not None and child.name == title and (role is None or child.getRoleName() == role):
                    return child
            except Exception:
                pass
        return None

    def wait_window(self, title, role=None, seconds=TIMEOUT):
        found = []
        wait_for(lambda: found.append(self.window(title, role)) or found[-1] is not None, seconds)
        return found[-1] if found else None

    def end(self):
        self.process.terminate()
        try:
            _, self.errors = self.process.communicate(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.communicate()


def pump(seconds):
    """Lets the recorded events in for a while."""
    context = GLib.MainContext.default()
    deadline = time.monotonic() + seconds
    while True:
        while context.pending():
            context.iteration(False)
        if time.monotonic() >= deadline:
            return
        time.sleep(0.01)


def wait_for(condition, seconds=TIMEOUT):
    """Pumps events until condition() holds; whether it did before the time ran out."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if condition():
            return True
        pump(0.05)
    return condition()


class Event:
    def __init__(self, kind, role, name, node=None):
        self.kind, self.role, self.name, self.node = kind, role, name, ident(node)
        # The node and its ancestors as they were when the event came.
        self.within = set()
        while node is not None and len(self.within) < 40:
            self.within.add(ident(node))
            node = node.parent

    def __repr__(self):
        return "%s %s %r" % (self.kind, self.role, self.name)


class Listener:
    """Records what a screen reader hears of the program, in order: focus moving to a node
    ("focus"), a node's name changing ("name", with the name as read on arrival), a node shown
    ("shown": a notification, a dialog or a menu coming up) and a window activated ("window")."""

    TYPES = {
        "object:state-changed:focused": "focus",
        "object:property-change:accessible-name": "name",
        "object:state-changed:showing": "shown",
        "window:activate": "window",
    }

    def __init__(self):
        self.events = []
        pyatspi.Registry.registerEventListener(self._on, *self.TYPES)

    def _on(self, event):
        kind = self.TYPES.get(event.type)
        if kind is None or (kind in ("focus", "shown") and not event.detail1):
            return
        try:
            if event.source.getApplication().name != APP:
                return
            self.events.append(
                Event(kind, event.source.getRoleName(), event.source.name, event.source))
        except Exception:  # gone before it could be read
            self.events.append(Event(kind, "(gone)", ""))

    def clear(self):
        pump(0.3)
        self.events = []

    def of(self, kind):
        return [e for e in self.events if e.kind == kind]


def key(keys):
    """Presses keys through the X server into whichever window has the focus ("Tab", "F10")."""
    subprocess.run(["xdotool", "key", "--delay", "60", *keys.split()], check=True)


def type_text(text):
    subprocess.run(["xdotool", "type", "--delay", "20", text], check=True)


def click(node):
    """Clicks the middle of node, as the X server has it on the screen."""
    extents = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    subprocess.run(["xdotool", "mousemove", str(extents.x + extents.width // 2),
                    str(extents.y + extents.height // 2), "click", "1"], check=True)


def serve(pages):
    """A web server on 127.0.0.1 (port 0) for the pages {path: html}, or {path: (type, bytes)}
    for other files; the address of "/"."""

    class Handler(http.server.BaseHTTPRequestHandler):
        def do_GET(self):
            body = pages.get(self.path.split("?")[0])
            kind, data = body if isinstance(body, tuple) else \
                ("text/html; charset=utf-8", (body or "").encode())
            self.send_response(200 if body is not None else 404)
            self.send_header("Content-Type", kind)
            self.send_header("Content-Length", str(len(data)))
            self.send_header("Cache-Control", "no-store")
            self.end_headers()
            self.wfile.write(data)

        def log_message(self, *args):
            pass

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return "http://127.0.0.1:%d/" % server.server_address[1]


def load(program, url):
    """Types url into the address box and presses GO!, through their accessible interfaces."""
    main = program.window(MAIN)
    find(main, "text", "Address Bar").queryEditableText().setTextContents(url)
    find(main, "push button", "GO!").queryAction().doAction(0)


class Orca:
    """Orca itself, started for the test (run.sh --orca), and what it said. Its debug log comes
    through a terminal, where Python writes each line at once, so that what it spoke is known
    as soon as it spoke it."""

    LINE = re.compile(r" - SPEECH OUTPUT: '(.*)'(\[?\{[^{}]*\}\]?)?\s*$")

    # Orca's own launcher (the orca command), with two of its steps left out. It refuses to start
    # while any other process named orca runs for the same user, whatever session that one
    # serves (pgrep -u UID -x orca), and names its own process orca: so a developer's Orca, or
    # another run of this test, would keep the test's Orca from starting, and the test's would
    # keep theirs. Everything else the test's Orca meets is its own already (run.sh): its
    # session and accessibility bus, its speech server, home and runtime folder.
    APART = "\n".join([
        "import sys",
        "steps = {'__name__': 'orca_launcher', '__file__': sys.argv[1]}",
        "exec(compile(open(sys.argv[1]).read(), sys.argv[1], 'exec'), steps)",
        "missing = [s for s in ('main', 'otherOrcas', 'setProcessName') if s not in steps]",
        "if missing: sys.exit('the orca launcher has changed: no %s' % ', '.join(missing))",
        "steps['otherOrcas'] = lambda: []",
        "steps['setProcessName'] = lambda name: True",
        "sys.argv = ['orca'] + sys.argv[2:]",
        "sys.exit(steps['main']())",
    ])

    def __init__(self):
        self.lines = []
        self.start = 0
        self.process = None
        self.why = ""
        launcher = shutil.which("orca")
        for _ in range(3):
            prefs = os.environ["QUENZAR1_ORCA_PREFS"]
            master, slave = os.openpty()
            with open(os.path.join(prefs, "orca.out"), "w+b") as out:
                self.process = subprocess.Popen(
                    [sys.executable, "-c", self.APART, launcher, "--user-prefs", prefs,
                     "--debug-file", "/proc/self/fd/%d" % slave],
                    pass_fds=(slave,), stdout=out, stderr=subprocess.STDOUT)
                os.close(slave)
                threading.Thread(target=self._read, args=(master,), daemon=True).start()
                if wait_for(lambda: self.lines or self.process.poll() is not None) \
                        and self.lines:
                    return
                self.end()
                out.seek(0)
                self.why = out.read().decode(errors="replace").strip() or "no word from it"

    def _read(self, master):
        # QUENZAR1_ORCA_LOG=FILE keeps Orca's whole debug log there, to see why it said what.
        keep = os.environ.get("QUENZAR1_ORCA_LOG")
        kept = open(keep, "w", encoding="utf-8") if keep else None
        with os.fdopen(master, "rb", buffering=0) as log:
            pending = b""
            while True:
                try:
                    data = log.read(65536)
                except OSError:
                    return
                if not data:
                    return
                pending += data
                *whole, pending = pending.split(b"\n")
                for line in whole:
                    text = line.decode("utf-8", "replace").rstrip("\r")
                    if kept:
                        kept.write(text + "\n")
                        kept.flush()
                    m = self.LINE.search(text)
                    if m:
                        self.lines.append(m.group(1).strip())

    def ready(self, seconds=TIMEOUT):
        return wait_for(lambda: any("Screen reader on" in s for s in self.lines), seconds)

    def __str__(self):
        return self.why

    def mark(self):
        """What was said so far is left out of said()."""
        self.start = len(self.lines)

    def said(self):
        return [s for s in self.lines[self.start:] if s]

    def hears(self, action, expected, failures, seconds=8, unsaid=()):
        """Presses the keys action names (or calls it); what Orca said then, each expected text
        failing the test (into failures) unless it was said, each unsaid one if it was."""
        self.mark()
        action() if callable(action) else key(action)
        said = lambda: " | ".join(self.said())
        wait_for(lambda: all(e in said() for e in expected), seconds)
        pump(0.3)
        name = getattr(action, "__name__", action)
        if os.environ.get("QUENZAR1_ORCA_SAID"):  # each step's words, to compare runs
            print("%s -> %s" % (name, said()))
        missed = [e for e in expected if e not in said()]
        if missed:
            failures.append("after %s Orca said %r, without %s" % (name, said(), missed))
        wrong = [e for e in unsaid if e in said()]
        if wrong:
            failures.append("after %s Orca said %r, with %s" % (name, said(), wrong))
        return said()

    def end(self):
        if self.process.poll() is None:
            self.process.terminate()
        try:
            self.process.communicate(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.communicate()


def report(failures, passed):
    for failure in failures:
        print("FAIL: " + failure)
    if not failures:
        print(passed)
    sys.stdout.flush()
    return 1 if failures else 0

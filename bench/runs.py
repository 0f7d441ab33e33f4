"""Running the programs: the loopback server and its pages, one run of a program with its moments,
a keyboard typing through the X server, the window manager's list of windows seen from outside,
and the peer."""

import ctypes
import ctypes.util
import http.server
import os
import queue
import shutil
import subprocess
import threading
import time
import urllib.parse

from memory import descendants, kill_all, memory

# Each page beacons its load event and, where the program was started with V8's gc exposed (the
# growth runs only, never the program itself), collects the garbage of the page before, so that
# the growth is what is kept rather than what is not collected yet.
BEACON_SCRIPT = (
    "<script>addEventListener('load', function () {"
    " if (window.gc) gc();"
    " fetch('/beacon' + location.search + (location.search ? '&' : '?') + 'page='"
    " + location.pathname.slice(1), {cache: 'no-store', keepalive: true}); });</script>"
)


def page(title, body):
    return (
        "<!DOCTYPE html><html><head><meta charset='utf-8'><title>%s</title>%s</head>"
        "<body><h1>%s</h1>%s</body></html>" % (title, BEACON_SCRIPT, title, body)
    ).encode()


def small_page(title):
    text = "<p>A small page of the benchmark: a heading, two paragraphs and a list.</p>" * 2
    items = "".join("<li>Item %d</li>" % i for i in range(10))
    return page(title, text + "<ul>" + items + "</ul>")


def big_page():
    # About 1 MB in 2,000 rows.
    words = "lorem ipsum dolor sit amet consectetur adipiscing elit sed do eiusmod tempor".split()
    rows = []
    for i in range(2000):
        cells = "".join(
            "<td>%s</td>" % " ".join(words[(i + c + k) % len(words)] for k in range(6))
            for c in range(10)
        )
        rows.append("<tr><th>%d</th>%s</tr>\n" % (i, cells))
    return page("Big", "<table border='1'>" + "".join(rows) + "</table>")


def window_page():
    """A small page on which a click anywhere opens the same page in a new window: a window of
    the program's own for a page's window.open, or with ?popup one that asks for a size, which
    a tabbed browser gives a window of its own rather than a tab."""
    script = (
        "<script>addEventListener('click', function () {"
        " window.open(location.href, '',"
        " /[?&]popup/.test(location.search) ? 'width=800,height=600' : ''); });</script>")
    text = "<p>A small page of the benchmark: a click anywhere opens it again in a window.</p>"
    return page("Window", script + text * 2)


PAGES = {
    "/small": small_page("Small"),
    "/win": window_page(),
    "/a": small_page("Page A"),
    "/b": small_page("Page B"),
    "/big": big_page(),
}


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def __init__(self):
        super().__init__(("127.0.0.1", 0), Handler)
        self.beacons = {}  # run id -> [(monotonic ns, page)]
        self.lock = threading.Lock()

    @property
    def base(self):
        return "http://127.0.0.1:%d" % self.server_address[1]


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    # The headers and the body go out in one write (answer), without Nagle's wait: otherwise the
    # body waits for the client's delayed ACK of the headers, 40 ms a page.
    disable_nagle_algorithm = True

    def do_GET(self):
        arrived = time.monotonic_ns()
        url = urllib.parse.urlsplit(self.path)
        if url.path == "/beacon":
            query = urllib.parse.parse_qs(url.query)
            run = query.get("run", ["?"])[0]
            with self.server.lock:
                self.server.beacons.setdefault(run, []).append(
                    (arrived, query.get("page", ["?"])[0]))
            self.answer(204, b"")
        elif url.path in PAGES:
            self.answer(200, PAGES[url.path], "text/html; charset=utf-8")
        else:
            self.answer(404, b"")

    def answer(self, status, body, kind=None):
        head = ["HTTP/1.1 %d %s" % (status, self.responses[status][0]),
                "Content-Length: %d" % len(body), "Cache-Control: no-store"]
        if kind:
            head.append("Content-Type: " + kind)
        self.wfile.write(("\r\n".join(head) + "\r\n\r\n").encode() + body)

    def log_message(self, *args):
        pass


class Keyboard:
    """Keys pressed through the X server's XTest extension, as at a keyboard: the server gives
    them to whichever window has the focus. None of it without libX11 and libXtst."""

    def __init__(self):
        self.display = None
        try:
            self.x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
            self.xtst = ctypes.CDLL(ctypes.util.find_library("Xtst") or "libXtst.so.6")
        except OSError:
            return
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XStringToKeysym.restype = ctypes.c_ulong
        self.x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
        self.x11.XKeysymToKeycode.restype = ctypes.c_ubyte
        self.x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x11.XFlush.argtypes = [ctypes.c_void_p]
        self.xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                                ctypes.c_ulong]
        self.display = self.x11.XOpenDisplay(None) or None

    def press(self, key):
        """Presses and releases the key named by its keysym ("x"); the monotonic ns at which
        the server was sent the press."""
        code = self.x11.XKeysymToKeycode(self.display, self.x11.XStringToKeysym(key.encode()))
        sent = time.monotonic_ns()
        self.xtst.XTestFakeKeyEvent(self.display, code, 1, 0)
        self.xtst.XTestFakeKeyEvent(self.display, code, 0, 0)
        self.x11.XFlush(self.display)
        return sent


class Run:
    """One program run: its moments, with memory read where the schedule asks. With a keyboard,
    a key is pressed key_ms after the program reports its window shown; after_done(run) does
    what the schedule wants of the program once it is done, before it is ended."""

    def __init__(self, exe, args, log, limit_s, memory_after_load=False, settle_s=1.0, env=None,
                 keyboard=None, key_ms=10, after_done=None):
        self.record = {"args": args, "moments": {}, "navs": [], "marks": {}}
        launch = time.monotonic_ns()
        env = dict(os.environ, **(env or {}), BENCH_LAUNCH_NS=str(launch))
        self.launch = launch
        self.proc = subprocess.Popen(
            [exe] + args, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=log, env=env,
            text=True, bufsize=1)
        lines = queue.Queue()
        threading.Thread(target=self._read, args=(lines,), daemon=True).start()
        deadline = time.monotonic() + limit_s
        ok = False
        while time.monotonic() < deadline:
            try:
                line = lines.get(timeout=max(0.01, deadline - time.monotonic()))
            except queue.Empty:
                break
            if line is None:
                break
            word, _, rest = line.partition(" ")
            if word in ("shown", "go", "loaded", "echo"):
                self.record["moments"][word] = float(rest)
                if word == "shown" and keyboard:
                    at = launch + (float(rest) + key_ms) * 1e6
                    time.sleep(max(0.0, (at - time.monotonic_ns()) / 1e9))
                    self.record["moments"]["key"] = (keyboard.press("x") - launch) / 1e6
            elif word == "phase":
                name, _, ms = rest.rpartition(" ")
                self.record.setdefault("phases", {})[name] = float(ms)
            elif word == "nav":
                self.record["navs"].append(float(rest.split()[1]))
            elif word == "mark":
                time.sleep(settle_s)
                self.record["marks"][rest] = memory(self.proc.pid)
                self._say("continue")
            elif word == "done":
                if memory_after_load:
                    loaded_at = launch / 1e9 + self.record["moments"]["loaded"] / 1e3
                    time.sleep(max(0.0, loaded_at + settle_s - time.monotonic()))
                    self.record["memory"] = memory(self.proc.pid)
                if after_done:
                    after_done(self)
                ok = True
                break
            elif word in ("timeout", "warning:"):
                self.record.setdefault("problems", []).append(line)
                if word == "timeout":
                    break
            else:
                self.record.setdefault("said", []).append(line)
        self.record["ok"] = ok
        self._end()

    def _read(self, lines):
        for line in self.proc.stdout:
            lines.put(line.strip())
        lines.put(None)

    def _say(self, line):
        try:
            self.proc.stdin.write(line + "\n")
            self.proc.stdin.flush()
        except OSError:
            pass

    def _end(self):
        tree = descendants(self.proc.pid)
        self._say("quit")
        try:
            self.proc.stdin.close()
        except OSError:
            pass
        try:
            self.record["exit"] = self.proc.wait(timeout=20)
        except subprocess.TimeoutExpired:
            # Only what this run started: the program and the helpers it had.
            kill_all(tree)
            self.record["exit"] = self.proc.wait(timeout=20)
            self.record.setdefault("problems", []).append("killed")


# ---- Seen from outside: the window manager's windows, and the peer ---------------------------

class Windows:
    """The moments windows join the window manager's list (_NET_CLIENT_LIST on the root window,
    which openbox updates when it manages a window), on the launch's clock."""

    def __init__(self):
        self.seen = []  # (monotonic ns, window id)
        self.lock = threading.Lock()
        self.proc = None
        if shutil.which("xprop") and os.environ.get("DISPLAY"):
            self.proc = subprocess.Popen(["xprop", "-root", "-spy", "_NET_CLIENT_LIST"],
                                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                         text=True, bufsize=1)
            threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        known = set()
        for line in self.proc.stdout:
            arrived = time.monotonic_ns()
            ids = set(w.rstrip(",") for w in line.split() if w.startswith("0x"))
            # Whose it is, asked at once: the window may be gone by the time the run ends.
            new = [(arrived, w, self.pid_of(w)) for w in sorted(ids - known)]
            with self.lock:
                self.seen.extend(new)
            known = ids

    @staticmethod
    def pid_of(window):
        out = subprocess.run(["xprop", "-id", window, "_NET_WM_PID"], capture_output=True,
                             text=True).stdout
        digits = out.rsplit("=", 1)[-1].strip()
        return int(digits) if digits.isdigit() else None

    def first_managed(self, launch_ns, pids):
        """Milliseconds from the launch to the first window of these processes managed."""
        with self.lock:
            for t, _, pid in self.seen:
                if t >= launch_ns and pid in pids:
                    return (t - launch_ns) / 1e6
        return None

    def close(self):
        if self.proc:
            self.proc.kill()


PEER = "falkon"


def peer_version():
    try:
        out = subprocess.run(["dpkg-query", "-W", "-f", "${Version}", PEER], capture_output=True,
                             text=True).stdout.strip()
    except OSError:
        out = ""
    return out or "?"


def peer_environment(home):
    """The peer's environment: a home of its own, so that it neither reads nor writes the
    user's."""
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
               XDG_DATA_HOME=os.path.join(home, ".local", "share"),
               XDG_CACHE_HOME=os.path.join(home, ".cache"))
    if os.geteuid() == 0:
        # Qt's engine does not start as root with its sandbox on.
        env["QTWEBENGINE_DISABLE_SANDBOX"] = "1"
    return env


class PeerRun:
    """One cold start of the peer on the small page: launched with the page's address in a
    private window, in a home folder of its own (made by the warm-up run, kept for the others,
    so that only the first run makes a profile); ended once its memory is read."""

    def __init__(self, url, home, server, rid, windows, log, limit_s=60, settle_s=1.0):
        self.record = {"moments": {}, "ok": False}
        env = peer_environment(home)
        launch = time.monotonic_ns()
        self.launch = launch
        proc = subprocess.Popen([PEER, "--no-remote", "--private-browsing", "--no-extensions",
                                 url], stdin=subprocess.DEVNULL, stdout=log, stderr=log, env=env)
        deadline = time.monotonic() + limit_s
        beacon = None
        while time.monotonic() < deadline and proc.poll() is None:
            with server.lock:
                got = server.beacons.get(rid)
            if got:
                beacon = got[0][0]
                break
            time.sleep(0.005)
        tree = descendants(proc.pid)
        if beacon is not None:
            self.record["beacon"] = (beacon - launch) / 1e6
            time.sleep(max(0.0, beacon / 1e9 + settle_s - time.monotonic()))
            self.record["memory"] = memory(proc.pid)
            tree = descendants(proc.pid)
            self.record["moments"]["managed"] = windows.first_managed(launch, set(tree))
            self.record["ok"] = self.record["moments"]["managed"] is not None
        proc.terminate()
        try:
            proc.wait(timeout=20)
        except subprocess.TimeoutExpired:
            kill_all(tree)
            proc.wait(timeout=20)
        # The engine's helpers go with it; none is left to move the next run's memory.
        kill_all(tree[1:])

"""The benchmarks of the shell against the bare engine view (bench/run starts this on a desktop).

Runs bench/bare and bench/driver of one build, interleaved, against a loopback HTTP server whose
pages beacon their load event back to it; prints each figure's median with its min-max, the
ratio shell/bare and the goal beside it, and writes every run as a JSON line into $BUILD_ROOT/bench-results/ (default build/).
Exits 0 when it ran, whatever the figures; 1 when it could not run.

Moments come from the programs themselves (bench/harness.h): milliseconds on CLOCK_MONOTONIC
since the launch time this script takes just before it starts a program and passes in
BENCH_LAUNCH_NS. The beacons are stamped on the same clock when the server receives them.
Memory is read from /proc, summed over smaps_rollup of the program and all its descendants (the
engine's helper processes): USS (Private_Clean + Private_Dirty) and Pss_Anon, which other
processes on the machine do not move, beside PSS; and the main process's VmHWM.

A peer, for information only: Falkon (a Debian package, on Qt 5's engine) opens the same small
page in a private window of its own, interleaved with the pairs; its moments come from outside,
as a user sees them: the window manager's list of windows (the moment the window is managed,
read the same way for all three programs) and the page's beacon.

Each ratio comes with a 95% confidence interval from a bootstrap over the paired runs (the
cold runs of both programs are interleaved, A B then B A, so run i of each is a pair); a goal is
"ok" when the whole interval meets it, "MISSED" when none of it does, and "not decided"
otherwise.
"""

import argparse
import datetime
import http.server
import json
import os
import queue
import random
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# Goals: the shell's figure against the bare view's.
WINDOW_GOAL = 0.90
LOADED_GOAL = 1.03
WARM_GOAL = 1.05
MEMORY_GOAL = 1.02
GROWTH_GOAL = 0.05

WARM_PAIRS = 6  # pairs of processes for the warm navigations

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


PAGES = {
    "/small": small_page("Small"),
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


# ---- Memory -----------------------------------------------------------------------------------

def descendants(pid):
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as f:
                stat = f.read()
        except OSError:
            continue
        ppid = int(stat[stat.rindex(")") + 2:].split()[1])
        children.setdefault(ppid, []).append(int(entry))
    tree, todo = [], [pid]
    while todo:
        p = todo.pop()
        tree.append(p)
        todo.extend(children.get(p, []))
    return tree


def kb_field(path, name):
    try:
        with open(path) as f:
            for line in f:
                if line.startswith(name + ":"):
                    return int(line.split()[1])
    except OSError:
        pass
    return None


def rollup(pid):
    fields = {}
    try:
        with open("/proc/%d/smaps_rollup" % pid) as f:
            for line in f:
                name, _, rest = line.partition(":")
                parts = rest.split()
                if len(parts) == 2 and parts[1] == "kB":
                    fields[name] = int(parts[0])
    except OSError:
        return None
    return fields


def kind(pid):
    """The part of the tree a process is: the program itself, or the engine's --type= helper."""
    try:
        with open("/proc/%d/cmdline" % pid, "rb") as f:
            args = f.read().split(b"\0")
    except OSError:
        return "gone"
    for arg in args:
        if arg.startswith(b"--type="):
            return arg[len(b"--type="):].decode(errors="replace")
    return "program"


def memory(pid):
    pairs = [(p, r) for p, r in ((p, rollup(p)) for p in descendants(pid)) if r]
    rollups = [r for _, r in pairs]
    total = lambda *names: sum(r.get(n, 0) for r in rollups for n in names)
    by_kind = {}
    for p, r in pairs:
        k = kind(p)
        by_kind[k] = by_kind.get(k, 0) + r.get("Private_Clean", 0) + r.get("Private_Dirty", 0)
    return {
        "uss_kb": total("Private_Clean", "Private_Dirty"),
        "uss_kb_by_kind": by_kind,
        "pss_anon_kb": total("Pss_Anon"),
        "pss_kb": total("Pss"),
        "processes": len(rollups),
        "hwm_kb": kb_field("/proc/%d/status" % pid, "VmHWM"),
    }


def kill_all(pids):
    """SIGKILL to each of these processes still there, children first."""
    for pid in reversed(pids):
        try:
            os.kill(pid, signal.SIGKILL)
        except OSError:
            pass


# ---- Running one program ----------------------------------------------------------------------

class Run:
    """One program run: its moments, with memory read where the schedule asks."""

    def __init__(self, exe, args, log, limit_s, memory_after_load=False, settle_s=1.0, env=None):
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
            if word in ("shown", "go", "loaded"):
                self.record["moments"][word] = float(rest)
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


class PeerRun:
    """One cold start of the peer on the small page: launched with the page's address in a
    private window, in a home folder of its own (made by the warm-up run, kept for the others,
    so that only the first run makes a profile); ended once its memory is read."""

    def __init__(self, url, home, server, rid, windows, log, limit_s=60, settle_s=1.0):
        self.record = {"moments": {}, "ok": False}
        env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                   XDG_DATA_HOME=os.path.join(home, ".local", "share"),
                   XDG_CACHE_HOME=os.path.join(home, ".cache"))
        if os.geteuid() == 0:
            # Qt's engine does not start as root with its sandbox on.
            env["QTWEBENGINE_DISABLE_SANDBOX"] = "1"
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


# ---- Figures ----------------------------------------------------------------------------------

def spread(values):
    values = [v for v in values if v is not None]
    if not values:
        return None
    return statistics.median(values), min(values), max(values)


def bootstrap_interval(draw, rounds, seed):
    """The 95% interval of shell / bare over rounds of draw(rng), which gives one drawn (bare,
    shell) pair of medians."""
    rng = random.Random(seed)
    ratios = []
    for _ in range(rounds):
        b, s = draw(rng)
        if b:
            ratios.append(s / b)
    ratios.sort()
    return ratios[int(0.025 * len(ratios))], ratios[int(0.975 * len(ratios)) - 1]


def ratio_interval(bare, shell, paired, rounds=4000, seed=1):
    """The ratio of the medians, shell over bare, and its 95% bootstrap interval: the runs are
    drawn again with replacement, by pair where the runs are paired (run i of each program was
    run one after the other), each list on its own otherwise."""
    pairs = [(b, s) for b, s in zip(bare, shell) if b is not None and s is not None]
    bare = [v for v in bare if v is not None]
    shell = [v for v in shell if v is not None]
    if not bare or not shell or not statistics.median(bare):
        return None, None, None
    if paired and len(pairs) >= 2:
        return grouped_ratio_interval([([b], [s]) for b, s in pairs], rounds, seed)

    def draw(rng):
        return (statistics.median(rng.choice(bare) for _ in bare),
                statistics.median(rng.choice(shell) for _ in shell))

    ratio = statistics.median(shell) / statistics.median(bare)
    return (ratio,) + bootstrap_interval(draw, rounds, seed)


def grouped_ratio_interval(pairs, rounds=4000, seed=1):
    """The ratio of the medians of every value, shell over bare, and its 95% bootstrap interval
    drawn by pair of groups: the values of one group (the navigations of one process) are not
    independent draws, as one process runs faster or slower than the next as a whole, and the
    pairs are what was run side by side."""
    bare = [v for b, _ in pairs for v in b]
    shell = [v for _, s in pairs for v in s]
    if not bare or not shell or not statistics.median(bare):
        return None, None, None

    def draw(rng):
        drawn = [pairs[rng.randrange(len(pairs))] for _ in pairs]
        return (statistics.median(v for p in drawn for v in p[0]),
                statistics.median(v for p in drawn for v in p[1]))

    ratio = statistics.median(shell) / statistics.median(bare)
    return (ratio,) + bootstrap_interval(draw, rounds, seed)


def verdict(low, high, goal):
    if goal is None or low is None:
        return None
    if high <= goal:
        return "ok"
    if low > goal:
        return "MISSED"
    return "not decided"


def slope(points):
    """The change per navigation of (navigation, value) points: the median of the slopes between
    every two marks (Theil-Sen), which one odd mark does not move as it moves a least-squares
    line (a mark read while the engine had just given memory back)."""
    slopes = [(y2 - y1) / (x2 - x1) for i, (x1, y1) in enumerate(points)
              for x2, y2 in points[i + 1:] if x2 != x1]
    return statistics.median(slopes) if slopes else 0.0


def plot(results, stamp, cold, growth):
    """Pictures of the run beside its records, with gnuplot where it is installed."""
    if not shutil.which("gnuplot"):
        return []
    made = []
    data = os.path.join(results, stamp + ".cold.dat")
    with open(data, "w") as f:
        f.write("# pair program shown loaded (small page)\n")
        for program in ("bare", "shell"):
            for i, r in enumerate(cold.get(("small", program), [])):
                m = r["moments"]
                f.write("%d %s %s %s\n" % (i + 1, program, m.get("shown", "NaN"),
                                           m.get("loaded", "NaN")))
    grow = os.path.join(results, stamp + ".growth.dat")
    with open(grow, "w") as f:
        f.write("# program navigation uss_mb pss_anon_mb\n")
        for program, points in growth.items():
            for nav, m in points:
                f.write("%s %d %.1f %.1f\n" % (program, nav, m["uss_kb"] / 1024,
                                               m["pss_anon_kb"] / 1024))
    script = os.path.join(results, stamp + ".gnuplot")
    cold_png = os.path.join(results, stamp + ".cold.png")
    growth_png = os.path.join(results, stamp + ".growth.png")
    with open(script, "w") as f:
        f.write("""set terminal png size 1000,600
set output '%(cold_png)s'
set title 'Cold start, small page: each run\\'s moments (ms from the launch)'
set xlabel 'pair'
set ylabel 'ms'
set key outside
plot '%(data)s' using 1:(strcol(2) eq 'bare' ? $3 : 1/0) with linespoints title 'bare shown', \\
     '' using 1:(strcol(2) eq 'shell' ? $3 : 1/0) with linespoints title 'shell shown', \\
     '' using 1:(strcol(2) eq 'bare' ? $4 : 1/0) with linespoints title 'bare loaded', \\
     '' using 1:(strcol(2) eq 'shell' ? $4 : 1/0) with linespoints title 'shell loaded'
set output '%(growth_png)s'
set title 'Memory of the process tree over the navigations'
set xlabel 'navigation'
set ylabel 'MB'
plot '%(grow)s' using 2:(strcol(1) eq 'bare' ? $3 : 1/0) with linespoints title 'bare USS', \\
     '' using 2:(strcol(1) eq 'shell' ? $3 : 1/0) with linespoints title 'shell USS', \\
     '' using 2:(strcol(1) eq 'bare' ? $4 : 1/0) with linespoints title 'bare Pss_Anon', \\
     '' using 2:(strcol(1) eq 'shell' ? $4 : 1/0) with linespoints title 'shell Pss_Anon'
""" % locals())
    if subprocess.run(["gnuplot", script], stderr=subprocess.DEVNULL).returncode == 0:
        made = [cold_png, growth_png]
    return made


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default="build/dev", help="the build folder (build/dev)")
    parser.add_argument("--runs", type=int, default=15, help="counted cold runs of each program")
    parser.add_argument("--warm", type=int, default=50, help="navigations of the warm figure")
    parser.add_argument("--growth", type=int, default=1000, help="navigations of the growth")
    parser.add_argument("--only", default="", help="a comma list of: cold,warm,growth")
    parser.add_argument("--no-peer", action="store_true",
                        help="leave the peer (%s) out of the cold runs" % PEER)
    options = parser.parse_args()

    build = os.path.join(ROOT, options.build) if not os.path.isabs(options.build) else options.build
    programs = {"bare": os.path.join(build, "bench", "bare"),
                "shell": os.path.join(build, "bench", "driver")}
    for exe in programs.values():
        if not os.access(exe, os.X_OK):
            print("bench: %s is missing; build the bench targets first (make bench)" % exe,
                  file=sys.stderr)
            return 1
    parts = set(options.only.split(",")) if options.only else {"cold", "warm", "growth"}

    # bench/results in the checkout; beside the builds where the checkout cannot be written.
    results = os.path.join(ROOT, "bench", "results")
    try:
        os.makedirs(results, exist_ok=True)
        probe = os.path.join(results, ".probe")
        open(probe, "w").close()
        os.remove(probe)
    except OSError:
        results = os.path.join(ROOT, os.environ.get("BUILD_ROOT") or "build", "bench-results")
        os.makedirs(results, exist_ok=True)
    stamp = datetime.datetime.now().strftime("%Y%m%d-%H%M%S")
    out = open(os.path.join(results, stamp + ".jsonl"), "w")
    log = open(os.path.join(results, stamp + ".stderr.log"), "w")

    server = Server()
    threading.Thread(target=server.serve_forever, daemon=True).start()
    build_type = "?"
    try:
        with open(os.path.join(build, "CMakeCache.txt")) as f:
            for line in f:
                if line.startswith("CMAKE_BUILD_TYPE:"):
                    build_type = line.split("=", 1)[1].strip()
    except OSError:
        pass

    run_id = [0]

    def run(program, kind, args, **kw):
        run_id[0] += 1
        rid = str(run_id[0])
        args = [a.replace("RUN", rid) for a in args]
        log.write("---- run %s: %s %s\n" % (rid, program, " ".join(args)))
        log.flush()
        r = Run(programs[program], args, log, **kw)
        rec = dict(r.record, run=int(rid), program=program, kind=kind, launch_ns=r.launch,
                   pids=[r.proc.pid])
        with server.lock:
            beacons = list(server.beacons.get(rid, []))
        if beacons:
            rec["beacon"] = (beacons[0][0] - r.launch) / 1e6
        rec["beacons"] = len(beacons)
        out.write(json.dumps(rec) + "\n")
        out.flush()
        if not rec["ok"]:
            print("bench: run %s of %s did not finish: %s" % (rid, program, rec.get("problems")),
                  file=sys.stderr)
        return rec

    base = server.base
    started = time.monotonic()
    windows = Windows()
    peer = None if options.no_peer or "cold" not in parts else shutil.which(PEER)
    peer_home = tempfile.mkdtemp(prefix="bench-peer-") if peer else None

    def peer_run():
        run_id[0] += 1
        rid = str(run_id[0])
        log.write("---- run %s: %s (the peer)\n" % (rid, PEER))
        log.flush()
        r = PeerRun("%s/small?run=%s" % (base, rid), peer_home, server, rid, windows, log)
        rec = dict(r.record, run=int(rid), program=PEER, kind="cold-small")
        out.write(json.dumps(rec) + "\n")
        out.flush()
        if not rec["ok"]:
            print("bench: run %s of %s did not finish" % (rid, PEER), file=sys.stderr)
        return rec

    cold = {}  # (page, program) -> [records], run i of both programs a pair
    peers = []  # the peer's counted runs, small page
    if "cold" in parts:
        for page in ("small", "big"):
            url = "%s/%s?run=RUN" % (base, page)
            for i in range(options.runs + 1):
                # A B, then B A, the first pair a warm-up: whatever the run before leaves behind
                # (the peer's ending, a page cache warmed) falls on both programs alike.
                order = ("bare", "shell") if i % 2 == 0 else ("shell", "bare")
                pair = {p: run(p, "cold-" + page, [url], limit_s=60, memory_after_load=True)
                        for p in order}
                for r in pair.values():
                    r["moments"]["managed"] = windows.first_managed(
                        r["launch_ns"], set(r["pids"])) if r.get("pids") else None
                if i > 0 and all(r["ok"] for r in pair.values()):
                    for p, r in pair.items():
                        cold.setdefault((page, p), []).append(r)
                if peer and page == "small":
                    r = peer_run()  # its first run, with the pair's warm-up, makes its profile
                    if i > 0 and r["ok"]:
                        peers.append(r)
        if peer_home:
            shutil.rmtree(peer_home, ignore_errors=True)
    windows.close()

    warm = []  # [(bare's navigations, shell's navigations)], one pair of processes each
    if "warm" in parts:
        skip = 2  # the first navigations of a process warm it up
        args = ["--navigations", str(options.warm + skip),
                "%s/a?run=RUN" % base, "%s/b?run=RUN" % base]
        for i in range(WARM_PAIRS):
            # A B, then B A: a drift of the machine over the pairs falls on both alike.
            order = ("bare", "shell") if i % 2 == 0 else ("shell", "bare")
            pair = {program: run(program, "warm", args, limit_s=120) for program in order}
            if all(r["ok"] for r in pair.values()):
                warm.append((pair["bare"]["navs"][skip:], pair["shell"]["navs"][skip:]))

    growth = {}  # program -> [(navigation, memory)]
    if "growth" in parts:
        step = max(1, options.growth // 10)
        marks = list(range(step, options.growth + 1, step))
        args = ["--navigations", str(options.growth), "--gap", "5"]
        for m in marks:
            args += ["--mark", str(m)]
        args += ["%s/a?run=RUN" % base, "%s/b?run=RUN" % base]
        flags = (os.environ.get("QTWEBENGINE_CHROMIUM_FLAGS", "") + " --js-flags=--expose-gc")
        for program in ("bare", "shell"):
            rec = run(program, "growth", args, limit_s=600,
                      env={"QTWEBENGINE_CHROMIUM_FLAGS": flags.strip()})
            if rec["ok"]:
                growth[program] = [(m, rec["marks"][str(m)]) for m in marks
                                   if str(m) in rec["marks"]]

    # ---- The table ----------------------------------------------------------------------------
    rows = []

    def figure(name, bare, shell, goal, unit, scale=1.0, paired=True):
        bare = [None if v is None else v * scale for v in bare]
        shell = [None if v is None else v * scale for v in shell]
        ratio, low, high = ratio_interval(bare, shell, paired)
        rows.append({"figure": name, "unit": unit, "bare": spread(bare), "shell": spread(shell),
                     "ratio": ratio, "interval": [low, high], "goal": goal,
                     "verdict": verdict(low, high, goal)})

    def moments(page, program, word):
        return [r["moments"].get(word) for r in cold.get((page, program), [])]

    def field(page, program, key):
        return [r.get("memory", {}).get(key) for r in cold.get((page, program), [])]

    if cold:
        figure("start to window shown", moments("small", "bare", "shown"),
               moments("small", "shell", "shown"), WINDOW_GOAL, "ms")
        for page, label in (("small", "small page"), ("big", "1 MB page")):
            figure("start to page loaded, %s (program)" % label, moments(page, "bare", "loaded"),
                   moments(page, "shell", "loaded"), LOADED_GOAL, "ms")
            figure("start to page loaded, %s (beacon)" % label,
                   [r.get("beacon") for r in cold.get((page, "bare"), [])],
                   [r.get("beacon") for r in cold.get((page, "shell"), [])], LOADED_GOAL, "ms")
    if warm:
        bare = [v for b, _ in warm for v in b]
        shell = [v for _, s in warm for v in s]
        ratio, low, high = grouped_ratio_interval(warm)
        rows.append({"figure": "warm navigation, %d in each of %d process pairs" % (
            options.warm, len(warm)), "unit": "ms", "bare": spread(bare), "shell": spread(shell),
            "ratio": ratio, "interval": [low, high], "goal": WARM_GOAL,
            "verdict": verdict(low, high, WARM_GOAL)})
    if cold:
        for page, label in (("small", "small page"), ("big", "1 MB page")):
            figure("USS of the process tree 1 s after load, %s" % label,
                   field(page, "bare", "uss_kb"), field(page, "shell", "uss_kb"), MEMORY_GOAL,
                   "MB", 1 / 1024)
            figure("Pss_Anon of the process tree, %s" % label,
                   field(page, "bare", "pss_anon_kb"), field(page, "shell", "pss_anon_kb"),
                   MEMORY_GOAL, "MB", 1 / 1024)
            figure("PSS of the process tree, %s" % label, field(page, "bare", "pss_kb"),
                   field(page, "shell", "pss_kb"), None, "MB", 1 / 1024)
            figure("peak RSS of the main process, %s" % label, field(page, "bare", "hwm_kb"),
                   field(page, "shell", "hwm_kb"), None, "MB", 1 / 1024)

    def fmt(s, unit):
        if not s:
            return "-"
        p = 0 if unit == "MB" else 1
        return "%.*f [%.*f-%.*f]" % (p, s[0], p, s[1], p, s[2])

    lines = []
    say = lines.append
    say("Quenzar1 bench: the shell (bench/driver) against the bare engine view (bench/bare)")
    say("build %s (%s); %d counted cold runs each, interleaved A B / B A after a warm-up pair;"
        " medians [min-max]; ratio with its 95%% bootstrap interval" % (
            options.build, build_type, options.runs))
    say("")
    say("%-52s %-20s %-20s %-20s  %s" % ("figure", "bare", "shell", "ratio [95% interval]",
                                          "goal"))
    for row in rows:
        goal = "-" if row["goal"] is None else "<= %.2f %s" % (row["goal"], row["verdict"])
        ratio = "-" if row["ratio"] is None else "%.3f [%.3f-%.3f]" % (
            row["ratio"], row["interval"][0], row["interval"][1])
        say("%-52s %-20s %-20s %-20s  %s" % (row["figure"] + " (%s)" % row["unit"],
                                             fmt(row["bare"], row["unit"]),
                                             fmt(row["shell"], row["unit"]), ratio, goal))
    for program in ("bare", "shell"):
        points = growth.get(program, [])
        if len(points) < 2:
            continue
        first, last = points[0], points[-1]
        per_nav = slope([(n, m["uss_kb"]) for n, m in points])
        # Against the marks' median, which one odd mark does not move either.
        change = per_nav * (last[0] - first[0]) / statistics.median(m["uss_kb"] for _, m in points)
        met = "ok" if change < GROWTH_GOAL else "MISSED"
        rows.append({"figure": "growth", "program": program, "marks": [
            [n, m["uss_kb"], m["pss_anon_kb"]] for n, m in points], "slope_kb": per_nav,
            "growth": change, "goal": GROWTH_GOAL, "verdict": met})
        say("%-52s %-20s %-20s %-20s  %s" % (
            "memory growth, USS slope over navigations %d-%d, %s" % (first[0], last[0], program),
            "%.0f -> %.0f MB" % (first[1]["uss_kb"] / 1024, last[1]["uss_kb"] / 1024),
            "%.1f kB a navigation" % per_nav, "%+.1f%%" % (change * 100),
            "< %d%% %s" % (GROWTH_GOAL * 100, met)))
    if cold:
        say("")
        names = ["main", "application", "services", "window made"]
        say("start-up, small page, ms from the launch (medians): " + ", ".join(names)
            + ", shown, go, loaded")
        for program in ("bare", "shell"):
            recs = cold.get(("small", program), [])
            values = [statistics.median(r.get("phases", {}).get(n, float("nan")) for r in recs)
                      for n in names]
            values += [statistics.median(r["moments"].get(w, float("nan")) for r in recs)
                       for w in ("shown", "go", "loaded")]
            say("  %-6s %s" % (program, "  ".join("%.1f" % v for v in values)))
        say("")
        say("USS by part of the process tree, small page, MB (medians)")
        for program in ("bare", "shell"):
            recs = [r for r in cold.get(("small", program), []) if "uss_kb_by_kind" in
                    r.get("memory", {})]
            kinds = sorted({k for r in recs for k in r["memory"]["uss_kb_by_kind"]})
            say("  %-6s %s" % (program, "  ".join(
                "%s %.1f" % (k, statistics.median(
                    r["memory"]["uss_kb_by_kind"].get(k, 0) for r in recs) / 1024)
                for k in kinds)))
    if cold and (peers or options.no_peer is False):
        small = {p: cold.get(("small", p), []) for p in ("bare", "shell")}
        small[PEER] = peers

        def values(program, get):
            return [get(r) for r in small[program]]

        peer_rows = [
            ("start to window managed by the window manager", "ms", 1.0,
             lambda r: r["moments"].get("managed")),
            ("start to page loaded, small page (beacon)", "ms", 1.0, lambda r: r.get("beacon")),
            ("USS of the process tree 1 s after load", "MB", 1 / 1024,
             lambda r: r.get("memory", {}).get("uss_kb")),
            ("Pss_Anon of the process tree", "MB", 1 / 1024,
             lambda r: r.get("memory", {}).get("pss_anon_kb")),
        ]
        say("")
        if not peers:
            say("peer: %s did not run (%s); make bench installs it" % (
                PEER, "left out" if options.no_peer else "not installed or no run finished"))
        else:
            say("For information, not a goal: %s %s on Qt 5's engine, a private window of its own"
                " on the same desktop, small page, %d counted runs interleaved with the pairs;"
                " moments seen from outside" % (PEER, peer_version(), len(peers)))
            say("%-52s %-20s %-20s %-20s  %s" % ("figure", "bare", "shell", PEER,
                                                  PEER + "/bare"))
            for name, unit, scale, get in peer_rows:
                spreads = {p: spread([None if v is None else v * scale
                                      for v in values(p, get)]) for p in small}
                ratio = (spreads[PEER][0] / spreads["bare"][0]
                         if spreads[PEER] and spreads["bare"] and spreads["bare"][0] else None)
                rows.append({"figure": name, "kind": "peer", "unit": unit,
                             "medians": {p: v[0] if v else None for p, v in spreads.items()},
                             "peer_over_bare": ratio})
                say("%-52s %-20s %-20s %-20s  %s" % (
                    name + " (%s)" % unit, fmt(spreads["bare"], unit),
                    fmt(spreads["shell"], unit), fmt(spreads[PEER], unit),
                    "-" if ratio is None else "%.2f" % ratio))
    say("")
    pictures = plot(results, stamp, cold, growth)
    elapsed = time.monotonic() - started
    say("records: %s (%.0f s)" % (os.path.relpath(out.name, ROOT), elapsed))
    for picture in pictures:
        say("picture: %s" % os.path.relpath(picture, ROOT))
    print()
    print("\n".join(lines))
    with open(os.path.join(results, stamp + ".txt"), "w") as f:
        f.write("\n".join(lines) + "\n")
    for row in rows:
        out.write(json.dumps(dict(row, kind="summary")) + "\n")
    out.close()
    server.shutdown()
    return 0


if __name__ == "__main__":
    sys.exit(main())

"""The benchmarks of the shell against the bare engine view (bench/run starts this under Xvfb).

Runs bench/bare and bench/driver of one build, interleaved, against a loopback HTTP server whose
pages beacon their load event back to it; prints each figure's median with its min-max, the
ratio shell/bare and the goal beside it, and writes every run as a JSON line into $BUILD_ROOT/bench-results/ (default build/).
Exits 0 when it ran, whatever the figures; 1 when it could not run.

Moments come from the programs themselves (bench/harness.h): milliseconds on CLOCK_MONOTONIC
since the launch time this script takes just before it starts a program and passes in
BENCH_LAUNCH_NS. The beacons are stamped on the same clock when the server receives them.
Memory is read from /proc: PSS summed over smaps_rollup of the program and all its descendants
(the engine's helper processes), and the main process's VmHWM.
"""

import argparse
import datetime
import http.server
import json
import os
import queue
import signal
import statistics
import subprocess
import sys
import threading
import time
import urllib.parse

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# Goals: the shell's figure against the bare view's.
TIME_GOAL = 1.05
PSS_GOAL = 1.05
GROWTH_GOAL = 0.05

BEACON_SCRIPT = (
    "<script>addEventListener('load', function () {"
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


def memory(pid):
    tree = descendants(pid)
    pss = [kb_field("/proc/%d/smaps_rollup" % p, "Pss") for p in tree]
    return {
        "pss_kb": sum(v for v in pss if v is not None),
        "processes": sum(1 for v in pss if v is not None),
        "hwm_kb": kb_field("/proc/%d/status" % pid, "VmHWM"),
    }


# ---- Running one program ----------------------------------------------------------------------

class Run:
    """One program run: its moments, with memory read where the schedule asks."""

    def __init__(self, exe, args, log, limit_s, memory_after_load=False, settle_s=1.0):
        self.record = {"args": args, "moments": {}, "navs": [], "marks": {}}
        launch = time.monotonic_ns()
        env = dict(os.environ, BENCH_LAUNCH_NS=str(launch))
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
            for pid in reversed(tree):
                try:
                    os.kill(pid, signal.SIGKILL)
                except OSError:
                    pass
            self.record["exit"] = self.proc.wait(timeout=20)
            self.record.setdefault("problems", []).append("killed")


# ---- Figures ----------------------------------------------------------------------------------

def spread(values):
    values = [v for v in values if v is not None]
    if not values:
        return None
    return statistics.median(values), min(values), max(values)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default="build/dev", help="the build folder (build/dev)")
    parser.add_argument("--runs", type=int, default=7, help="counted cold runs of each program")
    parser.add_argument("--warm", type=int, default=50, help="navigations of the warm figure")
    parser.add_argument("--growth", type=int, default=1000, help="navigations of the growth")
    parser.add_argument("--only", default="", help="a comma list of: cold,warm,growth")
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

    # Beside the builds, so that a read-only checkout can be benchmarked too.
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
        rec = dict(r.record, run=int(rid), program=program, kind=kind)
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
    cold = {}  # (page, program) -> [records]
    if "cold" in parts:
        for page in ("small", "big"):
            url = "%s/%s?run=RUN" % (base, page)
            for i in range(options.runs + 1):
                for program in ("bare", "shell"):  # A B A B, the first pair a warm-up
                    rec = run(program, "cold-" + page, [url], limit_s=60, memory_after_load=True)
                    if i > 0 and rec["ok"]:
                        cold.setdefault((page, program), []).append(rec)

    warm = {}
    if "warm" in parts:
        skip = 2  # the first navigations of a process warm it up
        args = ["--navigations", str(options.warm + skip),
                "%s/a?run=RUN" % base, "%s/b?run=RUN" % base]
        for i in range(3):
            for program in ("bare", "shell"):
                rec = run(program, "warm", args, limit_s=120)
                if rec["ok"]:
                    warm.setdefault(program, []).append(statistics.median(rec["navs"][skip:]))

    growth = {}
    if "growth" in parts:
        first = max(1, options.growth // 10)
        args = ["--navigations", str(options.growth), "--mark", str(first),
                "--mark", str(options.growth), "--gap", "5",
                "%s/a?run=RUN" % base, "%s/b?run=RUN" % base]
        for program in ("bare", "shell"):
            rec = run(program, "growth", args, limit_s=300)
            marks = rec["marks"]
            if rec["ok"] and str(first) in marks and str(options.growth) in marks:
                growth[program] = (marks[str(first)]["pss_kb"],
                                   marks[str(options.growth)]["pss_kb"])

    # ---- The table ----------------------------------------------------------------------------
    rows = []

    def figure(name, bare, shell, goal, unit, scale=1.0):
        b, s = spread([v * scale for v in bare]), spread([v * scale for v in shell])
        ratio = s[0] / b[0] if b and s and b[0] else None
        rows.append({"figure": name, "unit": unit, "bare": b, "shell": s, "ratio": ratio,
                     "goal": goal, "met": None if goal is None or ratio is None
                     else ratio <= goal})

    def moments(page, program, word):
        return [r["moments"].get(word) for r in cold.get((page, program), [])]

    def field(page, program, key):
        return [r.get("memory", {}).get(key) for r in cold.get((page, program), [])]

    if cold:
        figure("start to window shown", moments("small", "bare", "shown"),
               moments("small", "shell", "shown"), TIME_GOAL, "ms")
        for page, label in (("small", "small page"), ("big", "1 MB page")):
            figure("start to page loaded, %s (program)" % label, moments(page, "bare", "loaded"),
                   moments(page, "shell", "loaded"), TIME_GOAL, "ms")
            figure("start to page loaded, %s (beacon)" % label,
                   [r.get("beacon") for r in cold.get((page, "bare"), [])],
                   [r.get("beacon") for r in cold.get((page, "shell"), [])], TIME_GOAL, "ms")
    if warm:
        figure("warm navigation, median of %d in one process" % options.warm,
               warm.get("bare", []), warm.get("shell", []), TIME_GOAL, "ms")
    if cold:
        for page, label in (("small", "small page"), ("big", "1 MB page")):
            figure("PSS of the process tree 1 s after load, %s" % label,
                   field(page, "bare", "pss_kb"), field(page, "shell", "pss_kb"), PSS_GOAL,
                   "MB", 1 / 1024)
            figure("peak RSS of the main process, %s" % label, field(page, "bare", "hwm_kb"),
                   field(page, "shell", "hwm_kb"), None, "MB", 1 / 1024)

    def fmt(s, unit):
        if not s:
            return "-"
        p = 0 if unit == "MB" else 1
        return "%.*f [%.*f-%.*f]" % (p, s[0], p, s[1], p, s[2])

    print()
    print("Quenzar1 bench: the shell (bench/driver) against the bare engine view (bench/bare)")
    print("build %s (%s); %d counted cold runs each, interleaved A B after a warm-up pair;"
          " medians [min-max]" % (options.build, build_type, options.runs))
    print()
    print("%-56s %-22s %-22s %7s  %s" % ("figure", "bare", "shell", "ratio", "goal"))
    for row in rows:
        goal = "-" if row["goal"] is None else "<= %.2f %s" % (
            row["goal"], "ok" if row["met"] else "MISSED")
        ratio = "-" if row["ratio"] is None else "%.3f" % row["ratio"]
        print("%-56s %-22s %-22s %7s  %s" % (row["figure"] + " (%s)" % row["unit"],
                                             fmt(row["bare"], row["unit"]),
                                             fmt(row["shell"], row["unit"]), ratio, goal))
    for program in ("bare", "shell"):
        if program in growth:
            before, after = growth[program]
            change = after / before - 1
            rows.append({"figure": "growth", "program": program, "pss_kb": [before, after],
                         "growth": change, "goal": GROWTH_GOAL, "met": change < GROWTH_GOAL})
            print("%-56s %-22s %-22s %7s  %s" % (
                "memory growth, PSS after %d / after %d navigations, %s" % (
                    options.growth, max(1, options.growth // 10), program),
                "%.0f -> %.0f MB" % (before / 1024, after / 1024), "", "%+.1f%%" % (change * 100),
                "< %d%% %s" % (GROWTH_GOAL * 100, "ok" if change < GROWTH_GOAL else "MISSED")))
    print()
    elapsed = time.monotonic() - started
    print("records: %s (%.0f s)" % (os.path.relpath(out.name, ROOT), elapsed))
    for row in rows:
        out.write(json.dumps(dict(row, kind="summary")) + "\n")
    out.close()
    server.shutdown()
    return 0


if __name__ == "__main__":
    sys.exit(main())

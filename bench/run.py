"""The benchmarks of the shell against the bare engine view (bench/run starts this on a desktop).

Runs bench/bare and bench/driver of one build, interleaved, against a loopback HTTP server whose
pages beacon their load event back to it; prints each figure's median with its min-max, the
ratio shell/bare and the goal beside it, and writes every run as a JSON line into bench/results/
($BUILD_ROOT/bench-results/ where the checkout cannot be written).
Exits 0 when it ran, whatever the figures; 1 when it could not run.

Moments come from the programs themselves (bench/harness.h): milliseconds on CLOCK_MONOTONIC
since the launch time this script takes just before it starts a program and passes in
BENCH_LAUNCH_NS. The beacons are stamped on the same clock when the server receives them.
Memory is read from /proc, summed over smaps_rollup of the program and all its descendants (the
engine's helper processes): Pss_Anon, which carries the goal, and USS and PSS beside it, which
move with what else runs on the machine (memory.py says why); and the main process's VmHWM.

Cold starts come in four kinds, each run in pairs, A B then B A: the small page clicked 20 ms
after the window is shown (with the memory a second after the load), the same clicked 300 ms
after it as a user would, the 1 MB page, and a key typed into the address box 10 ms after the
window is shown (the moment its character is drawn, from the key and from the launch: the
moment the window is ready). A kind runs at least --pairs counted pairs
after a warm-up pair and goes on, up to --max-pairs, while one of its goal rows is not decided.

A peer, for information only: Falkon (a Debian package, on Qt 5's engine) opens the same small
page in a private window of its own, interleaved with the pairs; its moments come from outside,
as a user sees them: the window manager's list of windows (the moment the window is managed,
read the same way for all three programs) and the page's beacon. It also opens the page windows
beside the programs', in tabs and in windows.

Each ratio is the median of the pairs' ratios (a warm pair is a pair of processes) with a 95%
confidence interval from a bootstrap over the pairs; a goal is "ok" when the whole interval
meets it, "MISSED" when none of it does, and "not decided" otherwise, with the number of pairs
that would decide it estimated from the spread measured.
"""

import argparse
import datetime
import json
import os
import shutil
import sys
import tempfile
import threading
import time

from pagewindows import Opener, peer_windows
from report import Table, plot
from runs import PEER, Keyboard, PeerRun, Run, Server, Windows, peer_environment, peer_version
from stats import grouped_ratio_interval, ratio_interval, verdict

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# Goals: the shell's figure against the bare view's.
WINDOW_GOAL = 0.90  # start to window shown
LOADED_GOAL = 1.05  # start to page loaded, the click 20 ms after the window is shown
USER_GOAL = 1.00  # the same with the click 300 ms after it, at a user's pace
WARM_GOAL = 1.03
MEMORY_GOAL = 1.02  # Pss_Anon of the process tree
GROWTH_GOAL = 0.05

SKIP = 2  # the first navigations of a warm process warm it up


def moment(word):
    return lambda r: r["moments"].get(word)


def beacon(r):
    return r.get("beacon")


def echo(r):
    m = r["moments"]
    return m["echo"] - m["key"] if "echo" in m and "key" in m else None


def field(key):
    return lambda r: r.get("memory", {}).get(key)


# The rows of the cold kinds: figure, kind, value of a run, goal, unit, scale. Rows without a
# goal are for information.
COLD_ROWS = [
    ("start to window shown", "start", moment("shown"), WINDOW_GOAL, "ms", 1),
    # Shown is not ready while the window cannot take input yet: ready is the first key's
    # echo, the key sent 10 ms after the window is shown.
    ("start to ready: shown, its first key (+10 ms) echoed", "echo", moment("echo"), None,
     "ms", 1),
    ("start to loaded, small page, click +20 ms (program)", "start",
     moment("loaded"), LOADED_GOAL, "ms", 1),
    ("start to loaded, small page, click +20 ms (beacon)", "start", beacon,
     LOADED_GOAL, "ms", 1),
    ("start to loaded, small page, click +300 ms (program)", "user",
     moment("loaded"), USER_GOAL, "ms", 1),
    ("start to loaded, small page, click +300 ms (beacon)", "user", beacon,
     USER_GOAL, "ms", 1),
    ("start to loaded, 1 MB page, click +20 ms (program)", "big", moment("loaded"), LOADED_GOAL, "ms", 1),
    ("start to loaded, 1 MB page, click +20 ms (beacon)", "big", beacon, LOADED_GOAL, "ms", 1),
    ("key echo: key at +10 ms to its character drawn", "echo", echo, None, "ms", 1),
]
MEMORY_ROWS = [
    ("Pss_Anon of the process tree, small page", "start", field("pss_anon_kb"), MEMORY_GOAL),
    ("Pss_Anon of the process tree, 1 MB page", "big", field("pss_anon_kb"), MEMORY_GOAL),
    ("USS of the process tree, small page", "start", field("uss_kb"), None),
    ("USS of the process tree, 1 MB page", "big", field("uss_kb"), None),
    ("PSS of the process tree, small page", "start", field("pss_kb"), None),
    ("PSS of the process tree, 1 MB page", "big", field("pss_kb"), None),
    ("peak RSS of the main process, small page", "start", field("hwm_kb"), None),
    ("peak RSS of the main process, 1 MB page", "big", field("hwm_kb"), None),
]


class Kind:
    """One kind of cold pair: its page, the programs' options, and the pairs counted."""

    def __init__(self, name, page, args, low, high, memory=False, keyboard=False):
        self.name, self.page, self.args = name, page, args
        self.low, self.high = low, high
        self.memory, self.keyboard = memory, keyboard
        self.pairs = []  # [{program: record}]
        self.tries = 0

    def values(self, program, get):
        return [get(pair[program]) for pair in self.pairs]

    def goal_rows(self):
        rows = [(get, goal) for _, kind, get, goal, _, _ in COLD_ROWS if kind == self.name]
        rows += [(get, goal) for _, kind, get, goal in MEMORY_ROWS if kind == self.name]
        return [(get, goal) for get, goal in rows if goal is not None]

    def decided(self, rounds=1000):
        for get, goal in self.goal_rows():
            _, low, high = ratio_interval(self.values("bare", get), self.values("shell", get),
                                          rounds=rounds)
            if verdict(low, high, goal) == "not decided":
                return False
        # Decided on a quick bootstrap, confirmed on the table's own.
        return rounds == 4000 or self.decided(4000)

    def done(self):
        n = len(self.pairs)
        # A kind whose runs keep failing ends too, rather than run for ever.
        return (n >= self.high or self.tries > self.high + 10
                or (n >= self.low and self.decided()))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default="build/dev", help="the build folder (build/dev)")
    parser.add_argument("--pairs", type=int, default=20,
                        help="counted cold pairs of each kind at least (20)")
    parser.add_argument("--max-pairs", type=int, default=60,
                        help="counted cold pairs of a kind at most, while a goal is not decided"
                        " (60)")
    parser.add_argument("--echo-pairs", type=int, default=12, help="pairs of key echo runs (12)")
    parser.add_argument("--warm", type=int, default=30,
                        help="counted navigations of each warm process (30)")
    parser.add_argument("--warm-pairs", type=int, default=20,
                        help="pairs of warm processes at least (20)")
    parser.add_argument("--max-warm-pairs", type=int, default=60,
                        help="pairs of warm processes at most, while warm is not decided (60)")
    parser.add_argument("--growth", type=int, default=1000, help="navigations of the growth")
    parser.add_argument("--windows", default="1,10,100",
                        help="the counts of page windows at which memory is read (1,10,100)")
    parser.add_argument("--peer-runs", type=int, default=10,
                        help="counted cold runs of the peer (10)")
    parser.add_argument("--only", default="",
                        help="a comma list of: start,user,big,echo (or cold for all four),"
                        " warm,growth,windows")
    parser.add_argument("--no-peer", action="store_true",
                        help="leave the peer (%s) out" % PEER)
    options = parser.parse_args()

    build = os.path.join(ROOT, options.build) if not os.path.isabs(options.build) else options.build
    programs = {"bare": os.path.join(build, "bench", "bare"),
                "shell": os.path.join(build, "bench", "driver")}
    for exe in programs.values():
        if not os.access(exe, os.X_OK):
            print("bench: %s is missing; build the bench targets first (make bench)" % exe,
                  file=sys.stderr)
            return 1
    everything = {"start", "user", "big", "echo", "warm", "growth", "windows"}
    parts = set(options.only.split(",")) if options.only else set(everything)
    if "cold" in parts:
        parts |= {"start", "user", "big", "echo"}
    if not parts & everything:
        print("bench: --only names none of %s" % ", ".join(sorted(everything)), file=sys.stderr)
        return 1
    window_counts = sorted({int(n) for n in options.windows.split(",") if n.strip()})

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

    def record(rec):
        out.write(json.dumps(rec) + "\n")
        out.flush()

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
        record(rec)
        if not rec["ok"]:
            print("bench: run %s of %s did not finish: %s" % (rid, program, rec.get("problems")),
                  file=sys.stderr)
        return rec

    base = server.base
    started = time.monotonic()
    windows = Windows()
    keyboard = Keyboard() if "echo" in parts else None
    if keyboard and not keyboard.display:
        print("bench: no XTest keyboard (libX11, libXtst); the key echo is left out",
              file=sys.stderr)
        parts.discard("echo")
    peer = None if options.no_peer else shutil.which(PEER)
    peer_home = tempfile.mkdtemp(prefix="bench-peer-") if peer else None

    def peer_run():
        run_id[0] += 1
        rid = str(run_id[0])
        log.write("---- run %s: %s (the peer)\n" % (rid, PEER))
        log.flush()
        r = PeerRun("%s/small?run=%s" % (base, rid), peer_home, server, rid, windows, log)
        rec = dict(r.record, run=int(rid), program=PEER, kind="start")
        record(rec)
        if not rec["ok"]:
            print("bench: run %s of %s did not finish" % (rid, PEER), file=sys.stderr)
        return rec

    # ---- Cold starts --------------------------------------------------------------------------
    kinds = [Kind("start", "small", [], options.pairs, options.max_pairs, memory=True),
             Kind("user", "small", ["--gap", "300"], options.pairs, options.max_pairs),
             Kind("big", "big", [], options.pairs, options.max_pairs, memory=True),
             Kind("echo", "small", ["--echo"], options.echo_pairs, options.echo_pairs,
                  keyboard=True)]
    kinds = [k for k in kinds if k.name in parts]
    peers = []  # the peer's counted runs, small page
    peer_tries = 0
    active = list(kinds)
    while active:
        for k in active:
            # A B, then B A, each kind's first pair a warm-up: whatever the run before leaves
            # behind (the peer's ending, a page cache warmed) falls on both programs alike.
            order = ("bare", "shell") if k.tries % 2 == 0 else ("shell", "bare")
            args = k.args + ["%s/%s?run=RUN" % (base, k.page)]
            pair = {p: run(p, k.name, args, limit_s=60, memory_after_load=k.memory,
                           keyboard=keyboard if k.keyboard else None) for p in order}
            for r in pair.values():
                r["moments"]["managed"] = windows.first_managed(r["launch_ns"], set(r["pids"]))
            if k.tries > 0 and all(r["ok"] for r in pair.values()):
                k.pairs.append(pair)
            k.tries += 1
            if k.name == "start" and peer and len(peers) < options.peer_runs:
                r = peer_run()  # its first run, with the warm-up pair, makes its profile
                if peer_tries > 0 and r["ok"]:
                    peers.append(r)
                peer_tries += 1
        active = [k for k in active if not k.done()]
        print("bench: cold pairs %s (%.0f s)" % (", ".join(
            "%s %d%s" % (k.name, len(k.pairs), "" if k in active else " done") for k in kinds),
            time.monotonic() - started), file=sys.stderr)
    windows.close()

    # ---- Warm navigations ---------------------------------------------------------------------
    warm = []  # [(bare's navigations, shell's navigations)], one pair of processes each
    if "warm" in parts:
        args = ["--navigations", str(options.warm + SKIP),
                "%s/a?run=RUN" % base, "%s/b?run=RUN" % base]
        tries = 0
        while len(warm) < options.max_warm_pairs and tries < options.max_warm_pairs + 10:
            # A B, then B A: a drift of the machine over the pairs falls on both alike.
            order = ("bare", "shell") if tries % 2 == 0 else ("shell", "bare")
            tries += 1
            pair = {program: run(program, "warm", args, limit_s=120) for program in order}
            if all(r["ok"] for r in pair.values()):
                warm.append((pair["bare"]["navs"][SKIP:], pair["shell"]["navs"][SKIP:]))
            if len(warm) >= options.warm_pairs:
                _, low, high = grouped_ratio_interval(warm)
                if verdict(low, high, WARM_GOAL) != "not decided":
                    break
        print("bench: warm pairs %d (%.0f s)" % (len(warm), time.monotonic() - started),
              file=sys.stderr)

    # ---- Growth -------------------------------------------------------------------------------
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

    # ---- Page windows -------------------------------------------------------------------------
    page_windows = {}  # "shell", "bare", "falkon tabs", "falkon windows" -> record
    if "windows" in parts and window_counts:
        for program in ("bare", "shell"):
            opened = {}

            def open_windows(r, opened=opened):
                opened.update(Opener(server, str(run_id[0]), window_counts).open(r.proc.pid))

            rec = run(program, "windows", ["--end-limit", "900000", "%s/win?run=RUN" % base],
                      limit_s=900, after_done=open_windows)
            rec["windows"] = opened
            record(dict(opened, run=rec["run"], program=program, kind="windows-opened"))
            if rec["ok"] and "stuck" not in opened:
                page_windows[program] = opened
            else:
                print("bench: %s opened %s windows only" % (program, opened.get("stuck")),
                      file=sys.stderr)
        if peer:
            for name, query in (("tabs", ""), ("windows", "&popup")):
                run_id[0] += 1
                rid = str(run_id[0])
                log.write("---- run %s: %s, page windows in %s\n" % (rid, PEER, name))
                log.flush()
                rec = peer_windows(PEER, "%s/win?run=%s%s" % (base, rid, query), peer_home,
                                   server, rid, window_counts, log,
                                   peer_environment(peer_home))
                record(dict(rec, run=int(rid), program=PEER, kind="windows-" + name))
                if rec["ok"]:
                    page_windows["%s %s" % (PEER, name)] = rec
                else:
                    print("bench: %s opened %s %s only" % (PEER, rec.get("stuck"), name),
                          file=sys.stderr)
    if peer_home:
        shutil.rmtree(peer_home, ignore_errors=True)

    # ---- The table ----------------------------------------------------------------------------
    table = Table()
    table.say("Quenzar1 bench: the shell (bench/driver) against the bare engine view (bench/bare)")
    table.say("build %s (%s); cold pairs interleaved A B / B A after a warm-up pair; medians"
              " [min-max]; ratio: the median of the pairs' ratios, with its 95%% bootstrap"
              " interval; n: pairs; +20 ms: 20 ms after the window is shown" % (
                  options.build, build_type))
    table.say()
    table.header()
    by_name = {k.name: k for k in kinds}
    for name, kind, get, goal, unit, scale in COLD_ROWS:
        if kind in by_name:
            k = by_name[kind]
            table.figure(name, k.values("bare", get), k.values("shell", get), goal, unit, scale)
    if warm:
        table.grouped("warm navigation, %d in each process" % options.warm, warm, WARM_GOAL,
                      "ms")
    for name, kind, get, goal in MEMORY_ROWS:
        if kind in by_name:
            k = by_name[kind]
            table.figure(name, k.values("bare", get), k.values("shell", get), goal, "MB",
                         1 / 1024)
    # The goal is the shell's; the bare's growth is told beside it.
    for program in ("bare", "shell"):
        table.growth(program, growth.get(program, []), GROWTH_GOAL if program == "shell" else None)
    if "echo" in by_name and by_name["echo"].pairs:
        k = by_name["echo"]
        table.say()
        table.echo_note([r[p] for r in k.pairs for p in ("bare", "shell")])
    if "start" in by_name:
        small = {p: [pair[p] for pair in by_name["start"].pairs] for p in ("bare", "shell")}
        table.say()
        table.phases(small)
        table.say()
        table.by_part("USS", "uss_kb_by_kind", small)
        table.by_part("Pss_Anon", "pss_anon_kb_by_kind", small)
        table.say()
        if not peers:
            table.say("peer: %s did not run (%s); make bench installs it" % (
                PEER, "left out" if options.no_peer else "not installed or no run finished"))
        else:
            small[PEER] = peers
            table.peer(PEER, peer_version(), small, [
                ("start to window managed by the window manager", "ms", 1.0,
                 lambda r: r["moments"].get("managed")),
                ("start to loaded, small page (beacon)", "ms", 1.0, beacon),
                ("Pss_Anon of the process tree 1 s after load", "MB", 1 / 1024,
                 field("pss_anon_kb")),
                ("USS of the process tree 1 s after load", "MB", 1 / 1024, field("uss_kb")),
            ])
    if page_windows:
        table.say()
        table.page_windows(page_windows, window_counts, "shell", "%s windows" % PEER)
    table.say()
    pictures = plot(results, stamp, {("small", p): small[p] for p in ("bare", "shell")}
                    if "start" in by_name else {}, growth)
    elapsed = time.monotonic() - started
    table.say("records: %s (%.0f s)" % (os.path.relpath(out.name, ROOT), elapsed))
    for picture in pictures:
        table.say("picture: %s" % os.path.relpath(picture, ROOT))
    print()
    print("\n".join(table.lines))
    with open(os.path.join(results, stamp + ".txt"), "w") as f:
        f.write("\n".join(table.lines) + "\n")
    for row in table.rows:
        out.write(json.dumps(dict(row, kind="summary")) + "\n")
    out.close()
    server.shutdown()
    return 0


if __name__ == "__main__":
    sys.exit(main())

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

Each ratio is the median of the pairs' ratios (the cold runs of both programs are interleaved,
A B then B A, so run i of each is a pair; a warm pair is a pair of processes) with a 95%
confidence interval from a bootstrap over the pairs; a goal is "ok" when the whole interval
meets it, "MISSED" when none of it does, and "not decided" otherwise.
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

from report import Table, plot
from runs import PEER, PeerRun, Run, Server, Windows, peer_version

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# Goals: the shell's figure against the bare view's.
WINDOW_GOAL = 0.90
LOADED_GOAL = 1.03
WARM_GOAL = 1.05
MEMORY_GOAL = 1.02
GROWTH_GOAL = 0.05

WARM_PAIRS = 6  # pairs of processes for the warm navigations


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
    table = Table()
    table.say("Quenzar1 bench: the shell (bench/driver) against the bare engine view (bench/bare)")
    table.say("build %s (%s); %d counted cold runs each, interleaved A B / B A after a warm-up"
              " pair; medians [min-max]; ratio: the median of the pairs' ratios, with its 95%% bootstrap interval" % (
                  options.build, build_type, options.runs))
    table.say()
    table.header("figure", "bare", "shell", "ratio [95% interval]", "goal")

    def moments(page, program, word):
        return [r["moments"].get(word) for r in cold.get((page, program), [])]

    def field(page, program, key):
        return [r.get("memory", {}).get(key) for r in cold.get((page, program), [])]

    if cold:
        table.figure("start to window shown", moments("small", "bare", "shown"),
                     moments("small", "shell", "shown"), WINDOW_GOAL, "ms")
        for page, label in (("small", "small page"), ("big", "1 MB page")):
            table.figure("start to page loaded, %s (program)" % label,
                         moments(page, "bare", "loaded"), moments(page, "shell", "loaded"),
                         LOADED_GOAL, "ms")
            table.figure("start to page loaded, %s (beacon)" % label,
                         [r.get("beacon") for r in cold.get((page, "bare"), [])],
                         [r.get("beacon") for r in cold.get((page, "shell"), [])], LOADED_GOAL,
                         "ms")
    if warm:
        table.grouped("warm navigation, %d in each of %d process pairs" % (options.warm, len(warm)),
                      warm, WARM_GOAL, "ms")
    if cold:
        for page, label in (("small", "small page"), ("big", "1 MB page")):
            table.figure("USS of the process tree 1 s after load, %s" % label,
                         field(page, "bare", "uss_kb"), field(page, "shell", "uss_kb"),
                         MEMORY_GOAL, "MB", 1 / 1024)
            table.figure("Pss_Anon of the process tree, %s" % label,
                         field(page, "bare", "pss_anon_kb"), field(page, "shell", "pss_anon_kb"),
                         MEMORY_GOAL, "MB", 1 / 1024)
            table.figure("PSS of the process tree, %s" % label, field(page, "bare", "pss_kb"),
                         field(page, "shell", "pss_kb"), None, "MB", 1 / 1024)
            table.figure("peak RSS of the main process, %s" % label,
                         field(page, "bare", "hwm_kb"), field(page, "shell", "hwm_kb"), None,
                         "MB", 1 / 1024)
    for program in ("bare", "shell"):
        table.growth(program, growth.get(program, []), GROWTH_GOAL)
    if cold:
        small = {p: cold.get(("small", p), []) for p in ("bare", "shell")}
        table.say()
        table.phases(small)
        table.say()
        table.uss_by_kind(small)
    if cold and (peers or options.no_peer is False):
        table.say()
        if not peers:
            table.say("peer: %s did not run (%s); make bench installs it" % (
                PEER, "left out" if options.no_peer else "not installed or no run finished"))
        else:
            small[PEER] = peers
            table.peer(PEER, peer_version(), small, [
                ("start to window managed by the window manager", "ms", 1.0,
                 lambda r: r["moments"].get("managed")),
                ("start to page loaded, small page (beacon)", "ms", 1.0, lambda r: r.get("beacon")),
                ("USS of the process tree 1 s after load", "MB", 1 / 1024,
                 lambda r: r.get("memory", {}).get("uss_kb")),
                ("Pss_Anon of the process tree", "MB", 1 / 1024,
                 lambda r: r.get("memory", {}).get("pss_anon_kb")),
            ])
    table.say()
    pictures = plot(results, stamp, cold, growth)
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

"""The bench's table: one row a figure with the medians, the ratio and its interval, the goal and
the verdict; the growth, the start-up phases, the memory by part and the peer beside them; and
gnuplot pictures of the cold moments and the growth."""

import math
import os
import shutil
import statistics
import subprocess

from stats import grouped_ratio_interval, pairs_needed, ratio_interval, slope, spread, verdict

ROW = "%-58s %-20s %-20s %-21s %3s  %s"


def fmt(s, unit):
    if not s:
        return "-"
    p = 0 if unit == "MB" else 1
    return "%.*f [%.*f-%.*f]" % (p, s[0], p, s[1], p, s[2])


class Table:
    """The rows (kept as records) and the lines of the printed table, in the order they were
    added."""

    def __init__(self):
        self.rows = []
        self.lines = []

    def say(self, line=""):
        self.lines.append(line)

    def header(self):
        self.say(ROW % ("figure", "bare", "shell", "ratio [95% interval]", "n", "goal"))

    def _ratio_row(self, name, unit, bare, shell, n, ratio, low, high, goal):
        row = {"figure": name, "unit": unit, "bare": spread(bare), "shell": spread(shell),
               "pairs": n, "ratio": ratio, "interval": [low, high], "goal": goal,
               "verdict": verdict(low, high, goal)}
        goal_text = "-" if goal is None else "<= %.2f %s" % (goal, row["verdict"])
        if row["verdict"] == "not decided":
            needed = row["pairs_needed"] = pairs_needed(n, ratio, low, high, goal)
            goal_text += (", the ratio is on the goal" if needed == math.inf
                          else ", about %d more pairs" % (needed - n))
        self.rows.append(row)
        ratio_text = "-" if ratio is None else "%.3f [%.3f-%.3f]" % (ratio, low, high)
        self.say(ROW % (name + " (%s)" % unit, fmt(row["bare"], unit), fmt(row["shell"], unit),
                        ratio_text, n, goal_text))
        return row

    def figure(self, name, bare, shell, goal, unit, scale=1.0):
        """A row of one value a run, run i of both programs a pair."""
        bare = [None if v is None else v * scale for v in bare]
        shell = [None if v is None else v * scale for v in shell]
        n = sum(1 for b, s in zip(bare, shell) if b is not None and s is not None)
        ratio, low, high = ratio_interval(bare, shell)
        return self._ratio_row(name, unit, bare, shell, n, ratio, low, high, goal)

    def grouped(self, name, pairs, goal, unit):
        """A row of many values a run, [(bare's values, shell's values)] a pair of runs."""
        bare = [v for b, _ in pairs for v in b]
        shell = [v for _, s in pairs for v in s]
        ratio, low, high = grouped_ratio_interval(pairs)
        return self._ratio_row(name, unit, bare, shell, len(pairs), ratio, low, high, goal)

    def growth(self, program, points, goal):
        """points: [(navigation, memory)] of one run."""
        if len(points) < 2:
            return
        first, last = points[0], points[-1]
        per_nav = slope([(n, m["uss_kb"]) for n, m in points])
        # Against the marks' median, which one odd mark does not move either.
        change = per_nav * (last[0] - first[0]) / statistics.median(m["uss_kb"] for _, m in points)
        met = None if goal is None else "ok" if change < goal else "MISSED"
        self.rows.append({"figure": "growth", "program": program, "marks": [
            [n, m["uss_kb"], m["pss_anon_kb"]] for n, m in points], "slope_kb": per_nav,
            "growth": change, "goal": goal, "verdict": met})
        self.say(ROW % (
            "growth, USS slope over navigations %d-%d, %s" % (first[0], last[0], program),
            "%.0f -> %.0f MB" % (first[1]["uss_kb"] / 1024, last[1]["uss_kb"] / 1024),
            "%.1f kB a navigation" % per_nav, "%+.1f%%" % (change * 100), "",
            "-" if goal is None else "< %d%% %s" % (goal * 100, met)))

    def phases(self, records):
        """records: program -> its cold runs of the small page."""
        names = ["main", "application", "services", "window made"]
        self.say("start-up, small page, ms from the launch (medians): " + ", ".join(names)
                 + ", shown, go, loaded")
        for program in ("bare", "shell"):
            recs = records.get(program, [])
            values = [statistics.median(r.get("phases", {}).get(n, float("nan")) for r in recs)
                      for n in names]
            values += [statistics.median(r["moments"].get(w, float("nan")) for r in recs)
                       for w in ("shown", "go", "loaded")]
            self.say("  %-6s %s" % (program, "  ".join("%.1f" % v for v in values)))

    def echo_note(self, records):
        sent = [r["moments"]["key"] - r["moments"]["shown"] for r in records
                if "key" in r["moments"] and "shown" in r["moments"]]
        if sent:
            self.say("key echo: the key (XTest, on the bench's desktop) went to the X server"
                     " %.1f ms after the window was shown (median), into the address box (the"
                     " bare: a line edit above its view)" % statistics.median(sent))

    def by_part(self, label, key, records):
        self.say("%s by part of the process tree, small page, MB (medians)" % label)
        for program in ("bare", "shell"):
            recs = [r for r in records.get(program, []) if key in r.get("memory", {})]
            kinds = sorted({k for r in recs for k in r["memory"][key]})
            self.say("  %-6s %s" % (program, "  ".join(
                "%s %.1f" % (k, statistics.median(
                    r["memory"][key].get(k, 0) for r in recs) / 1024)
                for k in kinds)))

    def peer(self, name, version, records, figures):
        """records: program -> runs of the small page, the peer's among them; figures: (name,
        unit, scale, get) for each row."""
        self.say("For information, not a goal: %s %s on Qt 5's engine, a private window of its own"
                 " on the same desktop, small page, %d counted runs interleaved with the pairs;"
                 " moments seen from outside" % (name, version, len(records[name])))
        self.say(ROW % ("figure", "bare", "shell", name, "", name + "/bare"))
        for figure, unit, scale, get in figures:
            spreads = {p: spread([None if v is None else v * scale
                                  for v in (get(r) for r in runs)])
                       for p, runs in records.items()}
            ratio = (spreads[name][0] / spreads["bare"][0]
                     if spreads[name] and spreads["bare"] and spreads["bare"][0] else None)
            self.rows.append({"figure": figure, "kind": "peer", "unit": unit,
                              "medians": {p: v[0] if v else None for p, v in spreads.items()},
                              "peer_over_bare": ratio})
            self.say(ROW % (
                figure + " (%s)" % unit, fmt(spreads["bare"], unit), fmt(spreads["shell"], unit),
                fmt(spreads[name], unit), "", "-" if ratio is None else "%.2f" % ratio))

    def page_windows(self, records, counts, ours, theirs):
        """records: name -> what pagewindows.Opener measured; the goal: a window of ours costs
        no more of the tree's Pss_Anon than one of theirs."""
        if len(counts) < 2:
            return
        first, last = str(counts[-2]), str(counts[-1])
        span = counts[-1] - counts[-2]
        parts = ("program", "zygote", "renderer")
        self.say("page windows: a page opens each window with a click; one run each. Pss_Anon of"
                 " the process tree with %s windows open (MB); a window's cost from %s to %s"
                 " windows (MB)" % (" / ".join(map(str, counts)), first, last))
        self.say("  %-16s %-9s %-22s %8s %8s %8s %8s %9s %9s" % (
            "", "size", "tree", "program", "zygote", "renderer", "tree", "tree USS",
            "opened in"))
        cost = {}
        for name, rec in records.items():
            marks = rec["marks"]
            per = {p: (marks[last]["pss_anon_kb_by_kind"].get(p, 0)
                       - marks[first]["pss_anon_kb_by_kind"].get(p, 0)) / span / 1024
                   for p in parts}
            cost[name] = (marks[last]["pss_anon_kb"] - marks[first]["pss_anon_kb"]) / span / 1024
            uss = (marks[last]["uss_kb"] - marks[first]["uss_kb"]) / span / 1024
            self.rows.append({"figure": "page window", "program": name, "size": rec.get("size"),
                              "pss_anon_mb": {n: marks[str(n)]["pss_anon_kb"] / 1024
                                              for n in counts},
                              "per_window_mb": dict(per, tree=cost[name], tree_uss=uss),
                              "seconds": rec.get("seconds")})
            self.say("  %-16s %-9s %-22s %8.2f %8.2f %8.2f %8.2f %9.2f %8.1fs" % (
                name, rec.get("size", "?"),
                " / ".join("%.0f" % (marks[str(n)]["pss_anon_kb"] / 1024) for n in counts),
                per["program"], per["zygote"], per["renderer"], cost[name], uss,
                rec.get("seconds", 0)))
        if ours in cost and theirs in cost:
            met = "ok" if cost[ours] <= cost[theirs] else "MISSED"
            self.rows.append({"figure": "page window against the peer's", "ours": cost[ours],
                              "theirs": cost[theirs], "verdict": met})
            self.say("  goal: a page window costs the tree no more than a %s of the same size:"
                     " %.2f against %.2f MB, %s" % (theirs[:-1], cost[ours], cost[theirs], met))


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

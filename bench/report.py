"""The bench's table: one row a figure with the medians, the ratio and its interval, the goal and
the verdict; the growth, the start-up phases, the memory by part and the peer beside them; and
gnuplot pictures of the cold moments and the growth."""

import os
import shutil
import statistics
import subprocess

from stats import grouped_ratio_interval, ratio_interval, slope, spread, verdict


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

    def header(self, *columns):
        self.say("%-52s %-20s %-20s %-20s  %s" % columns)

    def _ratio_row(self, name, unit, bare, shell, ratio, low, high, goal):
        row = {"figure": name, "unit": unit, "bare": spread(bare), "shell": spread(shell),
               "ratio": ratio, "interval": [low, high], "goal": goal,
               "verdict": verdict(low, high, goal)}
        self.rows.append(row)
        goal_text = "-" if goal is None else "<= %.2f %s" % (goal, row["verdict"])
        ratio_text = "-" if ratio is None else "%.3f [%.3f-%.3f]" % (ratio, low, high)
        self.say("%-52s %-20s %-20s %-20s  %s" % (
            name + " (%s)" % unit, fmt(row["bare"], unit), fmt(row["shell"], unit), ratio_text,
            goal_text))
        return row

    def figure(self, name, bare, shell, goal, unit, scale=1.0):
        """A row of one value a run, run i of both programs a pair."""
        bare = [None if v is None else v * scale for v in bare]
        shell = [None if v is None else v * scale for v in shell]
        ratio, low, high = ratio_interval(bare, shell)
        return self._ratio_row(name, unit, bare, shell, ratio, low, high, goal)

    def grouped(self, name, pairs, goal, unit):
        """A row of many values a run, [(bare's values, shell's values)] a pair of runs."""
        bare = [v for b, _ in pairs for v in b]
        shell = [v for _, s in pairs for v in s]
        ratio, low, high = grouped_ratio_interval(pairs)
        return self._ratio_row(name, unit, bare, shell, ratio, low, high, goal)

    def growth(self, program, points, goal):
        """points: [(navigation, memory)] of one run."""
        if len(points) < 2:
            return
        first, last = points[0], points[-1]
        per_nav = slope([(n, m["uss_kb"]) for n, m in points])
        # Against the marks' median, which one odd mark does not move either.
        change = per_nav * (last[0] - first[0]) / statistics.median(m["uss_kb"] for _, m in points)
        met = "ok" if change < goal else "MISSED"
        self.rows.append({"figure": "growth", "program": program, "marks": [
            [n, m["uss_kb"], m["pss_anon_kb"]] for n, m in points], "slope_kb": per_nav,
            "growth": change, "goal": goal, "verdict": met})
        self.say("%-52s %-20s %-20s %-20s  %s" % (
            "memory growth, USS slope over navigations %d-%d, %s" % (first[0], last[0], program),
            "%.0f -> %.0f MB" % (first[1]["uss_kb"] / 1024, last[1]["uss_kb"] / 1024),
            "%.1f kB a navigation" % per_nav, "%+.1f%%" % (change * 100),
            "< %d%% %s" % (goal * 100, met)))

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

    def uss_by_kind(self, records):
        self.say("USS by part of the process tree, small page, MB (medians)")
        for program in ("bare", "shell"):
            recs = [r for r in records.get(program, []) if "uss_kb_by_kind" in
                    r.get("memory", {})]
            kinds = sorted({k for r in recs for k in r["memory"]["uss_kb_by_kind"]})
            self.say("  %-6s %s" % (program, "  ".join(
                "%s %.1f" % (k, statistics.median(
                    r["memory"]["uss_kb_by_kind"].get(k, 0) for r in recs) / 1024)
                for k in kinds)))

    def peer(self, name, version, records, figures):
        """records: program -> runs of the small page, the peer's among them; figures: (name,
        unit, scale, get) for each row."""
        self.say("For information, not a goal: %s %s on Qt 5's engine, a private window of its own"
                 " on the same desktop, small page, %d counted runs interleaved with the pairs;"
                 " moments seen from outside" % (name, version, len(records[name])))
        self.header("figure", "bare", "shell", name, name + "/bare")
        for figure, unit, scale, get in figures:
            spreads = {p: spread([None if v is None else v * scale
                                  for v in (get(r) for r in runs)])
                       for p, runs in records.items()}
            ratio = (spreads[name][0] / spreads["bare"][0]
                     if spreads[name] and spreads["bare"] and spreads["bare"][0] else None)
            self.rows.append({"figure": figure, "kind": "peer", "unit": unit,
                              "medians": {p: v[0] if v else None for p, v in spreads.items()},
                              "peer_over_bare": ratio})
            self.say("%-52s %-20s %-20s %-20s  %s" % (
                figure + " (%s)" % unit, fmt(spreads["bare"], unit), fmt(spreads["shell"], unit),
                fmt(spreads[name], unit), "-" if ratio is None else "%.2f" % ratio))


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

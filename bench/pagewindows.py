"""The cost of every window: a page opens windows one click at a time (a user's click, through
the X server, into the page of the window that has the focus), and the memory of the process
tree is read by part once 1, 10 and 100 are open. The peer does the same in tabs (the page asks
for a window of no size) and in windows (the page asks for one of 800 x 600)."""

import subprocess
import time

from memory import descendants, kill_all, memory


def active_window():
    """The geometry of the window that has the focus, as xdotool reads it: X, Y, WIDTH, HEIGHT."""
    out = subprocess.run(["xdotool", "getactivewindow", "getwindowgeometry", "--shell"],
                         capture_output=True, text=True).stdout
    fields = dict(line.split("=", 1) for line in out.split() if "=" in line)
    try:
        return {k: int(fields[k]) for k in ("X", "Y", "WIDTH", "HEIGHT")}
    except (KeyError, ValueError):
        return None


class Opener:
    """Opens windows from the page of run rid until counts[i] are open, reading the memory of
    the process tree at each count."""

    def __init__(self, server, rid, counts, settle_s=1.0, attempts=5, wait_s=2.0):
        self.server, self.rid, self.counts = server, rid, counts
        self.settle_s, self.attempts, self.wait_s = settle_s, attempts, wait_s

    def loads(self):
        with self.server.lock:
            return len(self.server.beacons.get(self.rid, []))

    def open(self, pid):
        """Marks {count: memory}, the size of the last window and the seconds it took; the first
        page, in the program's main window, loaded already."""
        result = {"marks": {}, "clicks": 0, "missed": 0}
        first = self.loads()
        started = time.monotonic()
        for count in self.counts:
            while self.loads() - first < count:
                if not self._one_more(result):
                    result["stuck"] = self.loads() - first
                    return result
            result["seconds"] = time.monotonic() - started
            time.sleep(self.settle_s)
            result["marks"][str(count)] = memory(pid)
            g = active_window()
            result["size"] = "%dx%d" % (g["WIDTH"], g["HEIGHT"]) if g else "?"
        return result

    def _one_more(self, result):
        before = self.loads()
        for attempt in range(self.attempts):
            g = active_window()
            if g:
                # A third in from the top left: the page area in every window here, below the
                # peer's toolbars; a little aside on each new attempt.
                x = g["X"] + g["WIDTH"] // 3 + 9 * attempt
                y = g["Y"] + g["HEIGHT"] // 3
                subprocess.run(["xdotool", "mousemove", str(x), str(y), "click", "1"])
                result["clicks"] += 1
            deadline = time.monotonic() + self.wait_s
            while time.monotonic() < deadline:
                if self.loads() > before:
                    return True
                time.sleep(0.005)
            result["missed"] += 1
        return False


def peer_windows(peer, url, home, server, rid, counts, log, env, limit_s=120):
    """The peer opens url in a window made 800 x 600, then its page opens the rest."""
    proc = subprocess.Popen([peer, "--no-remote", "--private-browsing", "--no-extensions", url],
                            stdin=subprocess.DEVNULL, stdout=log, stderr=log, env=env)
    opener = Opener(server, rid, counts)
    record = {"ok": False}
    deadline = time.monotonic() + limit_s
    while time.monotonic() < deadline and proc.poll() is None and not opener.loads():
        time.sleep(0.01)
    if opener.loads():
        subprocess.run(["xdotool", "getactivewindow", "windowsize", "800", "600"],
                       capture_output=True)
        time.sleep(0.5)
        record.update(opener.open(proc.pid))
        record["ok"] = "stuck" not in record and len(record["marks"]) == len(counts)
    tree = descendants(proc.pid)
    proc.terminate()
    try:
        proc.wait(timeout=20)
    except subprocess.TimeoutExpired:
        kill_all(tree)
        proc.wait(timeout=20)
    kill_all(tree[1:])
    return record

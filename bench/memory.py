"""Memory of a process tree, read from /proc: each process's smaps_rollup, summed over the
program and all its descendants (the engine's helper processes)."""

import os
import signal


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

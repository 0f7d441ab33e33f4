"""Memory of a process tree, read from /proc: each process's smaps_rollup, summed over the
program and all its descendants (the engine's helper processes), and by part of the tree.

Pss_Anon is what the tree costs the machine in memory only it can use: its anonymous pages
(heap, the engine's buffers), each shared page divided among the processes that map it. USS
(Private_Clean + Private_Dirty) and PSS also count the pages of the shared libraries, and those
depend on the neighbours: a library page is private, and counted whole, only while no other
process on the machine maps that library."""

import os
import signal


def descendants(pid):
    """The process and all its descendants, parents before their children."""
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
        p = todo.pop(0)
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


def part(cmdline, comm, parent_part=None):
    """The part of the tree a process is, from its /proc/PID/cmdline and /proc/PID/comm: the
    engine's helpers (QtWebEngineProcess) name theirs with --type= (zygote, renderer, gpu-process,
    utility), anything else is the program. A helper rewrites its process title once it runs,
    its arguments joined by spaces in one string, so the words are split at spaces as well as at
    NULs. The zygote forks the renderers: its child is a renderer, also while it still shows the
    zygote's command line; a helper that names no type is the engine's all the same."""
    for word in cmdline.replace(b"\0", b" ").split():
        if word.startswith(b"--type="):
            own = word[len(b"--type="):].decode(errors="replace")
            return "renderer" if own == "zygote" and parent_part in ("zygote", "renderer") else own
    if parent_part in ("zygote", "renderer"):
        return "renderer"
    return "engine" if comm.startswith("QtWebEngineProc") else "program"


def kind(pid, parent_kind=None):
    """The part of the tree the process pid is (part()), or "gone"."""
    try:
        with open("/proc/%d/cmdline" % pid, "rb") as f:
            cmdline = f.read()
        with open("/proc/%d/comm" % pid) as f:
            comm = f.read().strip()
    except OSError:
        return "gone"
    return part(cmdline, comm, parent_kind)


def parent(pid):
    try:
        with open("/proc/%d/stat" % pid) as f:
            stat = f.read()
    except OSError:
        return None
    return int(stat[stat.rindex(")") + 2:].split()[1])


def memory(pid):
    pairs = [(p, r) for p, r in ((p, rollup(p)) for p in descendants(pid)) if r]
    rollups = [r for _, r in pairs]
    total = lambda *names: sum(r.get(n, 0) for r in rollups for n in names)
    kinds, uss_by_kind, pss_anon_by_kind = {}, {}, {}
    for p, r in pairs:
        k = kinds[p] = kind(p, kinds.get(parent(p)))
        uss_by_kind[k] = uss_by_kind.get(k, 0) + r.get("Private_Clean", 0) + r.get(
            "Private_Dirty", 0)
        pss_anon_by_kind[k] = pss_anon_by_kind.get(k, 0) + r.get("Pss_Anon", 0)
    return {
        "uss_kb": total("Private_Clean", "Private_Dirty"),
        "uss_kb_by_kind": uss_by_kind,
        "pss_anon_kb_by_kind": pss_anon_by_kind,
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

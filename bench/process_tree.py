"""A running program's process tree as /proc shows it, and the processor time
it has used: what the end-to-end scripts (bench/window/startup_e2e.sh,
bench/preview/typing_e2e.sh) measure. Processes that end while they are read
are left out."""
import os

TICK = os.sysconf("SC_CLK_TCK")


def tree(pid):
    """`pid` and every process below it."""
    pids, stack = [], [pid]
    while stack:
        p = stack.pop()
        pids.append(p)
        # A child belongs to the thread that started it (WebEngine's helpers
        # can be started by a thread other than the main one).
        try:
            tasks = os.listdir(f"/proc/{p}/task")
        except OSError:
            continue
        for t in tasks:
            try:
                with open(f"/proc/{p}/task/{t}/children") as f:
                    stack += [int(c) for c in f.read().split()]
            except OSError:
                pass
    return pids


def stat_ticks(path):
    """User and system time, in clock ticks, of a /proc stat file (a process's
    or a thread's)."""
    with open(path) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])


def cpu_seconds(pid):
    """Processor seconds the whole tree below `pid` has used."""
    total = 0
    for p in tree(pid):
        try:
            total += stat_ticks(f"/proc/{p}/stat")
        except OSError:
            pass
    return total / TICK

"""A running program's process tree as /proc shows it, and the processor time
it has used: what the end-to-end scripts (bench/window/startup_e2e.sh,
bench/preview/typing_e2e.sh) measure. Processes that end while they are read
are left out of the tree; their processor time stays in the sums."""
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


# The ticks each process of a tree was last seen with, by the tree's root, the
# process and its start time (process ids are used again).
_seen = {}


def cpu_seconds(pid):
    """Processor seconds the whole tree below `pid` has used. A process that
    ended since an earlier call keeps counting with the time it was last seen
    with: a WebEngine helper that goes away must not take its time out of the
    sum (a sum that falls looks like a quiet tree)."""
    seen = _seen.setdefault(pid, {})
    for p in tree(pid):
        try:
            with open(f"/proc/{p}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        seen[(p, fields[19])] = int(fields[11]) + int(fields[12])
    return sum(seen.values()) / TICK


def process_kind(pid, root):
    """What a process of the tree is: "main" for the root, else the
    executable's name with its WebEngine process type ("QtWebEngineProcess
    renderer")."""
    if pid == root:
        return "main"
    try:
        with open(f"/proc/{pid}/cmdline", "rb") as f:
            args = f.read().split(b"\0")
    except OSError:
        return "?"
    kind = next((a[7:].decode() for a in args if a.startswith(b"--type=")), "")
    if kind == "zygote":
        # The zygote's children (the pages' renderers) keep its command line.
        try:
            with open(f"/proc/{pid}/stat") as f:
                parent = int(f.read().rsplit(")", 1)[1].split()[1])
        except OSError:
            parent = root
        if parent != root:
            kind = "renderer"
    name = os.path.basename(args[0].decode(errors="replace")) if args and args[0] else "?"
    return f"{name} {kind}".strip()


def memory_kib(pid):
    """(resident, proportional, private written) size of one process in KiB,
    from its smaps_rollup. The proportional size splits each shared page (the
    Qt and WebEngine libraries, fonts) between all the processes that map it,
    other programs' included, so it moves when they come and go. The private
    written size counts the pages this process alone holds and has written
    (Private_Dirty): what grows when it keeps more. The pages it alone holds
    but never wrote (Private_Clean: the program's own binary and libraries
    read from disk) are left out, as they move by tens of MiB when another
    instance of the program starts or ends on the machine and its pages of
    the binary become shared or private again. None when the process has
    ended."""
    sizes = {}
    try:
        with open(f"/proc/{pid}/smaps_rollup") as f:
            for line in f:
                key, _, rest = line.partition(":")
                if key in ("Rss", "Pss", "Private_Clean", "Private_Dirty"):
                    sizes[key] = int(rest.split()[0])
    except OSError:
        return None
    return sizes.get("Rss", 0), sizes.get("Pss", 0), sizes.get("Private_Dirty", 0)

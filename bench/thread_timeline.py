#!/usr/bin/env python3
"""What a running program does second by second: every second, the
processor time each thread of its process tree used in that second (the
busiest six) and the page faults of the main process so far. Shows what
still runs after the window is painted, and how much of it comes with fresh
memory (bench/page_fault_cost.py tells what a page costs here).

Usage: bench/thread_timeline.py PID [SECONDS]   (12 unless told)
  e.g. build-rel/bin/tallowpress & bench/thread_timeline.py $! 12
Run it right after starting the program: the first line covers the first
second."""
import glob
import os
import sys
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from process_tree import TICK, stat_ticks, tree  # noqa: E402


def page_faults(pid):
    try:
        with open(f"/proc/{pid}/stat") as f:
            return int(f.read().rsplit(")", 1)[1].split()[7])
    except OSError:
        return 0


def threads(root):
    """{thread's /proc folder: (label, ticks)} for every thread of the tree."""
    found = {}
    for pid in tree(root):
        owner = "main" if pid == root else str(pid)
        for folder in glob.glob(f"/proc/{pid}/task/*"):
            try:
                with open(f"{folder}/comm") as f:
                    found[folder] = (f"{owner}:{f.read().strip()}", stat_ticks(f"{folder}/stat"))
            except OSError:
                pass
    return found


root = int(sys.argv[1])
seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 12
start = time.monotonic()
before = {}
while time.monotonic() - start < seconds and os.path.exists(f"/proc/{root}"):
    time.sleep(1.0)
    now = threads(root)
    busy = sorted(((ticks - before.get(key, (label, 0))[1], label) for key, (label, ticks) in now.items()),
                  reverse=True)
    before = now
    used = ", ".join(f"{label} {ticks / TICK:.2f}" for ticks, label in busy[:6] if ticks > 0)
    print(f"{time.monotonic() - start:5.1f} s  main faults {page_faults(root):6d}  {used}", flush=True)

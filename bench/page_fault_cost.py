#!/usr/bin/env python3
"""What a fresh page of memory costs on this machine: maps 64 MiB of
anonymous memory, writes one byte in each page (each write is a page fault
that the system answers with a zeroed page) and prints the time per page.
On bare metal a page costs well under a microsecond; on some virtual machines
each fault is a trip through the hypervisor and costs tens of microseconds,
which then dominates any work that fills fresh memory (loading the chat
history, starting the program: bench_ai_conversations reports its page
count as page_faults). Run it next to a figure to read the figure.

Usage: bench/page_fault_cost.py [ROUNDS]   (5 unless told)"""
import mmap
import statistics
import sys
import time

SIZE = 64 << 20
PAGE = mmap.PAGESIZE

rounds = int(sys.argv[1]) if len(sys.argv) > 1 else 5
costs = []
for _ in range(rounds):
    area = mmap.mmap(-1, SIZE, flags=mmap.MAP_PRIVATE | mmap.MAP_ANONYMOUS)
    start = time.perf_counter()
    for offset in range(0, SIZE, PAGE):
        area[offset] = 1
    elapsed = time.perf_counter() - start
    area.close()
    costs.append(elapsed / (SIZE // PAGE) * 1e6)
print(f"fresh page: median {statistics.median(costs):.2f} µs (min {min(costs):.2f}, max {max(costs):.2f}) "
      f"over {rounds} rounds of {SIZE // PAGE} pages")

#!/usr/bin/env bash
# What every tab open behind the one typed into adds to each key, as a user
# meets it: the program under Xvfb, a 1 MB note in front of 0 or 29 small
# notes opened with it as tabs of one window, 200 keys typed at its end at
# seven a second (bench/preview/typing_e2e.sh), then the pointer moved onto a
# preview link and off it 20 times. Prints, for 1 and for 30 tabs: processor
# time per key of the whole process tree and of the main thread (above the
# idle rate), per move onto the link and off it, and the tree's memory.
#
# Usage: bench/window/tabs_e2e.sh [BUILD_DIR] [REPEATS]
#   Runs the two cases in turn REPEATS times (1 unless told); a Release build
#   gives the figures a user meets.
set -euo pipefail
build=${1:-build-rel}
repeats=${2:-1}
here=$(dirname "$0")
for run in $(seq 1 "$repeats"); do
    for tabs in 1 30; do
        echo "== $tabs tab(s), run $run"
        TABS=$tabs HOVER=${HOVER:-20} bash "$here/../preview/typing_e2e.sh" "$build" 1048576 7 sections 200 |
            grep -E "processor time per key|  main: main$|link hover|sum of the peaks|proportional size|key on screen|load average"
    done
done

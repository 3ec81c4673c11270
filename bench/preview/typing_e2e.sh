#!/usr/bin/env bash
# Typing as a user feels it: opens a 1 MB Markdown document (headings, lists,
# code blocks, tables, math, links) in the window under Xvfb, types 200
# characters at about 33 per second at its end, and measures how long after
# the last key the whole process tree (WebEngine helpers included) becomes
# idle, and the processor time spent per key.
#
# Usage: bench/preview/typing_e2e.sh [BUILD_DIR] [DOCUMENT_BYTES]
# Needs Xvfb, xdotool and python3. Prints figures; never fails on them.
set -euo pipefail

build=${1:-build-rel}
bytes=${2:-1048576}
app="$build/bin/tallowpress"
[[ -x "$app" ]] || { echo "no $app: build the tallowpress target first" >&2; exit 2; }

work=$(mktemp -d)
xvfb_pid=""
app_pid=""
cleanup() {
    [[ -n "$app_pid" ]] && kill "$app_pid" 2>/dev/null || true
    sleep 0.5
    [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# A deterministic document of about $bytes bytes.
python3 - "$work/doc.md" "$bytes" <<'PY'
import sys
path, size = sys.argv[1], int(sys.argv[2])
parts, n, total = [], 0, 0
while total < size:
    n += 1
    block = (
        f"## Section {n}\n\n"
        f"Paragraph {n} with *emphasis*, **strong text**, `inline code` and a [link](https://example.com/{n}). "
        f"Inline math $a_{n} = b^2 + c$ sits in the text.\n\n"
        f"- item one of {n}\n- item two with [another link](https://example.org/{n})\n  - nested item\n\n"
        f"1. first\n2. second\n\n"
        f"```python\ndef f{n}(x):\n    return x * {n}  # comment\n```\n\n"
        f"| Name | Value | Note |\n|---|---:|:---:|\n| a{n} | {n} | x |\n| b{n} | {n * 2} | y |\n\n"
        f"$$\n\\int_0^{{{n}}} x^2 \\, dx\n$$\n\n"
    )
    parts.append(block)
    total += len(block)
open(path, "w").write("".join(parts) + "End of the document.\n")
PY

display=:$((90 + RANDOM % 9))
Xvfb "$display" -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
sleep 1
export DISPLAY=$display
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache"
export QTWEBENGINE_CHROMIUM_FLAGS="${QTWEBENGINE_CHROMIUM_FLAGS:---disable-gpu}"
[[ $(id -u) == 0 ]] && export QTWEBENGINE_DISABLE_SANDBOX=1

"$app" "$work/doc.md" >"$work/app.log" 2>&1 &
app_pid=$!

# The 200 characters typed, at the document's end.
text=$(python3 -c "import sys; s='Typing a sentence at the end of the document, word after word. '; print((s*4)[:200], end='')")

python3 - "$app_pid" "$text" <<'PY'
import os, subprocess, sys, time

root = int(sys.argv[1])
text = sys.argv[2]
tick = os.sysconf("SC_CLK_TCK")

def tree(pid):
    pids, stack = [], [pid]
    while stack:
        p = stack.pop()
        pids.append(p)
        try:
            with open(f"/proc/{p}/task/{p}/children") as f:
                stack += [int(c) for c in f.read().split()]
        except OSError:
            pass
    return pids

def cpu_seconds(pids=None):
    total = 0
    for p in (pids if pids is not None else tree(root)):
        try:
            with open(f"/proc/{p}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            total += int(fields[11]) + int(fields[12])  # utime, stime
        except OSError:
            pass
    return total / tick

def wait_idle(quiet_window=0.3, threshold=0.05, limit=120):
    """Time until the tree used under `threshold` of one core over a window."""
    start = time.monotonic()
    samples = [(start, cpu_seconds())]
    while time.monotonic() - start < limit:
        time.sleep(0.05)
        now = time.monotonic()
        samples.append((now, cpu_seconds()))
        old = [s for s in samples if now - s[0] >= quiet_window]
        if old:
            t0, c0 = old[-1]
            if (samples[-1][1] - c0) / (now - t0) < threshold:
                return t0 - start
    return None

def xdotool(*args):
    subprocess.run(["xdotool", *args], check=True)

# Wait for the window and for the first render and page load to settle.
deadline = time.monotonic() + 60
while time.monotonic() < deadline:
    if subprocess.run(["xdotool", "search", "--name", "^doc"], capture_output=True).stdout.strip():
        break
    time.sleep(0.2)
time.sleep(2)
wait_idle(quiet_window=1.0, threshold=0.05)

# Into the editor (left half), at the end, one warm-up key so the measured
# typing starts from an editor that has already handled an edit, then settle.
xdotool("mousemove", "300", "400", "click", "1")
xdotool("key", "ctrl+End")
xdotool("key", "Return")
time.sleep(0.5)
wait_idle(quiet_window=1.0, threshold=0.05)

before = cpu_seconds()
before_main = cpu_seconds([root])
t_start = time.monotonic()
xdotool("type", "--delay", "55", text)
t_last_key = time.monotonic()
backlog = wait_idle()
after = cpu_seconds()
after_main = cpu_seconds([root])
typing_seconds = t_last_key - t_start
if backlog is None:
    print("the process tree did not become idle within 120 s")
else:
    print(f"keys: {len(text)} in {typing_seconds:.2f} s ({len(text) / typing_seconds:.1f} per second)")
    print(f"backlog after the last key: {backlog:.2f} s")
    per_key = (after - before) * 1000 / len(text)
    main_per_key = (after_main - before_main) * 1000 / len(text)
    print(f"processor time per key (whole tree): {per_key:.1f} ms "
          f"(program {main_per_key:.1f} ms, WebEngine helpers {per_key - main_per_key:.1f} ms)")
PY
load=$(cut -d' ' -f1-3 /proc/loadavg)
echo "document: $(stat -c %s "$work/doc.md") bytes; load average during the run: $load"

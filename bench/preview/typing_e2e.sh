#!/usr/bin/env bash
# Typing as a user feels it: opens a Markdown document (headings, lists, code
# blocks, tables, math, links; 1 MB unless told otherwise) in the window under
# Xvfb, measures how long the window takes to settle, types 200 characters at
# its end at a given rate, and measures how long after the last key the whole
# process tree (WebEngine helpers included) gets back to its idle rate, and the
# processor time spent per key, split by process and by thread. Typed slowly,
# the main thread's share of a key is about how long the key waits.
#
# The keys are typed through XTEST on an exact clock (bench/xtest_typer.py):
# key n goes at start + n / rate, and the rate measured is printed beside the
# figures. Each key's time until the editor's half of the screen showed it is
# measured too ("on screen"); keys that come faster than the editor shows them
# are counted from when each was sent.
#
# The "one-line" shape is one unbroken line of words with emphasis, code and
# links, without a line end: the keys go to the end of that line. The "words"
# shape is one unbroken line of plain words.
#
# The idle rate (a blinking caret costs a little) is measured before typing,
# so it is neither counted as backlog nor charged to the keys.
#
# The preview's updates while the keys came are counted from the program's
# log of them, with what each cost: a preview that held still until typing
# stopped costs little per key but updates once, after the last key, and
# must not pass for a cheap one. The longest time without an update from the
# first key to the last is printed too.
#
# The "embed-edit" shape is the "sections" document in a vault beside a short
# note, Pin: instead of typing, it measures the edit that embeds Pin at the
# document's end (bench/preview/embed_edit_e2e.py): the time until the preview
# shows the embed, and what every frame of the preview showed meanwhile.
#
# Usage: bench/preview/typing_e2e.sh [BUILD_DIR] [DOCUMENT_BYTES] [KEYS_PER_SECOND] [SHAPE] [KEYS]
#   SHAPE: "sections" (the default), "one-line", "words" or "embed-edit"; KEYS: 200 unless told.
#   VIEW=editor types with the editor alone on screen (Ctrl+1), the preview
#   hidden, to compare with.
#   LOG=FILE keeps the program's log (its preview updates with their costs)
#   there.
#   WARMUP=0 types no warm-up key: the keys are the first edit after the
#   document opened, as when a user opens a note and starts typing.
#   BUSY=N runs N busy processes (each an endless shell loop) beside the
#   program from before it starts until the figures are printed: a machine
#   other work keeps loaded, where an update costs many times what it does
#   on a quiet one.
#   TABS=N opens N - 1 small notes (a heading, a paragraph with a link and a
#   formula, a list, code and a table) as tabs of the same window before the
#   document, which is the tab shown: what every hidden tab adds to a key.
#   EMBEDS=with opens the document from a vault that holds three short notes
#   and embeds them: ![[Alpha]] after the first section, ![[Beta]] in the
#   middle one and ![[Gamma]] in the last one. EMBEDS=without opens the same
#   document from the same vault without the embeds, to compare with.
#   HOVER=N then moves the pointer onto a link of the preview and off it
#   again N times, two moves a second, and prints the processor time each
#   move onto the link and back costs the tree, above the idle rate.
#   PERF_DATA=FILE records the main thread's call stacks while the keys are
#   typed and until the tree is idle again (perf record -g, or PERF_ARGS, such
#   as "--call-graph dwarf -F 250" where frame pointers are missing), for
#   perf report.
# Needs Xvfb, xdotool and python3. Prints figures; never fails on them.
set -euo pipefail

build=${1:-build-rel}
bytes=${2:-1048576}
rate=${3:-33}
shape=${4:-sections}
keys=${5:-200}
app="$build/bin/tallowpress"
[[ -x "$app" ]] || { echo "no $app: build the tallowpress target first" >&2; exit 2; }

work=$(realpath "$(mktemp -d)")
xvfb_pid=""
app_pid=""
busy_pids=()
cleanup() {
    [[ -n "$app_pid" ]] && kill "$app_pid" 2>/dev/null || true
    for pid in "${busy_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    [[ -n "${LOG:-}" && -f "$work/app.log" ]] && cp "$work/app.log" "$LOG"
    sleep 0.5
    [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# The notes a document with embeds embeds, in the vault it is opened from.
embeds=${EMBEDS:-}
doc="$work/doc.md"
if [[ -n "$embeds" ]]; then
    mkdir -p "$work/vault"
    doc="$work/vault/doc.md"
    for name in Alpha Beta Gamma; do
        cat >"$work/vault/$name.md" <<MD
# $name

$name is a short note embedded in the document, with *emphasis*, a [link](https://example.com/$name) and \`code\`.

- first point of $name
- second point

\`\`\`python
print("$name")
\`\`\`
MD
    done
fi
if [[ $shape == embed-edit ]]; then
    # The vault holds the document and the note it comes to embed, nothing else.
    mkdir -p "$work/vault"
    doc="$work/vault/doc.md"
    printf '# Pin\n\nThe pinned note, ==marked== so that it is seen, with a [link](https://example.com/pin).\n' \
        >"$work/vault/Pin.md"
fi

# A deterministic document of about $bytes bytes.
python3 - "$doc" "$bytes" "$shape" "$embeds" <<'PY'
import random, sys
path, size, shape, embeds = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
if shape in ("one-line", "words"):
    words = ("the quick brown fox jumps over lazy dog markdown editor preview *emphasis* **strong** `code` "
             "[link](https://example.com) lorem ipsum dolor sit amet").split()
    if shape == "words":
        words = [w for w in words if w.isalpha()]
    pick = random.Random(7).choice
    out, total = [], 0
    while total < size:
        word = pick(words) + " "
        out.append(word)
        total += len(word)
    open(path, "w").write("".join(out)[:size].rstrip() + ".")
    sys.exit(0)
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
if embeds == "with":
    parts[0] += "![[Alpha]]\n\n"
    parts[len(parts) // 2] += "![[Beta]]\n\n"
    parts[-1] = parts[-1].replace("\n\n- item one", "\n\n![[Gamma]]\n\n- item one", 1)
open(path, "w").write("".join(parts) + "End of the document.\n")
PY

# The small notes opened as hidden tabs beside the document.
tabs=${TABS:-1}
notes=()
for n in $(seq 1 $((tabs - 1))); do
    note="$work/note$(printf %02d "$n").md"
    cat >"$note" <<MD
# Note $n

A short note with *emphasis*, a [link](https://example.com/note$n) and \$x_$n^2\$ in its text.

- first point of note $n
- second point

\`\`\`python
print($n)
\`\`\`

| Key | Value |
|---|---|
| n | $n |
MD
    notes+=("$note")
done

source "$(dirname "$0")/../xvfb.sh"
start_xvfb "$work"
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache"

# A returning user who has read this version's What's New: the first-run AI
# panel would take the editor's place, the welcome sheet would cover it.
version=$(sed -n 's/^project(tallowPress VERSION \([0-9]*\.[0-9]*\).*/\1/p' "$(dirname "$0")/../../CMakeLists.txt")
mkdir -p "$XDG_CONFIG_HOME/tallowPress/tallowPress"
printf '[General]\nhasCompletedOnboarding=true\nwhatsNewSeenVersion=%s\n' "$version" \
    >"$XDG_CONFIG_HOME/tallowPress/tallowPress/settings.ini"
# The document's vault open at the start, not the example vault of a first
# start, for a document with embeds and for the embed edit.
if [[ -n "$embeds" || $shape == embed-edit ]]; then
    printf 'exampleVaultInstalledV2=true\ntallowpress.vaultBookmark=@ByteArray(%s)\n' "$work/vault" \
        >>"$XDG_CONFIG_HOME/tallowPress/tallowPress/settings.ini"
fi

for _ in $(seq 1 "${BUSY:-0}"); do
    sh -c 'while :; do :; done' &
    busy_pids+=($!)
done

# The program logs each preview update (the page took a new page, and what
# it cost), so a preview that held still while the keys came is seen.
# Each line carries the time since the system started, the clock the keys
# are sent by.
QT_MESSAGE_PATTERN='%{time boot} %{if-category}%{category}: %{endif}%{message}' \
QT_LOGGING_RULES="tallowpress.preview.debug=true" "$app" "${notes[@]}" "$doc" >"$work/app.log" 2>&1 &
app_pid=$!

if [[ $shape == embed-edit ]]; then
    python3 "$(dirname "$0")/embed_edit_e2e.py" "$(dirname "$0")/.." "$app_pid" "$rate"
    echo "document: $(stat -c %s "$doc") bytes; load average during the run: $(cut -d' ' -f1-3 /proc/loadavg)"
    exit 0
fi

# The characters typed, at the document's end.
text=$(python3 -c "import sys; s='Typing a sentence at the end of the document, word after word. '; print((s*(1+$keys//60))[:$keys], end='')")

python3 - "$(dirname "$0")/.." "$app_pid" "$text" "$rate" "$shape" "${VIEW:-}" "$work/app.log" "${PERF_DATA:-}" "${WARMUP:-1}" "${HOVER:-0}" <<'PY'
import collections, os, re, signal, statistics, subprocess, sys, time

# The shared helpers of bench/, read without leaving compiled files there.
sys.dont_write_bytecode = True
sys.path.insert(0, sys.argv.pop(1))
import doc_window
from process_tree import TICK as tick, cpu_seconds as tree_cpu_seconds, process_kind, stat_ticks, tree
from xtest_typer import Typer

launched = time.monotonic()
root = int(sys.argv[1])
text = sys.argv[2]
rate = float(sys.argv[3])
shape = sys.argv[4]
view = sys.argv[5]
app_log = sys.argv[6]

update_times = []

def preview_updates():
    """The costs in ms of the preview's page updates logged so far, and of
    its renders; the times of the page updates (the monotonic clock's) go to
    update_times."""
    pages, renders = [], []
    update_times.clear()
    try:
        with open(app_log, errors="replace") as f:
            for line in f:
                found = re.search(r"tallowpress\.preview: (page updated|rendered) in (\d+) ms", line)
                if found:
                    (pages if found.group(1) == "page updated" else renders).append(int(found.group(2)))
                    if found.group(1) == "page updated":
                        stamp = re.match(r"\s*(\d+\.\d+) ", line)
                        update_times.append(float(stamp.group(1)) if stamp else None)
    except OSError:
        pass
    return pages, renders

perf_data = sys.argv[7]
warm_up = sys.argv[8] != "0"
hovers = int(sys.argv[9])

def cpu_seconds():
    return tree_cpu_seconds(root)

def process_name(pid):
    return process_kind(pid, root)

def thread_name(pid, tid):
    try:
        with open(f"/proc/{pid}/task/{tid}/comm") as f:
            name = f.read().strip()
    except OSError:
        return "?"
    return "main" if tid == pid else name

def split():
    """Processor ticks by (process, thread name), whole tree."""
    ticks = collections.Counter()
    for p in tree(root):
        try:
            tids = os.listdir(f"/proc/{p}/task")
        except OSError:
            continue
        pname = process_name(p)
        for t in tids:
            try:
                ticks[(pname, thread_name(p, int(t)))] += stat_ticks(f"/proc/{p}/task/{t}/stat")
            except OSError:
                pass
    return ticks

idle_seconds = []

def idle_rate(seconds):
    """Cores the tree uses while nothing happens (the caret blinks): the
    median of each second's rate (kept in idle_seconds), so that the last of
    the warm-up key's work (a collection in the page, memory given back)
    does not pass for what the caret costs."""
    t, c = time.monotonic(), cpu_seconds()
    for _ in range(int(seconds)):
        time.sleep(1)
        t1, c1 = time.monotonic(), cpu_seconds()
        idle_seconds.append((c1 - c) / (t1 - t))
        t, c = t1, c1
    return statistics.median(idle_seconds)

def wait_idle(baseline, quiet_window=0.3, margin=0.05, limit=120, start=None):
    """Time until the tree used no more than its idle rate (plus a margin)
    over a window, from `start` (now unless told)."""
    began = time.monotonic()
    start = began if start is None else start
    samples = [(began, cpu_seconds())]
    while time.monotonic() - began < limit:
        time.sleep(0.05)
        now = time.monotonic()
        samples.append((now, cpu_seconds()))
        old = [s for s in samples if now - s[0] >= quiet_window]
        if old:
            t0, c0 = old[-1]
            if (samples[-1][1] - c0) / (now - t0) < baseline + margin:
                return t0 - start
    return None

def xdotool(*args):
    subprocess.run(["xdotool", *args], check=True)

# Wait for the window and for the first render and page load to settle.
doc_window.wait_for_window()
time.sleep(2)
# Settled: well under a core's tenth, whatever the caret costs.
settled = wait_idle(0.0, quiet_window=1.0, margin=0.15, start=launched)
if settled is None:
    print("the window did not settle within 120 s of the start")
else:
    print(f"window settled {settled:.2f} s after the start")

# Into the editor (left half), at the end, one warm-up key so the measured
# typing starts from an editor that has already handled an edit, then settle.
xdotool("mousemove", "300", "400", "click", "1")
if view == "editor":
    xdotool("key", "ctrl+1")
xdotool("key", "ctrl+End")
# A line end would leave the long line of the one-line shapes behind.
if warm_up:
    xdotool("key", "Return" if shape == "sections" else "space")
# A pause in a large document is followed, two seconds on, by the program
# giving memory back, and the warm-up key's update may still be on its way:
# that is not what an idle caret costs. The idle rate is taken once the tree
# has used less than 5 % of a core for a second, second by second over five.
time.sleep(3.5)
wait_idle(0.0, quiet_window=1.0, margin=0.05)
baseline = idle_rate(5.0)

# The editor's text, below its bar, left of the middle: where a key shows.
editor_box = (40, 140, 700, 760)
typer = Typer()
perf = None
if perf_data:
    # The main thread alone (its thread id is the process's).
    perf = subprocess.Popen(["perf", "record", *os.environ.get("PERF_ARGS", "-g").split(), "-t", str(root),
                             "-o", perf_data],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(0.5)
before = cpu_seconds()
before_split = split()
pages_before, renders_before = preview_updates()
t_start = time.monotonic()
sent, shown = typer.type(text, rate, watch=editor_box)
t_last_key = sent[-1]
pages_typing, renders_typing = preview_updates()
typer.close()
backlog = wait_idle(baseline, start=t_last_key)
pages_after, renders_after = preview_updates()
t_end = time.monotonic()
if perf:
    perf.send_signal(signal.SIGINT)
    perf.wait()
after = cpu_seconds()
after_split = split()
keys = len(text)
measured = (keys - 1) / (sent[-1] - sent[0]) if keys > 1 else float("nan")
pace = f"[{measured:.2f} keys/s]"
print(f"keys: {keys} in {sent[-1] - sent[0]:.2f} s: {measured:.2f} per second measured, {rate:g} asked"
      + (", the preview hidden" if view == "editor" else ""))
print(f"idle rate before typing: {baseline * 1000:.1f} ms of processor time per second "
      f"(the median of {', '.join(f'{r * 1000:.0f}' for r in idle_seconds)})")
seen = sorted(s for s in shown if s is not None)
if seen:
    def at(q):
        return seen[min(len(seen) - 1, int(q * len(seen)))] * 1000
    print(f"key on screen: median {statistics.median(seen) * 1000:.1f} ms, p90 {at(0.9):.1f} ms, "
          f"max {seen[-1] * 1000:.1f} ms ({len(seen)} of {keys} keys seen) {pace}")
else:
    print(f"key on screen: no key seen {pace}")
typing_pages = pages_typing[len(pages_before):]
typing_renders = renders_typing[len(renders_before):]
if view != "editor":
    # A preview that follows the typing updates many times while the keys
    # come; one that held still updates once, after the last key.
    # The longest stretch without an update, from the first key to the last.
    stamps = [t for t in update_times if t is not None and sent[0] <= t <= sent[-1]]
    edges = [sent[0], *stamps, sent[-1]]
    longest = max(b - a for a, b in zip(edges, edges[1:]))
    print(f"preview updates while typing: {len(stamps)} in {sent[-1] - sent[0]:.1f} s "
          f"({len(stamps) / (sent[-1] - sent[0]):.2f} a second), the longest gap without one {longest:.2f} s {pace}")
    print(f"preview updates while typing: {len(typing_pages)} for {keys} keys "
          f"({len(typing_renders)} renders), {len(pages_after) - len(pages_typing)} after the last key"
          + (f"; cost per update: page median {statistics.median(typing_pages):.0f} ms, "
             f"render median {statistics.median(typing_renders):.0f} ms" if typing_pages and typing_renders else "")
          + f" {pace}")
if backlog is None:
    print(f"the process tree did not get back to its idle rate within 120 s {pace}")
else:
    print(f"backlog after the last key: {backlog:.2f} s {pace}")
spent = after - before
idle_share = baseline * (t_end - t_start)
print(f"processor time per key (whole tree): {spent * 1000 / keys:.1f} ms, "
      f"{(spent - idle_share) * 1000 / keys:.1f} ms above the idle rate {pace}")
delta = after_split - before_split
by_process = collections.Counter()
for (pname, _), t in delta.items():
    by_process[pname] += t
print(f"per key by process {pace}:")
for pname, t in by_process.most_common():
    print(f"  {t / tick * 1000 / keys:6.1f} ms  {pname}")
print("peak memory by process (resident, MB):")
peaks = []
for p in tree(root):
    try:
        with open(f"/proc/{p}/status") as f:
            hwm = next(int(l.split()[1]) for l in f if l.startswith("VmHWM:"))
    except (OSError, StopIteration):
        continue
    peaks.append((hwm / 1024, process_name(p)))
for mb, pname in sorted(peaks, reverse=True):
    if mb >= 20:
        print(f"  {mb:7.0f}  {pname}")
print(f"  {sum(mb for mb, _ in peaks):7.0f}  sum of the peaks")
# Resident sizes count the pages the processes share (the WebEngine library,
# fonts) once per process; the proportional size splits them between them.
proportional = 0
for p in tree(root):
    try:
        with open(f"/proc/{p}/smaps_rollup") as f:
            proportional += next(int(l.split()[1]) for l in f if l.startswith("Pss:"))
    except (OSError, StopIteration):
        continue
print(f"  {proportional / 1024:7.0f}  proportional size of the tree after typing (shared pages split)")
print(f"per key by thread (0.2 ms and up) {pace}:")
for (pname, tname), t in delta.most_common():
    ms = t / tick * 1000 / keys
    if ms >= 0.2:
        print(f"  {ms:6.1f} ms  {pname}: {tname}")


def find_link(box):
    """A point over a link the preview shows in `box`: above the first run
    of its underline (25 pixels or more of the theme's link colour in a
    row); None when none shows. The box starts where the page does: an
    underline in its first rows belongs to a link whose words are scrolled
    out of sight, and is passed over."""
    data, stride = typer.grab(box)
    left, top, width, height = box
    for y in range(16, height):
        run = 0
        for x in range(width):
            b, g, r = data[y * stride + 4 * x:y * stride + 4 * x + 3]
            if abs(r - 0xa9) < 12 and abs(g - 0xc7) < 12 and abs(b - 0xff) < 12:
                run += 1
                continue
            if run >= 25:
                return left + x - run // 2, top + y - 7, top + y
            run = 0
    return None


def shows_hover_colour(x, y):
    """Whether the underline at (x, y) shows the theme's hover colour."""
    data, _ = typer.grab((x, y, 1, 1))
    b, g, r = data[0:3]
    return abs(r - 0xff) < 12 and abs(g - 0xaa) < 12 and abs(b - 0xf7) < 12


if hovers:
    typer = Typer()
    wait_idle(baseline, quiet_window=1.0, margin=0.05)
    x0, y0, width, height = doc_window.geometry()
    # The preview's half of the window, below its bar (and the tab bar, shown
    # for more than one tab) and above the status bar.
    bars = doc_window.PREVIEW_TOP + (28 if int(os.environ.get("TABS", "1")) > 1 else 0)
    found_link = find_link((x0 + width // 2 + 20, y0 + bars, width // 2 - 60, height - bars - 50))
    if found_link is None:
        print("link hover: no link found on the preview")
    else:
        link, underline = found_link[:2], (found_link[0], found_link[2])
        away = (link[0], y0 + height - 80)
        typer.move(*link)
        time.sleep(0.5)
        if not shows_hover_colour(*underline):
            print("link hover: the link did not take its hover colour")
        typer.move(*away)
        time.sleep(1.0)
        wait_idle(baseline, quiet_window=1.0, margin=0.05)
        before = cpu_seconds()
        before_split = split()
        t0 = time.monotonic()
        for _ in range(hovers):
            typer.move(*link)
            time.sleep(0.5)
            typer.move(*away)
            time.sleep(0.5)
        wait_idle(baseline)
        spent = cpu_seconds() - before
        hover_split = split() - before_split
        idle_share = baseline * (time.monotonic() - t0)
        print(f"link hover: {(spent - idle_share) * 1000 / hovers:.1f} ms of processor time per move onto the "
              f"link and off it (whole tree, above the idle rate), {hovers} moves at {link}; main thread "
              f"{hover_split[('main', 'main')] / tick * 1000 / hovers:.1f} ms")
    typer.close()
PY
load=$(cut -d' ' -f1-3 /proc/loadavg)
echo "document: $(stat -c %s "$doc") bytes; load average during the run: $load; ${#busy_pids[@]} busy processes beside it"

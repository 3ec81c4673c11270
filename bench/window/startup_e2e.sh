#!/usr/bin/env bash
# Start-up as a user sees it: starts the program on a note under Xvfb, a fresh
# configuration each run, and watches the screen (the root window's pixels)
# from the moment the process is started:
#   mapped   the first frame with anything of the window on the screen;
#   editor   the editor's half of the window shows what it shows at rest
#            (the note's text painted);
#   preview  the preview's half shows what it shows at rest;
#   settled  the whole process tree (WebEngine helpers included) back to an
#            idle rate, and the main thread's processor time until then.
# "At rest" is the screen once the tree is quiet; a half counts as painted when
# nearly all its rows (a caret may blink) equal that final picture. "settled"
# is the start of the first half second in which the tree used under a
# twentieth of a core.
#
# AFTER_DRAWN=SECONDS measures what the tree goes on doing once the preview is
# drawn, instead of stopping when it settles: the run lasts until the preview
# has not changed for SECONDS, and adds
#   after    processor seconds the tree used in the SECONDS after "preview";
#   busy     seconds after "preview" until the last half second in which the
#            tree used a tenth of a core or more (0 when it never did);
# and, per run, the threads that used the most in those SECONDS.
#
# Usage: bench/window/startup_e2e.sh [BUILD_DIR] [RUNS] [DOCUMENT]
#   DOCUMENT: "note" (default; headings, lists, a table, code), "math N" (N
#   formulas, 2000 unless given, four in five inline and the fifth shown as a
#   block: sums, roots, integrals, fractions, matrices; about 110 KB), "mermaid N"
#   (N Mermaid diagrams, 50 unless given, flowcharts and sequences, to measure
#   how long they take to settle in the preview) or "diagrams N" (N diagrams of
#   five kinds in turn: flowchart, sequence, class, state and pie; 50 unless
#   given, about 14 KB).
# Each run starts on a fresh configuration, as a first launch (which also
# installs the example vault); RETURNING=1 measures the start after one on the
# same configuration instead (the example vault restored, the window as left).
# Any other program can be measured the same way with START_COMMAND (the note's
# path is appended), e.g. START_COMMAND="retext". FINAL_PICTURE=/tmp/run%n.png
# saves each run's final picture.
# Needs Xvfb and python3. Prints figures; never fails on them.
set -euo pipefail

build=${1:-build-rel}
runs=${2:-5}
document=${3:-note}
app="$build/bin/tallowpress"
if [[ -z "${START_COMMAND:-}" ]]; then
    [[ -x "$app" ]] || { echo "no $app: build the tallowpress target first" >&2; exit 2; }
    START_COMMAND="$app"
fi

work=$(mktemp -d)
xvfb_pid=""
cleanup() {
    [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

python3 - "$work/doc.md" "$document" <<'PY'
import sys
path, kind = sys.argv[1], sys.argv[2].split()
if kind[0] == "mermaid":
    count = int(kind[1]) if len(kind) > 1 else 50
    parts = ["# Diagrams\n\nA note with many diagrams.\n\n"]
    for n in range(count):
        if n % 2:
            parts.append(f"## Sequence {n}\n\n```mermaid\nsequenceDiagram\n  Alice->>Bob: Hello {n}\n"
                         f"  Bob-->>Alice: Hi\n  Alice->>Carol: Ping\n  Carol-->>Alice: Pong\n```\n\n")
        else:
            parts.append(f"## Flow {n}\n\n```mermaid\ngraph TD\n  A{n}[Start] --> B{{Ready?}}\n"
                         f"  B -->|yes| C[Done {n}]\n  B -->|no| A{n}\n```\n\n")
    text = "".join(parts)
elif kind[0] == "diagrams":
    count = int(kind[1]) if len(kind) > 1 else 50
    kinds = [
        lambda n: (f"flowchart TD\n  A{n}[Start {n}] --> B{{Ready?}}\n  B -->|yes| C[Build the page]\n"
                   f"  B -->|no| D[Wait a moment]\n  D --> B\n  C --> E[Run the tests]\n  E --> G{{Green?}}\n"
                   f"  G -->|yes| H[Land on main]\n  G -->|no| I[Mend the fault]\n  I --> C\n"
                   f"  H --> F((Done {n}))\n"),
        lambda n: (f"sequenceDiagram\n  participant U as User\n  participant E as Editor\n"
                   f"  participant M as Model\n  participant P as Preview\n  U->>E: types key {n}\n"
                   f"  E->>M: text changed\n  M->>M: waits for a pause\n  M->>P: rendered page\n"
                   f"  P-->>M: patched\n  E-->>U: shows the key\n  Note over M,P: after a pause\n"
                   f"  U->>E: saves\n  E-->>U: saved\n"),
        lambda n: (f"classDiagram\n  class Note{n} {{\n    +String title\n    +String body\n    +List tags\n"
                   f"    +save() bool\n    +rename(String name)\n  }}\n  class Vault {{\n    +List notes\n"
                   f"    +String folder\n    +scan()\n    +open(String path) Note{n}\n  }}\n"
                   f"  class Journal {{\n    +Date day\n  }}\n  Vault \"1\" --> \"*\" Note{n}\n"
                   f"  Note{n} <|-- Journal\n"),
        lambda n: (f"stateDiagram-v2\n  [*] --> Idle\n  Idle --> Typing: key {n}\n  Typing --> Waiting: pause\n"
                   f"  Waiting --> Rendering: quiet\n  Rendering --> Patching: page\n  Patching --> Idle: shown\n"
                   f"  Typing --> Typing: key\n  Waiting --> Typing: key\n  Idle --> Saving: save\n"
                   f"  Saving --> Idle: written\n  Idle --> [*]\n"),
        lambda n: (f"pie title Time spent {n}\n  \"Parsing\" : {10 + n % 7}\n  \"Rendering\" : 25\n"
                   f"  \"Layout\" : 30\n  \"Painting\" : 15\n  \"Scripts\" : 12\n  \"Waiting\" : 8\n"),
    ]
    names = ["Flowchart", "Sequence", "Class", "State", "Pie"]
    parts = ["# Diagrams\n\nA note with diagrams of five kinds.\n\n"]
    for n in range(count):
        parts.append(f"## {names[n % 5]} {n}\n\n```mermaid\n{kinds[n % 5](n)}```\n\n")
    text = "".join(parts)
elif kind[0] == "math":
    count = int(kind[1]) if len(kind) > 1 else 2000
    formulas = [
        lambda n: f"The sum $\\sum_{{k=1}}^{{{n}}} k^2$ and the root $\\sqrt{{{n}+x}}$ sit in this line, ",
        lambda n: f"with $\\alpha_{{{n}}} + \\beta^2$ beside them.\n\n",
        lambda n: f"$$\\int_0^{{{n}}} e^{{-x^2}}\\,dx = \\frac{{\\sqrt{{\\pi}}}}{{2}} \\cdot \\mathrm{{erf}}({n})$$\n\n",
        lambda n: f"A matrix $\\begin{{pmatrix}} a & {n} \\\\ c & d \\end{{pmatrix}}$ ends it.\n\n",
    ]
    parts = ["# Formulas\n\nA note with many formulas.\n\n"]
    n = 0
    while n < count:
        section = n // 5 + 1
        parts.append(f"## Section {section}\n\n")
        # Five formulas a section: two, one, one (shown as a block) and one.
        for make, takes in zip(formulas, (2, 1, 1, 1)):
            if n < count:
                parts.append(make(section))
                n += takes
    text = "".join(parts)
else:
    lines = ["# Start-up note", "",
             "A short note the window opens on, with **strong text**, *emphasis*, `code` and a "
             "[link](https://example.com).", ""]
    for n in range(1, 7):
        lines += [f"## Section {n}", "",
                  f"Paragraph {n}: the quick brown fox jumps over the lazy dog, again and again, "
                  "until the line wraps in the editor and in the preview.", "",
                  f"- item one of {n}", f"- item two of {n}", "",
                  "| Name | Value |", "|---|---:|", f"| a{n} | {n} |", "",
                  "```python", f"def f{n}(x):", f"    return x * {n}", "```", ""]
    text = "\n".join(lines)
open(path, "w").write(text)
PY

# A black root, so that whatever the program maps shows.
source "$(dirname "$0")/../xvfb.sh"
start_xvfb "$work" -br

python3 - "$(dirname "$0")/.." "$work" "$runs" "$START_COMMAND" <<'PY'
import os, shlex, signal, statistics, subprocess, sys, time, zlib

# The shared helpers of bench/, read without leaving compiled files there.
sys.dont_write_bytecode = True
sys.path.insert(0, sys.argv.pop(1))
from process_tree import TICK, cpu_seconds, process_kind, stat_ticks, tree
from screen_grab import grab as grab_box, x11

work, runs, command = sys.argv[1], int(sys.argv[2]), shlex.split(sys.argv[3])
returning = os.environ.get("RETURNING") == "1"
after_drawn = float(os.environ.get("AFTER_DRAWN") or 0)
# This version's news seen: the welcome sheet would cover the window.
version = subprocess.run(command + ["--version"], capture_output=True, text=True).stdout.split()
seen_version = ".".join(version[-1].split(".")[:2]) if version else ""

display = x11.XOpenDisplay(None)
root = x11.XDefaultRootWindow(display)
WIDTH, HEIGHT = 1600, 1000


def grab():
    return grab_box(display, root, 0, 0, WIDTH, HEIGHT)


def main_thread_seconds(pid):
    try:
        return stat_ticks(f"/proc/{pid}/task/{pid}/stat") / TICK
    except OSError:
        return None


def bounds(data, stride):
    """The box of everything not black: the program's windows."""
    black = bytes(stride)
    rows = [y for y in range(HEIGHT) if data[y * stride:(y + 1) * stride] != black]
    if not rows:
        return None
    top, bottom = rows[0], rows[-1] + 1
    left, right = WIDTH, 0
    for y in range(top, bottom, 4):
        row = data[y * stride:y * stride + WIDTH * 4]
        stripped = row.rstrip(b"\0")
        if not stripped:
            continue
        first = len(row) - len(row.lstrip(b"\0"))
        left, right = min(left, first // 4), max(right, (len(stripped) + 3) // 4)
    return left, top, right, bottom


def halves_of(box):
    """The editor's and the preview's halves of the window's box, below the
    toolbar and above the status bar."""
    left, top, right, bottom = box
    inner_top, inner_bottom = top + (bottom - top) // 8, bottom - (bottom - top) // 12
    middle = (left + right) // 2
    # The scroll bars at the halves' right edges are left out: their thumbs
    # shrink while content far below the view is still being drawn.
    return {"editor": (left + 8, inner_top, middle - 24, inner_bottom),
            "preview": (middle + 8, inner_top, right - 24, inner_bottom)}


def thread_ticks(root):
    """{(process, thread): (label, ticks)} for every thread of the tree, the
    label naming the process's kind and the thread ("main:tallowpress*" for
    the program's main thread, the star marking a process's first thread)."""
    found = {}
    for pid in tree(root):
        kind = process_kind(pid, root)
        try:
            tids = os.listdir(f"/proc/{pid}/task")
        except OSError:
            continue
        for tid in tids:
            try:
                with open(f"/proc/{pid}/task/{tid}/comm") as f:
                    name = f.read().strip()
                first = "*" if tid == str(pid) else ""
                found[(pid, tid)] = (f"{kind}:{name}{first}", stat_ticks(f"/proc/{pid}/task/{tid}/stat"))
            except OSError:
                pass
    return found


def cpu_at(samples, at):
    """The tree's processor seconds at `at`, between the samples around it."""
    for (t0, c0), (t1, c1) in zip(samples, samples[1:]):
        if t1 >= at:
            return c0 + (c1 - c0) * (at - t0) / (t1 - t0) if t1 > t0 else c1
    return samples[-1][1]


def after_preview(samples, threads, drawn, seconds):
    """What the tree did in `seconds` after `drawn`: (processor seconds,
    seconds until the last half second at a tenth of a core or more, the
    busiest threads)."""
    used = cpu_at(samples, drawn + seconds) - cpu_at(samples, drawn)
    busy = 0.0
    at = drawn
    while at + 0.5 <= drawn + seconds:
        if cpu_at(samples, at + 0.5) - cpu_at(samples, at) >= 0.05:
            busy = at + 0.5 - drawn
        at += 0.1
    first = min(threads, key=lambda t: abs(t[0] - drawn))[1]
    last = min(threads, key=lambda t: abs(t[0] - drawn - seconds))[1]
    spent = sorted(((ticks - first.get(key, (label, 0))[1], label) for key, (label, ticks) in last.items()),
                   reverse=True)
    return used, busy, [(label, ticks / TICK) for ticks, label in spent[:5] if ticks > 0]


def rows_matching(data, final, stride, box):
    left, top, right, bottom = box
    same = sum(1 for y in range(top, bottom)
               if data[y * stride + left * 4:y * stride + right * 4]
               == final[y * stride + left * 4:y * stride + right * 4])
    return same / max(1, bottom - top)


def stop(process):
    """Asks the program to quit, and ends it if it does not."""
    process.send_signal(signal.SIGTERM)
    try:
        process.wait(10)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


def save_png(path, data, stride):
    """The picture the figures compare against, to look at."""
    import struct
    rows = b"".join(b"\0" + bytes(data[y * stride + x * 4 + c] for x in range(WIDTH) for c in (2, 1, 0))
                    for y in range(HEIGHT))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", WIDTH, HEIGHT, 8, 2, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(rows, 6)) + chunk(b"IEND", b""))


def one_run(n):
    home = os.path.join(work, f"run{n}")
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=f"{home}/config", XDG_DATA_HOME=f"{home}/data",
               XDG_CACHE_HOME=f"{home}/cache")
    # A returning user: the first-run AI panel would take the editor's place.
    settings = f"{home}/config/tallowPress/tallowPress"
    os.makedirs(settings)
    with open(f"{settings}/settings.ini", "w") as f:
        f.write(f"[General]\nhasCompletedOnboarding=true\nwhatsNewSeenVersion={seen_version}\n")
    if returning:
        # A start before the measured one, on the same configuration: the
        # example vault installed and restored, the window as it was left.
        before = subprocess.Popen(command + [os.path.join(work, "doc.md")], env=env,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        quiet_since = None
        deadline = time.monotonic() + 60
        last_cpu, last_at = 0.0, time.monotonic()
        while time.monotonic() < deadline:
            time.sleep(0.25)
            now, used = time.monotonic(), cpu_seconds(before.pid)
            busy = (used - last_cpu) / (now - last_at) >= 0.1
            last_cpu, last_at = used, now
            quiet_since = None if busy else (quiet_since or now)
            if quiet_since and now - quiet_since >= 1.0:
                break
        stop(before)
    frames = []  # (seconds since start, compressed picture), only when it changed
    last = None
    start = time.monotonic()
    app = subprocess.Popen(command + [os.path.join(work, "doc.md")], env=env,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    samples = [(start, 0.0)]
    threads = [(start, {})]  # (time, thread_ticks), every quarter of a second
    settled = None
    shown = False  # anything of the window on the screen yet
    # With AFTER_DRAWN: the last picture that differed, and when its preview
    # half last changed.
    previous = None
    preview_changed = start
    while time.monotonic() - start < 120:
        data, stride = grab()
        now = time.monotonic()
        digest = zlib.crc32(data)
        if digest != last:
            frames.append((now - start, zlib.compress(data, 1)))
            last = digest
            shown = shown or data.count(0) < len(data)
            if after_drawn:
                box = bounds(data, stride)
                if box is None or previous is None or rows_matching(data, previous, stride,
                                                                    halves_of(box)["preview"]) < 1:
                    preview_changed = now
                previous = data
        samples.append((now, cpu_seconds(app.pid)))
        if after_drawn:
            if now - threads[-1][0] >= 0.25:
                threads.append((now, thread_ticks(app.pid)))
            if shown and now - preview_changed >= after_drawn + 0.5:
                break
        else:
            # Settled: over half a second, under a twentieth of a core (a
            # caret blinks).
            old = [s for s in samples if now - s[0] >= 0.5]
            if shown and old:
                t0, c0 = old[-1]
                if (samples[-1][1] - c0) / (now - t0) < 0.05:
                    settled = t0 - start
                    break
        time.sleep(0.005)
    main_cpu = main_thread_seconds(app.pid)
    tree_cpu = cpu_seconds(app.pid)
    final, stride = grab()
    stop(app)
    if os.environ.get("FINAL_PICTURE"):
        save_png(os.environ["FINAL_PICTURE"].replace("%n", str(n + 1)), final, stride)
    box = bounds(final, stride)
    if box is None:
        return None
    halves = halves_of(box)
    result = {"mapped": None, "editor": None, "preview": None}
    for at, packed in frames:
        data = zlib.decompress(packed)
        if result["mapped"] is None and data.count(0) < len(data):
            result["mapped"] = at
        for name, half in halves.items():
            if result[name] is None and rows_matching(data, final, stride, half) >= 0.97:
                result[name] = at
    if after_drawn:
        if result["preview"] is None:
            return result
        used, busy, busiest = after_preview(samples, threads, start + result["preview"], after_drawn)
        result["after"] = used
        result["busy"] = busy
        result["busiest"] = busiest
        return result
    result["settled"] = settled
    result["main cpu"] = main_cpu
    result["tree cpu"] = tree_cpu
    return result


results = []
for n in range(runs):
    r = one_run(n)
    if r is None:
        print(f"run {n + 1}: nothing was drawn")
        continue
    busiest = r.pop("busiest", None)
    results.append(r)
    figures = "  ".join(f"{k} {v:.3f} s" if v is not None else f"{k} -" for k, v in r.items())
    print(f"run {n + 1}: {figures}", flush=True)
    if busiest is not None:
        print(f"  busiest in the {after_drawn:g} s after the preview: "
              + ", ".join(f"{label} {used:.2f} s" for label, used in busiest), flush=True)
if results:
    print("median over the runs:")
    for key in results[0]:
        values = [r[key] for r in results if r[key] is not None]
        if values:
            print(f"  {key:9s} {statistics.median(values):.3f} s  (min {min(values):.3f}, max {max(values):.3f})")
PY
load=$(cut -d' ' -f1-3 /proc/loadavg)
echo "document: $document, $(stat -c %s "$work/doc.md") bytes; $([[ "${RETURNING:-}" == 1 ]] && echo "returning user" || echo "first launch")${AFTER_DRAWN:+; watched ${AFTER_DRAWN} s after the preview was drawn}; load average after the runs: $load"

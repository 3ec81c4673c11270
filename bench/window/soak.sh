#!/usr/bin/env bash
# Memory over a long session as a user has one: three windows holding fifteen
# notes between them, typed into at a person's pace (11 keys a second, on an
# exact clock through XTEST, bench/xtest_typer.py) while every 25 seconds
# the user does one of four things: shows the window's next tab, hides or
# shows the preview, opens or closes the AI panel, or goes to the next window.
# Every minute it prints the memory of the process tree: the private size of
# the whole tree (the pages its processes alone hold and have written,
# Private_Dirty: what grows when the program keeps more, whatever other
# programs run; the binary's pages read from disk, private only while no
# other instance of the program maps them, are not counted), its proportional size
# (shared pages split between all processes mapping them, other programs'
# too), its resident size, the main process's, and the WebEngine processes'
# by kind, then what the user has up at that moment: each window's tab, the
# tabs whose preview is hidden and those whose AI panel is open (each tab has
# its own of both).
#
# Memory is only compared between readings where the user has the same
# things up: a preview shown holds a renderer of some 20 to 30 MiB, a preview
# hidden for 30 s lets it go, and an AI panel holds its widgets; none of that
# is growth. The switching comes round every 25 minutes to where it was, with
# the same switches in the same order before it: each window is visited five
# times in those 25 minutes (four switches a visit, the last one going to the
# next window) and goes through its five tabs once; a visit undoes on the tab
# it finds what the visit before did there, shows the next tab and opens or
# hides something on it, so that every tab's preview and AI panel are hidden
# and shown, or opened and closed, an even number of times. At minutes 5 and
# 30 every window shows its tab's preview and AI panel. The switches come
# halfway between two readings, so that a reading never races one. At the end
# it prints how much each figure grew from minute 5 to minute 30 (and between
# every later pair of readings 25 minutes apart), with the number of renderers
# at both readings and their private size each; it checks that the user had
# the same things up at both, and that the window's title names the tab it
# should.
#
# Usage: bench/window/soak.sh [MINUTES] [BUILD_DIR]
#   MINUTES: how long to type and switch (30 unless told); BUILD_DIR:
#   build-rel unless told (a Release build).
# Starts on a fresh configuration of its own, as a returning user (no
# welcome, no first-run AI panel). KEEP=DIR keeps the notes and the log there;
# SHOTS=DIR saves a picture of the screen after each switch there. PAGES=1
# also prints, after each minute's reading, what each page holds as its engine
# counts it once its garbage is collected (bench/page_memory.py: JavaScript
# heap, DOM nodes, documents, listeners), through the DevTools protocol on a
# free loopback port; attaching it costs each page memory of its own, so the
# process figures of such a run do not compare with those of a run without.
# Needs Xvfb, xdotool and python3. Prints figures; never fails on them.
set -euo pipefail

minutes=${1:-30}
build=${2:-build-rel}
app="$build/bin/tallowpress"
[[ -x "$app" ]] || { echo "no $app: build the tallowpress target first" >&2; exit 2; }

work=$(mktemp -d)
xvfb_pid=""
app_pid=""
cleanup() {
    [[ -n "$app_pid" ]] && kill "$app_pid" 2>/dev/null || true
    sleep 1
    [[ -n "$app_pid" ]] && kill -9 "$app_pid" 2>/dev/null || true
    [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true
    if [[ -n "${KEEP:-}" ]]; then
        mkdir -p "$KEEP" && cp -r "$work/notes" "$work/app.log" "$KEEP/" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

# Fifteen notes of a few kilobytes: headings, lists, a table, code, a formula.
mkdir -p "$work/notes"
python3 - "$work/notes" <<'PY'
import sys
folder = sys.argv[1]
for n in range(1, 16):
    lines = [f"# Note {n}", "", f"The note number {n}, with **strong text**, *emphasis*, `code` and a "
             "[link](https://example.com).", ""]
    for s in range(1, 9):
        lines += [f"## Part {s}", "",
                  f"Paragraph {s} of note {n}: the quick brown fox jumps over the lazy dog, again and "
                  "again, until the line wraps in the editor and in the preview.", "",
                  f"- first point of part {s}", f"- second point with [a link](https://example.org/{s})", "",
                  "| Name | Value |", "|---|---:|", f"| a{s} | {s * n} |", "",
                  "```python", f"def part{s}(x):", f"    return x * {s}", "```", "",
                  f"$$\\sum_{{k=1}}^{{{s}}} k^2$$", ""]
    with open(f"{folder}/note{n:02d}.md", "w") as f:
        f.write("\n".join(lines))
PY

source "$(dirname "$0")/../xvfb.sh"
start_xvfb "$work"
export HOME="$work/home"
export XDG_CONFIG_HOME="$HOME/config" XDG_DATA_HOME="$HOME/data" XDG_CACHE_HOME="$HOME/cache"
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

# A returning user who has read this version's What's New: the first-run AI
# panel would take the editor's place, the welcome sheet would cover it.
version=$(sed -n 's/^project(tallowPress VERSION \([0-9]*\.[0-9]*\).*/\1/p' "$(dirname "$0")/../../CMakeLists.txt")
mkdir -p "$XDG_CONFIG_HOME/tallowPress/tallowPress"
printf '[General]\nhasCompletedOnboarding=true\nwhatsNewSeenVersion=%s\n' "$version" \
    >"$XDG_CONFIG_HOME/tallowPress/tallowPress/settings.ini"

debug_port=""
if [[ -n "${PAGES:-}" ]]; then
    debug_port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
    export QTWEBENGINE_REMOTE_DEBUGGING="127.0.0.1:$debug_port"
fi

notes=("$work"/notes/note*.md)
"$app" "${notes[@]:0:6}" >"$work/app.log" 2>&1 &
app_pid=$!

python3 - "$(dirname "$0")/.." "$app_pid" "$app" "$work/notes" "$minutes" "$debug_port" <<'PY'
import collections, os, subprocess, sys, time

# The shared helpers of bench/, read without leaving compiled files there.
sys.dont_write_bytecode = True
sys.path.insert(0, sys.argv.pop(1))
from process_tree import memory_kib, process_kind, tree
from xtest_typer import Typer

root, app, notes, minutes, debug_port = int(sys.argv[1]), sys.argv[2], sys.argv[3], float(sys.argv[4]), sys.argv[5]
bench = sys.path[0]
RATE = 11.0          # keys a second
ACTION_EVERY = 25.0  # seconds between two switches
notes = sorted(os.path.join(notes, n) for n in os.listdir(notes))


def xdotool(*args, check=True):
    return subprocess.run(["xdotool", *args], check=check, capture_output=True, text=True).stdout


def windows():
    """The program's document windows, in the order they were made."""
    found = xdotool("search", "--onlyvisible", "--name", "tallowPress$", check=False).split()
    return sorted(int(w) for w in found)


def wait_for(condition, what, limit=60):
    deadline = time.monotonic() + limit
    while time.monotonic() < deadline:
        if condition():
            return
        time.sleep(0.2)
    raise SystemExit(f"soak: {what} did not happen within {limit} s")


def focus(window):
    """Raises a window and gives it the keys (there is no window manager)."""
    xdotool("windowraise", str(window))
    xdotool("windowfocus", "--sync", str(window))
    time.sleep(0.3)


def click_editor(window):
    """A click into the window's editor (left of the middle: the editor is
    there whether the preview and the AI panel show or not), then the caret
    to the end of the note."""
    geometry = dict(line.split("=") for line in xdotool("getwindowgeometry", "--shell", str(window)).split())
    x, y = int(geometry["X"]), int(geometry["Y"])
    w, h = int(geometry["WIDTH"]), int(geometry["HEIGHT"])
    xdotool("mousemove", str(x + w * 45 // 100), str(y + h // 2), "click", "1")
    xdotool("key", "ctrl+End")


def move_tab_to_new_window():
    """Window ▸ Move Tab to New Window, through the menu bar with the keys."""
    before = set(windows())
    xdotool("key", "alt+w")
    time.sleep(0.8)
    # The menu opens on its first item, Show Next Tab.
    for _ in range(2):
        xdotool("key", "Down")
        time.sleep(0.3)
    xdotool("key", "Return")
    wait_for(lambda: len(set(windows()) - before) == 1, "a new window")
    return (set(windows()) - before).pop()


def open_in_running(paths):
    """A second launch hands the files to the running program."""
    subprocess.run([app, *paths], check=False, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def sample():
    """Memory by kind of process, in KiB: {kind: [rss, pss, private, count]}."""
    by_kind = collections.defaultdict(lambda: [0, 0, 0, 0])
    for p in tree(root):
        sizes = memory_kib(p)
        if sizes is None:
            continue
        totals = by_kind[process_kind(p, root)]
        for n, size in enumerate(sizes):
            totals[n] += size
        totals[3] += 1
    return by_kind


def report(minute, by_kind, state):
    """Prints one line, and what the user has up; gives (tree private, tree
    pss, tree rss, main private, web engine private) in KiB, the number of
    renderers and their private size in KiB."""
    mib = lambda kib: kib / 1024
    total = lambda kinds, n: sum(v[n] for v in kinds.values())
    main = by_kind.get("main", [0, 0, 0, 0])
    engine = {k: v for k, v in by_kind.items() if k != "main"}
    parts = "  ".join(f"{k.split()[-1]} {mib(v[2]):.0f}/{v[3]}" for k, v in sorted(engine.items()))
    print(f"{minute:5.1f} min  tree private dirty {mib(total(by_kind, 2)):7.1f} MiB  PSS {mib(total(by_kind, 1)):7.1f}  "
          f"RSS {mib(total(by_kind, 0)):7.1f}  main private dirty {mib(main[2]):6.1f} RSS {mib(main[0]):6.1f}  "
          f"web engine private dirty {mib(total(engine, 2)):7.1f} ({parts})", flush=True)
    print(f"           up: {state}", flush=True)
    if debug_port:
        subprocess.run([sys.executable, os.path.join(bench, "page_memory.py"), debug_port, "--gc"], check=False)
    renderers = {k: v for k, v in engine.items() if k.endswith("renderer")}
    return (total(by_kind, 2), total(by_kind, 1), total(by_kind, 0), main[2], total(engine, 2),
            sum(v[3] for v in renderers.values()), total(renderers, 2))


def title(window):
    return xdotool("getwindowname", str(window), check=False).strip()


def tab_titles(window):
    """The titles of a window's tabs, from the one shown on, in the order
    Show Next Tab goes through them (which comes back to the first)."""
    focus(window)
    titles = [title(window)]
    for _ in range(20):
        xdotool("key", "ctrl+Tab")
        time.sleep(0.5)
        shown = title(window)
        if shown == titles[0]:
            return titles
        titles.append(shown)
    raise SystemExit(f"soak: the tabs of a window never came round: {titles}")


# Three windows of five tabs: the first launch opens six notes as tabs; a tab
# moved to a new window makes the next, which takes the next notes.
wait_for(lambda: windows(), "the first window")
time.sleep(3)
first = windows()[0]
focus(first)
second = move_tab_to_new_window()
focus(second)
open_in_running(notes[6:11])
time.sleep(3)
focus(second)
third = move_tab_to_new_window()
focus(third)
open_in_running(notes[11:15])
time.sleep(3)
order = [first, second, third]
if len(windows()) != 3:
    raise SystemExit(f"soak: {len(windows())} windows instead of 3")
TABS = 5
titles = [tab_titles(w) for w in order]
if [len(t) for t in titles] != [TABS] * 3:
    raise SystemExit(f"soak: windows of {[len(t) for t in titles]} tabs instead of {TABS} each")
# Let the fifteen pages load before the clock starts.
time.sleep(10)


class Session:
    """What the user has up, as the switches left it: the window typed into,
    each window's tab (an index into its titles), and of each window the tabs
    whose preview is hidden and those whose AI panel is open. Every preview
    shows and every AI panel is closed at the start."""

    def __init__(self, current):
        self.current = current
        self.tab = [0] * len(order)
        self.hidden = [set() for _ in order]
        self.ai = [set() for _ in order]

    def key(self):
        return (self.current, tuple(self.tab), tuple(frozenset(h) for h in self.hidden),
                tuple(frozenset(a) for a in self.ai))

    def __str__(self):
        def one(w):
            mark = "*" if w == self.current else " "
            hidden = ",".join(str(t) for t in sorted(self.hidden[w])) or "-"
            ai = ",".join(str(t) for t in sorted(self.ai[w])) or "-"
            name = titles[w][self.tab[w]].split()[0].replace("*", "")
            return f"{mark}window {w + 1}: tab {self.tab[w]} ({name}), previews hidden {hidden}, AI open {ai}"
        return "; ".join(one(w) for w in range(len(order)))


# A visit to a window is four switches, the last going to the next window;
# the three windows take turns, so a window's visits come every 300 s. Its
# five visits in 25 minutes go through its five tabs once. Each visit closes
# or shows again on the tab it finds what the visit before opened or hid
# there, goes to the next tab and opens or hides something on it: every tab's
# preview and AI panel change an even number of times. After the fifteen
# visits of 25 minutes every window is back where it was, and so is the
# window typed into. In this order every window shows its tab's preview and
# AI panel at minutes 5 and 30: the renderers and the panels, and whatever
# grows in them, are in both readings.
VISITS = [
    ("ai", "tab", "ai", "window"),
    ("ai", "tab", "ai", "window"),
    ("ai", "tab", "preview", "window"),
    ("preview", "tab", "preview", "window"),
    ("preview", "tab", "ai", "window"),
]


def action_of(step):
    visit = step // 4
    return VISITS[(visit // len(order)) % len(VISITS)][step % 4]


session = Session(current=2)
focus(order[session.current])
click_editor(order[session.current])

# The text typed: prose in paragraphs with now and then a heading or a list.
words = ("the quick brown fox jumps over the lazy dog while the editor keeps the preview in step "
         "with every word a person types into a note about markdown and its pages").split()


def text_stream():
    n = 0
    while True:
        n += 1
        if n % 7 == 0:
            yield f"\n\n## Heading {n}\n\n"
        elif n % 5 == 0:
            yield f"\n- point {n} of a list\n- another point\n\n"
        sentence = " ".join(words[(n * 3 + k) % len(words)] for k in range(9 + n % 6))
        yield sentence.capitalize() + ". "


stream = text_stream()
buffered = ""


def next_text(count):
    global buffered
    while len(buffered) < count:
        buffered += next(stream)
    chunk, buffered = buffered[:count], buffered[count:]
    return chunk


def read(minute):
    """A reading: the memory, what the user has up, and whether each
    window's title names the tab the session says it shows."""
    state = session.key()
    for w in range(len(order)):
        # A note typed into since it was read gets a mark in its title.
        shown, expected = title(order[w]), titles[w][session.tab[w]]
        if shown.replace("*", "") != expected.replace("*", ""):
            print(f"           soak: window {w + 1} shows {shown!r} instead of {expected!r}", flush=True)
    return (minute, *report(minute, sample(), session)), state


typer = Typer()
PERIOD = 25.0        # minutes after which the switching comes round
OFFSET = ACTION_EVERY / 2
started = time.monotonic()
end = started + minutes * 60
# (minute, tree private, tree pss, tree rss, main private, engine private, renderers, renderers' private)
figures, states = [], []
f, s = read(0.0)
figures.append(f)
states.append(s)
next_sample = started + 60
typed = 0
step = 0
while time.monotonic() < end:
    # Typed up to the next switch, stopping on the minute to read the memory.
    # The switches keep their own clock, whatever time each one took: the
    # cycle stays in step with the minutes, halfway between two readings.
    switch_time = started + OFFSET + ACTION_EVERY * step
    switch_at = min(switch_time, end)
    while True:
        now = time.monotonic()
        if now >= next_sample:
            f, s = read((now - started) / 60)
            figures.append(f)
            states.append(s)
            next_sample += 60
        count = int((min(switch_at, next_sample) - now) * RATE)
        if count <= 0:
            if switch_at <= next_sample:
                break
            time.sleep(max(0.0, next_sample - now))
            continue
        # The typer presses its first key at once and its last one
        # (count - 1) / RATE later: the next key is due a key's time after.
        typer.type(next_text(count), RATE)
        time.sleep(1.0 / RATE)
        typed += count
    if switch_time >= end:
        break
    action = action_of(step)
    step += 1
    w = session.current
    if action == "tab":
        xdotool("key", "ctrl+Tab")
        session.tab[w] = (session.tab[w] + 1) % TABS
    elif action == "preview":
        xdotool("key", "ctrl+backslash")
        session.hidden[w] ^= {session.tab[w]}
    elif action == "ai":
        xdotool("key", "ctrl+shift+a")
        session.ai[w] ^= {session.tab[w]}
    else:
        session.current = (w + 1) % len(order)
        focus(order[session.current])
    time.sleep(0.3)
    click_editor(order[session.current])
    if os.environ.get("SHOTS"):
        os.makedirs(os.environ["SHOTS"], exist_ok=True)
        subprocess.run(["import", "-window", "root", f"{os.environ['SHOTS']}/{step:04d}-{action}.png"], check=False)
typer.close()

f, s = read((time.monotonic() - started) / 60)
figures.append(f)
states.append(s)
print(f"typed {typed} characters in {f[0]:.1f} min, {step} switches")


def growth(first_f, last_f, what):
    grow = lambda i: (last_f[i] - first_f[i]) / 1024
    each = lambda f: f"{f[7] / 1024 / f[6]:.1f}" if f[6] else "-"
    print(f"{what}: from minute {first_f[0]:.1f} to {last_f[0]:.1f}: tree private dirty {grow(1):+.1f} MiB, "
          f"PSS {grow(2):+.1f}, RSS {grow(3):+.1f}; main private dirty {grow(4):+.1f}; web engine private dirty {grow(5):+.1f}; "
          f"renderers {first_f[6]} then {last_f[6]}, MiB a renderer {each(first_f)} then {each(last_f)}")


# The readings on the minute (the last one, at the end, may not be).
on_minute = {round(f[0]): (f, s) for f, s in zip(figures, states) if abs(f[0] - round(f[0])) < 0.2}
pairs = [(m, m + round(PERIOD)) for m in sorted(on_minute) if m >= 5 and m + round(PERIOD) in on_minute]
for n, (m, later) in enumerate(pairs):
    (a, state_a), (b, state_b) = on_minute[m], on_minute[later]
    if state_a != state_b:
        print(f"soak: the user had other things up at minute {m} than at minute {later}")
        continue
    growth(a, b, "the same things up" if n == 0 else "  and")
if not pairs:
    after_five = [f for f in figures if f[0] >= 5.0]
    if len(after_five) >= 2:
        growth(after_five[0], after_five[-1], f"shorter than {5 + PERIOD:.0f} min, so not the same things up")
PY
load=$(cut -d' ' -f1-3 /proc/loadavg)
echo "load average at the end: $load"

"""The edit that adds a note embed, as the user sees it (bench/preview/typing_e2e.sh
with the "embed-edit" shape): in the document open beside its preview, with
its vault open, the keys "![[Pin]" are typed on a line of their own at its
end, and once the window is at rest the closing "]" makes the line an embed
of the vault's note Pin. From that key on, the preview's half of the screen
is read frame by frame until it holds still; the figures are the time until
it showed the embed as it stays, and what every frame between showed: the
page as before the key, a blank page, the new page at its place or at
another place.

With FRAMES=DIR, every frame read is kept there as a PNG, named by its
time after the key.

Usage (from typing_e2e.sh): embed_edit_e2e.py BENCH_DIR APP_PID RATE"""
import os
import struct
import subprocess
import sys
import time
import zlib

sys.dont_write_bytecode = True
sys.path.insert(0, sys.argv[1])
import doc_window  # noqa: E402
from process_tree import cpu_seconds  # noqa: E402
from xtest_typer import Typer  # noqa: E402

root = int(sys.argv[2])
rate = float(sys.argv[3])
# Between two reads of the preview: about the time one read takes.
FRAME_TICK = 0.004
# The preview holds still this long: it shows what it keeps.
STILL = 1.5


def wait_idle(quiet_window=1.0, margin=0.05, limit=120):
    """Waits until the process tree used less than `margin` of a core over
    `quiet_window` seconds."""
    began = time.monotonic()
    samples = [(began, cpu_seconds(root))]
    while time.monotonic() - began < limit:
        time.sleep(0.05)
        now = time.monotonic()
        samples.append((now, cpu_seconds(root)))
        old = [s for s in samples if now - s[0] >= quiet_window]
        if old and (samples[-1][1] - old[-1][1]) / (now - old[-1][0]) < margin:
            return True
    return False


def xdotool(*args):
    return subprocess.run(["xdotool", *args], check=True, capture_output=True, text=True).stdout


doc_window.wait_for_window()
time.sleep(2)
if not wait_idle(margin=0.15):
    print("embed edit: the window did not settle within 120 s")

x0, y0, width, height = doc_window.geometry()
# The preview's half of the window, below its bar and above the status bar.
bars = doc_window.PREVIEW_TOP
box = (x0 + width // 2 + 20, y0 + bars, width // 2 - 40, height - bars - 50)

typer = Typer()
xdotool("mousemove", "300", "400", "click", "1")
xdotool("key", "ctrl+End")
typer.press("\n")
typer.type("![[Pin]", rate)
wait_idle()

stride = box[2] * 4


def read():
    data, row_bytes = typer.grab(box)
    # Rows as wide as the box, whatever padding the server adds.
    return b"".join(data[y * row_bytes:y * row_bytes + stride] for y in range(box[3]))


def still_frame(limit=10.0):
    """The box once it shows the same for STILL seconds."""
    end = time.monotonic() + limit
    frame, since = read(), time.monotonic()
    while time.monotonic() < end:
        time.sleep(0.05)
        now_frame = read()
        if now_frame != frame:
            frame, since = now_frame, time.monotonic()
        elif time.monotonic() - since >= STILL:
            break
    return frame


before = still_frame()
typer.press("]")
pressed = time.monotonic()
frames = [(0.0, before)]
changed = pressed
while True:
    frame = read()
    now = time.monotonic()
    if frame != frames[-1][1]:
        frames.append((now - pressed, frame))
        changed = now
    elif now - changed >= STILL and len(frames) > 1:
        break
    if now - pressed > 20:
        break
    time.sleep(FRAME_TICK)
typer.close()
final = frames[-1][1]


def rows(frame):
    return [frame[y * stride:(y + 1) * stride] for y in range(box[3])]


def content(row):
    """Whether a row holds more than one colour."""
    return row != row[:4] * (len(row) // 4)


def likeness(frame, reference):
    """(rows the frame is lower than `reference` by, the share of the
    frame's rows of more than one colour that match the reference's there),
    for the best such offset; rows found more than twice in the reference
    (the page's empty lines, a repeated border) do not count."""
    places = {}
    for y, row in enumerate(rows(reference)):
        if content(row):
            places.setdefault(row, []).append(y)
    votes, counted = {}, 0
    for y, row in enumerate(rows(frame)):
        if not content(row):
            continue
        counted += 1
        found = places.get(row, [])
        if 0 < len(found) <= 2:
            for there in found:
                votes[y - there] = votes.get(y - there, 0) + 1
    if not counted or not votes:
        return None, 0.0
    offset = max(votes, key=votes.get)
    return offset, votes[offset] / counted


def describe(frame):
    if frame == final:
        return "the new page at its place, as it stays"
    if frame == before:
        return "the page as before the key"
    if not any(content(row) for row in rows(frame)):
        return "blank"
    old_offset, old_share = likeness(frame, before)
    new_offset, new_share = likeness(frame, final)
    offset, share, which = ((new_offset, new_share, "the new page") if new_share >= old_share
                            else (old_offset, old_share, "the page as before the key"))
    if share < 0.5:
        # Another place of a page (its top, mostly), or a page half drawn.
        return "neither page where it shows before or after the key"
    # A frame lower than the page at its place shows the page further up.
    where = "at its place" if offset == 0 else f"{abs(offset)} px {'higher' if offset > 0 else 'lower'} on the page"
    return f"{which} {where} ({share * 100:.0f} % of its rows)"


def write_png(path, frame):
    width, height = box[2], box[3]
    raw = b"".join(b"\0" + bytes(v for x in range(width) for v in frame[y * stride + 4 * x:y * stride + 4 * x + 3][::-1])
                   for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(raw, 1)) + chunk(b"IEND", b""))


if os.environ.get("FRAMES"):
    os.makedirs(os.environ["FRAMES"], exist_ok=True)
    for t, frame in frames:
        write_png(os.path.join(os.environ["FRAMES"], f"{t * 1000:06.0f}ms.png"), frame)

shown = next(t for t, frame in frames if frame == final)
print(f"embed edit: the embed on screen {shown * 1000:.0f} ms after the key that makes it; "
      f"{len(frames) - 1} changes of the preview in between and after")
for n, (t, frame) in enumerate(frames):
    until = frames[n + 1][0] if n + 1 < len(frames) else None
    lasted = f"for {(until - t) * 1000:.0f} ms" if until is not None else "and stays"
    print(f"  from {t * 1000:5.0f} ms {lasted}: {describe(frame)}")

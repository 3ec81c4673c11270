"""Types text into the X server's focused window through the XTEST extension,
one key per tick of an exact clock, what the end-to-end scripts
(bench/preview/typing_e2e.sh) type with. `xdotool type --delay D` waits about
half of D between keys, so it types about twice the rate asked for; here key
n is pressed at start + n / rate, whatever the time each key took to send.

With `watch`, the screen's box (left, top, width, height) is read between
keys, once every GRAB_TICK seconds, and each key's time until the screen first
showed a change after it is kept: the key on screen, to within a tick. A
change only one or two pixels wide (the caret blinking) is not counted as a
key shown."""
import ctypes
import ctypes.util
import time

from screen_grab import grab, x11 as _x11

_xtst = ctypes.CDLL(ctypes.util.find_library("Xtst"))
_x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
_x11.XFlush.argtypes = [ctypes.c_void_p]
_x11.XKeysymToKeycode.restype = ctypes.c_ubyte
_x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
_x11.XKeycodeToKeysym.restype = ctypes.c_ulong
_x11.XKeycodeToKeysym.argtypes = [ctypes.c_void_p, ctypes.c_ubyte, ctypes.c_int]
_xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
_xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_ulong]

_SHIFT_L = 0xFFE1
_RETURN = 0xFF0D

# Between the starts of two reads of the watched box: half a 60 Hz frame,
# fine enough for the keys' times, where reading the screen all along took a
# core (and the X server's time) from the program being measured.
GRAB_TICK = 0.008


class Typer:
    def __init__(self):
        self.display = _x11.XOpenDisplay(None)
        if not self.display:
            raise RuntimeError("no X display")
        self.root = _x11.XDefaultRootWindow(self.display)
        self.keys = {}

    def close(self):
        _x11.XCloseDisplay(self.display)

    def _key_of(self, character):
        """(keycode, with shift) of a printable ASCII character or a line end."""
        if character not in self.keys:
            keysym = _RETURN if character == "\n" else ord(character)
            code = _x11.XKeysymToKeycode(self.display, keysym)
            if not code:
                raise ValueError(f"no key types {character!r}")
            shifted = _x11.XKeycodeToKeysym(self.display, code, 0) != keysym
            self.keys[character] = (code, shifted)
        return self.keys[character]

    def press(self, character):
        code, shifted = self._key_of(character)
        shift = _x11.XKeysymToKeycode(self.display, _SHIFT_L)
        if shifted:
            _xtst.XTestFakeKeyEvent(self.display, shift, True, 0)
        _xtst.XTestFakeKeyEvent(self.display, code, True, 0)
        _xtst.XTestFakeKeyEvent(self.display, code, False, 0)
        if shifted:
            _xtst.XTestFakeKeyEvent(self.display, shift, False, 0)
        _x11.XFlush(self.display)

    def move(self, x, y):
        """Moves the pointer to (x, y) of the screen, as a mouse does."""
        _xtst.XTestFakeMotionEvent(self.display, -1, x, y, 0)
        _x11.XFlush(self.display)

    def grab(self, box):
        return grab(self.display, self.root, *box)

    @staticmethod
    def _changed_width(before, after, stride):
        """The width in pixels of the box of pixels that differ; 0 when none."""
        if before == after:
            return 0
        left, right = None, None
        for y in range(len(after) // stride):
            a, b = before[y * stride:(y + 1) * stride], after[y * stride:(y + 1) * stride]
            if a == b:
                continue
            diff = int.from_bytes(a, "little") ^ int.from_bytes(b, "little")
            low = (diff & -diff).bit_length() - 1
            high = diff.bit_length() - 1
            first, last = low // 32, high // 32
            left = first if left is None else min(left, first)
            right = last if right is None else max(right, last)
        return 0 if left is None else right - left + 1

    def type(self, text, rate, watch=None):
        """Types `text` at `rate` keys per second. Gives the times each key
        was sent, and with `watch` each key's seconds until it was on screen
        (None for a key never seen before the next one went and after)."""
        sent, shown = [], [None] * len(text)
        waiting = []  # keys sent, not seen on screen yet
        last_picture = self.grab(watch)[0] if watch else None

        def look():
            """Reads the box; a change shows the keys waiting."""
            nonlocal last_picture, waiting
            picture, stride = self.grab(watch)
            seen = time.monotonic()
            if self._changed_width(last_picture, picture, stride) > 2 and waiting:
                for k in waiting:
                    shown[k] = seen - sent[k]
                waiting = []
            last_picture = picture

        start = time.monotonic()
        next_look = start
        for n, character in enumerate(text):
            due = start + n / rate
            while True:
                now = time.monotonic()
                if now >= due:
                    break
                if watch and now >= next_look:
                    look()
                    # A read that took longer than a tick is not caught up with.
                    next_look = max(next_look + GRAB_TICK, time.monotonic())
                    continue
                wake = min(due, next_look) if watch else min(due, now + 0.002)
                time.sleep(max(0.0, wake - now))
            self.press(character)
            sent.append(time.monotonic())
            waiting.append(n)
        # The last keys are watched for up to ten seconds more.
        end = time.monotonic() + 10
        while watch and waiting and time.monotonic() < end:
            look()
            next_look = max(next_look + GRAB_TICK, time.monotonic())
            time.sleep(max(0.0, next_look - time.monotonic()))
        return sent, shown

#!/usr/bin/env python3
"""Synthesises the About window's music loop and encodes it as MP3.

A short, deterministic chiptune-like loop made with the standard library only:
square-ish lead over a bass line and a soft arpeggio. Writes a WAV file and
runs `lame` (Debian package "lame", needed only to regenerate) to make
resources/about_music.mp3.

    tools/make-about-music.py [OUT.mp3]
"""
import math
import os
import struct
import subprocess
import sys
import tempfile
import wave

RATE = 22050
BPM = 112
BEAT = 60.0 / BPM

# Notes as semitones from A4 (440 Hz); None is a rest.
LEAD = [0, 3, 7, 10, 7, 3, 5, None, 0, 3, 7, 12, 10, 7, 5, None,
        -2, 2, 5, 9, 5, 2, 3, None, -2, 2, 5, 10, 9, 5, 3, None]
BASS = [-24, -24, -21, -21, -26, -26, -19, -19]
ARP = [0, 7, 12, 7]


def freq(semitones):
    return 440.0 * 2 ** (semitones / 12.0)


def square(phase, duty=0.5):
    return 1.0 if (phase % 1.0) < duty else -1.0


def envelope(t, length, attack=0.01, release=0.08):
    if t < attack:
        return t / attack
    if t > length - release:
        return max(0.0, (length - t) / release)
    return 1.0


def render():
    step = BEAT / 2  # eighth notes
    total = len(LEAD) * step
    frames = int(total * RATE)
    out = []
    for n in range(frames):
        t = n / RATE
        i = int(t / step)
        local = t - i * step
        sample = 0.0
        note = LEAD[i % len(LEAD)]
        if note is not None:
            sample += 0.22 * square(freq(note) * t, 0.25) * envelope(local, step)
        bass_len = total / len(BASS)
        b = BASS[int(t / bass_len) % len(BASS)]
        sample += 0.25 * math.sin(2 * math.pi * freq(b) * t)
        a = ARP[int(t / (step / 2)) % len(ARP)]
        sample += 0.07 * square(freq(a + 12) * t) * envelope(t % (step / 2), step / 2)
        out.append(max(-1.0, min(1.0, sample)))
    return out


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    target = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "resources", "about_music.mp3")
    samples = render()
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, "about.wav")
        with wave.open(wav, "wb") as w:
            w.setnchannels(1)
            w.setsampwidth(2)
            w.setframerate(RATE)
            w.writeframes(b"".join(struct.pack("<h", int(s * 32000)) for s in samples))
        subprocess.run(["lame", "--quiet", "-m", "m", "-b", "64", "--noreplaygain", wav, target], check=True)
    print("wrote", os.path.normpath(target))


if __name__ == "__main__":
    main()

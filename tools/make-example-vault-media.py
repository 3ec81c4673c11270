#!/usr/bin/env python3
"""Draws the example vault's media: a garden-plan PNG and a short voice-memo WAV.

Run from the repository root; the outputs are committed, so the build needs no
Python. Only the standard library is used, and the output is the same on every
run (no randomness, no timestamps).
"""
import math
import struct
import wave
import zlib
from pathlib import Path

VAULT = Path(__file__).resolve().parent.parent / "resources" / "ExampleVault"


def write_png(path, width, height, pixel):
    rows = bytearray()
    for y in range(height):
        rows.append(0)  # filter: none
        for x in range(width):
            rows.extend(pixel(x, y))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b"")
    path.write_bytes(png)


def garden_plan(x, y):
    """Four raised beds on soil, a path between them, a sun in the corner."""
    soil = (72, 52, 38)
    path_colour = (196, 180, 150)
    beds = [((20, 20, 140, 110), (86, 160, 84)), ((180, 20, 300, 110), (120, 178, 70)),
            ((20, 130, 140, 220), (170, 120, 200)), ((180, 130, 300, 220), (230, 170, 60))]
    if (x - 290) ** 2 + (y - 12) ** 2 < 18 ** 2:
        return (255, 214, 90)
    for (x0, y0, x1, y1), colour in beds:
        if x0 <= x < x1 and y0 <= y < y1:
            # rows of plants
            if (y - y0) % 18 < 3:
                return tuple(max(0, c - 40) for c in colour)
            return colour
    if 150 <= x < 170 or 112 <= y < 128:
        return path_colour
    return soil


def write_voice_memo(path):
    """Two seconds of a soft three-note chime, 16-bit mono at 16 kHz."""
    rate = 16000
    notes = [(523.25, 0.0), (659.25, 0.6), (783.99, 1.2)]
    frames = bytearray()
    for i in range(rate * 2):
        t = i / rate
        sample = 0.0
        for frequency, start in notes:
            if t >= start:
                age = t - start
                sample += math.sin(2 * math.pi * frequency * age) * math.exp(-3.0 * age)
        frames.extend(struct.pack("<h", int(max(-1.0, min(1.0, sample * 0.3)) * 32767)))
    with wave.open(str(path), "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(rate)
        out.writeframes(bytes(frames))


if __name__ == "__main__":
    write_png(VAULT / "images" / "garden-plan.png", 320, 240, garden_plan)
    write_voice_memo(VAULT / "audio" / "voice-memo.wav")

#!/usr/bin/env python3
"""Writes the two delivered sounds of quillpost into aud/.

tvoaud  the start sound: three soft bell tones rising (about 1.2 s)
tvcaud  the close sound: three soft bell tones falling (about 1.0 s)

Both are 16-bit mono PCM wave files at 22050 Hz without a file extension,
as the program looks them up by bare name.  Run from the repository root:
    python3 scripts/make-artwork-sounds.py
"""
import math
import os
import struct
import wave

RATE = 22050


def bell(freq, start, length, total, samples, volume):
    """Adds one decaying bell tone (a fundamental and two soft partials)."""
    first = int(start * RATE)
    count = int(length * RATE)
    for i in range(count):
        n = first + i
        if n >= total:
            break
        t = i / RATE
        attack = min(1.0, t / 0.008)
        decay = math.exp(-4.5 * t / length)
        value = (math.sin(2 * math.pi * freq * t)
                 + 0.35 * math.sin(2 * math.pi * 2.01 * freq * t)
                 + 0.12 * math.sin(2 * math.pi * 3.02 * freq * t))
        samples[n] += volume * attack * decay * value / 1.47


def render(path, tones, seconds):
    total = int(seconds * RATE)
    samples = [0.0] * total
    for freq, start, length in tones:
        bell(freq, start, length, total, samples, 0.5)
    # A short fade at the end so that the file never stops with a click.
    fade = int(0.03 * RATE)
    for i in range(fade):
        samples[total - 1 - i] *= i / fade
    frames = b"".join(
        struct.pack("<h", int(max(-1.0, min(1.0, s)) * 32767)) for s in samples)
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(frames)


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    aud = os.path.join(root, "aud")
    os.makedirs(aud, exist_ok=True)
    # C5, E5, G5 up for the start; G5, E5, C5 down for the close.
    render(os.path.join(aud, "tvoaud"),
           [(523.25, 0.00, 0.60), (659.25, 0.18, 0.60), (783.99, 0.36, 0.80)], 1.2)
    render(os.path.join(aud, "tvcaud"),
           [(783.99, 0.00, 0.50), (659.25, 0.16, 0.50), (523.25, 0.32, 0.65)], 1.0)


if __name__ == "__main__":
    main()

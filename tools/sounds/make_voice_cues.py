#!/usr/bin/env python3
"""Writes the three voice cues as 16-bit mono WAV files into the given folder.

speak-connected.wav (0.65 s): three rising notes; speak-start.wav (0.14 s):
one short high blip; speak-stop.wav (0.39 s): two falling notes.
"""
import math
import os
import struct
import sys
import wave

RATE = 22050
VOLUME = 0.35


def notes(parts):
    """parts: (frequency Hz, seconds) in order; each note fades in and out."""
    samples = []
    for frequency, seconds in parts:
        count = int(RATE * seconds)
        fade = max(1, int(RATE * 0.01))
        for i in range(count):
            envelope = min(1.0, i / fade, (count - 1 - i) / fade)
            value = VOLUME * envelope * math.sin(2 * math.pi * frequency * i / RATE)
            samples.append(int(value * 32767))
    return samples


CUES = {
    "speak-connected.wav": [(523.25, 0.2), (659.25, 0.2), (783.99, 0.25)],
    "speak-start.wav": [(880.0, 0.14)],
    "speak-stop.wav": [(659.25, 0.18), (440.0, 0.21)],
}


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for name, parts in CUES.items():
        path = os.path.join(folder, name)
        samples = notes(parts)
        with wave.open(path + ".tmp", "wb") as out:
            out.setnchannels(1)
            out.setsampwidth(2)
            out.setframerate(RATE)
            out.writeframes(struct.pack("<%dh" % len(samples), *samples))
        os.replace(path + ".tmp", path)


if __name__ == "__main__":
    main()

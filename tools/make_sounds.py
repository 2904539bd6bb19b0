#!/usr/bin/env python3
"""Writes the two counter sounds shipped beside the program:
error.wav (a falling two-tone buzz) and rowok.wav (a short high blip).
Mono, 16-bit PCM, 22050 Hz; run from the repository root."""
import math
import struct
import wave

RATE = 22050


def tone(freq, seconds, volume=0.5):
    n = int(RATE * seconds)
    fade = max(1, int(RATE * 0.005))
    out = []
    for i in range(n):
        env = min(1.0, i / fade, (n - 1 - i) / fade)
        out.append(volume * env * math.sin(2 * math.pi * freq * i / RATE))
    return out


def write(path, samples):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(s * 32767)) for s in samples))


write("resources/program/error.wav", tone(440, 0.12) + tone(220, 0.22))
write("resources/program/rowok.wav", tone(1320, 0.07, 0.4))

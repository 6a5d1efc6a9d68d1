#!/usr/bin/env python3
"""Synthesizes the game's sound clips as WAVs beside this script, with the standard library only.

Every clip is 16-bit mono PCM: the effects at 22050 Hz, the two music loops at 11025 Hz. Sounds are
built from sine and square tones with linear attacks, exponential decays and linear releases, a
falling sweep, filtered noise from a fixed seed, and a short note loop for the music, so the output is
the same on every run. Run it again after a change and commit the WAVs with it.
"""
import math
import os
import random
import struct

EFFECT_RATE = 22050
MUSIC_RATE = 11025
FULL_SCALE = 32767


def write_wav(path, rate, values):
    # `values` are in -1 .. 1; truncated towards zero into 16 bits.
    data = struct.pack("<%dh" % len(values), *(int(FULL_SCALE * max(-1.0, min(1.0, v))) for v in values))
    header = struct.pack("<4sI4s4sIHHIIHH4sI", b"RIFF", 36 + len(data), b"WAVE", b"fmt ", 16, 1, 1, rate,
                         rate * 2, 2, 16, b"data", len(data))
    with open(path, "wb") as f:
        f.write(header + data)


def clip(seconds, rate, sample):
    return [sample(i / rate) for i in range(int(seconds * rate))]


def sine(frequency, t):
    return math.sin(2 * math.pi * frequency * t)


def square(frequency, t):
    return 1.0 if sine(frequency, t) >= 0 else -1.0


def ramp(t, attack, length=None, release=None):
    # Linear attack from the start of a note and, when given, a linear release into its end.
    level = min(1.0, t / attack) if attack else 1.0
    if release:
        level = min(level, (length - t) / release)
    return max(0.0, level)


def note_at(notes, t):
    # The note sounding at `t` from (start, end, ...) rows, and the time since it began.
    for row in notes:
        if row[0] <= t < row[1]:
            return row, t - row[0]
    return None, 0.0


# ---- short effects ----

def button_press(t):
    return 0.5 * math.exp(-40 * t) * sine(1200, t)


def parcel_scan(t):
    # Two square beeps; only the clip's very start is eased in.
    on = t < 0.1 or 0.15 <= t < 0.25
    return 0.25 * square(1800, t) * ramp(t, 0.005) if on else 0.0


def wrong_payment(t):
    # A falling pair of buzzes.
    note, since = note_at([(0.0, 0.3, 300), (0.3, 0.6, 200)], t)
    return 0.25 * ramp(since, 0.005, 0.3, 0.08) * square(note[2], t) if note else 0.0


def chime(notes, amplitude, decay, length, release):
    # Bell-like notes one after another, each struck where it starts and ringing until the next; a
    # row's partials are (frequency, weight) pairs.
    def sample(t):
        note, since = note_at(notes, t)
        if not note:
            return 0.0
        tone = sum(weight * sine(frequency, t) for frequency, weight in note[2])
        return amplitude * ramp(t, 0.005, length, release) * math.exp(-decay * since) * tone
    return sample


complete_payment = chime([(0.0, 0.25, [(880, 1)]), (0.25, 0.8, [(1320, 1), (1760, 0.5)])], 0.45, 5, 0.8, 0.1)
tutorial_objective = chime([(0.0, 0.3, [(523.25, 1)]), (0.3, 0.6, [(659.25, 1)]), (0.6, 0.9, [(783.99, 1)])],
                           0.4, 6, 0.9, 0.1)
customer = chime([(0.0, 0.45, [(660, 1)]), (0.45, 1.2, [(550, 1)])], 0.4, 4, 1.2, 0.2)


def grab(t):
    # A soft thump whose pitch slides from 180 Hz down to 80 Hz over the clip as it dies away.
    phase = 180 * t + (80 - 180) * t * t / (2 * 0.25)
    return 0.6 * math.exp(-18 * t) * math.sin(2 * math.pi * phase)


def whoosh(seconds, seed):
    # Noise smoothed by a one-pole filter whose cut-off rises and falls with the swell.
    rng = random.Random(seed)
    count = int(seconds * EFFECT_RATE)
    values, low = [], 0.0
    for i in range(count):
        swell = math.sin(math.pi * i / count) ** 2
        low += (0.15 + 0.6 * swell) * (rng.uniform(-1.0, 1.0) - low)
        values.append(0.58 * swell * low)
    return values


def truck(t):
    # An idling engine: a low sawtooth firing note with a slow wobble, eased in and out.
    wobble = 1.0 + 0.15 * sine(3, t)
    saw = sum(sine(52.5 * k, t) / k for k in range(1, 7))
    return 0.22 * wobble * ramp(t, 0.05, 2.0, 0.2) * saw


# ---- music loops ----

def music(bass_notes, tune, beat, amplitude):
    # A bass note a bar and a plucked tune note a beat, looping cleanly at the clip's end.
    def sample(t):
        bar = int(t / (4 * beat))
        step = int(t / beat)
        since = t - step * beat
        bass = sine(bass_notes[bar % len(bass_notes)], t)
        lead = tune[step % len(tune)]
        pluck = sine(lead, t) * math.exp(-6 * since) * ramp(since, 0.01) if lead else 0.0
        return amplitude * ramp(t, 0.01, 16.0, 0.05) * (0.55 * bass + 0.45 * pluck)
    return sample


C3, F2, G2, A2 = 130.81, 87.31, 98.0, 110.0
C5, D5, E5, G5, A5 = 523.25, 587.33, 659.25, 783.99, 880.0
default_music = music([C3, A2, F2, G2], [C5, E5, G5, E5, A5, G5, E5, D5, C5, 0, E5, D5, C5, D5, E5, 0], 0.5, 0.55)
driving_music = music([G2, C3, A2, F2], [G5, E5, D5, C5, D5, E5, G5, A5, G5, E5, D5, E5, C5, D5, C5, 0], 0.25, 0.55)


def main():
    folder = os.path.dirname(os.path.abspath(__file__))
    effects = {
        "ButtonPress": clip(0.15, EFFECT_RATE, button_press),
        "ParcelScan": clip(0.3, EFFECT_RATE, parcel_scan),
        "WrongPayment": clip(0.6, EFFECT_RATE, wrong_payment),
        "CompletePayment": clip(0.8, EFFECT_RATE, complete_payment),
        "TutorialObjective": clip(0.9, EFFECT_RATE, tutorial_objective),
        "Customer": clip(1.2, EFFECT_RATE, customer),
        "Grab": clip(0.25, EFFECT_RATE, grab),
        "Throw": whoosh(0.35, seed=7),
        "Truck": clip(2.0, EFFECT_RATE, truck),
    }
    for name, values in effects.items():
        write_wav(os.path.join(folder, name + ".wav"), EFFECT_RATE, values)
    for name, tune in (("DefaultMusic", default_music), ("DrivingMusic", driving_music)):
        write_wav(os.path.join(folder, name + ".wav"), MUSIC_RATE, clip(16.0, MUSIC_RATE, tune))


if __name__ == "__main__":
    main()

"""Sound effects synthesised with sox and the looping background tune synthesised here.

The audio table (config_audio.json) names each effect's file; content/art/sounds.json says
which recipe makes it. Every effect is brought to the same loudness: RMS at TARGET_RMS dBFS,
never letting a peak above PEAK_LIMIT dBFS.
"""

import array
import math
import os
import random
import re
import subprocess
import wave

from .runner import ArtError, Output, Sound

RATE = 44100
TARGET_RMS = -16.0
PEAK_LIMIT = -1.0
MUSIC_RMS = -20.0


def sox(*args):
    r = subprocess.run(["sox", *map(str, args)], capture_output=True, text=True)
    if r.returncode != 0:
        raise ArtError(f"sox {' '.join(map(str, args))}: {r.stderr.strip()}")
    return r.stderr


def stats(path):
    """sox's stats of a file: peak and RMS levels (dBFS) and the length in seconds."""
    s = sox(path, "-n", "stats")
    out = {}
    for key, name in (("Pk lev dB", "peak"), ("RMS lev dB", "rms"), ("Length s", "length")):
        m = re.search(re.escape(key) + r"\s+(-?[\d.]+|-inf)", s)
        out[name] = float(m.group(1)) if m and m.group(1) != "-inf" else float("-inf")
    return out


# A layer: (delay seconds, synth arguments after "synth", extra effects). The recipes below are
# small scores of such layers, mixed and then brought to the common loudness.
def _notes(freqs, step, dur, kind="pluck", gain=-6, start=0.0):
    return [(start + i * step, [dur, kind, f], ["fade", "0", dur, dur * 0.8, "gain", gain]) for i, f in enumerate(freqs)]


RECIPES = {
    "whoosh": [(0, [0.38, "pinknoise"], ["highpass", 500, "lowpass", 3500, "fade", "q", 0.12, 0.38, 0.24]),
               (0, [0.38, "sine", "250:900"], ["fade", "q", 0.1, 0.38, 0.25, "gain", -14])],
    "click": [(0, [0.05, "sine", 1500], ["fade", 0, 0.05, 0.045]),
              (0, [0.02, "square", 700], ["fade", 0, 0.02, 0.018, "gain", -10])],
    "coins": _notes([1318.5, 1975.5], 0.08, 0.32) + _notes([2637], 0.0, 0.28, "sine", -16, 0.08),
    "fanfare": _notes([523.3, 659.3, 784.0], 0.11, 0.3, "square", -14)
               + [(0.33, [0.75, "square", 1046.5], ["lowpass", 3000, "tremolo", 6, 20, "fade", 0.02, 0.75, 0.4, "gain", -12]),
                  (0.33, [0.75, "sine", 523.3], ["fade", 0.02, 0.75, 0.4, "gain", -10])],
    "lift": [(0, [0.6, "sine", "330:660"], ["fade", 0.05, 0.6, 0.2]),
             (0, [0.6, "brownnoise"], ["lowpass", 300, "fade", 0.1, 0.6, 0.3, "gain", -12])],
    "chime": _notes([784.0, 1046.5], 0.14, 0.45, "sine", -6),
    "hire": _notes([523.3, 659.3, 784.0, 1046.5], 0.07, 0.5, "pluck", -8),
    "doorbell": [(0, [0.9, "sine", 2093], ["fade", 0, 0.9, 0.85, "gain", -6]),
                 (0.12, [0.9, "sine", 2637], ["fade", 0, 0.9, 0.85, "gain", -8])],
    "hammer": [(t, [0.09, "brownnoise"], ["lowpass", 900, "fade", 0, 0.09, 0.08]) for t in (0, 0.22, 0.44)]
              + [(t, [0.12, "sine", "220:90"], ["fade", 0, 0.12, 0.1, "gain", -4]) for t in (0, 0.22, 0.44)],
    "register": [(0, [0.06, "whitenoise"], ["highpass", 2000, "fade", 0, 0.06, 0.05, "gain", -6]),
                 (0.08, [0.7, "sine", 2637], ["fade", 0, 0.7, 0.65, "gain", -6]),
                 (0.08, [0.7, "sine", 3520], ["fade", 0, 0.7, 0.65, "gain", -10])],
    "pop": [(0, [0.12, "sine", "900:300"], ["fade", 0, 0.12, 0.1])],
    "buzz": [(0, [0.25, "square", 155], ["lowpass", 1200, "fade", 0.01, 0.25, 0.05, "gain", -6])],
    "ding": [(0, [1.2, "sine", 1318.5], ["fade", 0, 1.2, 1.15, "gain", -6]),
             (0, [1.2, "sine", 2637], ["fade", 0, 0.6, 0.58, "gain", -18]),
             (0.25, [1.2, "sine", 1046.5], ["fade", 0, 1.2, 1.15, "gain", -6])],
    "horn": [(t, [0.32, "sawtooth", f], ["lowpass", 1800, "fade", 0.02, 0.32, 0.05, "gain", -10])
             for t in (0, 0.42) for f in (311.1, 392.0)],
    "plop": [(0, [0.09, "sine", "500:1100"], ["fade", 0, 0.09, 0.06])],
    "sparkle": _notes([1568, 2093, 2637, 3136], 0.05, 0.25, "sine", -8),
    "achieve": _notes([784.0, 987.8, 1174.7], 0.0, 0.9, "sine", -10)
               + _notes([1568, 1975.5, 2349.3], 0.12, 0.5, "pluck", -12, 0.1),
    "purchase": [(0, [0.1, "sine", "1200:2400"], ["fade", 0, 0.1, 0.05, "gain", -6])]
                + _notes([1760, 2217.5], 0.1, 0.4, "sine", -8, 0.1),
    "engine": [(0, [1.6, "sawtooth", "50:70"], ["lowpass", 400, "tremolo", 18, 60, "fade", 0.15, 1.6, 0.6]),
               (0, [1.6, "brownnoise"], ["lowpass", 500, "fade", 0.1, 1.6, 0.6, "gain", -6])],
}


def make_effect(recipe):
    layers = RECIPES[recipe]

    def make(out, tmp):
        base = os.path.join(tmp, f"fx-{os.getpid()}-{id(out)}")
        parts = []
        for i, (delay, syn, fx) in enumerate(layers):
            p = f"{base}-{i}.wav"
            sox("-n", "-r", RATE, "-c", 1, "-b", 16, p, "synth", *syn, *fx, "pad", delay, 0)
            parts.append(p)
        raw = base + "-mix.wav"
        if len(parts) == 1:
            os.replace(parts[0], raw)
        else:
            sox("-m", *parts, raw)
            for p in parts:
                os.unlink(p)
        level(raw, out, TARGET_RMS)
        os.unlink(raw)

    return make


def level(src, out, target):
    st = stats(src)
    if st["rms"] == float("-inf"):
        raise ArtError("the recipe made silence")
    gain = min(target - st["rms"], PEAK_LIMIT - st["peak"])
    part = out + ".part" + os.path.splitext(out)[1]
    sox(src, part, "gain", f"{gain:.2f}")
    os.replace(part, out)


# --- the background tune ---------------------------------------------------------------------
MRATE = 22050
BPM = 96
BARS = 16
CHORDS = [[60, 64, 67], [57, 60, 64], [53, 57, 60], [55, 59, 62]]   # C, Am, F, G
PENTA = [60, 62, 64, 67, 69, 72, 74, 76]


def _hz(m):
    return 440.0 * 2 ** ((m - 69) / 12)


def tune_samples(seed=7):
    beat = 60.0 / BPM
    n = int(round(BARS * 4 * beat * MRATE))
    buf = [0.0] * n
    rnd = random.Random(seed)

    def note(start_s, dur_s, midi, amp, kind):
        f = _hz(midi)
        s0 = int(start_s * MRATE)
        length = int(dur_s * MRATE)
        w = 2 * math.pi * f / MRATE
        for i in range(length):
            t = i / MRATE
            if kind == "pluck":       # bright attack, soft decay (a toy marimba)
                env = min(1.0, t * 400) * math.exp(-t * 5.0)
                v = math.sin(w * i) + 0.3 * math.sin(2 * w * i) * math.exp(-t * 9)
            elif kind == "pad":       # slow swell and release
                env = min(1.0, t / 0.4) * min(1.0, (dur_s - t) / 0.6)
                v = math.sin(w * i) + 0.15 * math.sin(3 * w * i)
            else:                     # bass: round sine
                env = min(1.0, t * 200) * math.exp(-t * 2.2)
                v = math.sin(w * i)
            buf[(s0 + i) % n] += amp * env * v      # tails wrap round: the loop is seamless

    bar = 4 * beat
    rhythms = [[0, 1, 2, 3], [0, 1.5, 2, 3], [0, 0.5, 1, 2.5], [0, 2], [0, 1, 1.5, 2, 3], [0, 3]]
    for b in range(BARS):
        chord = CHORDS[b % 4]
        t0 = b * bar
        for m in chord:
            note(t0, bar, m, 0.06, "pad")
        note(t0, beat * 2, chord[0] - 12, 0.22, "bass")
        note(t0 + beat * 2, beat * 2, chord[0] - 12 + (7 if b % 2 else 0), 0.18, "bass")
        if b % 8 == 7:
            continue              # a bar to breathe before the phrase comes round
        for pos in rnd.choice(rhythms):
            pool = [p for p in PENTA if p % 12 in [c % 12 for c in chord]] if pos == 0 else PENTA
            note(t0 + pos * beat, beat * 1.2, rnd.choice(pool) + 12, 0.16, "pluck")
    peak = max(abs(v) for v in buf) or 1.0
    return [v / peak * 0.8 for v in buf]


def make_music(out, tmp):
    samples = tune_samples()
    raw = os.path.join(tmp, f"tune-{os.getpid()}.wav")
    data = array.array("h", (int(v * 32767) for v in samples))
    with wave.open(raw, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(MRATE)
        w.writeframes(data.tobytes())
    level(raw, out, MUSIC_RMS)
    os.unlink(raw)


def outputs(cat, icons):
    out = []
    art = cat.sound_art.get("effects", {})
    for eid, path in sorted(cat.audio.items()):
        e = art.get(str(eid))
        if e is None:
            raise ArtError(f"{path}: audio effect {eid} has no recipe in content/art/sounds.json")
        recipe = e["recipe"]
        if recipe == "music":
            out.append(Output(path, "sound", Sound(_music_key(), make_music), (0, 0), "sounds"))
            continue
        if recipe not in RECIPES:
            raise ArtError(f"{path}: unknown sound recipe {recipe!r}")
        out.append(Output(path, "sound", Sound(f"{recipe}:{RECIPES[recipe]}:{TARGET_RMS}:{PEAK_LIMIT}:{RATE}",
                                               make_effect(recipe)), (0, 0), "sounds"))
    return out


def _music_key():
    import hashlib
    import inspect
    src = inspect.getsource(tune_samples) + inspect.getsource(make_music)
    return "music:" + hashlib.sha1(f"{src}{BPM}{BARS}{CHORDS}{PENTA}{MUSIC_RMS}{MRATE}".encode()).hexdigest()

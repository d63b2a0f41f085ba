#!/usr/bin/env bash
# Measures the game's sound mix: plays an example script (abutre_derruba.txt unless told) in
# real time on the offscreen video driver with OpenAL Soft's wave writer as the sound device, then prints the RMS
# and peak level (dBFS, measured by sox) of the whole track and of windows where each sound is
# heard. A real-time run varies a little, so the windows come from the run's own trace (menu,
# run, the vulture within calling distance, the fall, the score screen), placed on the track by
# the music's start, which is the menu's. The track stays in build/mix/.
# Another example script (caminhada_equilibrada.txt, 70 s, no vulture hit) shows the wind: ten
# second windows of its run with the wind's strength at their start.
# Needs sox; takes as long as the script. Usage: scripts/measure-mix.sh [script] [zembra binary]
set -euo pipefail
cd "$(dirname "$0")/.."

script=${1:-scripts/examples/abutre_derruba.txt}
game=${2:-build/src/app/zembra}
out=$(realpath -m "build/mix/$(basename "$script" .txt).wav")
command -v sox >/dev/null || { echo "measure-mix: sox is needed (apt-get install sox)" >&2; exit 1; }
mkdir -p "$(dirname "$out")"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
printf '[general]\nchannels = stereo\nfrequency = 44100\n[wave]\nfile = %s\n' "$out" >"$dir/alsoft.conf"
ALSOFT_CONF="$dir/alsoft.conf" ALSOFT_DRIVERS=wave SDL_VIDEODRIVER=offscreen LP_NUM_THREADS=0 \
  "$game" --script "$script" --data-dir "$dir/data" --size 640x360 \
  --trace >"$dir/trace" 2>"$dir/log" || { cat "$dir/log" >&2; exit 1; }

python3 - "$dir/trace" "$out" <<'PY'
import array, json, subprocess, sys

trace, track = sys.argv[1], sys.argv[2]
frames = [json.loads(line) for line in open(trace)]

def first(test):
    return next((f["time"] for f in frames if test(f)), None)

menu = first(lambda f: f["screen"] == "menu")
run = first(lambda f: f["screen"] == "run")
call = first(lambda f: "vultureZ" in f and "z" in f and f["vultureZ"] - f["z"] <= 30)
fall = first(lambda f: f.get("fallen") is True)
score = first(lambda f: f["screen"] == "score")
if menu is None or run is None:
    sys.exit("measure-mix: the script never reached a run")

def stats(start, length, band=None):
    args = ["sox", track, "-n", "trim", f"{max(start, 0):.3f}"]
    if length:
        args.append(f"{length:.3f}")
    if band:
        args += ["sinc", band]
    text = subprocess.run(args + ["stats"], capture_output=True, text=True).stderr
    values = {l[:13].strip(): l.split()[3] for l in text.splitlines() if l.startswith(("RMS lev", "Pk lev"))}
    return float(values["RMS lev dB"]), float(values["Pk lev dB"])

# Silence until the music starts with the menu: that moment puts the trace on the track.
samples = subprocess.run(["sox", track, "-t", "f32", "-c", "1", "-"], capture_output=True).stdout
a = array.array("f")
a.frombytes(samples)
offset = next(i for i, v in enumerate(a) if abs(v) > 1e-3) / 44100 - menu

# The call screeches between 1.2 and 2.5 kHz, above most of the music: that band shows it.
windows = [("whole track (with the silent splash)", -offset, 0, None),
           ("menu: music, calm wind", menu + 0.2, run - menu - 0.3, None)]
if call:
    windows += [("run: music, steps, wind", run + 0.5, call - run - 0.5, None),
                ("vulture's first call over the run", call, 2.0, None),
                ("  1.2-2.5 kHz, the second before the call", call - 1, 1, "1200-2500"),
                ("  1.2-2.5 kHz, the call's last second", call + 1, 1, "1200-2500")]
end = fall or frames[-1]["time"]
if end - run > 25:
    for start in range(int(run) + 1, int(end) - 9, 10):
        wind = next(f.get("wind", 0) for f in frames if f["time"] >= start)
        windows.append((f"run {start}-{start + 10} s, wind strength {wind:3.0f}", start, 10, None))
if fall:
    windows.append(("fall: whoosh, cry, game-over sound", fall, 1.5, None))
if score:
    windows += [("score screen: count ticks and landing", score, 1.2, None),
                ("score screen after: calm wind", score + 1.5, 3, None)]
for label, start, length, band in windows:
    rms, peak = stats(start + offset, length, band)
    print(f"{label:44} RMS {rms:6.1f} dBFS   peak {peak:6.1f} dBFS")

# The steps: the 60-250 Hz band's loudness, in 10 ms frames, repeats with the stride (a step
# with each foot a second at a full walk). The lag (0.3 to 1.2 s) at which it best matches
# itself in the run, and how well (correlation).
def rhythm(start, length):
    raw = subprocess.run(["sox", track, "-t", "f32", "-c", "1", "-", "trim", f"{start + offset:.3f}",
                          f"{length:.3f}", "sinc", "60-250"], capture_output=True).stdout
    x = array.array("f")
    x.frombytes(raw)
    hop = 441
    e = [sum(v * v for v in x[i:i + hop]) for i in range(0, len(x) - hop, hop)]
    mean = sum(e) / len(e)
    d = [v - mean for v in e]
    var = sum(v * v for v in d)
    best = max(range(30, 121), key=lambda k: sum(d[i] * d[i + k] for i in range(len(d) - k)))
    return best / 100, sum(d[i] * d[i + best] for i in range(len(d) - best)) / var

lag, r = rhythm(run + 0.5, (call if call else run + 10) - run - 0.5)
print(f"steps: 60-250 Hz in the run repeats every {lag:.2f} s, correlation {r:+.2f}")
PY

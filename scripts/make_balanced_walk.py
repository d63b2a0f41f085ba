#!/usr/bin/env python3
"""Writes a headless script in which the player walks and tilts against the wind.

The game is deterministic, so the script is grown step by step: run the game up to the next
moment, read the balance from the trace, and add the tilt that brings it back towards a target.
The target is 0, or a lean towards the vulture's side when --lean-into-vulture is given.

    python3 scripts/make_balanced_walk.py build/src/app/zembra 60 > walk.txt

A script made this way holds for the game that made it: a change to the scenes that draws random
numbers differently needs the examples made anew.
"""
import argparse
import json
import subprocess
import tempfile

parser = argparse.ArgumentParser()
parser.add_argument("zembra")
parser.add_argument("seconds", type=float)
parser.add_argument("--seed", type=int, default=7)
parser.add_argument("--step", type=float, default=0.5)
parser.add_argument("--lean-into-vulture", action="store_true")
args = parser.parse_args()

START = 5.0
head = [f"seed {args.seed}", "at 4.5 click btJogar", f"at {START} touch 1"]
tilts = []


def last_frame(until):
    with tempfile.NamedTemporaryFile("w", suffix=".txt") as script, \
            tempfile.TemporaryDirectory() as data:
        script.write("\n".join(head + tilts + [f"until {until}"]) + "\n")
        script.flush()
        out = subprocess.run([args.zembra, "--headless", "--script", script.name, "--trace",
                              "--data-dir", data], capture_output=True, text=True, check=True)
        return json.loads(out.stdout.strip().splitlines()[-1])


t = START
while t < args.seconds:
    frame = last_frame(t)
    if frame.get("fallen"):
        break
    target = 0.0
    if args.lean_into_vulture and "vultureX" in frame:
        target = 45.0 if frame["vultureX"] > 0 else -45.0
    tilt = max(-1.0, min(1.0, (target - frame["balance"]) / (60 * args.step)))
    tilts.append(f"at {t:.2f} tilt {tilt:.3f}")
    t += args.step

print("\n".join(head + tilts + [f"until {args.seconds}"]))

#!/usr/bin/env python3
"""Runs scripts/screenshots headless over a build tree and checks that every picture shows its program.

Each picture has panes that must carry detail (the K-line, the quote tiles, the trading panel,
the boards, the tickets, an order row): a pane of one colour, black or empty, fails, and so does
a board without rising and falling prices. A copy of each picture with one pane painted over
must fail the same check, so the check itself is seen to bite.

    screenshots_test.py BUILD_TREE

Ends with 77 (skipped) when Xvfb, xdotool or ImageMagick is missing.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time
from collections import Counter

TOP = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SKIP = 77

# Panes as fractions of the picture (left, top, right, bottom), with what each must show:
# "whole": detail in every part of it (a pane left unpainted behind a closed box fails);
# "prices": rising and falling prices in their colours (a board of zeros fails).
PANES = {
    "zenterm.png": [("K-line, volume and MACD", (0.24, 0.06, 0.65, 0.74), {"whole", "prices"}),
                    ("quote tiles", (0.66, 0.06, 0.83, 0.39), {"whole", "prices"}),
                    ("quote list", (0.0, 0.07, 0.22, 0.15), set())],
    "zenterm-trading.png": [("K-line, volume and MACD", (0.24, 0.06, 0.65, 0.74), {"whole", "prices"}),
                            ("quote tiles", (0.66, 0.06, 0.83, 0.39), {"whole", "prices"}),
                            ("trading panel", (0.0, 0.78, 1.0, 0.97), set())],
    "corvord.png": [("quote board", (0.0, 0.03, 0.89, 0.24), {"whole", "prices"}),
                    ("order ticket", (0.0, 0.33, 0.5, 0.40), set()),
                    ("order list's row", (0.0, 0.445, 0.6, 0.46), set())],
    "deltrex.png": [("quote board", (0.02, 0.05, 1.0, 0.29), {"whole", "prices"}),
                    ("ticket and order list", (0.0, 0.45, 1.0, 0.65), set()),
                    ("returns", (0.0, 0.705, 0.5, 0.725), set())],
}


def pixels(path):
    size = subprocess.run(["identify", "-format", "%w %h", path], check=True,
                          capture_output=True, text=True).stdout.split()
    w, h = int(size[0]), int(size[1])
    raw = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], check=True,
                         capture_output=True).stdout
    if len(raw) != w * h * 3:
        raise ValueError(f"{path}: {len(raw)} bytes for {w}x{h}")
    return w, h, raw


def pane_colours(w, h, raw, box):
    l, t, r, b = int(box[0] * w), int(box[1] * h), int(box[2] * w), int(box[3] * h)
    counts = Counter()
    for y in range(t, b):
        row = raw[(y * w + l) * 3:(y * w + r) * 3]
        counts.update(row[i:i + 3] for i in range(0, len(row), 3))
    return counts


def detail(counts, most=0.95, least=8):
    """Why a part has too little detail, or None."""
    total = sum(counts.values())
    top_share = counts.most_common(1)[0][1] / total
    if len(counts) < least or top_share > most:
        return f"{len(counts)} colours, one covers {top_share:.0%}"
    return None


def faults(path, panes):
    """What makes the picture blank, or an empty list."""
    w, h, raw = pixels(path)
    found = []
    for name, box, wants in panes:
        counts = pane_colours(w, h, raw, box)
        if why := detail(counts):
            found.append(f"{name}: {why}")
        if "whole" in wants:
            l, t, r, b = box
            for j in range(4):
                for i in range(4):
                    part = (l + (r - l) * i / 4, t + (b - t) * j / 4,
                            l + (r - l) * (i + 1) / 4, t + (b - t) * (j + 1) / 4)
                    if why := detail(pane_colours(w, h, raw, part), most=0.99, least=2):
                        found.append(f"{name}: part {j * 4 + i + 1} of 16 is blank ({why})")
        if "prices" in wants:
            rise = sum(n for (r, g, b), n in counts.items() if r > 190 and g < 90 and b < 90)
            # Falling prices are green, falling bars cyan.
            fall = sum(n for (r, g, b), n in counts.items()
                       if r < 90 and (g > 150 and b < 90 or g > 200 and b > 200))
            if rise + fall < 300:
                found.append(f"{name}: {rise} rising and {fall} falling price pixels")
    return found


def painted_over(path, box, out):
    w, h, _ = pixels(path)
    rect = f"rectangle {int(box[0] * w)},{int(box[1] * h)} {int(box[2] * w)},{int(box[3] * h)}"
    subprocess.run(["convert", path, "-fill", "black", "-draw", rect, out], check=True)
    return out


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    tree = sys.argv[1]
    for tool in ("Xvfb", "xdotool", "import", "convert", "identify"):
        if shutil.which(tool) is None:
            print(f"screenshots_test: {tool} is missing: skipped")
            return SKIP
    out = tempfile.mkdtemp(prefix="screenshots_test.")
    started = time.monotonic()
    run = subprocess.run([os.path.join(TOP, "scripts", "screenshots"), "--tree", tree, "--out", out,
                          "--timeout", "90"], timeout=600)
    print(f"screenshots_test: the script took {time.monotonic() - started:.0f} s")
    if run.returncode == SKIP:
        return SKIP
    failed = run.returncode != 0
    for name, panes in PANES.items():
        path = os.path.join(out, name)
        if not os.path.exists(path):
            print(f"screenshots_test: {name} was not written")
            failed = True
            continue
        for fault in faults(path, panes):
            print(f"screenshots_test: {name}: {fault}")
            failed = True
        for pane, box, _ in panes:
            copy = painted_over(path, box, os.path.join(out, "painted-" + name))
            if not faults(copy, panes):
                print(f"screenshots_test: {name} with its {pane} painted black passes the check")
                failed = True
    if failed:
        print(f"screenshots_test: the pictures stay in {out}")
        return 1
    shutil.rmtree(out)
    print("screenshots_test: every picture shows its program")
    return 0


if __name__ == "__main__":
    sys.exit(main())

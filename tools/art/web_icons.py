#!/usr/bin/env python3
"""Builds the browser page's icons from the game's own art: the tower of shops of the title
pictures on the splash's blue, in a rounded square.

  web_icons.py --out DIR

Writes icon.svg (the favicon), icon-192.png and icon-512.png (the installed page), and
icon-maskable-512.png (the same tower inside the safe circle that launchers crop to).
"""

import argparse
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from bzart import palette as P  # noqa: E402
from bzart.svg import Doc, rect  # noqa: E402
from bzart.ui import _tower_illustration  # noqa: E402


def icon(maskable=False):
    """512 x 512. The tower is drawn as on the splash (180 wide, four floors of 50, a flag
    70 above the roof) and scaled to fill the square; a maskable icon keeps it inside the
    central 80 % and fills the corners."""
    d = Doc(512, 512)
    background = d.vgrad(P.BLUE[1], P.BLUE[2])
    d.add(rect(0, 0, 512, 512, 0 if maskable else 96, fill=background))
    # The illustration's bounds: x from cx-100 to cx+100, y from base-286 to base.
    tower = "".join(_tower_illustration(d, 0, 0, floors=4, fw=180, fh=50))
    scale = (0.62 if maskable else 0.8) * 512 / 300
    d.add(f'<g transform="translate(256 {256 + 143 * scale:.1f}) scale({scale:.3f})">{tower}</g>')
    return d


def rasterise(svg_text, size, out):
    with tempfile.NamedTemporaryFile("w", suffix=".svg", encoding="utf-8", delete=False) as f:
        f.write(svg_text)
        src = f.name
    try:
        r = subprocess.run(["rsvg-convert", "-w", str(size), "-h", str(size), "-f", "png", "-o", out, src],
                           capture_output=True, text=True)
        if r.returncode != 0:
            raise SystemExit(f"web icons: rsvg-convert failed: {r.stderr.strip()}")
    finally:
        os.unlink(src)


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--out", required=True)
    a = ap.parse_args(argv)
    os.makedirs(a.out, exist_ok=True)
    plain = icon().render()
    with open(os.path.join(a.out, "icon.svg"), "w", encoding="utf-8") as f:
        f.write(plain)
    rasterise(plain, 192, os.path.join(a.out, "icon-192.png"))
    rasterise(plain, 512, os.path.join(a.out, "icon-512.png"))
    rasterise(icon(maskable=True).render(), 512, os.path.join(a.out, "icon-maskable-512.png"))
    return 0


if __name__ == "__main__":
    sys.exit(main())

"""Bitmap fonts for the number labels: coins, diamonds, countdowns, counts and prices.

Each font is a picture of glyph cells and a `NAME.font.json` (see docs/formats/layout.md).
Glyphs are drawn in Liberation Sans bold (WenQuanYi Micro Hei for CJK unit letters) with the
house outline and drop shadow; their advances come from the typeface's own widths, so labels
set from them line up as the vector text would.
"""

import json
import math
import os

from . import palette as P
from .runner import Output
from .svg import Doc, font_for, is_cjk, text

# Advance widths of Liberation Sans Bold, in thousandths of an em (metric-compatible with Arial).
ADVANCE = {**{d: 556 for d in "0123456789"}, ",": 278, ".": 278, "+": 584, "-": 333, "x": 556, "/": 278,
           ":": 333, "%": 889, " ": 278, "d": 611, "h": 611, "m": 889, "s": 556,
           "¥": 556, "$": 556, "€": 556, "£": 556}
# What the labels show: currencySplit's commas, "+n"/"-n", "x%d", "%d/%d", "%d+/%d" and the
# countdowns' "12m 05s" (the unit letters come from the information table as well), and the
# currency signs of the prices.
CHARSET = "0123456789,.+-x/:% dhms¥$€£"
UNITS_KEY = "20000"

SIZE = 28           # font size in pixels; labels are scaled 0.6-1.2 by the layouts
OUTLINE = 2.5       # ink outside the glyph
SHADOW_DY = 2
CAP = 0.73          # digit and ascender height, in em
DESCENT = 0.17      # the comma's drop below the baseline, in em

# name -> (top colour, bottom colour) of the glyph face
FONTS = {
    "number": ("#ffffff", "#efe4d2"),        # neutral: counts and prices; labels may tint it
    "coin": (P.GOLD[0], P.GOLD[1]),
    "diamond": (P.DIAMOND[0], P.DIAMOND[1]),
    "time": ("#f4ffe8", P.GREEN[0]),
}


def charset(cat):
    units = ""
    info = getattr(cat, "info", None) or {}
    if isinstance(info.get(UNITS_KEY), str):
        units = info[UNITS_KEY]
        # the countdowns of every language share the fonts: their unit letters too
        for code in cat.languages()[1:] if hasattr(cat, "languages") else []:
            units += cat.wording(info[UNITS_KEY], code)
    out = []
    for c in CHARSET + units:
        if c not in out and c.isprintable():
            out.append(c)
    return out


def advance(c, size):
    if c in ADVANCE:
        return ADVANCE[c] * size / 1000
    return size * (1.0 if is_cjk(c) else 0.6)


def metrics(size=SIZE):
    """(left pad, top pad, baseline, cell height) shared by every glyph of a font."""
    pad = OUTLINE + 0.5
    bottom = max(OUTLINE + SHADOW_DY + 1, DESCENT * size + OUTLINE + 0.5)
    top = max(pad, bottom - SHADOW_DY)      # ink and shadow sit in the middle of the line
    baseline = top + CAP * size
    return pad, top, baseline, math.ceil(baseline + bottom)


def build(name, colors, chars, size=SIZE, width=256):
    """The font's picture (SVG text and size) and its description."""
    pad, _, baseline, cell_h = metrics(size)
    d = Doc(width, 1)
    face = d.vgrad(*colors)
    glyphs, items = {}, []
    x = y = 0
    for c in chars:
        adv = advance(c, size)
        w = math.ceil(adv + 2 * pad)
        if x + w > width:
            x, y = 0, y + cell_h + 2
        cx, by = x + pad + adv / 2, y + baseline
        if c != " ":
            fam = font_for(c)
            items.append(text(cx, by + SHADOW_DY, c, size, fill="#000000", stroke="#000000", sw=OUTLINE * 2,
                              font=fam, opacity=0.3))
            items.append(text(cx, by, c, size, fill=face, stroke=P.INK, sw=OUTLINE * 2, font=fam))
        # the pen starts at the cell's left edge; the advance covers the outline on both sides
        glyphs[c] = [x, y, w, cell_h, 0, 0, round(adv + 2 * OUTLINE)]
        x += w + 2
    h = y + cell_h
    d.h = h
    d.body = items
    desc = {"format": "bazaarium-font", "image": f"{name}.png", "lineHeight": cell_h, "glyphs": glyphs}
    return d.render(), (width, h), desc


def dump(desc):
    """The description with one glyph a line, readable in a diff."""
    head = {k: v for k, v in desc.items() if k != "glyphs"}
    lines = [json.dumps(head, ensure_ascii=False)[:-1] + ', "glyphs": {']
    rows = [f"  {json.dumps(c, ensure_ascii=False)}: {json.dumps(g)}" for c, g in desc["glyphs"].items()]
    return "\n".join(lines) + "\n" + ",\n".join(rows) + "\n}}\n"


def outputs(cat, icons):
    out = []
    chars = charset(cat)
    for name, colors in FONTS.items():
        svg_text, size, desc = build(name, colors, chars)
        stem = os.path.join("fonts", name)
        out.append(Output(stem + ".png", "svg", svg_text, size, "fonts"))
        out.append(Output(stem + ".font.json", "text", dump(desc), (0, 0), "fonts"))
    return out

"""Small SVG writer: a document with shared definitions, shapes and text in the house style."""

import re
from xml.sax.saxutils import escape

from . import palette as P

FONT_LATIN = "Liberation Sans"
FONT_CJK = "WenQuanYi Micro Hei"


def is_cjk(ch):
    o = ord(ch)
    return 0x2E80 <= o <= 0x9FFF or 0xF900 <= o <= 0xFAFF or 0xFF00 <= o <= 0xFFEF or 0x3000 <= o <= 0x303F


def font_for(s):
    return FONT_CJK if any(is_cjk(c) for c in s) else FONT_LATIN


def text_width(s, size):
    """Rough advance width of a line: CJK glyphs are one em, Latin ones a little over half."""
    w = 0.0
    for c in s:
        if is_cjk(c):
            w += 1.0
        elif c in "il.,:;!'|":
            w += 0.3
        elif c in "mwMW":
            w += 0.85
        elif c == " ":
            w += 0.3
        else:
            w += 0.58
    return w * size


def fit_size(s, max_width, size, smallest=8):
    while size > smallest and text_width(s, size) > max_width:
        size -= 1
    return size


# Closing marks that never begin a line of CJK text: they stay with the glyph before them.
NO_LINE_START = "。，、！？：；）」』》〉…"


def wrap(s, max_width, size):
    """Splits a text into lines no wider than max_width (CJK breaks anywhere but before a
    closing mark, Latin at spaces)."""
    lines = []
    for para in s.split("\n"):
        line = ""
        tokens = re.findall(r"[A-Za-z0-9%+\-.,!?'\"()]+\s*|\s+|.", para)
        for tok in tokens:
            if text_width(line + tok, size) <= max_width or not line:
                line += tok
            elif tok in NO_LINE_START and len(line) > 1 and is_cjk(line[-1]):
                # The glyph before the mark goes down with it.
                lines.append(line[:-1].rstrip())
                line = line[-1] + tok
            else:
                lines.append(line.rstrip())
                line = tok.lstrip()
        lines.append(line.rstrip())
    return lines


def fmt(v):
    if isinstance(v, float):
        s = f"{v:.2f}".rstrip("0").rstrip(".")
        return s if s not in ("-0", "") else "0"
    return str(v)


def attrs(**kw):
    out = []
    for k, v in kw.items():
        if v is None:
            continue
        k = k.rstrip("_").replace("_", "-")
        out.append(f'{k}="{fmt(v)}"')
    return " ".join(out)


class Doc:
    """One picture: width and height in pixels, a body and the definitions it refers to."""

    def __init__(self, w, h):
        self.w, self.h = w, h
        self.defs = []
        self.body = []
        self._ids = 0
        self._cache = {}

    def uid(self, stem):
        self._ids += 1
        return f"{stem}{self._ids}"

    def add(self, *elems):
        self.body.extend(elems)
        return self

    def defn(self, key, make):
        """A definition shared within this document (gradients, filters), made once."""
        if key not in self._cache:
            ident = self.uid("d")
            self.defs.append(make(ident))
            self._cache[key] = ident
        return self._cache[key]

    def vgrad(self, top, bottom, mid=None):
        def make(i):
            stops = f'<stop offset="0" stop-color="{top}"/>'
            if mid:
                stops += f'<stop offset="0.5" stop-color="{mid}"/>'
            stops += f'<stop offset="1" stop-color="{bottom}"/>'
            return f'<linearGradient id="{i}" x1="0" y1="0" x2="0" y2="1">{stops}</linearGradient>'

        return "url(#%s)" % self.defn(("v", top, bottom, mid), make)

    def hgrad(self, left, right):
        def make(i):
            return (f'<linearGradient id="{i}" x1="0" y1="0" x2="1" y2="0"><stop offset="0" stop-color="{left}"/>'
                    f'<stop offset="1" stop-color="{right}"/></linearGradient>')

        return "url(#%s)" % self.defn(("h", left, right), make)

    def rgrad(self, inner, outer, inner_opacity=1, outer_opacity=1):
        def make(i):
            return (f'<radialGradient id="{i}" cx="0.5" cy="0.5" r="0.5">'
                    f'<stop offset="0" stop-color="{inner}" stop-opacity="{inner_opacity}"/>'
                    f'<stop offset="1" stop-color="{outer}" stop-opacity="{outer_opacity}"/></radialGradient>')

        return "url(#%s)" % self.defn(("r", inner, outer, inner_opacity, outer_opacity), make)

    def sticker(self, width=2.5, outline=P.INK):
        """Filter: white keyline, thin dark outline and a short drop shadow around any artwork."""

        def make(i):
            return (f'<filter id="{i}" x="-25%" y="-25%" width="150%" height="150%">'
                    f'<feMorphology in="SourceAlpha" operator="dilate" radius="{width}" result="a"/>'
                    f'<feFlood flood-color="#ffffff"/><feComposite in2="a" operator="in" result="w"/>'
                    f'<feMorphology in="SourceAlpha" operator="dilate" radius="{width + 1.5}" result="b"/>'
                    f'<feFlood flood-color="{outline}"/><feComposite in2="b" operator="in" result="k"/>'
                    f'<feOffset in="k" dy="2" result="s"/>'
                    f'<feFlood flood-color="#000000" flood-opacity="0.25"/><feComposite in2="s" operator="in" result="s2"/>'
                    f'<feMerge><feMergeNode in="s2"/><feMergeNode in="k"/><feMergeNode in="w"/>'
                    f'<feMergeNode in="SourceGraphic"/></feMerge></filter>')

        return "url(#%s)" % self.defn(("stk", width, outline), make)

    def shadow(self, dy=2, blur=1.5, opacity=0.35):
        def make(i):
            return (f'<filter id="{i}" x="-20%" y="-20%" width="140%" height="150%">'
                    f'<feGaussianBlur in="SourceAlpha" stdDeviation="{blur}"/><feOffset dy="{dy}" result="o"/>'
                    f'<feFlood flood-color="#000" flood-opacity="{opacity}"/><feComposite in2="o" operator="in"/>'
                    f'<feMerge><feMergeNode/><feMergeNode in="SourceGraphic"/></feMerge></filter>')

        return "url(#%s)" % self.defn(("sh", dy, blur, opacity), make)

    def glow(self, color, radius=4):
        def make(i):
            return (f'<filter id="{i}" x="-50%" y="-50%" width="200%" height="200%">'
                    f'<feGaussianBlur in="SourceAlpha" stdDeviation="{radius}"/>'
                    f'<feFlood flood-color="{color}"/><feComposite operator="in" in2="SourceAlpha"/>'
                    f'<feGaussianBlur stdDeviation="{radius}"/>'
                    f'<feMerge><feMergeNode/><feMergeNode in="SourceGraphic"/></feMerge></filter>')

        return "url(#%s)" % self.defn(("gl", color, radius), make)

    def render(self):
        return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{self.w}" height="{self.h}" '
                f'viewBox="0 0 {self.w} {self.h}"><defs>{"".join(self.defs)}</defs>{"".join(self.body)}</svg>')


def rect(x, y, w, h, r=0, fill="none", stroke=None, sw=None, **kw):
    return f'<rect {attrs(x=x, y=y, width=w, height=h, rx=r or None, fill=fill, stroke=stroke, stroke_width=sw, **kw)}/>'


def circle(cx, cy, r, fill="none", stroke=None, sw=None, **kw):
    return f'<circle {attrs(cx=cx, cy=cy, r=r, fill=fill, stroke=stroke, stroke_width=sw, **kw)}/>'


def ellipse(cx, cy, rx, ry, fill="none", stroke=None, sw=None, **kw):
    return f'<ellipse {attrs(cx=cx, cy=cy, rx=rx, ry=ry, fill=fill, stroke=stroke, stroke_width=sw, **kw)}/>'


def path(d, fill="none", stroke=None, sw=None, **kw):
    return f'<path {attrs(d=d, fill=fill, stroke=stroke, stroke_width=sw, **kw)}/>'


def line(x1, y1, x2, y2, stroke=P.INK, sw=2, **kw):
    return f'<line {attrs(x1=x1, y1=y1, x2=x2, y2=y2, stroke=stroke, stroke_width=sw, **kw)}/>'


def poly(points, fill="none", stroke=None, sw=None, **kw):
    pts = " ".join(f"{fmt(x)},{fmt(y)}" for x, y in points)
    return f'<polygon {attrs(points=pts, fill=fill, stroke=stroke, stroke_width=sw, **kw)}/>'


def group(children, **kw):
    return f'<g {attrs(**kw)}>{"".join(children)}</g>'


def text(x, y, s, size, fill=P.INK, anchor="middle", weight="bold", stroke=None, sw=None, font=None, **kw):
    """One line of text; y is the baseline. A stroke is painted under the fill (an outline)."""
    fam = font or font_for(s)
    a = attrs(x=x, y=y, font_family=fam, font_size=size, font_weight=weight, text_anchor=anchor, fill=fill, **kw)
    if stroke:
        a += " " + attrs(stroke=stroke, stroke_width=sw or 3, stroke_linejoin="round", paint_order="stroke")
    return f"<text {a}>{escape(s)}</text>"


def text_block(cx, top, s, size, width, fill=P.INK, line_gap=1.3, **kw):
    """Wrapped, centred text starting at `top`; returns the elements and the block height."""
    lines = wrap(s, width, size)
    out = []
    for i, ln in enumerate(lines):
        out.append(text(cx, top + size * (0.9 + i * line_gap), ln, size, fill=fill, **kw))
    return out, size * (line_gap * (len(lines) - 1) + 1.1)


def star(cx, cy, r_out, r_in, n=5, rot=-90):
    import math

    pts = []
    for i in range(n * 2):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(rot + i * 180 / n)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def nested(x, y, w, h, view_box, inner, **kw):
    return f'<svg {attrs(x=x, y=y, width=w, height=h, viewBox=view_box, **kw)}>{inner}</svg>'

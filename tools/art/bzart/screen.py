"""Pieces of the main screen that the shared kit lacks: the quick-build price button, the
tintable fill of the top bar's gauges, the storey-high elevator car and the roof whose sign
hangs on its front, low enough to show under the top bar on the ground-floor view."""

from . import palette as P
from .runner import Output
from .svg import FONT_LATIN, Doc, circle, ellipse, font_for, line, poly, rect, text
from .ui import button_face, diamond


def _pic(path_, doc, group_="interface"):
    return Output(path_, "svg", doc.render(), (doc.w, doc.h), group_)


def outputs(cat, icons):
    out = []
    # the quick-build button laid on a decorating floor: 192 x 44, a diamond, then the price label
    d = Doc(192, 44)
    d.add(*button_face(d, 0, 0, 192, 44, P.PURPLE))
    d.add(*diamond(d, 24, 19, 12))
    out.append(_pic("ui/btn_quick.png", d, "kit-buttons"))
    # a light gauge fill that the top bar tints (cyan while filling, orange when full)
    d = Doc(120, 18)
    d.add(rect(0, 0, 120, 18, 9, fill=d.vgrad("#ffffff", "#c9c9c9")),
          rect(5, 2, 110, 5, 2.5, fill="#fff", opacity=0.6))
    out.append(_pic("ui/gauge_fill.png", d))
    # the elevator car as tall as a storey, so that its rider stands inside it
    d = Doc(48, 150)
    d.add(rect(0, 0, 48, 150, 6, fill=d.vgrad(P.GOLD[1], P.GOLD[2]), stroke=P.INK, sw=2.5),
          rect(5, 12, 38, 128, 4, fill=d.vgrad("#fffaf0", "#ecd9ad"), stroke=P.INK, sw=1.5),
          rect(5, 4, 38, 6, 1.5, fill=P.INK), circle(24, 7, 2, fill=P.RED[0]),
          rect(9, 16, 30, 10, 3, fill="#fff", opacity=0.55),
          line(5, 128, 43, 128, stroke=P.GOLD[2], sw=2.5))
    out.append(_pic("tower/elevator_car.png", d, "tower"))
    out.append(_pic("tower/roof_front.png", _roof(cat), "tower"))
    return out


SHAFT = 50  # the elevator shaft at the left of every floor


def _roof(cat):
    """480 x 150; its lowest 130 points stand on the top floor. Only the front (y 90-150) shows
    under the top bar while the ground floor is in view, so the sign sits there, left of the
    expand button (at x 420 on the front)."""
    d = Doc(480, 150)
    d.add(rect(0, 40, SHAFT, 110, 0, fill="#5d5a66", stroke=P.INK, sw=2),
          rect(-4, 34, SHAFT + 8, 10, 2, fill="#8a8796", stroke=P.INK, sw=2),
          # the water tank and the flag on the flat top
          rect(SHAFT + 110, 46, 8, 46, 0, fill=P.GREY[2]), rect(SHAFT + 152, 46, 8, 46, 0, fill=P.GREY[2]),
          rect(SHAFT + 100, 26, 70, 40, 8, fill=P.GREY[1], stroke=P.INK, sw=2),
          ellipse(SHAFT + 135, 26, 35, 8, fill=P.GREY[0], stroke=P.INK, sw=2),
          line(SHAFT + 250, 92, SHAFT + 250, 12, stroke=P.INK, sw=3),
          poly([(SHAFT + 250, 12), (SHAFT + 280, 20), (SHAFT + 250, 28)], fill=P.RED[1], stroke=P.INK, sw=2),
          # the front
          rect(SHAFT, 96, 480 - SHAFT, 54, 0, fill=d.vgrad("#b5543a", "#8a3a26"), stroke=P.INK, sw=2.5),
          rect(SHAFT - 6, 88, 480 - SHAFT + 12, 12, 3, fill="#d9d0c0", stroke=P.INK, sw=2))
    for x in (SHAFT + 20, SHAFT + 56):
        d.add(rect(x, 110, 22, 26, 3, fill="#ffe9a8", stroke=P.INK, sw=1.5))
    d.add(rect(SHAFT + 98, 103, 232, 42, 10, fill=d.vgrad("#3b2a1f", "#24180f"), stroke=P.INK, sw=2.5),
          rect(SHAFT + 104, 107, 220, 4, 2, fill="#fff", opacity=0.12),
          text(SHAFT + 214, 134, cat.texts["title"], 27, fill=P.GOLD[1], stroke=P.ORANGE[2], sw=1.5,
               font=FONT_LATIN if font_for(cat.texts["title"]) == FONT_LATIN else None))
    return d

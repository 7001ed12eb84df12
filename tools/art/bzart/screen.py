"""Pieces of the main screen that the shared kit lacks: the quick-build price button, the
tintable fill of the top bar's gauges and the storey-high elevator car."""

from . import palette as P
from .runner import Output
from .svg import Doc, circle, line, rect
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
    return out

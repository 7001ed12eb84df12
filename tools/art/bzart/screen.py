"""Pieces of the main screen that the shared kit lacks: the quick-build price button and the
tintable fill of the top bar's gauges."""

from . import palette as P
from .runner import Output
from .svg import Doc, rect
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
    return out

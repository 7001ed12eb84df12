"""Pieces of the order and factory boxes that the shared kit lacks: the large heart that the
factory box scales down beside a worker, the delivered stamp of an order slot, and the hourglass
of a slot still waiting for its customer and of a job waiting in a factory's queue."""

from . import palette as P
from .runner import Output
from .svg import Doc, circle, ellipse, nested, path, rect, text


def _pic(path_, doc, group_="state"):
    return Output(path_, "svg", doc.render(), (doc.w, doc.h), group_)


def outputs(cat, icons):
    out = []
    # a worker who likes the product: drawn large, shown at 0.3 beside the seat
    d = Doc(80, 72)
    d.add(path("M40 68 C12 48 4 33 4 21 A17 17 0 0 1 40 13 A17 17 0 0 1 76 21 C76 33 68 48 40 68 Z",
               fill="#000", opacity=0.25, transform="translate(0 3)"),
          path("M40 66 C12 46 4 31 4 19 A17 17 0 0 1 40 11 A17 17 0 0 1 76 19 C76 31 68 46 40 66 Z",
               fill=d.vgrad("#ff8fa8", "#e0304f"), stroke=P.INK, sw=4),
          ellipse(22, 21, 8, 5, fill="#fff", opacity=0.6))
    out.append(_pic("ui/heart_large.png", d))
    # the stamp across a delivered order's slot
    d = Doc(88, 30)
    d.add(rect(1, 3, 86, 27, 9, fill="#000", opacity=0.25),
          rect(0, 0, 88, 27, 9, fill=d.vgrad(P.GREEN[0], P.GREEN[1]), stroke=P.INK, sw=2),
          rect(5, 3, 78, 8, 4, fill="#fff", opacity=0.35))
    out.append(_pic("order/finish.png", d))
    # a slot whose customer is still on the way: a wooden hourglass with the sand running
    d = Doc(44, 56)
    d.add(*_hourglass(d))
    out.append(_pic("order/waiting.png", d))
    # the badge of a job waiting in a factory's queue: the same hourglass on a cream disc
    d = Doc(30, 30)
    d.add(circle(15, 16, 13, fill="#000", opacity=0.25),
          circle(15, 15, 13, fill=P.CREAM, stroke=P.INK, sw=2),
          nested(6, 4, 18, 23, "0 0 44 56", "".join(_hourglass(d))))
    out.append(_pic("factory/queued.png", d))
    return out


def _hourglass(d):
    """A wooden hourglass with the sand running, drawn in a 44 x 56 box."""
    return [rect(4, 3, 36, 7, 3, fill="#000", opacity=0.2, transform="translate(0 2)"),
            path("M10 9 C10 22 19 24 19 28 C19 32 10 34 10 47 L34 47 C34 34 25 32 25 28 "
                 "C25 24 34 22 34 9 Z", fill="#fff", opacity=0.75, stroke=P.INK, sw=2.5),
            path("M13 15 L31 15 C30 21 24 23 22 27 C20 23 14 21 13 15 Z", fill=P.GOLD[1]),
            path("M22 30 L22 38", stroke=P.GOLD[2], sw=1.5),
            path("M13 45 C15 39 19 37 22 37 C25 37 29 39 31 45 Z", fill=P.GOLD[1]),
            rect(4, 3, 36, 7, 3, fill=d.vgrad(P.WOOD, P.WOOD_DARK), stroke=P.INK, sw=2),
            rect(4, 46, 36, 7, 3, fill=d.vgrad(P.WOOD, P.WOOD_DARK), stroke=P.INK, sw=2)]

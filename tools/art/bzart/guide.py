"""Tutorial cards rendered from the content's wording, and the pointing hand."""

from . import palette as P
from .runner import ArtError, Output
from .svg import Doc, rect, text_block, wrap
from .ui import woman_face

CARD_W = 400
TEXT_W = 300
SIZE = 20


def card(s):
    lines = wrap(s, TEXT_W, SIZE)
    h = max(96, int(SIZE * 1.35 * len(lines) + 40))
    d = Doc(CARD_W, h)
    d.add(rect(2, 5, CARD_W - 4, h - 5, 18, fill="#000", opacity=0.3),
          rect(0, 0, CARD_W, h - 4, 18, fill=d.vgrad(P.ORANGE[0], P.ORANGE[1])),
          rect(6, 6, CARD_W - 12, h - 16, 13, fill=d.vgrad("#fffdf6", P.CREAM_DARK)))
    d.add(*woman_face(d, 48, h / 2 - 2, 30))
    elems, bh = text_block(94 + TEXT_W / 2, (h - 4) / 2 - (SIZE * 1.35 * (len(lines) - 1) + SIZE * 1.1) / 2, s, SIZE,
                           TEXT_W, fill=P.INK, line_gap=1.35)
    d.add(*elems)
    return d


def outputs(cat, icons):
    out = []
    cards = cat.guide.get("cards", {})
    for n in range(1, 20):
        name = f"guide/guide{n:04d}.png"
        s = cards.get(f"{n:04d}")
        if not s:
            raise ArtError(f"{name}: no wording in content/art/guide.json")
        d = card(s)
        out.append(Output(name, "svg", d.render(), (d.w, d.h), "guide"))
    hand = cat.guide.get("hand", {"emoji": "\U0001F446"})
    d = Doc(80, 80)
    d.add(f'<g filter="{d.sticker(3)}">{icons.art(hand, 12, 10, 56)}</g>')
    out.append(Output("guide/gesture0017.png", "svg", d.render(), (80, 80), "guide"))
    return out

"""Icons of goods, materials and collectibles, one per identifier of the game's tables."""

from . import palette as P
from .runner import ArtError, Output
from .svg import Doc, circle, path, poly, rect

GROUP_COLORS = {0: P.GREEN, 1: P.BLUE, 2: P.PURPLE, None: P.ORANGE}


def stuff_group(sid):
    if 1001 <= sid <= 1003:
        return 0
    if 1004 <= sid <= 1006:
        return 1
    if 1007 <= sid <= 1009:
        return 2
    return None


def goods_icon(icons, entry, size=64):
    """A goods: the artwork as a sticker (white keyline, dark outline), no backing."""
    d = Doc(size, size)
    art = icons.art(entry, size * 0.14, size * 0.12, size * 0.72)
    d.add(f'<g filter="{d.sticker(2.5)}">{art}</g>')
    return d


def stuff_icon(icons, entry, group, size=64):
    """A material: the artwork on a round crate-lid backing whose colour tells its group."""
    light, base, dark = GROUP_COLORS[group]
    d = Doc(size, size)
    c = size / 2
    d.add(circle(c, c + 2, c - 3, fill="#000", opacity=0.25),
          circle(c, c, c - 3, fill=d.vgrad(P.shade(light, 0.35), base), stroke=P.INK, sw=2.5),
          circle(c, c, c - 8, fill="none", stroke="#fff", sw=2, opacity=0.55))
    art = icons.art(entry, size * 0.2, size * 0.18, size * 0.6)
    d.add(f'<g filter="{d.sticker(1.5)}">{art}</g>')
    return d


def collectible_icon(icons, entry, size=64):
    """A collectible: the artwork in a gold-rimmed medallion, like a piece in a display case."""
    d = Doc(size, size)
    c = size / 2
    d.add(circle(c, c + 2, c - 2, fill="#000", opacity=0.25),
          poly([(c + (c - 2) * x, c + (c - 2) * y) for x, y in _octagon()], fill=d.vgrad(P.GOLD[0], P.GOLD[2]),
               stroke=P.INK, sw=2.5, stroke_linejoin="round"),
          circle(c, c, c - 9, fill=d.vgrad("#fff8e6", "#f0d9a8"), stroke=P.GOLD[2], sw=2),
          path(f"M{c - 14} {c - 12} q6 -6 14 -7", stroke="#fff", sw=3, stroke_linecap="round", opacity=0.8))
    art = icons.art(entry, size * 0.24, size * 0.22, size * 0.52)
    d.add(f'<g filter="{d.sticker(1.2)}">{art}</g>')
    return d


def _octagon():
    import math
    return [(math.cos(math.radians(22.5 + 45 * i)), math.sin(math.radians(22.5 + 45 * i))) for i in range(8)]


def outputs(cat, icons):
    out = []
    for gid, rec in cat.goods:
        p = f"material/material_{gid}.png"
        d = goods_icon(icons, cat.icon_for("goods", gid, p))
        out.append(Output(p, "svg", d.render(), (d.w, d.h), "goods"))
    for sid, rec in cat.stuff:
        p = f"stuff/stuff_{sid}.png"
        d = stuff_icon(icons, cat.icon_for("stuff", sid, p), stuff_group(sid))
        out.append(Output(p, "svg", d.render(), (d.w, d.h), "materials"))
    for cid in sorted(cat.collectibles()):
        p = f"collection/collection_{cid}.png"
        d = collectible_icon(icons, cat.icon_for("collection", cid, p))
        out.append(Output(p, "svg", d.render(), (d.w, d.h), "collectibles"))
    return out

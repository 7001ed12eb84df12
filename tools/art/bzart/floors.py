"""Floor interiors, the decorating floor, roof strips and the tower's fixed pieces."""

import random

from . import palette as P
from .runner import ArtError, Output
from .svg import Doc, circle, ellipse, group, line, path, poly, rect, text

W, H = 480, 170
SHAFT = 50          # the elevator shaft at the left of every floor
CEIL = 16           # ceiling band (the roof strip of the floor's front panel lies over it)
FLOOR_Y = 138       # where the floor surface starts
COLORS = {"red": P.RED, "blue": P.BLUE, "green": P.GREEN, "orange": P.ORANGE, "purple": P.PURPLE,
          "grey": P.GREY, "gold": P.GOLD, "teal": ("#9ff0e6", "#2fb5a8", "#1d7a71")}


def pic(p, d, g):
    return Output(p, "svg", d.render(), (d.w, d.h), g)


def shaft(d):
    out = [rect(0, 0, SHAFT, H, 0, fill=d.hgrad("#5d5a66", "#46434f")),
           rect(4, 0, 4, H, 0, fill="#8a8796"), rect(SHAFT - 8, 0, 4, H, 0, fill="#8a8796")]
    for y in range(10, H, 34):
        out.append(rect(4, y, SHAFT - 8, 3, 0, fill="#35323c"))
    out.append(rect(SHAFT - 2, 0, 4, H, 0, fill=P.INK))
    return out


def room(d, wall, floor_kind="wood", pattern="stripes"):
    top, bottom = wall
    out = [rect(SHAFT, CEIL, W - SHAFT, FLOOR_Y - CEIL, 0, fill=d.vgrad(top, bottom))]
    if pattern == "stripes":
        for x in range(SHAFT + 12, W, 28):
            out.append(rect(x, CEIL, 10, FLOOR_Y - CEIL, 0, fill="#fff", opacity=0.16))
    elif pattern == "dots":
        for y in range(CEIL + 12, FLOOR_Y - 8, 22):
            for x in range(SHAFT + 14 + (y // 22 % 2) * 11, W, 22):
                out.append(circle(x, y, 2.5, fill="#fff", opacity=0.3))
    elif pattern == "tiles":
        for y in range(CEIL + 20, FLOOR_Y, 20):
            out.append(line(SHAFT, y, W, y, stroke="#fff", sw=1.2, opacity=0.35))
        for x in range(SHAFT + 20, W, 20):
            out.append(line(x, CEIL, x, FLOOR_Y, stroke="#fff", sw=1.2, opacity=0.35))
    # skirting, floor, ceiling
    out.append(rect(SHAFT, FLOOR_Y - 8, W - SHAFT, 8, 0, fill=P.shade(bottom, -0.25)))
    if floor_kind == "wood":
        out.append(rect(SHAFT, FLOOR_Y, W - SHAFT, H - FLOOR_Y, 0, fill=d.vgrad("#d9a066", "#b57a45")))
        for x in range(SHAFT + 30, W, 60):
            out.append(line(x, FLOOR_Y, x - 6, H, stroke="#8e5a2c", sw=1.5, opacity=0.6))
        out.append(line(SHAFT, FLOOR_Y + 15, W, FLOOR_Y + 15, stroke="#8e5a2c", sw=1.2, opacity=0.5))
    elif floor_kind == "tiles":
        out.append(rect(SHAFT, FLOOR_Y, W - SHAFT, H - FLOOR_Y, 0, fill=d.vgrad("#f2efe8", "#cfc9bd")))
        for x in range(SHAFT + 24, W, 24):
            out.append(line(x, FLOOR_Y, x - 8, H, stroke="#a9a39a", sw=1))
    elif floor_kind == "carpet":
        out.append(rect(SHAFT, FLOOR_Y, W - SHAFT, H - FLOOR_Y, 0, fill=d.vgrad("#c95a6a", "#9c3a4c")))
        out.append(rect(SHAFT + 20, FLOOR_Y + 8, W - SHAFT - 40, 12, 6, fill="#e3a33b", opacity=0.5))
    out.append(rect(SHAFT, 0, W - SHAFT, CEIL, 0, fill=d.vgrad("#f7f1e6", "#d8cdb8")))
    out.append(rect(SHAFT, CEIL - 2, W - SHAFT, 2, 0, fill=P.INK, opacity=0.35))
    out.append(rect(SHAFT, H - 4, W - SHAFT, 4, 0, fill=P.INK, opacity=0.6))
    return out


def lamp(cx, glow=True):
    out = [line(cx, CEIL, cx, CEIL + 10, stroke=P.INK, sw=2),
           path(f"M{cx - 12} {CEIL + 22} Q{cx} {CEIL + 4} {cx + 12} {CEIL + 22} Z", fill="#ffe28a", stroke=P.INK, sw=2)]
    if glow:
        out.append(poly([(cx - 12, CEIL + 22), (cx + 12, CEIL + 22), (cx + 38, FLOOR_Y), (cx - 38, FLOOR_Y)],
                        fill="#fff7c0", opacity=0.18))
    return out


def window(x, y, w, h):
    return [rect(x, y, w, h, 4, fill="#fff", stroke=P.INK, sw=2.5),
            rect(x + 4, y + 4, w - 8, h - 8, 2, fill="#9fd8ff"),
            path(f"M{x + 8} {y + h - 10} l{w * 0.3} -{h * 0.5}", stroke="#fff", sw=4, opacity=0.6),
            line(x + w / 2, y + 3, x + w / 2, y + h - 3, stroke="#fff", sw=3),
            line(x + 3, y + h / 2, x + w - 3, y + h / 2, stroke="#fff", sw=3)]


def bed(d, x, blanket):
    y = FLOOR_Y
    light, base, dark = blanket
    return [rect(x, y - 52, 12, 52, 3, fill=P.WOOD, stroke=P.INK, sw=2),
            rect(x + 96, y - 34, 10, 34, 3, fill=P.WOOD, stroke=P.INK, sw=2),
            rect(x + 4, y - 24, 100, 14, 4, fill="#fff", stroke=P.INK, sw=2),
            ellipse(x + 26, y - 30, 13, 7, fill="#ffffff", stroke=P.INK, sw=2),
            rect(x + 36, y - 34, 68, 20, 6, fill=d.vgrad(light, base), stroke=P.INK, sw=2),
            line(x + 40, y - 26, x + 100, y - 26, stroke=dark, sw=1.5),
            rect(x + 6, y - 10, 96, 6, 2, fill=P.WOOD_DARK)]


def shelf_with(icons, d, x, y, w, entries, size=28):
    out = [rect(x, y, w, 6, 2, fill=P.WOOD, stroke=P.INK, sw=1.5),
           rect(x + 6, y + 6, 4, 8, 0, fill=P.WOOD_DARK), rect(x + w - 10, y + 6, 4, 8, 0, fill=P.WOOD_DARK)]
    if not entries:
        return out
    n = max(1, int(w // (size + 6)))
    for i in range(n):
        e = entries[i % len(entries)]
        cx = x + (i + 0.5) * w / n
        out.append(icons.art(e, cx - size / 2, y - size + 1, size))
    return out


def machine(d, icons, kind, x, accent, products):
    """The factory's working piece: a distinct silhouette per kind, with its product on show."""
    light, base, dark = accent
    y = FLOOR_Y
    out = []
    if kind == "oven":
        out += [rect(x, y - 78, 96, 78, 8, fill=d.vgrad(P.shade(base, 0.3), dark), stroke=P.INK, sw=2.5),
                rect(x + 12, y - 62, 72, 40, 6, fill="#3b2a1f", stroke=P.INK, sw=2),
                rect(x + 16, y - 58, 64, 32, 4, fill="#ff9a3a", opacity=0.85),
                rect(x + 30, y - 96, 16, 20, 2, fill=P.GREY[2], stroke=P.INK, sw=2)]
    elif kind == "press":
        out += [rect(x, y - 30, 100, 30, 4, fill=d.vgrad(P.shade(base, 0.3), dark), stroke=P.INK, sw=2.5),
                rect(x + 8, y - 96, 10, 66, 2, fill=P.GREY[2], stroke=P.INK, sw=2),
                rect(x + 82, y - 96, 10, 66, 2, fill=P.GREY[2], stroke=P.INK, sw=2),
                rect(x + 4, y - 104, 92, 16, 4, fill=base, stroke=P.INK, sw=2.5),
                rect(x + 30, y - 88, 40, 22, 3, fill=P.GREY[1], stroke=P.INK, sw=2)]
    elif kind == "loom":
        out += [rect(x, y - 84, 10, 84, 2, fill=P.WOOD, stroke=P.INK, sw=2),
                rect(x + 90, y - 84, 10, 84, 2, fill=P.WOOD, stroke=P.INK, sw=2),
                rect(x + 6, y - 84, 88, 8, 2, fill=P.WOOD_DARK, stroke=P.INK, sw=2)]
        for i in range(9):
            out.append(line(x + 14 + i * 9, y - 76, x + 14 + i * 9, y - 22, stroke=[light, base, dark][i % 3], sw=3))
        out.append(rect(x + 6, y - 24, 88, 10, 3, fill=base, stroke=P.INK, sw=2))
    elif kind == "vat":
        out += [path(f"M{x} {y - 70} h100 l-8 70 h-84 z", fill=d.vgrad(P.shade(base, 0.3), dark), stroke=P.INK, sw=2.5),
                ellipse(x + 50, y - 70, 50, 10, fill=light, stroke=P.INK, sw=2.5),
                path(f"M{x + 40} {y - 72} q10 -30 22 -8", stroke=P.GREY[2], sw=5, stroke_linecap="round")]
    else:  # "bench"
        out += [rect(x, y - 44, 110, 12, 3, fill=P.WOOD, stroke=P.INK, sw=2.5),
                rect(x + 6, y - 32, 8, 32, 2, fill=P.WOOD_DARK), rect(x + 96, y - 32, 8, 32, 2, fill=P.WOOD_DARK),
                rect(x + 10, y - 88, 90, 40, 6, fill=d.vgrad(P.shade(base, 0.3), base), stroke=P.INK, sw=2.5),
                circle(x + 30, y - 68, 9, fill=light, stroke=P.INK, sw=2), circle(x + 80, y - 68, 9, fill=light, stroke=P.INK, sw=2)]
    if products:
        # the latest product on show: on the press's plate, on top of the others
        px, py, ps = (x + 32, y - 90, 36) if kind == "press" else (x + 30, y - 118, 36)
        out.append(f'<g filter="{d.sticker(1.5)}">{icons.art(products[-1], px, py, ps)}</g>')
    return out


def crate(d, x, y, s, fill=P.WOOD):
    return [rect(x, y - s, s, s, 2, fill=fill, stroke=P.INK, sw=2),
            line(x + 2, y - s + 2, x + s - 2, y - 2, stroke=P.WOOD_DARK, sw=2),
            line(x + s - 2, y - s + 2, x + 2, y - 2, stroke=P.WOOD_DARK, sw=2)]


def concrete(d):
    out = [rect(SHAFT, 0, W - SHAFT, H, 0, fill=d.vgrad(P.CONCRETE[0], P.CONCRETE[1]))]
    rnd = random.Random(13)
    for _ in range(28):
        x, y = rnd.uniform(SHAFT, W), rnd.uniform(CEIL, FLOOR_Y)
        out.append(ellipse(x, y, rnd.uniform(2, 6), rnd.uniform(1, 3), fill=P.CONCRETE[2], opacity=0.35))
    for x in range(SHAFT + 70, W, 140):
        out.append(rect(x, 0, 18, FLOOR_Y, 0, fill=P.CONCRETE[2], opacity=0.45))
    out += [rect(SHAFT, 0, W - SHAFT, CEIL, 0, fill=P.CONCRETE[2]),
            rect(SHAFT, FLOOR_Y, W - SHAFT, H - FLOOR_Y, 0, fill=d.vgrad("#b8b2a8", "#9a948a")),
            rect(SHAFT, H - 4, W - SHAFT, 4, 0, fill=P.INK, opacity=0.6),
            path(f"M{SHAFT + 120} {CEIL} q10 30 -4 60", stroke="#3b3b3b", sw=2),
            path(f"M{SHAFT + 300} {CEIL} q-12 24 6 44", stroke="#3b3b3b", sw=2),
            circle(SHAFT + 296, CEIL + 48, 5, fill="#ffe28a", stroke=P.INK, sw=1.5)]
    return out


def rough_floor(d, icons):
    out = concrete(d)
    out += [rect(SHAFT + 180, FLOOR_Y - 18, 40, 18, 2, fill="#b5543a", stroke=P.INK, sw=2),
            rect(SHAFT + 200, FLOOR_Y - 34, 40, 16, 2, fill="#c4644a", stroke=P.INK, sw=2),
            rect(SHAFT + 226, FLOOR_Y - 18, 40, 18, 2, fill="#a84a30", stroke=P.INK, sw=2),
            path(f"M{SHAFT + 330} {FLOOR_Y} l8 -34 h24 l8 34 z", fill=P.GREY[1], stroke=P.INK, sw=2),
            ellipse(SHAFT + 350, FLOOR_Y - 34, 12, 4, fill=P.GREY[2], stroke=P.INK, sw=2)]
    return out


def decorating_floor(d, icons):
    out = concrete(d)
    # scaffolding: poles, planks and cross braces
    for x in (SHAFT + 40, SHAFT + 190, SHAFT + 340):
        out.append(rect(x, CEIL, 7, FLOOR_Y - CEIL, 1, fill="#9aa4b0", stroke=P.INK, sw=1.5))
    for y in (CEIL + 44, CEIL + 86):
        out.append(rect(SHAFT + 30, y, 330, 9, 2, fill=P.WOOD, stroke=P.INK, sw=2))
    for x0, x1 in ((SHAFT + 47, SHAFT + 190), (SHAFT + 197, SHAFT + 340)):
        out.append(line(x0, CEIL + 53, x1, CEIL + 86, stroke="#9aa4b0", sw=3))
        out.append(line(x0, CEIL + 95, x1, FLOOR_Y, stroke="#9aa4b0", sw=3))
    # tarp, paint cans, ladder and a warning stripe
    out += [path(f"M{SHAFT + 370} {CEIL} h50 l-6 {FLOOR_Y - CEIL} h-44 z", fill="#3b9be0", opacity=0.85, stroke=P.INK, sw=2),
            rect(SHAFT + 100, FLOOR_Y - 18, 18, 18, 2, fill=P.RED[1], stroke=P.INK, sw=2),
            rect(SHAFT + 122, FLOOR_Y - 14, 14, 14, 2, fill=P.BLUE[1], stroke=P.INK, sw=2),
            path(f"M{SHAFT + 250} {FLOOR_Y} l22 -70 M{SHAFT + 276} {FLOOR_Y} l22 -70", stroke=P.WOOD_DARK, sw=4)]
    for i in range(5):
        out.append(line(SHAFT + 254 + i * 4.2, FLOOR_Y - 10 - i * 13, SHAFT + 280 + i * 4.2, FLOOR_Y - 10 - i * 13, stroke=P.WOOD_DARK, sw=3))
    stripe = []
    for i in range(0, W - SHAFT, 24):
        stripe.append(poly([(SHAFT + i, H - 14), (SHAFT + i + 12, H - 14), (SHAFT + i + 4, H - 4), (SHAFT + i - 8, H - 4)], fill=P.INK))
    out += [rect(SHAFT, H - 14, W - SHAFT, 10, 0, fill=P.GOLD[1])] + stripe
    return out


def hall(d, icons, art):
    wall = P.WALLS[art["wall"]]
    blanket = COLORS.get(art.get("accent", "blue"), P.BLUE)
    out = room(d, wall, art.get("floor", "carpet"), art.get("pattern", "dots"))
    out += window(SHAFT + 150, CEIL + 18, 70, 56)
    out += bed(d, SHAFT + 20, blanket) + bed(d, SHAFT + 250, COLORS["orange"])
    out += [rect(SHAFT + 140, FLOOR_Y - 30, 30, 30, 3, fill=P.WOOD, stroke=P.INK, sw=2),
            path(f"M{SHAFT + 148} {FLOOR_Y - 30} l7 -18 l7 18", fill="#ffe28a", stroke=P.INK, sw=2)]
    out += lamp(SHAFT + 380, glow=False)
    return out


def factory(d, icons, art, products):
    wall = P.WALLS[art["wall"]]
    accent = COLORS.get(art.get("accent", "orange"), P.ORANGE)
    out = room(d, wall, art.get("floor", "tiles"), art.get("pattern", "stripes"))
    out += shelf_with(icons, d, SHAFT + 12, CEIL + 44, 150, products[:3] or [])
    out += shelf_with(icons, d, SHAFT + 12, CEIL + 90, 150, list(reversed(products[:3])) or [])
    out += machine(d, icons, art.get("machine", "bench"), SHAFT + 200, accent, products)
    out += crate(d, SHAFT + 330, FLOOR_Y, 28) + crate(d, SHAFT + 360, FLOOR_Y, 24, "#d9a066")
    out += lamp(SHAFT + 350, glow=True)
    return out


def showroom(d, icons, art, pieces):
    wall = P.WALLS[art["wall"]]
    out = room(d, wall, art.get("floor", "tiles"), art.get("pattern", "tiles"))
    for i, x in enumerate((SHAFT + 40, SHAFT + 150, SHAFT + 260)):
        out += [rect(x, FLOOR_Y - 46, 70, 46, 3, fill=d.vgrad("#8e5a2c", "#5a3b22"), stroke=P.INK, sw=2),
                rect(x + 5, FLOOR_Y - 104, 60, 58, 4, fill="#dff4ff", opacity=0.55, stroke=P.INK, sw=2),
                line(x + 14, FLOOR_Y - 98, x + 26, FLOOR_Y - 86, stroke="#fff", sw=3),
                poly([(x + 35, CEIL), (x + 20, FLOOR_Y - 104), (x + 50, FLOOR_Y - 104)], fill="#fff9d0", opacity=0.3)]
        if pieces:
            out.append(icons.art(pieces[i % len(pieces)], x + 15, FLOOR_Y - 94, 40))
    out += [rect(SHAFT + 370, FLOOR_Y - 70, 4, 70, 0, fill=P.GOLD[2]), rect(SHAFT + 420, FLOOR_Y - 70, 4, 70, 0, fill=P.GOLD[2]),
            path(f"M{SHAFT + 372} {FLOOR_Y - 60} q25 14 50 0", stroke=P.RED[1], sw=4)]
    return out


def roof_strip(color):
    light, base, dark = COLORS[color]
    d = Doc(W, 26)
    d.add(rect(0, 0, W, 12, 0, fill=d.vgrad(light, base)), rect(0, 10, W, 3, 0, fill=dark))
    for i in range(0, W, 30):
        d.add(path(f"M{i} 12 h30 v4 a15 10 0 0 1 -30 0 z", fill=base if (i // 30) % 2 == 0 else "#ffffff", stroke=P.INK, sw=1.5))
    d.add(rect(0, 0, W, 2, 0, fill=P.INK))
    return d


def outputs(cat, icons):
    out = []
    fart = cat.floor_art.get("floors", {})
    coll = sorted(cat.collectibles())
    for fid, rec in cat.floors:
        p = f"floors/{fid}_f.png"
        art = fart.get(str(fid))
        if art is None:
            raise ArtError(f"{p}: floor {fid} has no entry in content/art/floors.json")
        if "wall" in art and art["wall"] not in P.WALLS:
            raise ArtError(f"{p}: unknown wall colour {art['wall']!r} (known: {', '.join(P.WALLS)})")
        kind = fid // 1000
        d = Doc(W, H)
        d.add(*shaft(d))
        if kind == 10:
            d.add(*hall(d, icons, art))
        elif kind == 11:
            products = [cat.icon_for("goods", g, p) for g in rec.get("order", []) or []]
            d.add(*factory(d, icons, art, products))
        elif kind == 12:
            pieces = [cat.icon_for("collection", c, p) for c in coll[:3]]
            d.add(*showroom(d, icons, art, pieces))
        elif kind == 13:
            d.add(*rough_floor(d, icons))
        else:
            raise ArtError(f"{p}: floor kind {kind} has no drawing")
        out.append(pic(p, d, "floors"))
    d = Doc(W, H)
    d.add(*shaft(d), *decorating_floor(d, icons))
    out.append(pic("floors/decorating_f.png", d, "floors"))

    roofs = cat.floor_art.get("roofs", {})
    for n in cat.roof_styles():
        p = f"items/roof_{n}.png"
        r = roofs.get(str(n))
        if r is None:
            raise ArtError(f"{p}: roof style {n} has no entry in content/art/floors.json")
        out.append(pic(p, roof_strip(r["color"]), "roofs"))
    out.extend(tower_pieces(cat, icons))
    return out


def tower_pieces(cat, icons):
    out = []
    # the roof and its sign are drawn by screen.py (tower/roof_front.png)
    # the elevator car
    d = Doc(46, 84)
    d.add(rect(0, 0, 46, 84, 5, fill=d.vgrad(P.GOLD[1], P.GOLD[2]), stroke=P.INK, sw=2.5),
          rect(5, 10, 36, 66, 3, fill=d.vgrad("#fff8e0", "#e8d6a8"), stroke=P.INK, sw=1.5),
          rect(5, 4, 36, 5, 1, fill=P.INK), circle(23, 6.5, 1.8, fill=P.RED[0]),
          line(8, 50, 38, 50, stroke=P.GOLD[2], sw=2))
    out.append(pic("tower/elevator.png", d, "tower"))
    d = Doc(SHAFT, H)
    d.add(*shaft(d))
    out.append(pic("tower/shaft.png", d, "tower"))
    # the street at the foot of the tower and the truck's track
    d = Doc(W, 180)
    d.add(rect(0, 0, W, 30, 0, fill=d.vgrad(P.SKY[1], "#d9f0ff")),
          rect(0, 30, W, 36, 0, fill=d.vgrad("#d8d0c4", "#b8ae9f"), stroke=P.INK, sw=2),
          rect(0, 66, W, 114, 0, fill=d.vgrad(P.STREET[0], P.STREET[1])))
    for x in range(0, W, 48):
        d.add(line(x, 30, x + 10, 66, stroke="#9a9085", sw=1.5))
    for x in range(10, W, 80):
        d.add(rect(x, 120, 44, 8, 2, fill="#f2f2f2"))
    for x in (60, 300):
        d.add(rect(x, 4, 10, 26, 0, fill=P.WOOD_DARK), circle(x + 5, 0, 18, fill=P.GRASS, stroke=P.INK, sw=2))
    out.append(pic("tower/street.png", d, "tower"))
    d = Doc(W, 40)
    d.add(rect(0, 0, W, 40, 0, fill=d.vgrad("#595d64", "#45484e")), rect(0, 0, W, 4, 0, fill="#d8d0c4"),
          rect(0, 36, W, 4, 0, fill=P.INK, opacity=0.6))
    for x in range(0, W, 40):
        d.add(rect(x + 8, 18, 22, 4, 1, fill="#f2d96b"))
    out.append(pic("tower/track.png", d, "tower"))
    # the sky behind the tower
    d = Doc(W, 800)
    d.add(rect(0, 0, W, 800, 0, fill=d.vgrad("#8fd0f5", "#e8f7ff")))
    for cx, cy, s in ((90, 140, 1.0), (360, 260, 0.8), (200, 480, 1.2), (420, 620, 0.7)):
        d.add(group([ellipse(cx, cy, 50, 18, fill="#fff"), ellipse(cx - 22, cy - 10, 24, 18, fill="#fff"),
                     ellipse(cx + 18, cy - 14, 28, 20, fill="#fff")], opacity=0.85,
                    transform=f"translate({cx * (1 - s):.1f} {cy * (1 - s):.1f}) scale({s})"))
    out.append(pic("tower/sky.png", d, "tower"))
    return out

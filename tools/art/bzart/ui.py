"""Interface pieces: panels, banners, buttons, gauges, marks, currencies, state icons, badges."""

import math

from . import palette as P
from .runner import Output
from .svg import Doc, circle, ellipse, fit_size, group, line, path, poly, rect, star, text


def pic(path_, doc, group_="interface"):
    return Output(path_, "svg", doc.render(), (doc.w, doc.h), group_)


# --- building blocks -------------------------------------------------------------------------
def button_face(d, x, y, w, h, colors, pressed=False, r=None):
    """A raised, rounded button: dark rim, gradient face, glossy top band."""
    light, base, dark = colors
    r = r if r is not None else min(h / 2, 18)
    off = 3 if pressed else 0
    out = []
    if not pressed:
        out.append(rect(x + 1, y + 4, w - 2, h - 4, r, fill=dark, opacity=0.55))
    out.append(rect(x + 1, y + 1 + off, w - 2, h - 5, r, fill=P.shade(dark, -0.2) if not pressed else dark))
    face = d.vgrad(P.shade(light, -0.1) if pressed else light, P.shade(base, -0.1) if pressed else base)
    out.append(rect(x + 3, y + 3 + off, w - 6, h - 10, max(r - 2, 2), fill=face))
    out.append(rect(x + 7, y + 5 + off, w - 14, (h - 10) * 0.38, max(r - 5, 2), fill="#ffffff", opacity=0.35))
    return out


def round_button(d, cx, cy, rad, colors, pressed=False):
    light, base, dark = colors
    off = 2 if pressed else 0
    out = [circle(cx, cy + 2, rad, fill=dark, opacity=0.5),
           circle(cx, cy + off, rad - 1, fill=P.shade(dark, -0.2)),
           circle(cx, cy + off - 1, rad - 3.5, fill=d.vgrad(light, base)),
           ellipse(cx, cy + off - rad * 0.42, rad * 0.55, rad * 0.22, fill="#fff", opacity=0.4)]
    return out


def panel_face(d, x, y, w, h, r=22):
    return [rect(x + 2, y + 6, w - 4, h - 6, r, fill="#000", opacity=0.25),
            rect(x, y, w, h - 4, r, fill=d.vgrad(P.WOOD, P.WOOD_DARK)),
            rect(x + 7, y + 7, w - 14, h - 18, r - 7, fill=d.vgrad(P.CREAM, P.CREAM_DARK)),
            rect(x + 7, y + 7, w - 14, h - 18, r - 7, fill="none", stroke=P.shade(P.WOOD_DARK, 0.2), sw=1.5)]


def coin(d, cx, cy, r):
    l, b, k = P.GOLD
    return [circle(cx, cy + 1.5, r, fill=k),
            circle(cx, cy, r, fill=d.vgrad(l, b)),
            circle(cx, cy, r * 0.72, fill="none", stroke=k, sw=max(1.2, r * 0.1)),
            text(cx, cy + r * 0.38, "$", r * 1.05, fill=k, font="Liberation Sans"),
            circle(cx, cy, r, fill="none", stroke=P.INK, sw=max(1.5, r * 0.09))]


def diamond(d, cx, cy, r):
    l, b, k = P.DIAMOND
    top = [(cx - r, cy - r * 0.25), (cx - r * 0.55, cy - r * 0.8), (cx + r * 0.55, cy - r * 0.8), (cx + r, cy - r * 0.25)]
    body = top + [(cx, cy + r * 0.95)]
    return [poly(body, fill=d.vgrad(l, b), stroke=P.INK, sw=max(1.5, r * 0.09), stroke_linejoin="round"),
            poly([(cx - r, cy - r * 0.25), (cx + r, cy - r * 0.25), (cx, cy + r * 0.95)], fill=k, opacity=0.35),
            poly([(cx - r * 0.55, cy - r * 0.8), (cx - r * 0.1, cy - r * 0.25), (cx - r, cy - r * 0.25)], fill="#fff", opacity=0.7),
            line(cx - r, cy - r * 0.25, cx + r, cy - r * 0.25, stroke=P.INK, sw=max(1, r * 0.06))]


def letter(d, cx, cy, r):
    w, h = r * 2, r * 1.4
    x, y = cx - r, cy - h / 2
    return [rect(x, y + 1.5, w, h, r * 0.15, fill="#000", opacity=0.2),
            rect(x, y, w, h, r * 0.15, fill=d.vgrad("#ffffff", "#efe6d6"), stroke=P.INK, sw=max(1.5, r * 0.09)),
            path(f"M{x} {y} L{cx} {cy + h * 0.12} L{x + w} {y}", stroke=P.INK, sw=max(1.2, r * 0.07)),
            circle(cx, cy + h * 0.08, r * 0.26, fill=P.LETTER[2], stroke=P.INK, sw=1),
            path(f"M{cx - r * 0.1} {cy + h * 0.08} l{r * 0.1} {r * 0.1} l{r * 0.1} -{r * 0.1}", stroke="#fff", sw=1)]


def mystery_box(d, cx, cy, r, lid=True):
    w = r * 1.8
    h = r * 1.35
    x, y = cx - w / 2, cy - h / 2 + r * 0.18
    l, b, k = P.PURPLE
    out = [rect(x, y, w, h, 4, fill=d.vgrad(l, b), stroke=P.INK, sw=2),
           rect(cx - w * 0.1, y, w * 0.2, h, 0, fill=P.GOLD[1], stroke=P.INK, sw=1.2)]
    if lid:
        out += [rect(x - r * 0.12, y - r * 0.4, w + r * 0.24, r * 0.45, 4, fill=d.vgrad(l, k), stroke=P.INK, sw=2),
                rect(cx - w * 0.1, y - r * 0.4, w * 0.2, r * 0.45, 0, fill=P.GOLD[1], stroke=P.INK, sw=1.2),
                ellipse(cx - r * 0.35, y - r * 0.55, r * 0.35, r * 0.18, fill=P.GOLD[1], stroke=P.INK, sw=1.5),
                ellipse(cx + r * 0.35, y - r * 0.55, r * 0.35, r * 0.18, fill=P.GOLD[1], stroke=P.INK, sw=1.5)]
    out.append(text(cx, y + h * 0.78, "?", h * 0.8, fill="#fff", stroke=P.INK, sw=2.5))
    return out


def glyph_disc(d, icons, cx, cy, r, entry, colors):
    """A coloured disc carrying a white glyph (none when `entry` is None: the caller draws one)."""
    light, base, dark = colors
    out = [circle(cx, cy + 2, r, fill="#000", opacity=0.25),
           circle(cx, cy, r, fill=d.vgrad(light, base), stroke=P.INK, sw=2.5),
           circle(cx, cy, r - 4, fill="none", stroke="#fff", sw=1.5, opacity=0.6)]
    if entry is not None:
        out.append(icons.art(dict(entry, color="#ffffff"), cx - r * 0.62, cy - r * 0.62, r * 1.24))
    return out


def bust(cx, cy, size, fill="#ffffff"):
    """A sturdy head-and-shoulders person in `fill` with the ink outline, `size` tall, centred."""
    u = size / 30
    sw = max(1.5, 2 * u)
    top = cy - size / 2
    return [path(f"M{cx - 12.5 * u} {top + 30 * u} C{cx - 12.5 * u} {top + 17 * u} {cx + 12.5 * u} {top + 17 * u} "
                 f"{cx + 12.5 * u} {top + 30 * u} Z", fill=fill, stroke=P.INK, sw=sw, stroke_linejoin="round"),
            circle(cx, top + 9.5 * u, 8 * u, fill=fill, stroke=P.INK, sw=sw)]


def label(s, cx, y, size, width, fill="#ffffff", stroke=P.INK):
    return text(cx, y, s, fit_size(s, width, size), fill=fill, stroke=stroke, sw=max(2.5, size * 0.14))


# --- the pieces ------------------------------------------------------------------------------
def outputs(cat, icons):
    T = cat.texts
    out = []

    def add(path_, doc, g="interface"):
        out.append(pic(path_, doc, g))

    # currencies
    for name, fn, size in (("items/icon_coin.png", coin, 40), ("items/diamond.png", diamond, 40),
                           ("items/letter_icon.png", letter, 40)):
        d = Doc(size, size)
        d.add(*fn(d, size / 2, size / 2, size / 2 - 3))
        add(name, d, "currency")
    d = Doc(48, 48)
    d.add(*mystery_box(d, 24, 26, 19))
    add("items/box.png", d, "currency")

    # the shop's diamond packs: a growing heap of diamonds on a purple cushion, one per pack
    for n in range(1, 7):
        d = Doc(84, 72)
        d.add(ellipse(42, 62, 38, 9, fill="#000", opacity=0.2),
              ellipse(42, 58, 36, 10, fill=d.vgrad(P.PURPLE[0], P.PURPLE[1]), stroke=P.INK, sw=2))
        heap = [(42, 36, 16)] if n == 1 else []
        if n >= 2:
            heap = [(30, 44, 12), (54, 44, 12), (42, 30, 14)]
        if n >= 3:
            heap = [(20, 48, 10), (64, 48, 10)] + heap
        if n >= 4:
            heap += [(30, 20, 10), (54, 20, 10)]
        if n >= 5:
            heap += [(42, 12, 10)]
        for cx, cy, r in heap:
            d.add(*diamond(d, cx, cy, r))
        if n >= 6:
            d.add(poly(star(70, 14, 9, 4), fill="#fff", stroke=P.INK, sw=1.2),
                  poly(star(14, 22, 7, 3), fill="#fff", stroke=P.INK, sw=1.2))
        add(f"items/diamond_pack_{n}.png", d, "currency")

    # the gift pack: a wrapped present with a bow, and the two tags over its card
    d = Doc(96, 96)
    d.add(rect(14, 42, 68, 50, 6, fill="#000", opacity=0.2),
          rect(12, 38, 72, 52, 6, fill=d.vgrad(P.RED[0], P.RED[1]), stroke=P.INK, sw=2.5),
          rect(8, 28, 80, 16, 5, fill=d.vgrad(P.RED[0], P.RED[2]), stroke=P.INK, sw=2.5),
          rect(41, 28, 14, 62, 0, fill=d.vgrad(P.GOLD[0], P.GOLD[1]), stroke=P.INK, sw=1.5),
          *bow(d, 48, 24, 16))
    add("items/gift_pack.png", d, "currency")
    for name, colors, word in (("ui/tag_new.png", P.GREEN, T["tags"]["new"]),
                               ("ui/tag_sale.png", P.RED, T["tags"]["sale"])):
        d = Doc(96, 40)
        d.add(poly([(4, 4), (80, 4), (94, 20), (80, 36), (4, 36)], fill=d.vgrad(colors[0], colors[1]),
                   stroke=P.INK, sw=2, stroke_linejoin="round"),
              circle(80, 20, 3.5, fill="#fff", stroke=P.INK, sw=1.2),
              label(word, 40, 27, 18, 66))
        add(name, d, "kit")

    # busy spinner: twelve orange dots growing round the clock (it is rotated by the scene); each
    # dot has an ink outline (for light panels) inside a white keyline (for dark masks)
    d = Doc(64, 64)
    face = d.vgrad(P.ORANGE[0], P.ORANGE[1])
    for i in range(12):
        a = math.radians(i * 30 - 90)
        x, y, r = 32 + 22 * math.cos(a), 32 + 22 * math.sin(a), 2.6 + i * 0.26
        d.add(group([circle(x, y, r + 2.4, fill="#ffffff"), circle(x, y, r + 1.4, fill=P.INK),
                     circle(x, y, r, fill=face)], opacity=round(0.4 + 0.6 * i / 11, 2)))
    add("items/show_wait.png", d)

    # the toast banner and its woman
    d = Doc(420, 83)
    d.add(rect(2, 4, 416, 79, 18, fill="#000", opacity=0.25),
          rect(0, 0, 420, 79, 18, fill=d.vgrad(P.ORANGE[0], P.ORANGE[1])),
          rect(6, 6, 408, 67, 13, fill=d.vgrad(P.CREAM, P.CREAM_DARK)),
          rect(6, 6, 408, 67, 13, fill="none", stroke=P.ORANGE[2], sw=1.5))
    add("items/notification.png", d)
    d = Doc(83, 83)
    d.add(*woman_face(d, 41.5, 44, 34))
    add("items/woman_icon.png", d)

    # buttons
    for stem, key, colors, glyph in (("items/btn_360", "login", P.GREEN, "key"),
                                     ("items/btn_visitor", "visitor", P.BLUE, "person")):
        for state, pressed in (("1", False), ("2", True)):
            d = Doc(240, 72)
            d.add(*button_face(d, 0, 0, 240, 72, colors, pressed))
            off = 3 if pressed else 0
            if glyph == "key":
                d.add(icons.art({"glyph": "key", "color": "#ffffff"}, 22, 17 + off, 30))
            else:
                d.add(*bust(37, 32 + off, 30))
            d.add(label(T["buttons"][key], 136, 45 + off, 26, 170))
            add(f"{stem}_{state}.png", d, "buttons")
    d = Doc(60, 60)
    d.add(*round_button(d, 30, 29, 27, P.RED))
    d.add(path("M20 18 L40 38 M40 18 L20 38", stroke="#fff", sw=6, stroke_linecap="round"),
          path("M20 18 L40 38 M40 18 L20 38", stroke=P.INK, sw=9, stroke_linecap="round", opacity=0.0))
    add("items/lh_btn_close1.png", d, "buttons")
    d = Doc(64, 64)
    d.add(*round_button(d, 32, 31, 29, P.ORANGE))
    for yy in (21, 30, 39):
        d.add(line(20, yy, 44, yy, stroke="#fff", sw=5, stroke_linecap="round"))
    add("items/btn_menu.png", d, "buttons")
    d = Doc(40, 40)
    d.add(*round_button(d, 20, 19, 17, P.GREY))
    d.add(path("M13 12 L27 26 M27 12 L13 26", stroke="#fff", sw=4, stroke_linecap="round"))
    add("items/elevator_notice_btn.png", d, "buttons")

    # the elevator's notice board (nine-slice, 20 points on every side)
    d = Doc(360, 120)
    d.add(rect(2, 5, 356, 115, 20, fill="#000", opacity=0.25),
          rect(0, 0, 360, 115, 20, fill=d.vgrad(P.BLUE[0], P.BLUE[1])),
          rect(8, 8, 344, 99, 14, fill=d.vgrad("#ffffff", "#eaf5ff")),
          poly([(60, 114), (80, 114), (66, 120)], fill=P.BLUE[1]))
    add("items/elevator_notice_board.png", d)

    # the twinkle over materials lying on a floor, to be picked up
    d = Doc(28, 28)
    d.add(circle(14, 14, 9, fill="#ffe680", opacity=0.5),
          poly(star(14, 14, 13, 3.4, n=4), fill="#fffbe0", stroke="#e89a00", sw=1.8,
               stroke_linejoin="round"))
    add("items/sparkle.png", d, "state")

    # state ring pair and state icons
    d = Doc(72, 72)
    d.add(circle(36, 38, 34, fill="#000", opacity=0.25), circle(36, 36, 34, fill=P.INK),
          circle(36, 36, 31, fill=d.vgrad("#fffdf4", "#efe2c2")),
          circle(36, 36, 25, fill="none", stroke=P.CREAM_DARK, sw=8))
    add("items/state_progress_outer.png", d, "state")
    d = Doc(62, 62)
    d.add(circle(31, 31, 27, fill="none", stroke=P.GREEN[1], sw=8),
          circle(31, 31, 27, fill="none", stroke=P.GREEN[0], sw=3, opacity=0.8))
    add("items/state_progress_inner.png", d, "state")
    d = Doc(56, 56)
    d.add(*glyph_disc(d, icons, 28, 27, 24, None, P.BLUE))
    d.add(*bust(27, 29, 28))
    d.add(circle(42, 14, 9, fill=P.GREEN[1], stroke=P.INK, sw=2),
          path("M37 14 h10 M42 9 v10", stroke="#fff", sw=3, stroke_linecap="round"))
    add("items/state_hire.png", d, "state")
    for name, entry, colors in (("items/state_building.png", {"glyph": "claw-hammer"}, P.ORANGE),
                                ("items/state_waiting.png", {"glyph": "sleepy"}, P.PURPLE)):
        d = Doc(56, 56)
        d.add(*glyph_disc(d, icons, 28, 27, 24, entry, colors))
        add(name, d, "state")
    for name, entry, colors in (("items/icoAd.png", {"glyph": "tv"}, P.RED),
                                ("items/icoChair.png", {"glyph": "wooden-chair"}, P.GREEN)):
        d = Doc(56, 56)
        d.add(*glyph_disc(d, icons, 28, 27, 24, entry, colors))
        add(name, d, "state")

    # order slot backgrounds, by reward kind: coins, diamonds, letters, collection
    for i, (colors, fn) in enumerate(((P.GOLD, coin), (P.DIAMOND, diamond), (P.RED, letter),
                                      (P.PURPLE, mystery_box)), start=1):
        d = Doc(84, 100)
        light, base, dark = colors
        d.add(rect(2, 5, 80, 95, 14, fill="#000", opacity=0.25),
              rect(0, 0, 84, 96, 14, fill=dark),
              rect(4, 4, 76, 88, 11, fill=d.vgrad(P.shade(light, 0.4), P.shade(base, 0.45))),
              rect(4, 4, 76, 88, 11, fill="none", stroke="#fff", sw=2, opacity=0.7))
        add(f"order/item{i}.png", d, "order")

    # achievement badges: one per badge number in the table
    badges = cat.icons.get("achievements", {})
    from .runner import ArtError
    for n, typ in sorted(cat.achievement_badges().items()):
        pname = f"items/arch_{n}.png"
        entry = badges.get(str(n)) or badges.get(f"type{typ}")
        if entry is None:
            raise ArtError(f"{pname}: no badge mapped for achievement {n} (type {typ}) in content/art/icons.json")
        d = Doc(72, 72)
        ribbon = entry.get("ribbon", "red")
        rc = {"red": P.RED, "blue": P.BLUE, "green": P.GREEN, "purple": P.PURPLE, "orange": P.ORANGE}[ribbon]
        d.add(poly([(22, 44), (14, 70), (24, 64), (30, 71), (34, 48)], fill=rc[1], stroke=P.INK, sw=2),
              poly([(50, 44), (58, 70), (48, 64), (42, 71), (38, 48)], fill=rc[1], stroke=P.INK, sw=2),
              poly(star(36, 30, 29, 24, n=12), fill=d.vgrad(P.GOLD[0], P.GOLD[2]), stroke=P.INK, sw=2),
              circle(36, 30, 19, fill=d.vgrad(rc[0], rc[1]), stroke=P.INK, sw=2),
              icons.art(dict(entry, color="#ffffff"), 23, 17, 26))
        add(pname, d, "achievements")

    out.extend(generic_pieces(cat, icons))
    out.extend(screens(cat, icons))
    return out


def woman_face(d, cx, cy, r):
    """The shop assistant who speaks in the toast banner: a friendly face with a bun."""
    skin = P.SKIN[0]
    hair = P.HAIR[1]
    return [circle(cx, cy - r * 0.78, r * 0.33, fill=hair, stroke=P.INK, sw=2),
            ellipse(cx, cy + r * 0.05, r * 0.82, r * 0.86, fill=hair, stroke=P.INK, sw=2),
            ellipse(cx, cy + r * 0.18, r * 0.66, r * 0.7, fill=skin, stroke=P.INK, sw=2),
            path(f"M{cx - r * 0.72} {cy} Q{cx - r * 0.2} {cy - r * 0.95} {cx + r * 0.72} {cy - r * 0.05} "
                 f"Q{cx + r * 0.3} {cy - r * 0.42} {cx - r * 0.72} {cy}", fill=hair),
            ellipse(cx - r * 0.26, cy + r * 0.2, r * 0.08, r * 0.12, fill=P.INK),
            ellipse(cx + r * 0.26, cy + r * 0.2, r * 0.08, r * 0.12, fill=P.INK),
            ellipse(cx - r * 0.45, cy + r * 0.45, r * 0.12, r * 0.07, fill="#ff8fa0", opacity=0.7),
            ellipse(cx + r * 0.45, cy + r * 0.45, r * 0.12, r * 0.07, fill="#ff8fa0", opacity=0.7),
            path(f"M{cx - r * 0.2} {cy + r * 0.5} Q{cx} {cy + r * 0.68} {cx + r * 0.2} {cy + r * 0.5}",
                 stroke=P.INK, sw=2, stroke_linecap="round"),
            path(f"M{cx - r * 0.5} {cy - r * 0.62} l{r * 0.22} {r * 0.12} l-{r * 0.05} -{r * 0.24} z",
                 fill=P.RED[1], stroke=P.INK, sw=1.5)]


def generic_pieces(cat, icons):
    """Pieces that the layouts use by name (listed in docs/art.md)."""
    T = cat.texts
    out = []

    def add(path_, doc, g="kit"):
        out.append(pic(path_, doc, g))

    d = Doc(120, 120)
    d.add(*panel_face(d, 0, 0, 120, 120))
    add("ui/panel.png", d)
    d = Doc(120, 120)
    d.add(rect(0, 0, 120, 120, 16, fill=d.vgrad("#fffaf0", "#f7ead0"), stroke=P.WOOD, sw=3))
    add("ui/panel_inner.png", d)
    d = Doc(300, 64)
    d.add(poly([(0, 18), (30, 18), (30, 58), (12, 58), (20, 38)], fill=P.RED[2], stroke=P.INK, sw=2),
          poly([(300, 18), (270, 18), (270, 58), (288, 58), (280, 38)], fill=P.RED[2], stroke=P.INK, sw=2),
          rect(20, 4, 260, 48, 10, fill=d.vgrad(P.RED[0], P.RED[1]), stroke=P.INK, sw=2.5),
          rect(28, 9, 244, 12, 6, fill="#fff", opacity=0.3))
    add("ui/title_ribbon.png", d)
    for name, colors in (("green", P.GREEN), ("orange", P.ORANGE), ("blue", P.BLUE), ("red", P.RED),
                         ("purple", P.PURPLE), ("grey", P.GREY)):
        for state, pressed in (("1", False), ("2", True)):
            d = Doc(160, 64)
            d.add(*button_face(d, 0, 0, 160, 64, colors, pressed))
            add(f"ui/btn_{name}_{state}.png", d, "kit-buttons")
    d = Doc(200, 28)
    d.add(rect(0, 0, 200, 28, 14, fill=P.INK), rect(3, 3, 194, 22, 11, fill="#5a4535"))
    add("ui/bar_bg.png", d)
    d = Doc(194, 22)
    d.add(rect(0, 0, 194, 22, 11, fill=d.vgrad(P.GREEN[0], P.GREEN[1])), rect(6, 3, 182, 6, 3, fill="#fff", opacity=0.45))
    add("ui/bar_fill.png", d)
    d = Doc(160, 44)
    d.add(rect(0, 2, 160, 42, 21, fill="#000", opacity=0.25), rect(0, 0, 160, 40, 20, fill="#3b2a1f", opacity=0.75),
          rect(2, 2, 156, 36, 18, fill="none", stroke="#fff", sw=1.5, opacity=0.35))
    add("ui/gauge.png", d)
    d = Doc(34, 40)
    d.add(path("M17 38 L8 26 A13 13 0 1 1 26 26 Z", fill=d.vgrad(P.RED[0], P.RED[1]), stroke=P.INK, sw=2),
          text(17, 25, "!", 20, fill="#fff"))
    add("ui/mark.png", d, "state")
    d = Doc(34, 34)
    d.add(circle(17, 17, 15, fill=P.GREEN[1], stroke=P.INK, sw=2),
          path("M9 17 l6 6 l11 -12", stroke="#fff", sw=4, stroke_linecap="round", stroke_linejoin="round"))
    add("ui/mark_ok.png", d, "state")
    for name, on in (("ui/check_off.png", False), ("ui/check_on.png", True)):
        d = Doc(96, 44)
        d.add(rect(0, 2, 96, 42, 21, fill="#000", opacity=0.2),
              rect(0, 0, 96, 40, 20, fill=d.vgrad(*(P.GREEN[:2] if on else P.GREY[:2])), stroke=P.INK, sw=2),
              text(30 if on else 66, 27, T["switch"]["on" if on else "off"], 16, fill="#fff", stroke=P.INK, sw=2.5),
              circle(74 if on else 22, 20, 15, fill=d.vgrad("#ffffff", "#e0e0e0"), stroke=P.INK, sw=2))
        add(name, d, "kit-buttons")
    d = Doc(110, 130)
    d.add(rect(2, 5, 106, 125, 14, fill="#000", opacity=0.2),
          rect(0, 0, 110, 126, 14, fill=d.vgrad("#fffaf0", P.CREAM_DARK), stroke=P.WOOD, sw=3),
          rect(10, 10, 90, 80, 10, fill="#fff", opacity=0.6))
    add("ui/card.png", d)
    d = Doc(110, 130)
    d.add(rect(0, 0, 110, 126, 14, fill="none", stroke=P.ORANGE[0], sw=6, opacity=0.9),
          rect(3, 3, 104, 120, 12, fill="none", stroke="#fff", sw=2))
    add("ui/card_light.png", d)
    d = Doc(76, 76)
    d.add(rect(2, 4, 72, 72, 14, fill="#000", opacity=0.2), rect(0, 0, 76, 72, 14, fill="#e9d7b0", stroke=P.WOOD, sw=3),
          rect(6, 6, 64, 60, 10, fill="#f6ead2"))
    add("ui/slot.png", d)
    d = Doc(40, 46)
    d.add(path("M11 20 V13 A9 9 0 0 1 29 13 V20", stroke=P.GREY[2], sw=5),
          rect(5, 20, 30, 24, 5, fill=d.vgrad(P.GOLD[1], P.GOLD[2]), stroke=P.INK, sw=2),
          circle(20, 30, 3.5, fill=P.INK), rect(18.5, 30, 3, 8, 1, fill=P.INK))
    add("ui/lock.png", d, "state")
    d = Doc(40, 36)
    d.add(path("M20 33 C6 23 2 16 2 10 A8.5 8.5 0 0 1 20 6 A8.5 8.5 0 0 1 38 10 C38 16 34 23 20 33 Z",
               fill=d.vgrad("#ff8fa8", "#e0304f"), stroke=P.INK, sw=2.2),
          ellipse(11, 11, 4, 2.5, fill="#fff", opacity=0.6))
    add("ui/heart.png", d, "state")
    d = Doc(44, 44)
    d.add(*round_button(d, 22, 21, 19, P.GREEN))
    d.add(path("M22 12 v18 M13 21 h18", stroke="#fff", sw=5, stroke_linecap="round"))
    add("ui/btn_add.png", d, "kit-buttons")
    d = Doc(130, 56)
    d.add(*button_face(d, 0, 0, 130, 56, P.PURPLE))
    d.add(*diamond(d, 26, 24, 13))
    add("ui/btn_fast.png", d, "kit-buttons")
    d = Doc(52, 40)
    d.add(rect(0, 0, 52, 36, 12, fill=d.vgrad(P.ORANGE[0], P.ORANGE[1]), stroke=P.INK, sw=2),
          poly([(14, 35), (24, 35), (16, 40)], fill=P.ORANGE[1]))
    add("ui/floor_num_bg.png", d)
    # the opening ribbon across a new floor
    d = Doc(300, 70)
    d.add(rect(0, 26, 300, 16, 0, fill=d.vgrad(P.RED[0], P.RED[1]), stroke=P.INK, sw=2),
          *bow(d, 150, 34, 30))
    add("ui/flower.png", d)
    # menu entries
    for name, glyph, colors in (("user", "person", P.BLUE), ("warehouse", "warehouse", P.ORANGE),
                                ("store", "backpack", P.GREEN), ("achievement", "trophy", P.GOLD),
                                ("set", "gears", P.BLUE), ("message", "envelope", P.RED),
                                ("order", "scroll-unfurled", P.ORANGE), ("gift", "present", P.RED),
                                ("todo", "checklist", P.BLUE), ("more", "joystick", P.PURPLE)):
        d = Doc(64, 64)
        d.add(*round_button(d, 32, 31, 29, colors))
        if glyph == "person":
            d.add(*bust(32, 30, 32))
        else:
            d.add(icons.art({"glyph": glyph, "color": "#ffffff"}, 16, 14, 32))
        add(f"ui/btn_{name}.png", d, "kit-buttons")
    return out


def bow(d, cx, cy, r):
    red = P.RED
    return [path(f"M{cx} {cy} C{cx - r * 1.4} {cy - r * 1.1} {cx - r * 1.5} {cy + r * 0.8} {cx} {cy} Z",
                 fill=d.vgrad(red[0], red[1]), stroke=P.INK, sw=2),
            path(f"M{cx} {cy} C{cx + r * 1.4} {cy - r * 1.1} {cx + r * 1.5} {cy + r * 0.8} {cx} {cy} Z",
                 fill=d.vgrad(red[0], red[1]), stroke=P.INK, sw=2),
            path(f"M{cx - 3} {cy + 2} L{cx - r * 0.5} {cy + r * 1.05} L{cx - r * 0.2} {cy + r * 0.9} L{cx} {cy + r * 1.1} Z",
                 fill=red[2], stroke=P.INK, sw=1.5),
            path(f"M{cx + 3} {cy + 2} L{cx + r * 0.5} {cy + r * 1.05} L{cx + r * 0.2} {cy + r * 0.9} L{cx} {cy + r * 1.1} Z",
                 fill=red[2], stroke=P.INK, sw=1.5),
            circle(cx, cy, r * 0.28, fill=red[1], stroke=P.INK, sw=2)]


def _tower_illustration(d, cx, base_y, floors=6, fw=220, fh=58):
    """A small tower of shops for the title pictures."""
    out = []
    colors = [P.WALLS[k] for k in ("peach", "mint", "sky", "lemon", "lilac", "rose", "teal", "coral")]
    awn = [P.RED, P.BLUE, P.GREEN, P.ORANGE, P.PURPLE, P.RED]
    x = cx - fw / 2
    for i in range(floors):
        y = base_y - (i + 1) * fh
        out += [rect(x, y, fw, fh, 0, fill=d.vgrad(*colors[i % len(colors)]), stroke=P.INK, sw=2.5),
                rect(x + 14, y + 18, 40, 30, 3, fill="#bfe8ff", stroke=P.INK, sw=2),
                rect(x + fw - 54, y + 18, 40, 30, 3, fill="#bfe8ff", stroke=P.INK, sw=2),
                rect(x + fw / 2 - 20, y + 22, 40, 36, 3, fill=P.WOOD, stroke=P.INK, sw=2)]
        for j in range(0, int(fw), 22):
            out.append(path(f"M{x + j} {y} h22 v6 a11 7 0 0 1 -22 0 z", fill=awn[i % 6][1] if (j // 22) % 2 == 0 else "#fff",
                            stroke=P.INK, sw=1.2))
    top = base_y - floors * fh
    out += [rect(x - 10, top - 16, fw + 20, 18, 4, fill=P.WOOD_DARK, stroke=P.INK, sw=2.5),
            line(cx, top - 16, cx, top - 70, stroke=P.INK, sw=3),
            poly([(cx, top - 70), (cx + 36, top - 60), (cx, top - 50)], fill=P.RED[1], stroke=P.INK, sw=2)]
    return out


def screens(cat, icons):
    T = cat.texts
    out = []
    # the first scene
    d = Doc(480, 800)
    d.add(rect(0, 0, 480, 800, 0, fill=d.vgrad("#8fd0f5", "#fff1d6")),
          circle(400, 110, 46, fill="#fff3b0", opacity=0.9),
          rect(0, 650, 480, 150, 0, fill=d.vgrad(P.GRASS, "#5a9c3e")),
          rect(0, 690, 480, 110, 0, fill=d.vgrad(P.STREET[0], P.STREET[1])))
    d.add(*_tower_illustration(d, 240, 690, floors=6))
    d.add(text(240, 130, T["title"], 64, fill=P.GOLD[1], stroke=P.INK, sw=7),
          text(240, 172, T["tagline"], 24, fill="#ffffff", stroke=P.INK, sw=4))
    for i, (x, e) in enumerate(((60, "\U0001F35E"), (420, "\U0001F381"), (70, "\U0001F9F8"), (410, "\U0001F338"))):
        y = 260 + (i // 2) * 160
        d.add(f'<g filter="{d.sticker(2.5)}">{icons.art({"emoji": e}, x - 26, y, 52)}</g>')
    out.append(pic("items/main.png", d, "screens"))
    # the start-up picture
    d = Doc(480, 800)
    d.add(rect(0, 0, 480, 800, 0, fill=d.vgrad(P.ORANGE[0], P.ORANGE[2])),
          circle(240, 360, 150, fill="#fff", opacity=0.18), circle(240, 360, 110, fill=d.vgrad(P.CREAM, P.CREAM_DARK), stroke=P.INK, sw=5))
    for j in range(0, 200, 25):
        d.add(path(f"M{140 + j} 300 h25 v12 a12.5 9 0 0 1 -25 0 z", fill=P.RED[1] if (j // 25) % 2 == 0 else "#fff", stroke=P.INK, sw=2))
    d.add(rect(150, 320, 180, 90, 6, fill=P.WOOD, stroke=P.INK, sw=3), rect(170, 335, 60, 75, 4, fill="#bfe8ff", stroke=P.INK, sw=2.5),
          rect(250, 335, 60, 40, 4, fill="#bfe8ff", stroke=P.INK, sw=2.5),
          rect(120, 280, 240, 22, 6, fill=P.WOOD_DARK, stroke=P.INK, sw=3), *coin(d, 300, 420, 26),
          text(240, 580, T["title"], 58, fill="#ffffff", stroke=P.INK, sw=6),
          text(240, 720, T["startup"], 22, fill="#ffffff", stroke=P.INK, sw=3))
    out.append(pic("start_up.png", d, "screens"))
    # the market channel's splash
    d = Doc(480, 800)
    d.add(rect(0, 0, 480, 800, 0, fill=d.vgrad(P.BLUE[1], P.BLUE[2])), *_tower_illustration(d, 240, 560, floors=4, fw=180, fh=50),
          text(240, 650, T["title"], 48, fill="#ffffff", stroke=P.INK, sw=5),
          text(240, 700, T["splash"], 20, fill="#ffffff", stroke=P.INK, sw=3))
    out.append(pic("splash/channel_splash.png", d, "screens"))
    return out

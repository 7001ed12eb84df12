"""Skeletal animations: an atlas picture and an armature file per animation.

The armatures follow docs/formats/animation.md: bones in parent order, y up, rotation in degrees
clockwise, pivots as fractions of the image measured from its bottom-left corner.
"""

import json
import math

from . import palette as P
from .runner import Output
from .svg import Doc, circle, ellipse, fit_size, line, path, poly, rect, star, text
from .ui import bow, diamond, mystery_box


class Atlas:
    """Frames drawn as SVG fragments, packed left to right in rows of one picture."""

    def __init__(self, width=512):
        self.width = width
        self.frames = {}
        self.items = []
        self.x = self.y = self.row_h = 0
        self.doc = Doc(1, 1)     # shares gradient and filter definitions across the frames

    def frame(self, name, w, h, draw):
        if self.x + w > self.width:
            self.x, self.y, self.row_h = 0, self.y + self.row_h + 2, 0
        self.frames[name] = [self.x, self.y, w, h]
        self.items.append(f'<g transform="translate({self.x} {self.y})">{"".join(draw(self.doc))}</g>')
        self.x += w + 2
        self.row_h = max(self.row_h, h)

    def render(self):
        h = self.y + self.row_h
        self.doc.w, self.doc.h = self.width, h
        self.doc.body = self.items
        return self.doc.render(), (self.width, h)


def bone(name, parent="", position=(0, 0), image=None, pivot=(0.5, 0.5), z=0, **kw):
    b = {"name": name, "parent": parent, "position": list(position), "z": z}
    if image:
        b["displays"] = [{"image": i, "pivot": list(pivot)} for i in (image if isinstance(image, list) else [image])]
    b.update(kw)
    return b


def anim(file_stem, name, atlas, bones, movements, fps=24):
    svg, size = atlas.render()
    doc = {"format": "bazaarium-animation", "version": 1, "name": name, "atlas": file_stem.split("/")[-1] + ".png",
           "frames": atlas.frames, "fps": fps, "bones": bones, "movements": movements}
    return [Output(file_stem + ".png", "svg", svg, size, "animations"),
            Output(file_stem + ".anim.json", "text", json.dumps(doc, indent=1), (0, 0), "animations")]


# --- the animations --------------------------------------------------------------------------
def truck(title="Bazaarium"):
    a = Atlas()

    def body(d):
        return [rect(40, 4, 108, 56, 6, fill=d.vgrad("#ffffff", "#e6e0d4"), stroke=P.INK, sw=2.5),
                rect(44, 8, 100, 10, 3, fill=P.ORANGE[1]),
                text(94, 44, title, fit_size(title, 96, 17), fill=P.ORANGE[2]),
                path("M4 60 V34 Q4 22 16 20 L30 18 Q40 18 40 28 V60 Z", fill=d.vgrad(P.RED[0], P.RED[1]), stroke=P.INK, sw=2.5),
                path("M10 34 Q12 24 20 23 L32 22 V36 Z", fill="#bfe8ff", stroke=P.INK, sw=2),
                rect(2, 52, 148, 10, 3, fill=P.GREY[2], stroke=P.INK, sw=2),
                circle(6, 46, 3, fill=P.GOLD[0], stroke=P.INK, sw=1.2)]

    def wheel(d):
        return [circle(14, 14, 13, fill="#2f2f3a", stroke=P.INK, sw=2), circle(14, 14, 6, fill=P.GREY[1], stroke=P.INK, sw=1.5),
                line(14, 8, 14, 20, stroke=P.INK, sw=2), line(8, 14, 20, 14, stroke=P.INK, sw=2)]

    def puff(d):
        return [circle(10, 10, 8, fill="#d8d8d8", stroke="#9a9a9a", sw=1.5)]

    a.frame("truck_body", 152, 64, body)
    a.frame("truck_wheel", 28, 28, wheel)
    a.frame("truck_puff", 20, 20, puff)
    bones = [bone("body", position=(0, 44), image="truck_body", z=1),
             bone("wheel_front", "body", (-50, -30), "truck_wheel", z=2),
             bone("wheel_back", "body", (44, -30), "truck_wheel", z=2),
             bone("puff", "body", (82, -24), "truck_puff", z=0, opacity=0)]
    # one long movement: the wheels turn (the truck faces and drives left) for a whole trip
    dur = 24 * 3600
    turns = -360 * 2 * 3600
    mv = {"name": "truck_t", "duration": dur, "loop": False, "bones": {
        "wheel_front": [{"frame": 0, "rotation": 0}, {"frame": dur, "rotation": turns}],
        "wheel_back": [{"frame": 0, "rotation": 0}, {"frame": dur, "rotation": turns}],
        "puff": [{"frame": 0, "opacity": 200, "position": [82, -24], "scale": 0.6},
                 {"frame": 12, "opacity": 0, "position": [96, -10], "scale": 1.2}]}}
    return anim("animation/truck", "truck", a, bones, [mv])


def ribbon_cut():
    a = Atlas()
    a.frame("ribbon_l", 150, 16, lambda d: [rect(0, 0, 150, 16, 0, fill=d.vgrad(P.RED[0], P.RED[1]), stroke=P.INK, sw=2)])
    a.frame("ribbon_r", 150, 16, lambda d: [rect(0, 0, 150, 16, 0, fill=d.vgrad(P.RED[0], P.RED[1]), stroke=P.INK, sw=2)])
    a.frame("ribbon_bow", 92, 70, lambda d: bow(d, 46, 30, 28))

    def scissors(opened):
        def draw(d):
            ang = 18 if opened else 3
            out = []
            for s in (1, -1):
                out.append(f'<g transform="rotate({s * ang} 30 30)">'
                           + path("M30 30 L78 27 L78 33 Z", fill=P.GREY[0], stroke=P.INK, sw=2)
                           + circle(14, 30 + s * 8, 9, fill="none", stroke=P.ORANGE[1], sw=5) + "</g>")
            out.append(circle(30, 30, 3, fill=P.INK))
            return out
        return draw

    a.frame("scissors_open", 84, 60, scissors(True))
    a.frame("scissors_shut", 84, 60, scissors(False))
    a.frame("spark", 30, 30, lambda d: [poly(star(15, 15, 14, 5, 4), fill=P.GOLD[0], stroke=P.GOLD[2], sw=1.5)])
    bones = [bone("ribbon_l", position=(-150, 0), image="ribbon_l", pivot=(0, 0.5), z=0),
             bone("ribbon_r", position=(150, 0), image="ribbon_r", pivot=(1, 0.5), z=0),
             bone("bow", position=(0, 4), image="ribbon_bow", z=1),
             bone("scissors", position=(90, 50), image=["scissors_open", "scissors_shut"], pivot=(0.36, 0.5), z=3),
             bone("spark", position=(0, 0), image="spark", z=2, opacity=0, scale=[0.2, 0.2])]
    mv = {"name": "jhlcccc", "duration": 40, "loop": False, "bones": {
        "scissors": [{"frame": 0, "position": [90, 50], "display": 0, "opacity": 255},
                     {"frame": 10, "position": [16, 4], "display": 0},
                     {"frame": 13, "position": [14, 4], "display": 1},
                     {"frame": 20, "position": [14, 4], "display": 1, "opacity": 255},
                     {"frame": 28, "position": [60, 40], "opacity": 0}],
        "ribbon_l": [{"frame": 0, "rotation": 0}, {"frame": 13, "rotation": 0}, {"frame": 28, "rotation": 70, "opacity": 255},
                     {"frame": 40, "rotation": 82, "opacity": 0}],
        "ribbon_r": [{"frame": 0, "rotation": 0}, {"frame": 13, "rotation": 0}, {"frame": 28, "rotation": -70, "opacity": 255},
                     {"frame": 40, "rotation": -82, "opacity": 0}],
        "bow": [{"frame": 0, "position": [0, 4], "opacity": 255}, {"frame": 13, "position": [0, 4]},
                {"frame": 30, "position": [-10, -70], "rotation": -40, "opacity": 0}],
        "spark": [{"frame": 0, "opacity": 0, "scale": 0.2}, {"frame": 12, "opacity": 0, "scale": 0.2},
                  {"frame": 14, "opacity": 255, "scale": 1.4, "rotation": 0}, {"frame": 24, "opacity": 0, "scale": 2.2, "rotation": 90}]}}
    return anim("animation/JiHuoLC", "JHLC", a, bones, [mv])


def hammer():
    a = Atlas()
    a.frame("hammer", 40, 40, lambda d: [rect(17, 10, 6, 30, 2, fill=P.WOOD, stroke=P.INK, sw=2),
                                         rect(4, 2, 32, 12, 3, fill=d.vgrad(P.GREY[0], P.GREY[2]), stroke=P.INK, sw=2)])
    a.frame("board", 44, 14, lambda d: [rect(0, 0, 44, 12, 2, fill=P.WOOD, stroke=P.INK, sw=2),
                                        rect(20, -2, 4, 6, 1, fill=P.GREY[2])])
    a.frame("bang", 20, 20, lambda d: [poly(star(10, 10, 9, 4, 6), fill=P.GOLD[0], stroke=P.GOLD[2], sw=1.2)])
    bones = [bone("board", position=(0, -14), image="board", z=0),
             bone("hammer", position=(10, -18), image="hammer", pivot=(0.5, 0.02), z=1),
             bone("bang", position=(0, -4), image="bang", z=2, opacity=0)]
    mv = {"name": "hm_mov", "duration": 18, "loop": True, "bones": {
        "hammer": [{"frame": 0, "rotation": 40}, {"frame": 8, "rotation": 55}, {"frame": 12, "rotation": -8},
                   {"frame": 14, "rotation": -4}, {"frame": 18, "rotation": 40}],
        "bang": [{"frame": 0, "opacity": 0, "scale": 0.5}, {"frame": 11, "opacity": 0, "scale": 0.5},
                 {"frame": 12, "opacity": 255, "scale": 1.1}, {"frame": 17, "opacity": 0, "scale": 1.4}]}}
    return anim("animation/hammer", "hammer_mov", a, bones, [mv])


def freetime():
    a = Atlas()
    a.frame("cup", 40, 34, lambda d: [path("M4 6 h26 v14 q0 12 -13 12 q-13 0 -13 -12 z", fill=d.vgrad("#ffffff", "#e6ddd0"), stroke=P.INK, sw=2),
                                      path("M30 10 q8 0 8 6 q0 6 -8 6", stroke=P.INK, sw=2.5),
                                      ellipse(17, 7, 12, 3, fill="#8e5a2c")])
    a.frame("steam", 12, 20, lambda d: [path("M6 19 q-5 -5 0 -9 q5 -4 0 -9", stroke="#ffffff", sw=3, stroke_linecap="round"),
                                        path("M6 19 q-5 -5 0 -9 q5 -4 0 -9", stroke=P.GREY[2], sw=1, stroke_linecap="round")])
    a.frame("zed", 16, 18, lambda d: [text(8, 15, "z", 18, fill=P.PURPLE[1], stroke="#fff", sw=3, font="Liberation Sans")])
    bones = [bone("cup", position=(-3, -10), image="cup", z=1),
             bone("steam_a", position=(-8, 12), image="steam", z=0),
             bone("steam_b", position=(0, 12), image="steam", z=0),
             bone("zed", position=(14, 14), image="zed", z=2)]

    def rise(x, late):
        if not late:
            return [{"frame": 0, "position": [x, 8], "opacity": 255}, {"frame": 48, "position": [x, 22], "opacity": 0}]
        return [{"frame": 0, "position": [x, 15], "opacity": 128}, {"frame": 24, "position": [x, 22], "opacity": 0},
                {"frame": 25, "position": [x, 8], "opacity": 255}, {"frame": 48, "position": [x, 15], "opacity": 128}]

    mv = {"name": "freetime_d", "duration": 48, "loop": True, "bones": {
        "steam_a": rise(-8, False), "steam_b": rise(0, True),
        "zed": [{"frame": 0, "position": [12, 10], "opacity": 0, "scale": 0.6}, {"frame": 12, "opacity": 255},
                {"frame": 40, "position": [20, 24], "opacity": 255, "scale": 1.1}, {"frame": 48, "position": [22, 26], "opacity": 0}]}}
    return anim("animation/freetime", "freetime", a, bones, [mv])


def mystery_box_anim():
    a = Atlas()
    a.frame("box_body", 110, 84, lambda d: mystery_box(d, 55, 40, 50, lid=False))
    a.frame("box_lid", 124, 44, lambda d: [rect(2, 14, 120, 28, 5, fill=d.vgrad(P.PURPLE[0], P.PURPLE[2]), stroke=P.INK, sw=2.5),
                                           rect(52, 14, 20, 28, 0, fill=P.GOLD[1], stroke=P.INK, sw=1.5),
                                           ellipse(44, 10, 16, 8, fill=P.GOLD[1], stroke=P.INK, sw=2),
                                           ellipse(80, 10, 16, 8, fill=P.GOLD[1], stroke=P.INK, sw=2)])

    def rays(d):
        out = []
        for i in range(12):
            a_ = math.radians(i * 30)
            out.append(poly([(100, 100), (100 + 100 * math.cos(a_ - 0.12), 100 + 100 * math.sin(a_ - 0.12)),
                             (100 + 100 * math.cos(a_ + 0.12), 100 + 100 * math.sin(a_ + 0.12))],
                            fill=P.GOLD[0], opacity=0.8))
        out.append(circle(100, 100, 34, fill="#fffbe0", opacity=0.9))
        return out

    a.frame("burst", 200, 200, rays)
    a.frame("star", 24, 24, lambda d: [poly(star(12, 12, 11, 4.5), fill=P.GOLD[1], stroke=P.INK, sw=1.2)])
    bones = [bone("burst", position=(0, 20), image="burst", z=0, opacity=0, scale=[0.1, 0.1]),
             bone("box", position=(0, 0), image="box_body", z=1),
             bone("lid", "box", (0, 48), "box_lid", z=2)]
    for i in range(6):
        bones.append(bone(f"star{i}", position=(0, 20), image="star", z=3, opacity=0))
    shake = []
    for f in range(0, 31, 3):
        shake.append({"frame": f, "rotation": (6 if (f // 3) % 2 else -6) * (0.4 + f / 30), "scale": 1 + 0.04 * (f // 3 % 2)})
    mv = {"name": "box_11", "duration": 54, "loop": False, "bones": {
        "box": shake + [{"frame": 32, "rotation": 0, "scale": 1.15}, {"frame": 40, "scale": 1.0, "opacity": 255},
                        {"frame": 54, "opacity": 0}],
        "lid": [{"frame": 0, "position": [0, 48], "rotation": 0}, {"frame": 30, "position": [0, 48], "rotation": 0},
                {"frame": 38, "position": [40, 120], "rotation": 35, "opacity": 255},
                {"frame": 50, "position": [70, 90], "rotation": 80, "opacity": 0}],
        "burst": [{"frame": 0, "opacity": 0, "scale": 0.1}, {"frame": 30, "opacity": 0, "scale": 0.1},
                  {"frame": 36, "opacity": 255, "scale": 1.2, "rotation": 0},
                  {"frame": 54, "opacity": 0, "scale": 1.6, "rotation": 40}]}}
    for i in range(6):
        ang = math.radians(30 + i * 24)
        mv["bones"][f"star{i}"] = [{"frame": 0, "opacity": 0, "position": [0, 20]}, {"frame": 31, "opacity": 0, "position": [0, 20]},
                                   {"frame": 33, "opacity": 255, "position": [0, 30]},
                                   {"frame": 50, "opacity": 0, "rotation": 180,
                                    "position": [round(110 * math.cos(ang), 1), round(30 + 90 * math.sin(ang), 1)]}]
    return anim("animation/box", "box", a, bones, [mv])


def celebration():
    a = Atlas()
    colors = [P.RED[1], P.GOLD[1], P.BLUE[1], P.GREEN[1], P.PURPLE[1], P.ORANGE[1]]
    for i, c in enumerate(colors):
        if i % 2:
            a.frame(f"bit{i}", 26, 26, lambda d, c=c: [poly(star(13, 13, 12, 5), fill=c, stroke=P.INK, sw=1.2)])
        else:
            a.frame(f"bit{i}", 14, 22, lambda d, c=c: [rect(1, 1, 12, 20, 2, fill=c, stroke=P.INK, sw=1.2)])
    a.frame("flash", 160, 160, lambda d: [circle(80, 80, 78, fill=d.rgrad("#fffbe0", "#ffe28a", 1, 0))])
    bones = [bone("flash", image="flash", z=0, opacity=0)]
    mv = {"name": "wpsjtx", "duration": 40, "loop": False, "bones": {
        "flash": [{"frame": 0, "opacity": 255, "scale": 0.3}, {"frame": 8, "opacity": 255, "scale": 1.4},
                  {"frame": 24, "opacity": 0, "scale": 1.8}]}}
    for i in range(18):
        ang = math.radians(i * 20 + 7)
        dist = 150 + (i % 3) * 35
        name = f"confetti{i}"
        bones.append(bone(name, image=f"bit{i % 6}", z=1 + i % 3, opacity=0))
        mv["bones"][name] = [{"frame": 0, "position": [0, 0], "opacity": 255, "rotation": 0, "scale": 0.4},
                             {"frame": 16, "position": [round(dist * math.cos(ang), 1), round(dist * math.sin(ang), 1)],
                              "opacity": 255, "rotation": 200, "scale": 1.0},
                             {"frame": 40, "position": [round(dist * 1.1 * math.cos(ang), 1), round(dist * math.sin(ang) - 60, 1)],
                              "opacity": 0, "rotation": 420, "scale": 0.9}]
    return anim("animation/wpsj", "wpsj", a, bones, [mv])


def glow():
    a = Atlas(width=320)

    def rays(d):
        out = [circle(150, 150, 148, fill=d.rgrad("#fff6c0", "#ffd23f", 0.9, 0))]
        for i in range(16):
            a_ = math.radians(i * 22.5)
            out.append(poly([(150, 150), (150 + 150 * math.cos(a_ - 0.09), 150 + 150 * math.sin(a_ - 0.09)),
                             (150 + 150 * math.cos(a_ + 0.09), 150 + 150 * math.sin(a_ + 0.09))],
                            fill="#fff3b0", opacity=0.55))
        return out

    a.frame("glow", 300, 300, rays)
    bones = [bone("glow", image="glow", z=0)]
    mv = {"name": "wpsj_bk", "duration": 240, "loop": True, "bones": {
        "glow": [{"frame": 0, "rotation": 0}, {"frame": 240, "rotation": 360}]}}
    return anim("animation/wpsj_back", "wpsj_back", a, bones, [mv])


def countdown():
    a = Atlas()
    for n in (3, 2, 1):
        a.frame(f"digit{n}", 44, 56, lambda d, n=n: [circle(22, 28, 21, fill=d.vgrad(P.ORANGE[0], P.ORANGE[1]), stroke=P.INK, sw=2.5),
                                                       text(22, 41, str(n), 36, fill="#fff", stroke=P.INK, sw=3, font="Liberation Sans")])
    bones = [bone("digit", image=["digit3", "digit2", "digit1"], z=0)]
    keys = []
    for i in range(3):
        f = i * 60
        keys += [{"frame": f, "display": i, "scale": 1.3}, {"frame": f + 12, "display": i, "scale": 1.0}]
    keys.append({"frame": 180, "display": 2, "scale": 1.0})
    mv = {"name": "sz", "duration": 180, "loop": False, "bones": {"digit": keys}}
    return anim("animation/shuzi", "shuzi", a, bones, [mv], fps=60)


def outputs(cat, icons):
    out = []
    out.extend(truck(cat.texts.get("title", "Bazaarium")))
    for fn in (ribbon_cut, hammer, freetime, mystery_box_anim, celebration, glow, countdown):
        out.extend(fn())
    return out

"""Residents: part pictures for every variant the residents' appearance lists name, and the
ten-bone figure "woman" they are dressed on.

All head parts (head, hair, eyes, mouth, decoration) share one canvas and one pivot, so any
combination lines up. The unmirrored figure faces left: the face sits left of the head's centre.
"""

import json

from . import palette as P
from .runner import Output
from .svg import Doc, circle, ellipse, line, path, poly, rect, star

# canvas sizes and pivots (fraction of the picture, measured from its bottom-left corner)
HEAD = (52, 54)
HEAD_PIVOT = [0.5, 0.0]
HC = (26, 34)     # centre of the head circle on the canvas (SVG coordinates, y down)
HR = 16
BODY = (34, 36)
ARM = (13, 31)
LEG = (15, 30)
PARTS = {1: "hair", 2: "head", 3: "eye", 4: "mouth", 5: "body", 6: "arm", 7: "leg", 8: "decorate"}
HAND = P.SKIN[1]


def _pick(seq, v):
    return seq[(v - 1) % len(seq)]


def _style(v, n_colors, n_styles):
    return ((v - 1) // n_colors) % n_styles


def head(v):
    d = Doc(*HEAD)
    skin = _pick(P.SKIN[:4], v)
    cx, cy = HC
    wide = _style(v, 4, 2)
    d.add(rect(cx - 5, cy + HR - 4, 10, 10, 2, fill=P.shade(skin, -0.1), stroke=P.INK, sw=1.5),
          ellipse(cx, cy, HR + wide, HR, fill=skin, stroke=P.INK, sw=2),
          ellipse(cx + HR - 2, cy + 2, 3.5, 5, fill=skin, stroke=P.INK, sw=1.5),        # ear, at the back
          path(f"M{cx - HR - 1} {cy + 1} q-3 3 0 5", fill=skin, stroke=P.INK, sw=1.5),  # nose, in front
          ellipse(cx - 8, cy + 7, 3.5, 2, fill="#ff8fa0", opacity=0.6))
    return d


def hair(v):
    d = Doc(*HEAD)
    c = _pick(P.HAIR, v)
    cx, cy = HC
    s = _style(v, len(P.HAIR), 4)
    k = dict(fill=c, stroke=P.INK, sw=2, stroke_linejoin="round")
    top = f"M{cx - HR - 2} {cy - 2} Q{cx - HR} {cy - HR - 6} {cx + 2} {cy - HR - 3} Q{cx + HR + 4} {cy - HR} {cx + HR + 3} {cy + 2}"
    if s == 0:      # short crop
        d.add(path(top + f" L{cx + HR} {cy + 4} Q{cx + 6} {cy - 8} {cx - HR + 2} {cy - 5} Z", **k))
    elif s == 1:    # bob to the chin
        d.add(path(top + f" L{cx + HR + 4} {cy + 14} L{cx + 6} {cy + 12} Q{cx + 4} {cy - 8} {cx - HR + 2} {cy - 6} Z", **k))
    elif s == 2:    # ponytail at the back
        d.add(path(f"M{cx + HR - 2} {cy - 6} q14 2 12 22 q-6 -4 -12 -12 z", **k),
              path(top + f" L{cx + HR} {cy + 4} Q{cx + 4} {cy - 9} {cx - HR + 2} {cy - 4} Z", **k))
    else:           # bun on top
        d.add(circle(cx + 6, cy - HR - 6, 7, **k),
              path(top + f" L{cx + HR} {cy + 6} Q{cx + 4} {cy - 7} {cx - HR + 2} {cy - 4} Z", **k))
    d.add(path(f"M{cx - 6} {cy - HR} q6 -3 12 -1", stroke="#fff", sw=2, opacity=0.45, stroke_linecap="round"))
    return d


def eye(v):
    d = Doc(*HEAD)
    cx, cy = HC
    col = _pick(P.EYES, v)
    s = _style(v, len(P.EYES), 3)
    for x in (cx - 10, cx - 1):
        if s == 0:
            d.add(ellipse(x, cy, 2.4, 3.2, fill=col), circle(x - 0.8, cy - 1.2, 0.9, fill="#fff"))
        elif s == 1:
            d.add(ellipse(x, cy, 2.6, 3.4, fill=col), circle(x - 0.8, cy - 1.2, 1, fill="#fff"),
                  path(f"M{x - 3.5} {cy - 3} l-1.5 -1.5 M{x - 1} {cy - 4} l-0.5 -2", stroke=P.INK, sw=1.2))
        else:
            d.add(path(f"M{x - 3} {cy + 1} q3 -4 6 0", stroke=P.INK, sw=1.8, stroke_linecap="round"))
    return d


def mouth(v):
    d = Doc(*HEAD)
    cx, cy = HC
    x, y = cx - 7, cy + 9
    s = (v - 1) % 4
    if s == 0:
        d.add(path(f"M{x - 4} {y} q4 4 8 0", stroke=P.INK, sw=1.8, stroke_linecap="round"))
    elif s == 1:
        d.add(path(f"M{x - 4} {y - 1} q4 6 8 0 z", fill="#b8323c", stroke=P.INK, sw=1.5))
    elif s == 2:
        d.add(ellipse(x, y + 1, 2, 2.2, fill="#b8323c", stroke=P.INK, sw=1.2))
    else:
        d.add(path(f"M{x - 4} {y} q4 3 8 0 q-4 2 -8 0 z", fill="#e0304f", stroke=P.INK, sw=1.2))
    return d


def decorate(v):
    d = Doc(*HEAD)
    cx, cy = HC
    s = (v - 1) % 6
    c = _pick(P.CLOTH, (v - 1) // 6 * 3 + v)
    if s == 0:      # bow
        d.add(path(f"M{cx + 6} {cy - HR - 2} l-9 -6 v12 z M{cx + 6} {cy - HR - 2} l9 -6 v12 z", fill=c, stroke=P.INK, sw=1.5),
              circle(cx + 6, cy - HR - 2, 2.5, fill=P.shade(c, -0.2), stroke=P.INK, sw=1.2))
    elif s == 1:    # flower over the ear
        for i in range(5):
            import math
            a = math.radians(i * 72)
            d.add(circle(cx + 12 + 4 * math.cos(a), cy - 8 + 4 * math.sin(a), 3.2, fill=c, stroke=P.INK, sw=1))
        d.add(circle(cx + 12, cy - 8, 2.4, fill=P.GOLD[1]))
    elif s == 2:    # sun hat
        d.add(ellipse(cx, cy - HR + 2, HR + 9, 4, fill=P.shade(c, 0.3), stroke=P.INK, sw=1.8),
              path(f"M{cx - HR + 3} {cy - HR + 1} Q{cx} {cy - HR - 16} {cx + HR - 3} {cy - HR + 1} Z",
                   fill=P.shade(c, 0.3), stroke=P.INK, sw=1.8),
              rect(cx - HR + 4, cy - HR - 3, 2 * HR - 8, 3.5, 1, fill=c))
    elif s == 3:    # cap with its peak forward
        d.add(path(f"M{cx - HR} {cy - 6} Q{cx} {cy - HR - 12} {cx + HR} {cy - 6} Z", fill=c, stroke=P.INK, sw=1.8),
              path(f"M{cx - HR} {cy - 6} h-9 q2 -4 9 -4 z", fill=P.shade(c, -0.25), stroke=P.INK, sw=1.5))
    elif s == 4:    # round glasses
        d.add(circle(cx - 10, cy, 4.5, fill="#dff4ff", opacity=0.5, stroke=P.INK, sw=1.5),
              circle(cx - 1, cy, 4.5, fill="#dff4ff", opacity=0.5, stroke=P.INK, sw=1.5),
              path(f"M{cx - 5.5} {cy} h0.1 M{cx + 3.5} {cy} L{cx + HR} {cy - 2}", stroke=P.INK, sw=1.5))
    else:           # star hair clip
        d.add(poly(star(cx + 8, cy - HR + 1, 6, 2.6), fill=P.GOLD[1], stroke=P.INK, sw=1.2))
    return d


def body(v):
    d = Doc(*BODY)
    c = _pick(P.CLOTH, v)
    s = _style(v, len(P.CLOTH), 3)
    w, h = BODY
    k = dict(stroke=P.INK, sw=2, stroke_linejoin="round")
    # rounded shoulders the arms hang from, a little wider at the hem
    if s == 1:      # dress flaring to the knee
        d.add(path(f"M9 2 h16 q5 0 6 5 l2 {h - 8} h-32 l2 -{h - 8} q1 -5 6 -5 z", fill=d.vgrad(P.shade(c, 0.2), c), **k))
    else:           # shirt, or shirt and apron
        d.add(path(f"M8 2 h18 q5 0 5.5 5 l0.5 {h - 8} h-30 l0.5 -{h - 8} q0.5 -5 5.5 -5 z",
                   fill=d.vgrad(P.shade(c, 0.2), c), **k))
        d.add(line(3, h - 7, w - 3, h - 7, stroke=P.shade(c, -0.3), sw=2))        # hem band
        if s == 2:
            d.add(rect(10, 10, 14, h - 12, 3, fill="#ffffff", stroke=P.INK, sw=1.5), rect(14, 14, 6, 4, 1, fill=P.shade(c, 0.5)))
    d.add(path("M13 2 l4 5 l4 -5", fill="#fff", stroke=P.INK, sw=1.2))
    return d


def arm(v, far):
    d = Doc(*ARM)
    c = _pick(P.CLOTH, v)
    if far:
        c = P.shade(c, -0.18)
    w, h = ARM
    d.add(rect(1.5, 1, w - 3, h - 9, 5, fill=c, stroke=P.INK, sw=1.8),
          rect(1.5, h - 14, w - 3, 3, 0, fill=P.shade(c, -0.25)),                       # cuff
          circle(w / 2, h - 5.5, 4.5, fill=HAND if not far else P.shade(HAND, -0.12), stroke=P.INK, sw=1.5))
    return d


def leg(v, far):
    d = Doc(*LEG)
    c = _pick(P.TROUSERS, v)
    shoe = _pick(["#3b2a1f", "#e0452f", "#ffffff", "#2f5a8a", "#8e5a2c"], (v - 1) // len(P.TROUSERS) + v)
    if far:
        c = P.shade(c, -0.2)
    w, h = LEG
    d.add(rect(2.5, 0, w - 5, h - 6, 2, fill=c, stroke=P.INK, sw=1.8),
          path(f"M{w - 3} {h - 7} v4 q0 3 -3 3 h-10 q-2 0 -1 -3 q1 -4 5 -4 z", fill=shoe, stroke=P.INK, sw=1.5))  # toe points left
    return d


def outputs(cat, icons):
    out = []
    parts = cat.resident_parts()
    for key, name in PARTS.items():
        variants = sorted(set(parts.get(key, [])) | {1})
        for v in variants:
            if name == "arm" or name == "leg":
                fn = arm if name == "arm" else leg
                for side, far in (("l", True), ("r", False)):
                    d = fn(v, far)
                    out.append(Output(f"resident/{name}/{v}_{side}.png", "svg", d.render(), (d.w, d.h), "residents"))
            else:
                d = {"hair": hair, "head": head, "eye": eye, "mouth": mouth, "body": body, "decorate": decorate}[name](v)
                out.append(Output(f"resident/{name}/{v}.png", "svg", d.render(), (d.w, d.h), "residents"))
    out.append(Output("resident/woman.anim.json", "text", json.dumps(woman(), indent=1), (0, 0), "animations"))
    return out


def woman():
    """The figure: legs hang from the hips, the body carries head and arms, the head its parts."""
    hip_y = LEG[1] - 2
    body_y = hip_y + BODY[1] / 2 - 2
    neck = BODY[1] / 2 - 2

    def disp(img, pivot):
        return [{"image": img, "pivot": pivot}]

    head_parts = [("man_head", "head/1.png", 4), ("man_eye", "eye/1.png", 5), ("man_mouth", "mouth/1.png", 6),
                  ("man_hair", "hair/1.png", 7), ("man_decorate", "decorate/1.png", 8)]
    bones = [
        {"name": "man_leg_l", "parent": "", "position": [3, hip_y], "z": 0, "displays": disp("resident/leg/1_l.png", [0.5, 1.0])},
        {"name": "man_leg_r", "parent": "", "position": [-4, hip_y], "z": 2, "displays": disp("resident/leg/1_r.png", [0.5, 1.0])},
        {"name": "man_body", "parent": "", "position": [0, body_y], "z": 3, "displays": disp("resident/body/1.png", [0.5, 0.5])},
        {"name": "man_arm_l", "parent": "man_body", "position": [12, neck - 3], "z": 1, "displays": disp("resident/arm/1_l.png", [0.5, 0.93])},
        {"name": "man_arm_r", "parent": "man_body", "position": [-12, neck - 3], "z": 9, "displays": disp("resident/arm/1_r.png", [0.5, 0.93])},
    ]
    for name, img, z in head_parts:
        parent = "man_body" if name == "man_head" else "man_head"
        pos = [0, neck - 3] if name == "man_head" else [0, 0]
        bones.append({"name": name, "parent": parent, "position": pos, "z": z,
                      "displays": disp("resident/" + img, HEAD_PIVOT)})
    # movement 0: standing, a slow breath; movement 1: walking, legs and arms swinging in turn
    stand = {"name": "stand", "duration": 48, "loop": True, "bones": {
        "man_body": [{"frame": 0, "position": [0, body_y]}, {"frame": 24, "position": [0, body_y + 1]}, {"frame": 48, "position": [0, body_y]}],
        "man_arm_l": [{"frame": 0, "rotation": 0}, {"frame": 24, "rotation": 4}, {"frame": 48, "rotation": 0}],
        "man_arm_r": [{"frame": 0, "rotation": 0}, {"frame": 24, "rotation": -4}, {"frame": 48, "rotation": 0}],
        "man_head": [{"frame": 0, "rotation": 0}, {"frame": 24, "rotation": -2}, {"frame": 48, "rotation": 0}],
    }}

    def swing(a):
        return [{"frame": 0, "rotation": a}, {"frame": 6, "rotation": 0}, {"frame": 12, "rotation": -a},
                {"frame": 18, "rotation": 0}, {"frame": 24, "rotation": a}]

    walk = {"name": "walk", "duration": 24, "loop": True, "bones": {
        "man_leg_l": swing(22), "man_leg_r": swing(-22), "man_arm_l": swing(-20), "man_arm_r": swing(20),
        "man_body": [{"frame": f, "position": [0, body_y + (1.5 if f % 12 == 6 else 0)]} for f in (0, 6, 12, 18, 24)],
    }}
    return {"format": "bazaarium-animation", "version": 1, "name": "woman", "fps": 24, "bones": bones,
            "movements": [stand, walk]}

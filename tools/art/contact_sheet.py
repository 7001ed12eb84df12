#!/usr/bin/env python3
"""Renders every picture of a resource tree into labelled contact sheets (PNG), one or more per
folder, on a checkerboard so that transparent edges and blank pictures show.

  contact_sheet.py RESOURCE_DIR OUT_DIR
"""

import base64
import json
import os
import struct
import subprocess
import sys
from xml.sax.saxutils import escape

PER_SHEET = 40


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path} is not a PNG")
    return struct.unpack(">II", head[16:24])


def sheet(items, root, out, title):
    maxw = max(w for _, w, _ in items)
    maxh = max(h for _, _, h in items)
    cw = min(max(maxw, 150) + 20, 500)
    ch = min(maxh, 400 if maxh > 400 else maxh) + 46
    cols = max(1, min(len(items), 1600 // cw))
    rows = (len(items) + cols - 1) // cols
    W, H = cols * cw, rows * ch + 40
    parts = [f'<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="{W}" height="{H}">',
             '<defs><pattern id="cb" width="16" height="16" patternUnits="userSpaceOnUse">'
             '<rect width="16" height="16" fill="#d0d0d0"/><rect width="8" height="8" fill="#f4f4f4"/>'
             '<rect x="8" y="8" width="8" height="8" fill="#f4f4f4"/></pattern></defs>',
             f'<rect width="{W}" height="{H}" fill="#ffffff"/>',
             f'<text x="10" y="27" font-family="Liberation Sans" font-size="20" font-weight="bold">{escape(title)}</text>']
    for i, (rel, w, h) in enumerate(items):
        x0, y0 = (i % cols) * cw, 40 + (i // cols) * ch
        s = min(1.0, (cw - 20) / w, (ch - 46) / h)
        dw, dh = w * s, h * s
        ix, iy = x0 + (cw - dw) / 2, y0 + 4 + (ch - 46 - dh) / 2
        with open(os.path.join(root, rel), "rb") as f:
            data = base64.b64encode(f.read()).decode()
        parts.append(f'<rect x="{ix:.1f}" y="{iy:.1f}" width="{dw:.1f}" height="{dh:.1f}" fill="url(#cb)"/>')
        parts.append(f'<image x="{ix:.1f}" y="{iy:.1f}" width="{dw:.1f}" height="{dh:.1f}" xlink:href="data:image/png;base64,{data}"/>')
        label = f"{os.path.basename(rel)} {w}x{h}" + ("" if s == 1 else f" @{s:.2f}")
        parts.append(f'<text x="{x0 + cw / 2:.1f}" y="{y0 + ch - 22}" font-family="Liberation Sans" font-size="11" '
                     f'text-anchor="middle">{escape(label)}</text>')
    parts.append("</svg>")
    src = out + ".svg"
    with open(src, "w", encoding="utf-8") as f:
        f.write("".join(parts))
    subprocess.run(["rsvg-convert", "-o", out, src], check=True)
    os.unlink(src)


SAMPLES = ["1,234,567", "+25  -3  x12", "15/20  1000+/20", "12m 05s  3h 07m"]
BACKS = [("#fff6e0", "cream panel"), ("#c98a4b", "wood"), ("#8fd0f5", "sky"), ("#3b2a1f", "dark gauge"),
         ("#f39a1e", "orange button")]


def font_sheet(fonts, root, out):
    """Sample lines set from each bitmap font the way the engine lays them out, on several backings."""
    rows = []
    for rel in fonts:
        with open(os.path.join(root, rel), encoding="utf-8") as f:
            desc = json.load(f)
        img = os.path.join(os.path.dirname(os.path.join(root, rel)), desc["image"])
        with open(img, "rb") as f:
            data = base64.b64encode(f.read()).decode()
        aw, ah = png_size(img)
        rows.append((rel, desc, data, aw, ah))
    lh = max(r[1]["lineHeight"] for r in rows)
    colw, rowh = 330, lh * len(SAMPLES) + 40
    W, H = 180 + colw * len(BACKS), 40 + rowh * len(rows)
    parts = [f'<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="{W}" height="{H}">',
             f'<rect width="{W}" height="{H}" fill="#ffffff"/>',
             '<text x="10" y="27" font-family="Liberation Sans" font-size="20" font-weight="bold">bitmap fonts</text>']
    for j, (color, what) in enumerate(BACKS):
        parts.append(f'<text x="{180 + j * colw + 10}" y="27" font-family="Liberation Sans" font-size="13">{what}</text>')
    for i, (rel, desc, data, aw, ah) in enumerate(rows):
        y0 = 40 + i * rowh
        parts.append(f'<text x="10" y="{y0 + 24}" font-family="Liberation Sans" font-size="13">{escape(rel)}</text>')
        for j, (color, _) in enumerate(BACKS):
            x0 = 180 + j * colw
            parts.append(f'<rect x="{x0}" y="{y0}" width="{colw - 6}" height="{rowh - 8}" fill="{color}"/>')
            for k, line in enumerate(SAMPLES):
                pen = x0 + 10
                top = y0 + 14 + k * desc["lineHeight"]
                for c in line:
                    g = desc["glyphs"].get(c)
                    if g is None:
                        continue
                    gx, gy, gw, gh, ox, oy, adv = g
                    parts.append(f'<svg x="{pen + ox}" y="{top + oy}" width="{gw}" height="{gh}" viewBox="{gx} {gy} {gw} {gh}">'
                                 f'<image width="{aw}" height="{ah}" xlink:href="data:image/png;base64,{data}"/></svg>')
                    pen += adv
    parts.append("</svg>")
    src = out + ".svg"
    with open(src, "w", encoding="utf-8") as f:
        f.write("".join(parts))
    subprocess.run(["rsvg-convert", "-o", out, src], check=True)
    os.unlink(src)


# part folder and the bones it dresses (the figure's ten bones)
DRESS = [("leg", "_l", "man_leg_l"), ("leg", "_r", "man_leg_r"), ("arm", "_l", "man_arm_l"), ("arm", "_r", "man_arm_r"),
         ("body", "", "man_body"), ("head", "", "man_head"), ("eye", "", "man_eye"), ("mouth", "", "man_mouth"),
         ("hair", "", "man_hair"), ("decorate", "", "man_decorate")]
FIGURE_SCALE = 0.8     # how the tower draws every resident
GROUND = 157           # where the figures' feet stand on a 170-high floor picture


def _b64(path):
    with open(path, "rb") as f:
        return base64.b64encode(f.read()).decode()


def figure(root, anim, variants, k, fx, gy, sx, sy):
    """Resident k (each part takes the k-th variant there is) in its rest pose, feet at (fx, gy)."""
    bones = {b["name"]: b for b in anim["bones"]}
    image_of = {}
    for folder, side, bone in DRESS:
        vs = variants.get((folder, side), [])
        if vs:
            image_of[bone] = f"resident/{folder}/{vs[(k * (3 if folder in ('hair', 'body') else 1) + k // 3) % len(vs)]}{side}.png"
    world = {}
    for b in anim["bones"]:
        px, py = world.get(b.get("parent"), (0, 0))
        x, y = b.get("position", [0, 0])
        world[b["name"]] = (px + x, py + y)
    order = sorted(range(len(anim["bones"])), key=lambda i: (anim["bones"][i].get("z", 0), i))
    out = [f'<g transform="translate({fx} {gy}) scale({sx} {sy})">']
    for i in order:
        b = anim["bones"][i]
        disp = (b.get("displays") or [{}])[0]
        img = image_of.get(b["name"], disp.get("image"))
        if not img or not os.path.exists(os.path.join(root, img)):
            continue
        w, h = png_size(os.path.join(root, img))
        pvx, pvy = disp.get("pivot", [0.5, 0.5])
        ox, oy = world[b["name"]]
        out.append(f'<image x="{ox - pvx * w:.1f}" y="{-(oy + (1 - pvy) * h):.1f}" width="{w}" height="{h}" '
                   f'xlink:href="data:image/png;base64,{_b64(os.path.join(root, img))}"/>')
    out.append("</g>")
    return "".join(out)


def resident_sheet(root, out, zoom=2):
    """Residents in their rest pose standing on floors, at the tower's scale, drawn zoomed."""
    with open(os.path.join(root, "resident", "woman.anim.json"), encoding="utf-8") as f:
        anim = json.load(f)
    variants = {}
    for folder, side, _ in DRESS:
        d = os.path.join(root, "resident", folder)
        names = sorted(fn[:-4 - len(side)] for fn in os.listdir(d) if fn.endswith(side + ".png")
                       and fn[:-4 - len(side)].isdigit()) if os.path.isdir(d) else []
        variants[(folder, side)] = sorted(names, key=int)
    floors = [os.path.join("floors", fn) for fn in sorted(os.listdir(os.path.join(root, "floors")))][:4]
    W, H = 480 * zoom, 40 + len(floors) * 170 * zoom
    parts = [f'<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="{W}" height="{H}">',
             f'<rect width="{W}" height="{H}" fill="#ffffff"/>',
             '<text x="10" y="27" font-family="Liberation Sans" font-size="20" font-weight="bold">'
             f'residents at {FIGURE_SCALE} on floors (drawn x{zoom})</text>',
             f'<g transform="translate(0 40) scale({zoom})">']
    k = 0
    for i, fl in enumerate(floors):
        parts.append(f'<image x="0" y="{i * 170}" width="480" height="170" xlink:href="data:image/png;base64,{_b64(os.path.join(root, fl))}"/>')
        for j, x in enumerate((110, 190, 270, 350, 430)):
            sx = -FIGURE_SCALE if (j + i) % 2 else FIGURE_SCALE
            parts.append(figure(root, anim, variants, k, x, i * 170 + GROUND, sx, FIGURE_SCALE))
            k += 1
    parts.append("</g></svg>")
    src = out + ".svg"
    with open(src, "w", encoding="utf-8") as f:
        f.write("".join(parts))
    subprocess.run(["rsvg-convert", "-o", out, src], check=True)
    os.unlink(src)


def main(argv):
    if len(argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    root, outdir = argv[1], argv[2]
    os.makedirs(outdir, exist_ok=True)
    groups = {}
    fonts = []
    for dp, _, files in os.walk(root):
        for fn in sorted(files):
            if fn.endswith(".font.json"):
                fonts.append(os.path.relpath(os.path.join(dp, fn), root))
            if fn.endswith(".png"):
                rel = os.path.relpath(os.path.join(dp, fn), root)
                top = rel.split(os.sep)[0] if os.sep in rel else "top"
                if top == "resident":
                    top = "resident-" + rel.split(os.sep)[1] if rel.count(os.sep) > 1 else "resident"
                w, h = png_size(os.path.join(root, rel))
                groups.setdefault(top, []).append((rel, w, h))
    made = []
    for g, items in sorted(groups.items()):
        items.sort()
        # big pictures (screens) get sheets of their own so the small ones stay legible
        big = [i for i in items if i[1] * i[2] >= 300 * 300]
        small = [i for i in items if i not in big]
        for kind, lst in (("", small), ("-large", big)):
            for k in range(0, len(lst), PER_SHEET):
                chunk = lst[k:k + PER_SHEET]
                name = os.path.join(outdir, f"{g}{kind}-{k // PER_SHEET + 1}.png")
                sheet(chunk, root, name, f"{g}{kind} ({len(chunk)} pictures)")
                made.append(name)
    if os.path.exists(os.path.join(root, "resident", "woman.anim.json")) and os.path.isdir(os.path.join(root, "floors")):
        name = os.path.join(outdir, "residents-on-floors.png")
        resident_sheet(root, name)
        made.append(name)
    if fonts:
        name = os.path.join(outdir, "fonts-samples.png")
        font_sheet(sorted(fonts), root, name)
        made.append(name)
    for m in made:
        print(m)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

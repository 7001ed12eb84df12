#!/usr/bin/env python3
"""Checks that every picture, animation and sound name used by the code and the content exists
in the resource tree, and that every animation file is well formed.

  check_names.py --root REPO --res RESOURCE_DIR

Literal names ("items/box.png") must exist; an animation's editor trio ("animation/box.png",
".plist", ".xml") resolves to "animation/box.anim.json", a bitmap font "fonts/coin.fnt" to
"fonts/coin.font.json". Names with a number in them
("material/material_%d.png") are expanded with every identifier of the table they stand for.
"""

import argparse
import json
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from bzart import catalog  # noqa: E402
from bzart.runner import ArtError  # noqa: E402

NAME = re.compile(r'"([A-Za-z0-9_/%.\-]+\.(?:png|plist|xml|ogg|wav|mp3|fnt))"')
# every bitmap font must set what the number labels show
FONT_CHARS = "0123456789,+-x/ "


def movements(root):
    """stem -> (armature name, movement names or None for by-index) from content/art/animations.json."""
    with open(os.path.join(root, "content", "art", "animations.json"), encoding="utf-8") as f:
        doc = json.load(f)
    out = {}
    for a in doc["animations"]:
        names = [m["name"] for m in a["movements"] if "name" in m]
        out[a["file"]] = (a["armature"], names or None)
    return out


def scan(root):
    """(name, where) for every quoted resource name in the game's sources and the content."""
    found = []
    # The engine knows nothing of the game: the names it mentions are only examples.
    tops = [os.path.join("src", d) for d in sorted(os.listdir(os.path.join(root, "src")))
            if d != "engine" and os.path.isdir(os.path.join(root, "src", d))]
    for top in tops + ["content"]:
        for dp, _, files in os.walk(os.path.join(root, top)):
            for fn in files:
                if not fn.endswith((".cpp", ".h", ".hpp", ".json")):
                    continue
                p = os.path.join(dp, fn)
                with open(p, encoding="utf-8", errors="replace") as f:
                    for m in NAME.finditer(f.read()):
                        found.append((m.group(1), os.path.relpath(p, root)))
    return found


def expansions(cat):
    parts = cat.resident_parts()
    part_dirs = {"hair": 1, "head": 2, "eye": 3, "mouth": 4, "body": 5, "arm": 6, "leg": 7, "decorate": 8}
    table = {
        r"material/material_%[du]\.png": [i for i, _ in cat.goods],
        r"stuff/stuff_%[du]\.png": [i for i, _ in cat.stuff],
        r"collection/collection_%[du]\.png": sorted(cat.collectibles()),
        r"floors/%[du]_f\.png": [i for i, _ in cat.floors],
        r"items/roof_%[du]\.png": cat.roof_styles(),
        r"items/arch_%[du]\.png": sorted(cat.achievement_badges()),
    }
    for d, k in part_dirs.items():
        for suffix in ("", "_l", "_r"):
            table[rf"resident/{d}/%[du]{suffix}\.png"] = parts.get(k, [])
    return table


def resolve(name, res):
    if os.path.exists(os.path.join(res, name)):
        return True
    stem, ext = os.path.splitext(name)
    if ext == ".fnt":
        return os.path.exists(os.path.join(res, stem + ".font.json"))
    return ext in (".png", ".plist", ".xml") and os.path.exists(os.path.join(res, stem + ".anim.json"))


def check_font(res, rel, errors):
    p = os.path.join(res, rel)
    try:
        with open(p, encoding="utf-8") as f:
            desc = json.load(f)
    except (OSError, ValueError) as e:
        errors.append(f"{rel}: unreadable ({e})")
        return
    glyphs = desc.get("glyphs", {})
    if desc.get("format") != "bazaarium-font" or not isinstance(glyphs, dict):
        errors.append(f"{rel}: not a bitmap font description")
        return
    from contact_sheet import png_size
    img = os.path.join(os.path.dirname(p), desc.get("image", ""))
    if not os.path.isfile(img):
        errors.append(f"{rel}: its picture {desc.get('image')} is missing")
        return
    aw, ah = png_size(img)
    missing = [c for c in FONT_CHARS if c not in glyphs]
    if missing:
        errors.append(f"{rel}: no glyph for {''.join(missing)!r}")
    for c, g in glyphs.items():
        if len(g) != 7 or g[0] < 0 or g[1] < 0 or g[0] + g[2] > aw or g[1] + g[3] > ah or g[6] <= 0:
            errors.append(f"{rel}: glyph {c!r} lies outside its picture or does not advance")


def check_animation(res, stem, want, errors):
    p = os.path.join(res, stem + ".anim.json")
    try:
        with open(p, encoding="utf-8") as f:
            a = json.load(f)
    except (OSError, ValueError) as e:
        errors.append(f"{stem}.anim.json: unreadable ({e})")
        return
    want_name, want_moves = want
    if a.get("format") != "bazaarium-animation" or a.get("name") != want_name:
        errors.append(f"{stem}.anim.json: format or armature name wrong ({a.get('name')!r}, want {want_name!r})")
    frames = a.get("frames", {})
    if a.get("atlas"):
        from contact_sheet import png_size
        ap = os.path.join(res, os.path.dirname(stem), a["atlas"])
        if not os.path.exists(ap):
            errors.append(f"{stem}.anim.json: atlas {a['atlas']} missing")
        else:
            aw, ah = png_size(ap)
            for fname, (x, y, w, h) in frames.items():
                if x < 0 or y < 0 or x + w > aw or y + h > ah:
                    errors.append(f"{stem}.anim.json: frame {fname} lies outside its atlas")
    seen = set()
    for b in a.get("bones", []):
        if b.get("parent") and b["parent"] not in seen:
            errors.append(f"{stem}.anim.json: bone {b['name']} comes before its parent")
        seen.add(b["name"])
        for dsp in b.get("displays", []):
            img = dsp.get("image", "")
            if img not in frames and not os.path.exists(os.path.join(res, img)):
                errors.append(f"{stem}.anim.json: bone {b['name']} shows {img}, which is neither a frame nor a picture")
    moves = a.get("movements", [])
    names = [m.get("name") for m in moves]
    if want_moves is None:
        if len(moves) < 2:
            errors.append(f"{stem}.anim.json: needs movements 0 (standing) and 1 (walking)")
    else:
        for w in want_moves:
            if w not in names:
                errors.append(f"{stem}.anim.json: movement {w} missing")
    for m in moves:
        for bn, keys in m.get("bones", {}).items():
            if bn not in seen:
                errors.append(f"{stem}.anim.json: movement {m.get('name')} animates unknown bone {bn}")
            for k in keys:
                if not 0 <= k.get("frame", -1) <= m.get("duration", 0):
                    errors.append(f"{stem}.anim.json: movement {m.get('name')} has a key frame outside 0..duration")


def main(argv=None):
    ap = argparse.ArgumentParser()
    ap.add_argument("--root", required=True)
    ap.add_argument("--res", required=True)
    a = ap.parse_args(argv)
    try:
        cat = catalog.Catalog(os.path.join(a.root, "content"), None)
    except ArtError as e:
        print(f"check: {e}", file=sys.stderr)
        return 1
    errors = []
    table = expansions(cat)
    listed = os.path.join(a.root, "content", "art", "names.txt")
    with open(listed, encoding="utf-8") as f:
        extra = [(ln.strip(), "content/art/names.txt") for ln in f if ln.strip() and not ln.startswith("#")]
    names = scan(a.root) + extra + [(p, "content/configures/config_audio.json") for p in cat.audio.values()]
    checked = 0
    for name, where in sorted(set(names)):
        if "%" in name:
            pat = next((k for k in table if re.fullmatch(k, name)), None)
            if pat is None:
                errors.append(f"{name} ({where}): a numbered name this check cannot expand; teach expansions() its table")
                continue
            for i in table[pat]:
                concrete = re.sub(r"%[du]", str(i), name)
                checked += 1
                if not resolve(concrete, a.res):
                    errors.append(f"{concrete} ({where}): missing from the resource tree")
        else:
            checked += 1
            if not resolve(name, a.res):
                errors.append(f"{name} ({where}): missing from the resource tree")
    for stem, want in movements(a.root).items():
        check_animation(a.res, stem, want, errors)
    for dp, _, files in os.walk(os.path.join(a.res, "fonts")):
        for fn in sorted(files):
            if fn.endswith(".font.json"):
                check_font(a.res, os.path.relpath(os.path.join(dp, fn), a.res), errors)
    for e in errors:
        print(f"check: {e}", file=sys.stderr)
    print(f"check: {checked} names checked, {len(errors)} problems")
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())

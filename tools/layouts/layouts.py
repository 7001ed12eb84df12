#!/usr/bin/env python3
"""Checks the layout sources and copies them into the resource tree.

    layouts.py check SRC_DIR               check every *.layout.json of SRC_DIR
    layouts.py build SRC_DIR RES_DIR       check, then copy them to RES_DIR/layouts/
    layouts.py build ... --images DIR      also require every picture a layout names to exist
                                           under DIR (the generated resource tree)

A layout that fails a check stops the build with the file, the node path and the fault.
"""
import json
import os
import shutil
import sys

KINDS = {
    "Node", "ColorLayer", "Sprite", "Widget", "ImageView", "Button", "Text", "TextBMFont",
    "LoadingBar", "CheckBox", "Panel", "ScrollView", "ListView",
}
PAIRS = ("position", "anchor", "size", "skew", "innerSize", "area")
PICTURES = ("image", "normal", "pressed", "disabled", "backgroundImage", "background",
            "backgroundSelected", "cross")
ALIGN = {"hAlign": {"left", "center", "right"}, "vAlign": {"top", "center", "bottom"}}


def number(value):
    return isinstance(value, (int, float)) and not isinstance(value, bool)


def check_node(node, path, faults, pictures):
    if not isinstance(node, dict):
        faults.append(f"{path}: a node must be an object")
        return
    kind = node.get("type", "Node")
    name = node.get("name", "")
    here = f"{path}/{name or '<' + kind + '>'}"
    if kind not in KINDS:
        faults.append(f"{here}: unknown type {kind!r}")
    for key in PAIRS:
        if key in node:
            value = node[key]
            if not (isinstance(value, list) and len(value) == 2 and all(map(number, value))):
                faults.append(f"{here}: {key} must be two numbers")
    if "scale" in node:
        value = node["scale"]
        if not (number(value) or (isinstance(value, list) and len(value) == 2
                                  and all(map(number, value)))):
            faults.append(f"{here}: scale must be a number or two numbers")
    for key in ("insets",):
        if key in node:
            value = node[key]
            if not (isinstance(value, list) and len(value) == 4 and all(map(number, value))):
                faults.append(f"{here}: insets must be four numbers")
    if "opacity" in node and not (number(node["opacity"]) and 0 <= node["opacity"] <= 255):
        faults.append(f"{here}: opacity must be 0-255")
    for key, allowed in ALIGN.items():
        if key in node and node[key] not in allowed:
            faults.append(f"{here}: {key} must be one of {sorted(allowed)}")
    for key in PICTURES:
        value = node.get(key)
        if key == "background" and kind in ("Panel", "ScrollView", "ListView"):
            continue  # a colour there, not a picture
        if value is not None:
            if not isinstance(value, str) or not value:
                faults.append(f"{here}: {key} must name a picture")
            else:
                pictures.append((here, value))
    if "fontFile" in node:
        pictures.append((here, node["fontFile"].removesuffix(".fnt") + ".font.json"))
    children = node.get("children", [])
    if not isinstance(children, list):
        faults.append(f"{here}: children must be an array")
        return
    for child in children:
        check_node(child, here, faults, pictures)


def check_file(path, images):
    faults = []
    try:
        with open(path, encoding="utf-8") as handle:
            doc = json.load(handle)
    except (OSError, ValueError) as error:
        return [f"{path}: {error}"]
    if not isinstance(doc, dict) or doc.get("format") != "bazaarium-layout":
        return [f"{path}: not a layout (format must be \"bazaarium-layout\")"]
    if doc.get("version") != 1:
        faults.append(f"{path}: version must be 1")
    if "root" not in doc:
        return faults + [f"{path}: no root node"]
    pictures = []
    check_node(doc["root"], os.path.basename(path), faults, pictures)
    if images is not None:
        for where, picture in pictures:
            if not os.path.isfile(os.path.join(images, picture)):
                faults.append(f"{where}: {picture} is not in {images}")
    return faults


def sources(directory):
    return sorted(os.path.join(directory, name) for name in os.listdir(directory)
                  if name.endswith(".layout.json"))


def main(argv):
    if len(argv) < 2 or argv[0] not in ("check", "build"):
        print(__doc__, file=sys.stderr)
        return 2
    images = None
    if "--images" in argv:
        at = argv.index("--images")
        images = argv[at + 1]
        argv = argv[:at] + argv[at + 2:]
    files = sources(argv[1])
    faults = [fault for path in files for fault in check_file(path, images)]
    for fault in faults:
        print(f"layouts: {fault}", file=sys.stderr)
    if faults:
        return 1
    if argv[0] == "build":
        out = os.path.join(argv[2], "layouts")
        os.makedirs(out, exist_ok=True)
        for path in files:
            shutil.copyfile(path, os.path.join(out, os.path.basename(path)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

#!/usr/bin/env python3
"""The box tour: every box of the game opened one after another from a mid-game tower.

  tour.py --build BUILD_DIR [--out DIR] [--tour tour.txt] [--language CODE] [--text-size N]

It prepares a mid-game save (make_tower.py), plays the tour headless at 480 x 800, writes a PNG
and a node-tree dump of each box into DIR (default BUILD_DIR/tour), and fails when a box does not
open, shows a class name or draws nothing but its close button, when a picture or a layout is
missing, when words leave their box or button, are cut by a list or lie over other words, when
a touch target is smaller than 44 x 44 points or runs into another, or when the game reports a
bad script line.

The tour file is a list of blocks, in one or more runs of the game:

  tower [floors=N] [gifts=N] [channel=NAME] [rough=0] [diamonds=N] [freebed=1] [late=1] [bare=1]
        [fresh=1]
                        starts a new run on a fresh tower (6 floors with a rough one on top, no
                        gift pack bought, the desktop channel, the tower's diamonds, every bed
                        taken unless told; freebed=1 makes the hall's first bed a free one;
                        late=1 a player months in: full hall, big bag, collectibles;
                        bare=1 an empty bag, so that every order is short; fresh=1 a new
                        player's tower as the game ships it, the tutorial skipped);
                        the boxes before the first such line run on the default tower
  box NAME CLASS        the steps below it open a box of class CLASS (its picture is NAME.png)
    tap X Y / wait S /  game script lines (README) that open it
  close                 the steps below it close it again; afterwards no box may be open
"""

import argparse
import json
import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", "..", ".."))
CLOCK = 1800000000
SCREEN = (480, 800)
# Time for the opening animation to end (0.21 s) and the box to settle.
SETTLE = "wait 0.6"
CLASS_NAME = re.compile(r"\b[A-Z][A-Za-z]*(?:BoxView|View|Box)\b")
BAD_LOG = re.compile(r"^(Layout: cannot read|Texture: cannot load|Script: )")


TOWER_DEFAULTS = {"floors": "6", "gifts": "0", "channel": "", "rough": "1", "diamonds": "",
                  "freebed": "0", "late": "0", "bare": "0", "fresh": "0"}


def parse(path):
    """The runs of the tour, each a tower and its boxes."""
    runs, current, part = [], None, None
    for number, raw in enumerate(open(path, encoding="utf-8"), 1):
        line = raw.split("#", 1)[0].strip()
        if not line:
            continue
        words = line.split()
        if words[0] == "tower":
            tower = dict(TOWER_DEFAULTS)
            for word in words[1:]:
                key, _, value = word.partition("=")
                if key not in tower or not value:
                    sys.exit(f"{path}:{number}: cannot read \"{raw.rstrip()}\"")
                tower[key] = value
            runs.append({"tower": tower, "boxes": []})
            current = None
        elif words[0] == "box" and len(words) == 3:
            if not runs:
                runs.append({"tower": dict(TOWER_DEFAULTS), "boxes": []})
            current = {"name": words[1], "class": words[2], "open": [], "close": []}
            runs[-1]["boxes"].append(current)
            part = "open"
        elif words[0] == "close" and len(words) == 1 and current is not None:
            part = "close"
        elif current is not None and words[0] in ("tap", "wait", "drag", "key"):
            current[part].append(line)
        else:
            sys.exit(f"{path}:{number}: cannot read \"{raw.rstrip()}\"")
    return runs


def play(build, run, first, out, work, language, text_size):
    """Plays one run of the tour on its own tower; the game's log lines and exit status."""
    tower = run["tower"]
    save = os.path.join(work, "tower.json")
    subprocess.run([sys.executable, os.path.join(HERE, "..", "make_tower.py"), "--content",
                    os.path.join(ROOT, "content"), "--floors", tower["floors"], "--out", save,
                    "--clock", str(CLOCK + 5)] + (["--late"] if tower["late"] == "1" else []),
                   check=True)
    state = json.load(open(save))
    if tower["fresh"] == "1":
        state = json.load(open(os.path.join(ROOT, "content", "configures", "config_default.json")))
        state["user"].update({"guideFinish": True, "leftTime": CLOCK + 5})
    state["user"]["giftNumber"] = int(tower["gifts"])
    if tower["rough"] == "0":
        state["building"]["floor"] = [f for f in state["building"]["floor"]
                                      if f["key"] // 1000 != 13]
    if tower["diamonds"]:
        state["user"]["diamond"] = int(tower["diamonds"])
    if tower["bare"] == "1":
        state["user"]["goods"] = {}
    if tower["freebed"] == "1":
        hall = next(f for f in state["building"]["floor"] if f["key"] // 1000 == 10)
        hall["bed"].insert(0, {"state": 1})
        for resident in state["building"]["resident"].values():
            if resident.get("hall") == hall["number"]:
                resident["bed"] += 1
    json.dump(state, open(save, "w"))
    subprocess.run([os.path.join(build, "tools", "saveinspector", "bz_saveinspector"),
                    "encipher", save, os.path.join(work, "BazaariumSave.json")],
                   check=True, stdout=subprocess.DEVNULL)
    if text_size != 100:
        json.dump({"text_size": text_size}, open(os.path.join(work, "UserDefault.json"), "w"))
    flags = []
    if tower["channel"]:
        settings = os.path.join(work, "host.properties")
        open(settings, "w").write(f"market.channel.name={tower['channel']}\n")
        flags = ["--host-settings", settings]
    script = ["wait 5"]
    for i, box in enumerate(run["boxes"], first):
        box["stem"] = os.path.join(out, f"{i:02d}_{box['name']}")
        script += box["open"] + [SETTLE, f"screenshot {box['stem']}.png",
                                 f"dump {box['stem']}.json"]
        script += box["close"] + [SETTLE, f"dump {box['stem']}.closed.json"]
    script.append("quit")
    path = os.path.join(work, "tour.script")
    open(path, "w").write("\n".join(script) + "\n")
    game = subprocess.run([os.path.join(build, "bin", "bazaarium"), "--headless",
                           "--frame-size", "480x800", "--writable-dir", work, "--clock",
                           str(CLOCK + 5), "--seed", "7", "--script", path, "--language",
                           language] + flags,
                          capture_output=True, text=True, timeout=240)
    return (game.stdout + game.stderr).splitlines(), game.returncode


def load_tree(path):
    nodes, stack = [], []
    for line in open(path, encoding="utf-8"):
        node = json.loads(line)
        del stack[node["depth"]:]
        node["parents"] = list(stack)
        stack.append(node)
        nodes.append(node)
    return nodes


def subtree(nodes, root):
    return [n for n in nodes if n is root or root in n["parents"]]


def shown_boxes(nodes):
    return [n for n in nodes if n["shown"] and n["type"].endswith("BoxView")]


def check_box(box, nodes):
    """What is wrong with the box on screen, as lines; an empty list when nothing is."""
    opened = [n for n in shown_boxes(nodes) if n["type"] == box["class"]]
    if not opened:
        names = ", ".join(n["type"] for n in shown_boxes(nodes)) or "none"
        return [f"{box['class']} did not open (open boxes: {names})"]
    inside = [n for n in subtree(nodes, opened[-1]) if n["shown"]]
    words = [n.get("text") or n.get("title") or "" for n in inside]
    named = sorted({m for w in words for m in CLASS_NAME.findall(w)})
    faults = []
    if named:
        faults.append(f"{box['class']} shows a class name: {', '.join(named)}")
    if any(n.get("missing") for n in inside):
        faults.append(f"{box['class']} draws a missing picture")
    drawn = [n for n in inside[1:] if n["name"] != "btnClose" and
             not any(p["name"] == "btnClose" for p in n["parents"])]
    if not any("text" in n or "picture" in n for n in drawn):
        faults.append(f"{box['class']} draws nothing but its close button (no layout?)")
    faults += [f"{box['class']}: {f}" for f in text_fit(inside)]
    faults += [f"{box['class']}: {f}" for f in touch_targets(inside)]
    return faults


# The least size a finger hits surely on the phone's screen, in its points.
LEAST_TARGET = 44


def touch_targets(inside):
    """Widgets taking touches that are smaller than a fingertip, or whose touch areas run into
    one another's, as lines. Widgets off the screen or scrolled out of their list are left out."""
    targets = []
    for n in inside:
        hit = n.get("hit")
        if not n.get("touch") or not hit or not on_screen(hit):
            continue
        if any(not _inside(n["rect"], p["rect"]) for p in clips_of(n)):
            continue
        targets.append(n)
    faults = []
    for n in targets:
        if n["hit"][2] < LEAST_TARGET - 0.05 or n["hit"][3] < LEAST_TARGET - 0.05:
            faults.append(f"{_label(n)} takes touches on {n['hit'][2]:.0f} x "
                          f"{n['hit'][3]:.0f} points, less than {LEAST_TARGET} x {LEAST_TARGET}")
    for i, a in enumerate(targets):
        for b in targets[i + 1:]:
            if a in b["parents"] or b in a["parents"]:
                continue
            grown = a["hit"] != a["rect"] or b["hit"] != b["rect"]
            if grown and _overlap(a["hit"], b["hit"]):
                faults.append(f"the touch areas of {_label(a)} and {_label(b)} overlap")
    return faults


def _inside(inner, outer, slack=1.0):
    return (inner[0] >= outer[0] - slack and inner[1] >= outer[1] - slack and
            inner[0] + inner[2] <= outer[0] + outer[2] + slack and
            inner[1] + inner[3] <= outer[1] + outer[3] + slack)


def _overlap(a, b, slack=1.0):
    w = min(a[0] + a[2], b[0] + b[2]) - max(a[0], b[0])
    h = min(a[1] + a[3], b[1] + b[3]) - max(a[1], b[1])
    return w > slack and h > slack


def on_screen(r):
    return r[0] + r[2] > 0 and r[0] < SCREEN[0] and r[1] + r[3] > 0 and r[1] < SCREEN[1]


def _label(n):
    return repr(n.get("text") or n.get("title") or "")[:40] + f" ({n['name']})"


def clips_of(n):
    return [p for p in n["parents"] if p.get("clips") and p.get("rect")]


def _across_scroll(ink, clip):
    """Whether words leave a clipping list only along the way it scrolls (the player scrolls
    them into view); words cut across it (a vertical list's side) stay cut whatever they do."""
    r = clip["rect"]
    out_x = ink[0] < r[0] - 1 or ink[0] + ink[2] > r[0] + r[2] + 1
    out_y = ink[1] < r[1] - 1 or ink[1] + ink[3] > r[1] + r[3] + 1
    way = clip.get("scrolls", "none")
    return not ((out_x and way not in ("horizontal", "both")) or
                (out_y and way not in ("vertical", "both")))


def text_fit(inside):
    """Words that leave their box or lie over other words, as lines. The box is what its pictures
    cover (panel, ribbon, cards); words off the screen or clipped by a list they scroll in are
    left out."""
    pictures = [n["rect"] for n in inside if n.get("picture") and n.get("rect") and
                n["name"] != "btnClose" and on_screen(n["rect"])]
    if not pictures:
        return []
    x0 = min(r[0] for r in pictures)
    y0 = min(r[1] for r in pictures)
    panel = [x0, y0, max(r[0] + r[2] for r in pictures) - x0,
             max(r[1] + r[3] for r in pictures) - y0]
    words = []
    for n in inside:
        ink = n.get("ink")
        if not ink or not (n.get("text") or n.get("title") or "").strip():
            continue
        if not on_screen(ink):
            continue
        clips = [p for p in n["parents"] if p.get("clips") and p.get("rect")]
        cut = [p for p in clips if not _inside(ink, p["rect"])]
        if any(_across_scroll(ink, p) for p in cut):
            continue  # scrolled out of (or across the edge of) its list: the list clips it
        words.append(n)
    faults = [f"the words {_label(n)} at {n['ink']} are cut by {p['name'] or p['type']} "
              f"{p['rect']}" for n in words for p in clips_of(n) if not _inside(n["ink"], p["rect"])]
    for n in words:
        if n.get("title") and n.get("rect") and not _inside(n["ink"], n["rect"], slack=2.0):
            faults.append(f"the title {_label(n)} at {n['ink']} leaves its button {n['rect']}")
        if not _inside(n["ink"], panel):
            faults.append(f"the words {_label(n)} at {n['ink']} leave the box {panel}")
    for i, a in enumerate(words):
        for b in words[i + 1:]:
            if a in b["parents"] or b in a["parents"]:
                continue
            if _overlap(a["ink"], b["ink"]):
                faults.append(f"the words {_label(a)} and {_label(b)} overlap")
    return faults


def tower_fit(nodes):
    """Words on the tower and its bars (no box open) that the screen's sides cut, and their touch
    targets smaller than a fingertip, as lines."""
    faults = touch_targets([n for n in nodes if n["shown"] and
                            not any(p["type"].endswith("BoxView") for p in n["parents"])])
    for n in nodes:
        ink = n.get("ink")
        if not n["shown"] or not ink or not (n.get("text") or n.get("title") or "").strip():
            continue
        if any(p["type"].endswith("BoxView") for p in n["parents"]):
            continue
        if ink[1] + ink[3] <= 0 or ink[1] >= SCREEN[1] or ink[0] + ink[2] <= 0 or ink[0] >= SCREEN[0]:
            continue  # scrolled out of sight
        if ink[0] < -1 or ink[0] + ink[2] > SCREEN[0] + 1:
            faults.append(f"the words {_label(n)} at {ink} are cut by the screen's side")
    return faults


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", required=True)
    ap.add_argument("--out")
    ap.add_argument("--tour", default=os.path.join(HERE, "tour.txt"))
    ap.add_argument("--language", default="en", help="the system's language the game starts in")
    ap.add_argument("--text-size", type=int, default=100, choices=(100, 125, 150),
                    help="the player's text size, in percent")
    a = ap.parse_args()
    name = "tour" + ("" if a.language == "en" else f"-{a.language}") + \
        ("" if a.text_size == 100 else f"-{a.text_size}")
    default_out = os.path.join(a.build, name)
    out = os.path.abspath(a.out or default_out)
    os.makedirs(out, exist_ok=True)
    runs = parse(a.tour)

    log, faults, boxes = [], [], []
    for run in runs:
        with tempfile.TemporaryDirectory() as work:
            lines, status = play(a.build, run, len(boxes) + 1, out, work, a.language, a.text_size)
        boxes += run["boxes"]
        log += lines
        faults += [f"the game: {l}" for l in lines if BAD_LOG.match(l)]
        if status != 0:
            faults.append(f"the game ended with status {status}")
    tower_faults = []
    for box in boxes:
        if not os.path.exists(box["stem"] + ".closed.json"):
            faults.append(f"{box['name']}: the tour did not get this far")
            continue
        faults += [f"{box['name']}: {f}" for f in
                   check_box(box, load_tree(box["stem"] + ".json"))]
        closed = load_tree(box["stem"] + ".closed.json")
        for f in tower_fit(closed):
            if f not in tower_faults:
                tower_faults.append(f)
                faults.append(f"{box['name']} (closed): {f}")
        still = shown_boxes(closed)
        if still:
            faults.append(f"{box['name']}: still open after closing: " +
                          ", ".join(n["type"] for n in still))
    for box in boxes:
        print(f"box       {box['name']}: {box['class']} -> {box['stem']}.png")
    for f in faults:
        print("FAULT    ", f)
    if faults:
        print("\n".join(log[-40:]))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())

"""Turns the list of outputs into files, rebuilding only those whose recipe changed.

Each output has a recipe: an SVG text and a size for pictures, a text for data files, or a
sound recipe. The recipe's digest is kept in a manifest inside the resource tree; an output is
rebuilt when it is missing or its digest differs, and outputs no longer made are removed.
"""

import hashlib
import json
import os
import subprocess
import sys
import tempfile
import time
from concurrent.futures import ThreadPoolExecutor
from dataclasses import dataclass, field

MANIFEST = ".art-manifest.json"
RECIPE_VERSION = "1"


class ArtError(Exception):
    """A picture or sound cannot be made; the message names it."""


@dataclass
class Output:
    path: str                      # relative to the resource tree
    kind: str                      # "svg", "text", "sound"
    data: object                   # svg text / file text / sound recipe (callable + key)
    size: tuple = (0, 0)           # pixels, for svg
    group: str = ""                # contact-sheet group
    key_extra: str = ""

    def digest(self):
        h = hashlib.sha1(RECIPE_VERSION.encode())
        h.update(self.kind.encode())
        if self.kind == "sound":
            h.update(self.data.key.encode())
        else:
            h.update(str(self.data).encode())
        h.update(repr(self.size).encode())
        h.update(self.key_extra.encode())
        return h.hexdigest()


@dataclass
class Sound:
    """A sound recipe: `make(path, tmpdir)` writes the file; `key` identifies the recipe."""
    key: str
    make: object
    stats: dict = field(default_factory=dict)


def _rasterise(out, svg_text, size, tmp):
    fd, src = tempfile.mkstemp(suffix=".svg", dir=tmp)
    with os.fdopen(fd, "w", encoding="utf-8") as f:
        f.write(svg_text)
    part = out + ".part"
    r = subprocess.run(["rsvg-convert", "-w", str(size[0]), "-h", str(size[1]), "-f", "png", "-o", part, src],
                       capture_output=True, text=True)
    os.unlink(src)
    if r.returncode != 0:
        raise ArtError(f"rsvg-convert failed: {r.stderr.strip()}")
    os.replace(part, out)


def _write_text(out, data):
    part = out + ".part"
    with open(part, "w", encoding="utf-8") as f:
        f.write(data)
    os.replace(part, out)


def build(outputs, root, jobs=8, force=False, quiet=False):
    """Builds every stale output under root; returns (built, total)."""
    seen = {}
    for o in outputs:
        if o.path in seen:
            raise ArtError(f"{o.path}: made twice ({seen[o.path].group} and {o.group})")
        seen[o.path] = o
    os.makedirs(root, exist_ok=True)
    mpath = os.path.join(root, MANIFEST)
    try:
        with open(mpath, encoding="utf-8") as f:
            manifest = json.load(f)
    except (OSError, ValueError):
        manifest = {}

    stale = []
    for o in outputs:
        d = o.digest()
        if force or manifest.get(o.path) != d or not os.path.exists(os.path.join(root, o.path)):
            stale.append((o, d))
    for old in sorted(set(manifest) - set(seen)):
        p = os.path.join(root, old)
        if os.path.exists(p):
            os.unlink(p)
            if not quiet:
                print(f"art: removed {old}")
        manifest.pop(old, None)

    done = [0]
    failures = []
    t0 = time.time()
    tmp = tempfile.mkdtemp(prefix="bzart-")

    def one(item):
        o, d = item
        out = os.path.join(root, o.path)
        os.makedirs(os.path.dirname(out), exist_ok=True)
        try:
            if o.kind == "svg":
                _rasterise(out, o.data, o.size, tmp)
            elif o.kind == "text":
                _write_text(out, o.data)
            elif o.kind == "sound":
                o.data.make(out, tmp)
            else:
                raise ArtError(f"unknown kind {o.kind}")
        except ArtError as e:
            failures.append(f"{o.path}: {e}")
            return
        except Exception as e:  # a fault of the generator itself: name the picture it broke on
            failures.append(f"{o.path}: {type(e).__name__}: {e}")
            return
        manifest[o.path] = d
        done[0] += 1
        if not quiet:
            print(f"art: [{done[0]:4d}/{len(stale)}] {o.path}", flush=True)

    with ThreadPoolExecutor(max_workers=max(1, jobs)) as pool:
        list(pool.map(one, stale))
    try:
        os.rmdir(tmp)
    except OSError:
        pass
    _write_text(mpath, json.dumps(manifest, indent=0, sort_keys=True))
    if failures:
        for f in failures:
            print(f"art: error: {f}", file=sys.stderr)
        raise ArtError(f"{len(failures)} output(s) failed")
    if not quiet:
        print(f"art: {len(outputs)} outputs, {len(stale)} rebuilt in {time.time() - t0:.1f} s")
    return len(stale), len(outputs)

#!/usr/bin/env python3
"""Builds every picture, animation and sound of the resource tree from the content.

  generate.py --content content --out build/res --icons build/tools/art/npm/node_modules

Only outputs whose recipe changed are rebuilt. A picture that cannot be made (an identifier
without a mapping, a missing icon, a failing rasteriser) stops the build with its name.
"""

import argparse
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from bzart import anims, boxes, catalog, credits, floors, fonts, goods, guide, icons, residents, runner, screen, sounds, ui  # noqa: E402

MODULES = [ui, screen, boxes, fonts, goods, floors, residents, guide, anims, sounds, credits]


def collect(cat, sets):
    outs = []
    for m in MODULES:
        outs.extend(m.outputs(cat, sets))
    return outs


def with_languages(cat, sets, outs):
    """The outputs plus, for each other language of the text table, a copy under lang/CODE/ of
    every picture whose words differ in it, and lang/pictures.txt naming those pictures."""
    base = {o.path: o for o in outs}
    extra = []
    worded = set()
    for code in cat.languages()[1:]:
        for o in collect(cat.translated(code), sets):
            b = base.get(o.path)
            if b is not None and o.kind == "svg" and b.digest() != o.digest():
                worded.add(o.path)
                o.path = f"lang/{code}/{o.path}"
                o.group = f"{o.group} ({code})"
                extra.append(o)
    names = "".join(p + "\n" for p in sorted(worded))
    return outs + extra + [runner.Output("lang/pictures.txt", "text", names, group="languages")]


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--content", required=True, help="the content folder (configures/ and art/)")
    ap.add_argument("--configures", help="the game tables (default: CONTENT/configures)")
    ap.add_argument("--out", required=True, help="the resource tree to write into")
    ap.add_argument("--icons", required=True, help="node_modules folder holding the icon sets")
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 4)
    ap.add_argument("--force", action="store_true", help="rebuild everything")
    ap.add_argument("--quiet", action="store_true")
    ap.add_argument("--list", action="store_true", help="print the outputs and their groups, build nothing")
    a = ap.parse_args(argv)
    t0 = time.time()
    try:
        cat = catalog.Catalog(a.content, a.icons, a.configures)
        sets = icons.IconSets(a.icons)
        outs = with_languages(cat, sets, collect(cat, sets))
        if a.list:
            for o in outs:
                print(f"{o.group}\t{o.path}")
            return 0
        runner.build(outs, a.out, jobs=min(a.jobs, 8), force=a.force, quiet=a.quiet)
    except runner.ArtError as e:
        print(f"art: error: {e}", file=sys.stderr)
        return 1
    if not a.quiet:
        print(f"art: done in {time.time() - t0:.2f} s")
    return 0


if __name__ == "__main__":
    sys.exit(main())

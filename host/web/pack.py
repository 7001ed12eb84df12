#!/usr/bin/env python3
"""The resource tree and fonts as the browser downloads them: the same pictures, sounds, tables
and glyphs as the desktop's, in fewer bytes.

  pack.py --res build/res --content content --out build-web/packed --font SRC [--font SRC ...]

- Pictures: every PNG is recompressed by optipng, losslessly (the same pixels; only the
  encoding and chunks the loader ignores change). A file optipng cannot make smaller is copied.
- Fonts (the Latin ones the labels use; the languages' own fonts are cut down by the text
  build already): cut down with fontTools to Basic Latin, Latin-1, Latin Extended-A, the
  general punctuation and currency signs, and every character of every string in the content's
  JSON sources (tables, layouts, texts, the words drawn into pictures) and in the tree's readable
  JSON (its tables are enciphered; their sources are the content's), with their hinting and
  kerning, so that every glyph renders as on the desktop.
- The build tools' own stamps in the tree (the art's manifest, the fonts' character lists) are
  left out: the game never reads them.
Unchanged files are not done again (each output carries its source's modification time). Writes
`OUT/.stamp` when all is done.
"""

import argparse
import concurrent.futures
import json
import os
import shutil
import subprocess
import sys

LEFT_OUT = {".art-manifest.json"}
LEFT_OUT_SUFFIXES = (".ttf.chars",)
RANGES = [(0x20, 0x7E), (0xA0, 0x17F), (0x2010, 0x2027), (0x2030, 0x203A), (0x20A0, 0x20BF)]


def sources(res):
    for folder, _, names in os.walk(res):
        for name in names:
            if name in LEFT_OUT or name.endswith(LEFT_OUT_SUFFIXES):
                continue
            path = os.path.join(folder, name)
            yield os.path.relpath(path, res)


def up_to_date(source, target):
    return os.path.exists(target) and os.stat(target).st_mtime_ns == os.stat(source).st_mtime_ns


def finish(source, target, part):
    os.replace(part, target)
    stat = os.stat(source)
    os.utime(target, ns=(stat.st_atime_ns, stat.st_mtime_ns))


def pack_file(source, target):
    os.makedirs(os.path.dirname(target), exist_ok=True)
    part = target + ".part"
    if os.path.exists(part):
        os.remove(part)
    if source.endswith(".png"):
        result = subprocess.run(["optipng", "-quiet", "-o2", "-strip", "all", "-out", part, source],
                                capture_output=True, text=True)
        if result.returncode != 0:
            raise RuntimeError(f"optipng {source}: {result.stderr.strip()}")
        if os.path.getsize(part) >= os.path.getsize(source):
            shutil.copyfile(source, part)
    else:
        shutil.copyfile(source, part)
    finish(source, target, part)
    return os.path.getsize(source), os.path.getsize(target)


def strings(value):
    if isinstance(value, str):
        yield value
    elif isinstance(value, dict):
        for key, item in value.items():
            yield key
            yield from strings(item)
    elif isinstance(value, list):
        for item in value:
            yield from strings(item)


def json_files(folder):
    for parent, _, names in os.walk(folder):
        for name in names:
            if name.endswith(".json"):
                yield os.path.join(parent, name)


def characters(res, content):
    chars = {chr(c) for first, last in RANGES for c in range(first, last + 1)}
    for path in [*json_files(content), *json_files(res)]:
        try:
            with open(path, encoding="utf-8") as f:
                value = json.load(f)
        except (UnicodeDecodeError, json.JSONDecodeError):
            if path.startswith(content):
                raise ValueError(f"{path} is not JSON")
            continue  # an enciphered table of the tree
        for text in strings(value):
            chars.update(text)
    return "".join(sorted(c for c in chars if c.isprintable()))


def subset_font(source, text, target):
    from fontTools import subset
    options = subset.Options()
    options.layout_features = ["*"]
    options.legacy_kern = True       # FreeType's kerning reads the 'kern' table
    options.name_IDs = ["*"]
    options.notdef_outline = True
    options.drop_tables += ["FFTM"]
    font = subset.load_font(source, options)
    subsetter = subset.Subsetter(options)
    subsetter.populate(text=text)
    subsetter.subset(font)
    os.makedirs(os.path.dirname(target), exist_ok=True)
    part = target + ".part"
    subset.save_font(font, part, options)
    os.replace(part, target)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--res", required=True)
    parser.add_argument("--content", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--font", action="append", default=[])
    args = parser.parse_args()
    res = os.path.abspath(args.res)
    tree = os.path.join(args.out, "res")

    wanted = set(sources(res))
    # Files the tree no longer has go.
    if os.path.isdir(tree):
        for folder, _, names in os.walk(tree):
            for name in names:
                rel = os.path.relpath(os.path.join(folder, name), tree)
                if rel not in wanted:
                    os.remove(os.path.join(folder, name))
    todo = [rel for rel in sorted(wanted)
            if not up_to_date(os.path.join(res, rel), os.path.join(tree, rel))]
    before = after = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 4) as pool:
        for size, packed in pool.map(lambda rel: pack_file(os.path.join(res, rel), os.path.join(tree, rel)), todo):
            before += size
            after += packed
    if todo:
        print(f"pack: {len(todo)} files, {before} bytes as {after}")

    text = characters(res, os.path.abspath(args.content) + os.sep)
    for source in args.font:
        target = os.path.join(args.out, "fonts", os.path.basename(source))
        stamp = target + ".chars"
        key = source + "\n" + text
        previous = open(stamp, encoding="utf-8").read() if os.path.exists(stamp) else None
        if not up_to_date(source, target) or previous != key:
            subset_font(source, text, target)
            stat = os.stat(source)
            os.utime(target, ns=(stat.st_atime_ns, stat.st_mtime_ns))
            with open(stamp, "w", encoding="utf-8") as f:
                f.write(key)
            print(f"pack: {target}: {len(text)} characters, {os.path.getsize(source)} bytes as "
                  f"{os.path.getsize(target)}")
    with open(os.path.join(args.out, ".stamp"), "w") as f:
        f.write("packed\n")
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except (OSError, RuntimeError, ValueError) as error:
        print(f"pack: {error}", file=sys.stderr)
        sys.exit(1)

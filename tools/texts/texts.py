#!/usr/bin/env python3
"""The text table: every English text of the game with its wording in each other language.

  texts.py build --content content --out build/res   the table and each language's font subset
  texts.py check --content content --root .          placeholders kept, missing wordings listed

The table (content/texts/texts.json) has one row per English text and one column per language:
"texts": {"Not enough coins.": {"zh": "..."}}. "languages" names each language, the font its
glyphs are set in (a Debian font file) and, for the build, nothing else: the font is cut down to
the characters the table uses, so the browser page stays small. A text without a wording in a
language is shown in English; `check` and `build` list them.
"""

import argparse
import glob
import json
import os
import re
import sys

SOURCE = "en"
PLACEHOLDER = re.compile(r"%[-+ #0-9.lhz]*[a-zA-Z]")
# Characters every font subset keeps: what English and numbers need, and the punctuation the
# wordings share with English texts.
ALWAYS = "".join(chr(c) for c in range(0x20, 0x7F)) + "…·“”‘’、，。！？：；（）《》—％"


class TextsError(Exception):
    pass


def placeholders(text):
    return [p for p in PLACEHOLDER.findall(text.replace("%%", ""))]


def load_table(content):
    path = os.path.join(content, "texts", "texts.json")
    try:
        with open(path, encoding="utf-8") as f:
            table = json.load(f)
    except (OSError, ValueError) as e:
        raise TextsError(f"{path}: {e}")
    if not isinstance(table.get("languages"), dict) or SOURCE not in table["languages"]:
        raise TextsError(f"{path}: \"languages\" must name {SOURCE!r} and the others")
    if not isinstance(table.get("texts"), dict):
        raise TextsError(f"{path}: \"texts\" must be an object of rows")
    return table


def other_languages(table):
    return [code for code in table["languages"] if code != SOURCE]


def _load(path):
    with open(path, encoding="utf-8") as f:
        return json.load(f)


def english_texts(content):
    """Every English text a player can see, each with where it comes from."""
    found = {}

    def add(text, where):
        if isinstance(text, str) and re.search(r"[A-Za-z]", text) and text not in found:
            found[text] = where

    conf = os.path.join(content, "configures")
    info = _load(os.path.join(conf, "config_info.json"))
    for key, text in info.items():
        add(text, f"config_info.json {key}")
    named = {"config_material.json": ("name",), "config_stuff.json": ("name",),
             "config_factory.json": ("name",), "config_resident.json": ("name",),
             "config_collection.json": ("name",), "config_order.json": ("name",),
             "config_achievement.json": ("description",)}
    for file, fields in named.items():
        path = os.path.join(conf, file)
        if not os.path.exists(path):
            continue
        for key, record in _load(path).items():
            if isinstance(record, dict):
                for field in fields:
                    add(record.get(field), f"{file} {key}")
    pay = _load(os.path.join(conf, "config_pay.json"))
    for channel, points in pay.items():
        if not isinstance(points, dict):
            continue
        for group, entries in points.items():
            records = entries.values() if group == "diamond" and isinstance(entries, dict) else [entries]
            for record in records:
                if isinstance(record, dict):
                    add(record.get("name"), f"config_pay.json {channel}")
                    add(record.get("description"), f"config_pay.json {channel}")
    for path in sorted(glob.glob(os.path.join(content, "layouts", "*.layout.json"))):
        def walk(node):
            if isinstance(node, dict):
                if node.get("type") == "Text":
                    add(node.get("text"), os.path.basename(path))
                if node.get("type") == "Button":
                    add(node.get("title"), os.path.basename(path))
                for child in node.get("children", []) or []:
                    walk(child)
        walk(_load(path).get("root"))
    art = _load(os.path.join(content, "art", "texts.json"))

    def strings(value, where):
        if isinstance(value, dict):
            for k, v in value.items():
                if not k.startswith("_"):
                    strings(v, where)
        elif isinstance(value, str):
            add(value, where)
    strings(art, "art/texts.json")
    strings(_load(os.path.join(content, "art", "guide.json")).get("cards", {}), "art/guide.json")
    return found


def check(table, english):
    """(faults, missing): a fault is a wording that changes its text's placeholders or a row of
    another shape; missing lists, per language, the texts that have no wording."""
    faults = []
    for text, row in table["texts"].items():
        if not isinstance(row, dict):
            faults.append(f"row {text!r}: not an object of wordings")
            continue
        for code, wording in row.items():
            if code not in table["languages"]:
                faults.append(f"row {text!r}: unknown language {code!r}")
            elif not isinstance(wording, str) or not wording:
                faults.append(f"row {text!r}: the {code} wording is empty")
            elif placeholders(wording) != placeholders(text):
                faults.append(f"row {text!r}: the {code} wording {wording!r} has placeholders "
                              f"{placeholders(wording)}, not {placeholders(text)}")
    missing = {}
    for code in other_languages(table):
        def has(text):
            row = table["texts"].get(text)
            return isinstance(row, dict) and isinstance(row.get(code), str) and row[code] != ""
        missing[code] = [t for t in english if not has(t)]
    return faults, missing


def report_missing(missing, english, out=sys.stdout, limit=None):
    for code, texts in missing.items():
        if not texts:
            continue
        print(f"texts: {len(texts)} text(s) without a {code} wording (shown in English):", file=out)
        for t in texts[:limit]:
            print(f"  {english[t]}: {t!r}", file=out)


def characters(table, code):
    chars = set(ALWAYS)
    for row in table["texts"].values():
        if isinstance(row, dict) and isinstance(row.get(code), str):
            chars.update(row[code])
    chars.update(table["languages"][code].get("name", ""))
    return "".join(sorted(c for c in chars if c.isprintable()))


def subset_font(source, text, out):
    try:
        from fontTools import subset
    except ImportError:
        raise TextsError("fontTools is missing (Debian's python3-fonttools)")
    args = [source, f"--text={text}", f"--output-file={out}.part", "--font-number=0",
            "--no-hinting", "--layout-features=", "--name-IDs=*", "--notdef-outline",
            "--drop-tables+=FFTM"]
    subset.main(args)
    os.replace(out + ".part", out)


def build(content, res, quiet=False):
    table = load_table(content)
    english = english_texts(content)
    faults, missing = check(table, english)
    if faults:
        raise TextsError("; ".join(faults))
    os.makedirs(os.path.join(res, "texts"), exist_ok=True)
    os.makedirs(os.path.join(res, "fonts"), exist_ok=True)
    shipped = {"languages": {code: {"name": lang.get("name", code)}
                             for code, lang in table["languages"].items()},
               "texts": table["texts"]}
    text = json.dumps(shipped, ensure_ascii=False, separators=(",", ":"), sort_keys=True)
    out = os.path.join(res, "texts", "texts.json")
    _write_if_changed(out, text)
    for code in other_languages(table):
        source = table["languages"][code].get("font")
        if not source or not os.path.exists(source):
            raise TextsError(f"language {code}: its font {source!r} is missing")
        chars = characters(table, code)
        font = os.path.join(res, "fonts", f"text-{code}.ttf")
        stamp = font + ".chars"
        key = source + "\n" + chars
        if not os.path.exists(font) or _read(stamp) != key:
            subset_font(source, chars, font)
            _write_if_changed(stamp, key)
            if not quiet:
                print(f"texts: {font}: {len(chars)} characters, {os.path.getsize(font)} bytes")
    if not quiet:
        report_missing(missing, english, limit=5)


def _read(path):
    try:
        with open(path, encoding="utf-8") as f:
            return f.read()
    except OSError:
        return None


def _write_if_changed(path, text):
    if _read(path) == text:
        return
    with open(path + ".part", "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(path + ".part", path)


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("command", choices=["build", "check"])
    ap.add_argument("--content", required=True)
    ap.add_argument("--out", help="the resource tree (build)")
    ap.add_argument("--quiet", action="store_true")
    a = ap.parse_args(argv)
    try:
        if a.command == "build":
            if not a.out:
                raise TextsError("build needs --out")
            build(a.content, a.out, a.quiet)
        else:
            table = load_table(a.content)
            english = english_texts(a.content)
            faults, missing = check(table, english)
            report_missing(missing, english)
            for f in faults:
                print(f"texts: error: {f}", file=sys.stderr)
            if faults:
                return 1
            print(f"texts: {len(table['texts'])} rows, {len(english)} English texts in use")
    except TextsError as e:
        print(f"texts: error: {e}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())

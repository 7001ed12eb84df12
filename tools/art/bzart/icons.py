"""Artwork from the installed icon sets: Twemoji (colour SVGs) and game-icons (one-colour bodies)."""

import json
import os
import re
from functools import lru_cache

from .runner import ArtError
from .svg import nested

TWEMOJI = "@discordapp/twemoji/dist/svg"
GAME_ICONS = "@iconify-json/game-icons/icons.json"


class IconSets:
    def __init__(self, root):
        self.root = root

    def _twemoji_path(self, emoji):
        cps = [f"{ord(c):x}" for c in emoji]
        candidates = ["-".join(cps), "-".join(c for c in cps if c != "fe0f")]
        for c in candidates:
            p = os.path.join(self.root, TWEMOJI, c + ".svg")
            if os.path.exists(p):
                return p
        raise ArtError(f"no Twemoji picture for {emoji!r} ({'-'.join(cps)}.svg) under {os.path.join(self.root, TWEMOJI)}")

    @lru_cache(maxsize=None)
    def _twemoji(self, emoji):
        with open(self._twemoji_path(emoji), encoding="utf-8") as f:
            s = f.read()
        m = re.search(r"<svg[^>]*viewBox=\"([^\"]+)\"[^>]*>(.*)</svg>", s, re.S)
        if not m:
            raise ArtError(f"unreadable Twemoji picture for {emoji!r}")
        return m.group(1), m.group(2)

    @lru_cache(maxsize=None)
    def _game_icons(self):
        p = os.path.join(self.root, GAME_ICONS)
        try:
            with open(p, encoding="utf-8") as f:
                return json.load(f)
        except OSError:
            raise ArtError(f"game-icons set missing: {p}")

    def art(self, entry, x, y, size, color="#4a2f1d"):
        """The artwork of a mapping entry ({"emoji": ...} or {"glyph": ...}) fitted into a square."""
        if "emoji" in entry:
            vb, inner = self._twemoji(entry["emoji"])
            return nested(x, y, size, size, vb, inner)
        if "glyph" in entry:
            gi = self._game_icons()
            name = entry["glyph"]
            ic = gi["icons"].get(name)
            if ic is None and name in gi.get("aliases", {}):
                ic = gi["icons"].get(gi["aliases"][name]["parent"])
            if ic is None:
                raise ArtError(f"no game-icons glyph named {name!r}")
            body = ic["body"].replace("currentColor", entry.get("color", color))
            w = ic.get("width", gi.get("width", 512))
            h = ic.get("height", gi.get("height", 512))
            return nested(x, y, size, size, f"0 0 {w} {h}", body)
        raise ArtError(f"mapping entry {entry!r} names neither an emoji nor a glyph")

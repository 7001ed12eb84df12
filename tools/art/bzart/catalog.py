"""What there is to draw: the game's tables (content/configures) and the art mappings (content/art)."""

import copy
import json
import os
import re

from .runner import ArtError


def _load(path, what):
    try:
        with open(path, encoding="utf-8") as f:
            return json.load(f)
    except FileNotFoundError:
        raise ArtError(f"{what}: {path} is missing")
    except ValueError as e:
        raise ArtError(f"{what}: {path} is not valid JSON ({e})")


def _keyed(doc):
    """A keyed table: members named by decimal identifiers, in file order."""
    out = []
    if not isinstance(doc, dict):
        return out
    for k, v in doc.items():
        if re.fullmatch(r"\d+", str(k)) and isinstance(v, dict):
            out.append((int(k), v))
    return out


class Catalog:
    def __init__(self, content_dir, icon_dir, configures_dir=None):
        self.content = content_dir
        self.icon_dir = icon_dir
        conf = configures_dir or os.path.join(content_dir, "configures")
        self.conf = conf
        t = lambda name: _load(os.path.join(conf, name), name)
        a = lambda name: _load(os.path.join(content_dir, "art", name), "content/art/" + name)

        self.goods = _keyed(t("config_material.json"))           # [(id, record)]
        self.stuff = _keyed(t("config_stuff.json"))
        self.floors = _keyed(t("config_factory.json"))
        self.residents = _keyed(t("config_resident.json"))
        self.collection_fields = _keyed(t("config_collection.json"))
        self.achievements = _keyed(t("config_achievement.json"))
        audio = t("config_audio.json")
        self.audio = {int(k): v for k, v in audio.items() if re.fullmatch(r"\d+", str(k)) and isinstance(v, str)}
        # the information table only lends the countdowns' unit letters to the fonts
        info = os.path.join(conf, "config_info.json")
        self.info = _load(info, "config_info.json") if os.path.exists(info) else {}

        self.icons = a("icons.json")
        self.floor_art = a("floors.json")
        self.sound_art = a("sounds.json")
        self.guide = a("guide.json")
        self.texts = a("texts.json")
        # the text table: each English text's wording in the other languages
        table = os.path.join(content_dir, "texts", "texts.json")
        self.words = _load(table, "content/texts/texts.json") if os.path.exists(table) else {}

    # --- languages ---------------------------------------------------------------------------
    def languages(self):
        """The table's languages, English first."""
        langs = [c for c in (self.words.get("languages") or {}) if c != "en"]
        return ["en"] + langs

    def wording(self, text, code):
        row = (self.words.get("texts") or {}).get(text) or {}
        return row.get(code) or text

    def translated(self, code):
        """This catalog with the words drawn into pictures in another language."""
        other = copy.copy(self)

        def tr(value):
            if isinstance(value, dict):
                return {k: (v if k.startswith("_") else tr(v)) for k, v in value.items()}
            return self.wording(value, code) if isinstance(value, str) else value
        other.texts = tr(self.texts)
        other.guide = dict(self.guide, cards=tr(self.guide.get("cards", {})))
        return other

    # --- derived sets ------------------------------------------------------------------------
    def goods_name(self, gid):
        for i, r in self.goods:
            if i == gid:
                return r.get("name", str(gid))
        return str(gid)

    def collectibles(self):
        """Every collectible named by a collection field, in first-seen order, with its field."""
        seen = {}
        for fid, rec in self.collection_fields:
            for c in rec.get("stuff", []) or []:
                if isinstance(c, int) and c not in seen:
                    seen[c] = fid
        return seen

    def roof_styles(self):
        return sorted({int(r.get("roof", 1)) for _, r in self.floors})

    def achievement_badges(self):
        """Badge numbers: a tier's identifier divided by 100, with the type it belongs to."""
        out = {}
        for _, r in self.achievements:
            n = int(r.get("id", 0)) // 100
            out.setdefault(n, int(r.get("type", 1)))
        return out

    def resident_parts(self):
        """Part key -> sorted variant numbers named by the residents' appearance lists."""
        parts = {k: set() for k in range(1, 9)}
        for _, r in self.residents:
            deco = r.get("decoration", []) or []
            for i, v in enumerate(deco, start=1):
                if i in parts and isinstance(v, int) and v > 0:
                    parts[i].add(v)
        return {k: sorted(v) for k, v in parts.items()}

    def icon_for(self, table, ident, picture):
        m = self.icons.get(table, {})
        e = m.get(str(ident))
        if e is None:
            raise ArtError(f"{picture}: no icon mapped for {table} {ident} in content/art/icons.json")
        return e

"""The credits file of the resource tree (shown by the About box)."""

import json
import os

from .runner import Output

TEXT = """Bazaarium

Artwork
  Goods, materials, collectibles and the pointing hand are drawn from Twemoji
  (c) Twitter, Inc and other contributors, as maintained in @discordapp/twemoji {twemoji},
  licensed under CC-BY 4.0: https://creativecommons.org/licenses/by/4.0/
  Interface and badge glyphs are drawn from game-icons.net (Lorc, Delapouite and
  contributors), as packaged in @iconify-json/game-icons {gameicons},
  licensed under CC-BY 3.0: https://creativecommons.org/licenses/by/3.0/
  Both were recoloured, outlined and set on backings of our own.
  Everything else is drawn and synthesised by the game's own generator.

Fonts
  Liberation Sans (SIL Open Font License 1.1)
  WenQuanYi Micro Hei (Apache License 2.0 / GPLv3 with font exception)
"""


def _version(root, pkg):
    try:
        with open(os.path.join(root, pkg, "package.json"), encoding="utf-8") as f:
            return json.load(f).get("version", "")
    except OSError:
        return ""


def outputs(cat, icons):
    s = TEXT.format(twemoji=_version(icons.root, "@discordapp/twemoji"),
                    gameicons=_version(icons.root, "@iconify-json/game-icons"))
    return [Output("credits.txt", "text", s, (0, 0), "credits")]

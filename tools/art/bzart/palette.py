"""The house palette. Every picture takes its colours from here (see docs/art.md)."""

INK = "#4a2f1d"          # outlines and dark text
INK_SOFT = "#7a5236"
CREAM = "#fff6e0"        # panel faces
CREAM_DARK = "#f3e0b8"
WOOD = "#c98a4b"         # panel rims, shelves
WOOD_DARK = "#8e5a2c"
WHITE = "#ffffff"
SHADOW = "#000000"

GREEN = ("#8fdc5a", "#4fae2e", "#2f7a1b")     # (light, base, dark): confirm, go
ORANGE = ("#ffc15a", "#f39a1e", "#b56a08")    # highlight, menu
BLUE = ("#8fd3ff", "#3b9be0", "#1f64a6")      # information, visitor
RED = ("#ff8f7a", "#e0452f", "#9c2414")       # close, cancel, alerts
PURPLE = ("#d7a6ff", "#9b59d9", "#643195")    # diamonds' shop
GREY = ("#e6e6e6", "#b3b3b3", "#7d7d7d")      # disabled

GOLD = ("#fff0a0", "#f7c52d", "#c98a0b")
DIAMOND = ("#d8fbff", "#4fd2f5", "#1c8fc4")
LETTER = ("#ffffff", "#f4efe6", "#c94b3c")

CONCRETE = ("#c9c4bc", "#a9a39a", "#7f796f")
SKY = ("#bfe8ff", "#8fd0f5")
STREET = ("#6b6f76", "#4d5157")
GRASS = "#7cc55a"

# Interior wall colours that the floor table may name; a floor kind picks one in content/art/floors.json.
WALLS = {
    "peach": ("#ffd9b8", "#f5bd8f"),
    "mint": ("#ccf2dc", "#9fdcb8"),
    "sky": ("#cfe9ff", "#9ccaf2"),
    "lemon": ("#fff2b0", "#f2d96b"),
    "lilac": ("#e8d9ff", "#c8b0f0"),
    "rose": ("#ffd6e0", "#f2a7ba"),
    "sand": ("#f2e2c4", "#dcc39a"),
    "teal": ("#c4eeee", "#8fd3d3"),
    "coral": ("#ffc9b8", "#f29c82"),
    "olive": ("#e4efc0", "#c3d68a"),
    "cream": ("#fff4dc", "#eedcb4"),
    "steel": ("#dfe6ee", "#b8c4d2"),
}

# Resident palettes, indexed by a part's variant number.
SKIN = ["#ffdcc0", "#f6c9a3", "#e8b08a", "#c98d63", "#a06a45", "#ffe7d6"]
HAIR = ["#3b2418", "#7a4a24", "#d9a441", "#1f1f2a", "#b8482e", "#8c8c99", "#f0d68a", "#5a3570"]
CLOTH = ["#e0452f", "#3b9be0", "#4fae2e", "#f39a1e", "#9b59d9", "#ff7aa8", "#2fb5a8", "#ffd23f",
         "#6b7bd6", "#d9603b"]
TROUSERS = ["#3d4a7a", "#5a3b22", "#2f2f3a", "#6b8e23", "#8a2f4a", "#4a6b8a", "#a87d4a", "#3a6b5a"]
EYES = ["#2a1a12", "#2f5a8a", "#3d7a3a", "#6b3a1a", "#222222", "#5a4a8a"]


def shade(hex_color, f):
    """Lightens (f > 0) or darkens (f < 0) a colour by a fraction."""
    h = hex_color.lstrip("#")
    r, g, b = (int(h[i:i + 2], 16) for i in (0, 2, 4))
    if f >= 0:
        r, g, b = (int(c + (255 - c) * f) for c in (r, g, b))
    else:
        r, g, b = (int(c * (1 + f)) for c in (r, g, b))
    return f"#{r:02x}{g:02x}{b:02x}"

#!/usr/bin/env python3
"""Writes the long tail of the game tables from the formula tables below.

  tools/content/longtail.py [--content content]

The opening of the game (building levels 1-22, the first 22 shop kinds and their goods, the first
expansions, bag and warehouse levels, the first six collection sets and the first tiers of every
achievement) is tuned by hand in content/configures/ and read back as it is. Everything after it
is made here, so that the curve of prices, values and sizes is one readable table that can be
tuned and rerun: the tables and the art mappings (content/art/icons.json, floors.json) are
rewritten in place, and running the script twice changes nothing.
"""

import argparse
import json
import math
import os
import random

# ---- where the hand-tuned opening ends -------------------------------------------------------

HEAD_KINDS = 22          # shop kinds 11001..11022
HEAD_GOODS_MAX = 167     # goods 101..167
HEAD_LEVELS = 22         # building levels 1..22 (the ones after it only padded the table)
HEAD_EXPANSIONS = 14     # expansion records 1..14
HEAD_BAG = 11            # bag levels 1..11 (the 12th was the end of the chain)
HEAD_WAREHOUSE = 9       # warehouse levels 1..9
HEAD_SETS = 6            # collection sets 1..6
HEAD_TIERS = {1: 5, 2: 5, 3: 3, 4: 3, 5: 3, 6: 4, 7: 5, 8: 6}  # achievement tiers kept per chain

# ---- the curve -------------------------------------------------------------------------------

FLOORS_PER_KIND = 3          # every kind may be built three times...
TWO_FLOOR_KINDS = range(36, 43)  # ...but the last seven kinds twice
LEVELS = 120                 # building levels: one hall and 119 shops
# Price of the n-th floor of the tail (ordered by what it needs): a geometric climb from the last
# price of the opening. Income grows with the tail's goods, so the time per floor grows slower.
TAIL_PRICE_START = float(os.environ.get("BZ_TAIL_PRICE_START", 8500))
TAIL_PRICE_GROWTH = float(os.environ.get("BZ_TAIL_PRICE_GROWTH", 1.04))
# From this floor of the tail on, prices climb faster: the late goods pay far more.
TAIL_PRICE_KNEE = int(os.environ.get("BZ_TAIL_PRICE_KNEE", 25))
TAIL_PRICE_LATE_GROWTH = float(os.environ.get("BZ_TAIL_PRICE_LATE_GROWTH", 1.10))
TAIL_PRICE_JUMP = float(os.environ.get("BZ_TAIL_PRICE_JUMP", 1.0))
# A passenger's coins on the tail's levels: the opening's last, plus a step a level, times a growth.
TAIL_ELEVATOR_STEP = float(os.environ.get("BZ_TAIL_ELEVATOR_STEP", 10))
TAIL_ELEVATOR_GROWTH = float(os.environ.get("BZ_TAIL_ELEVATOR_GROWTH", 1.015))
# Diamonds a minute of hurry costs on the tail's levels up to 30, 31 to 50, and after.
TAIL_HURRY = [float(x) for x in os.environ.get("BZ_TAIL_HURRY", "1.0,0.4,0.4").split(",")]
# Shops needed for the tail's floors: the n-th floor of the tail needs TAIL_NEED_START + n.
TAIL_NEED_START = 22
# Goods of tail kind i (0-based): crates in a first-tier unit, minutes of each tier, and how much
# a unit pays over its inputs per minute of making.
T1_CRATES = lambda i: 8 + i // 2  # noqa: E731
MINUTES = {1: lambda i: 20 + 2 * i, 2: lambda i: 45 + 4 * i, 3: lambda i: 120 + 6 * i,  # noqa: E731
           4: lambda i: 240 + 8 * i}
PAY_PER_MINUTE = lambda i: 2.6 * (1 + 0.05 * i)  # noqa: E731
BUILD_MINUTES = lambda i: round(20.8 + 0.7 * i, 1)  # noqa: E731

# ---- the tail's records ----------------------------------------------------------------------

# Shop kinds 11023..11042: name, wall, accent, working piece, floor covering, wallpaper, and the
# goods it makes (name, emoji) from first tier to third (a fourth where one is named).
KINDS = [
    ("Greengrocer", "olive", "green", "bench", "tiles", "stripes",
     [("Carrot Bunch", "🥕"), ("Broccoli", "🥦"), ("Garden Salad", "🥗")]),
    ("Burger Grill", "coral", "red", "oven", "tiles", "tiles",
     [("Fries", "🍟"), ("Burger", "🍔"), ("Hot Dog", "🌭"), ("Grand Banquet", "🍽️")]),
    ("Noodle Bar", "lemon", "orange", "vat", "wood", "dots",
     [("Noodle Soup", "🍜"), ("Dumplings", "🥟"), ("Bento Box", "🍱")]),
    ("Patisserie", "rose", "purple", "oven", "tiles", "dots",
     [("Croissant", "🥐"), ("Fruit Pie", "🥧"), ("Birthday Cake", "🎂")]),
    ("Hardware Store", "steel", "blue", "press", "wood", "tiles",
     [("Bolts", "🔩"), ("Wrench", "🔧"), ("Toolbox", "🧰")]),
    ("Stationer", "cream", "blue", "press", "carpet", "stripes",
     [("Pencil", "✏️"), ("Ballpoint Pen", "🖊️"), ("Fountain Pen", "🖋️")]),
    ("Garden Centre", "mint", "green", "bench", "wood", "dots",
     [("Seedling", "🌱"), ("Cactus", "🌵"), ("Young Tree", "🌳")]),
    ("Art Supplies", "lilac", "orange", "bench", "wood", "stripes",
     [("Crayons", "🖍️"), ("Paintbrush", "🖌️"), ("Paint Palette", "🎨"), ("Painted Map", "🗺️")]),
    ("Spice Market", "sand", "red", "vat", "tiles", "tiles",
     [("Chilli", "🌶️"), ("Garlic", "🧄"), ("Curry", "🍛")]),
    ("Lamp Shop", "lemon", "gold", "press", "carpet", "dots",
     [("Torch", "🔦"), ("Paper Lantern", "🏮"), ("Oil Lamp", "🪔")]),
    ("Sushi Bar", "sky", "teal", "bench", "wood", "tiles",
     [("Rice Bowl", "🍚"), ("Rice Ball", "🍙"), ("Sushi Platter", "🍣")]),
    ("Sports Shop", "teal", "orange", "press", "wood", "stripes",
     [("Football", "⚽"), ("Basketball", "🏀"), ("Skateboard", "🛹"), ("Champion's Cup", "🏆")]),
    ("Fashion House", "rose", "purple", "loom", "carpet", "stripes",
     [("Blouse", "👚"), ("Jeans", "👖"), ("Kimono", "👘"), ("Silk Sari", "🥻")]),
    ("Hatter", "peach", "red", "loom", "carpet", "dots",
     [("Ribbon Bow", "🎀"), ("Sun Hat", "👒"), ("Top Hat", "🎩")]),
    ("Party Shop", "coral", "purple", "bench", "tiles", "dots",
     [("Balloon", "🎈"), ("Party Popper", "🎉"), ("Confetti Ball", "🎊"), ("Firework Show", "🎆")]),
    ("Electronics", "steel", "teal", "press", "tiles", "tiles",
     [("Battery", "🔋"), ("Radio", "📻"), ("Television", "📺"), ("Laptop", "💻")]),
    ("Camera Shop", "sand", "grey", "press", "carpet", "tiles",
     [("Film Roll", "🎞️"), ("Camera", "📷"), ("Film Camera", "🎥"), ("Film Projector", "📽️")]),
    ("Optician", "sky", "blue", "bench", "carpet", "stripes",
     [("Spectacles", "👓"), ("Sunglasses", "🕶️"), ("Telescope", "🔭"), ("Microscope", "🔬")]),
    ("Record Shop", "lilac", "gold", "vat", "wood", "stripes",
     [("Cassette", "📼"), ("Record", "💿"), ("Headphones", "🎧"), ("Microphone", "🎙️")]),
    ("Boatyard", "teal", "blue", "bench", "wood", "tiles",
     [("Anchor", "⚓"), ("Canoe", "🛶"), ("Sailboat", "⛵"), ("Speedboat", "🚤")]),
]

# Collection sets 7..20: name, coin-order bonus in percent, and the collectibles.
SETS = [
    ("Moon Phases", 15, ["🌑", "🌒", "🌓", "🌔", "🌕", "🌖"]),
    ("Birds of the Park", 15, ["🦜", "🦉", "🦚", "🦩", "🕊️", "🐧"]),
    ("Garden Visitors", 16, ["🦋", "🐞", "🐝", "🐛", "🦗", "🐌"]),
    ("Model Railway", 16, ["🚂", "🚋", "🚃", "🚞", "🚝"]),
    ("Deep-Sea Figurines", 17, ["🐙", "🦑", "🐡", "🐬", "🐳", "🦈"]),
    ("Weather Charms", 17, ["☀️", "🌤️", "⛅", "🌧️", "⛈️", "🌈"]),
    ("The Night Sky", 18, ["🪐", "🌍", "🛰️", "🚀", "☄️", "🌠"]),
    ("Dinosaur Models", 18, ["🦕", "🦖", "🐊", "🦎", "🐢", "🐉"]),
    ("Medals of Honour", 19, ["🏅", "🥇", "🥈", "🥉", "🎖️"]),
    ("Band Instruments", 19, ["🎺", "🎷", "🪗", "🪕", "🎻", "🪘"]),
    ("Parlour Games", 20, ["🎲", "🧩", "🎯", "🎳", "🪀", "🪅"]),
    ("Pressed Flowers", 20, ["🌻", "🌹", "🌺", "🥀", "🌼", "🍁"]),
    ("Playing Cards", 21, ["♠️", "♥️", "♦️", "♣️", "🃏", "🀄"]),
    ("Winter Keepsakes", 22, ["❄️", "⛄", "🧤", "🛷", "⛸️", "🎿"]),
]

# New residents: (name, level) -- each gets a favourite goods of the tail.
RESIDENTS = [
    ("Anya", 1), ("Bertil", 1), ("Cosima", 1), ("Desmond", 1), ("Elif", 1),
    ("Florian", 2), ("Gaia", 2), ("Hector", 2), ("Ilse", 2), ("Joaquin", 2),
    ("Katya", 3), ("Lorenz", 3), ("Maren", 3), ("Nils", 3), ("Oona", 3),
    ("Piet", 4), ("Ravi", 4), ("Saskia", 4), ("Tobias", 4), ("Ulrike", 4),
    ("Valentin", 5), ("Wren", 5), ("Xavier", 5), ("Yasmin", 5),
    ("Zora", 6), ("Alba", 6), ("Caspar", 6), ("Delphine", 6),
]

# Achievement chains: (type, description pattern, singular pattern, [(target, reward), ...])
# for the tiers after the opening's; a tier is kept from the file when its id is there already.
ACHIEVEMENT_TAIL = {
    1: [(1000, 60), (1600, 70), (2200, 80), (2800, 90), (3400, 100), (4000, 120)],
    2: [(2200, 100), (2600, 110), (3000, 120), (3400, 130), (3800, 150)],
    3: [(120, 50), (180, 60), (240, 70), (300, 80), (360, 100)],
    4: [(120, 50), (180, 60), (240, 70), (300, 80), (360, 100)],
    6: [(20000, 100), (35000, 110), (50000, 120), (65000, 130), (80000, 140), (100000, 150)],
    8: [(60, 120), (75, 140), (90, 160), (105, 180), (119, 300)],
}
# Chains whose target is capped by a rule (the hall's 16 beds, the set sizes, the bag levels)
# are written whole.
ACHIEVEMENT_WHOLE = {
    9: [(3, 5), (4, 10), (6, 15), (8, 25), (10, 30), (12, 40), (14, 50), (16, 60)],
    10: [(1, 10), (2, 15), (3, 25), (4, 35), (6, 50), (8, 65), (12, 80), (16, 100)],
    11: [(1, 5), (2, 10), (3, 15), (4, 20), (6, 40), (8, 50), (12, 65), (16, 80)],
    12: [(1, 15), (2, 20), (3, 40), (4, 50), (6, 100), (8, 120), (12, 150), (16, 200)],
}
ACHIEVEMENT_TEXT = {
    1: ("Deliver %d elevator passengers", None),
    2: ("Complete %d orders", None),
    3: ("Complete %d diamond orders", None),
    4: ("Complete %d letter orders", None),
    5: ("Receive %d collectibles from orders", None),
    6: ("Collect %d goods from your shops", None),
    7: ("Grow the bag to %d places", None),
    8: ("Run %d shops", None),
    9: ("House %d residents", None),
    10: ("Employ %d residents of level 3 or higher", "Employ a resident of level 3 or higher"),
    11: ("Have %d residents working on their favourite goods",
         "Have a resident working on their favourite goods"),
    12: ("Have %d residents of level 3 or higher working on their favourite goods",
         "Have a resident of level 3 or higher working on their favourite goods"),
}
ACCUMULATE = {1, 2, 3, 4, 5, 6}

# ---- helpers ---------------------------------------------------------------------------------


def load(path):
    with open(path, encoding="utf-8") as f:
        return json.load(f)


def write_table(path, table):
    """One record a line, members in the order given, like the hand-written files."""
    lines = [f"  {json.dumps(str(k))}: {json.dumps(v, ensure_ascii=False)}" for k, v in table.items()]
    text = "{\n" + ",\n".join(lines) + "\n}\n"
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def write_art(path, doc):
    with open(path, "w", encoding="utf-8") as f:
        f.write(json.dumps(doc, ensure_ascii=False, indent=1) + "\n")


def nice(x):
    """A price a shop would write: two significant figures above 1,000, steps of 50 below."""
    if x < 1000:
        return int(round(x / 50.0)) * 50
    digits = 10 ** (int(math.log10(x)) - 1)
    return int(round(x / digits)) * digits


def head_floors(kind):
    """Floors of an opening kind that the opening prices by hand: kinds 1-8 three, 9-16 two,
    17-22 one; the tail's kinds none."""
    if kind > HEAD_KINDS:
        return 0
    return 3 if kind <= 8 else (2 if kind <= 16 else 1)


def goods_level(goods):
    """The building level whose record lists a goods as unlocked (its file unlock plus 3)."""
    return goods["unlock"] + 3 if "unlock" in goods else 2


# ---- the tables ------------------------------------------------------------------------------


def tail_price(rank):
    early = min(rank, TAIL_PRICE_KNEE)
    late = max(0, rank - TAIL_PRICE_KNEE)
    jump = TAIL_PRICE_JUMP if late > 0 else 1.0
    return TAIL_PRICE_START * TAIL_PRICE_GROWTH ** early * jump * TAIL_PRICE_LATE_GROWTH ** late


def make_floors(factory):
    """Every floor of every shop kind, with what it needs and what it costs.

    The opening's floors keep their needs and prices; floors added to the opening's kinds and the
    tail's kinds' floors are laid out in one queue ordered by the first floor they follow, and the
    n-th of that queue needs TAIL_NEED_START + n shops and costs the n-th tail price."""
    kinds = sorted(k for k in factory if 11000 < int(k) < 12000)
    tail = []   # (order, key, floor index)
    for k in kinds:
        i = int(k) - 11000
        count = 2 if i in TWO_FLOOR_KINDS else FLOORS_PER_KIND
        have = head_floors(i)
        for n in range(have, count):
            # A kind's next floor comes a while after its previous one: first floors of the tail
            # kinds in key order, every later floor 14 places further back in the queue.
            base = (i - HEAD_KINDS) * 3 if i > HEAD_KINDS else (i - 8) * 1.5 - 12
            tail.append((base + n * 14, int(k), n))
    tail.sort()
    for rank, (_, key, n) in enumerate(tail):
        rec = factory[str(key)]
        rec["build_unlock"] = rec["build_unlock"][:n]
        rec["cost"] = rec["cost"][:n]
        need = TAIL_NEED_START + rank
        # The list opens from the top: a kind never needs fewer shops than the one before it.
        if n > 0:
            need = max(need, rec["build_unlock"][n - 1] + 1)
        rec["build_unlock"].append(need)
        rec["cost"].append(nice(tail_price(rank)))
    # Prices of one kind never fall from one floor to the next.
    for k in kinds:
        cost = factory[k]["cost"]
        for n in range(1, len(cost)):
            cost[n] = max(cost[n], cost[n - 1])
    return factory


def make_kinds(factory, floors_art):
    """The tail's shop kinds, their goods named by the identifiers make_goods gives them."""
    for k in [k for k in factory if 11000 + HEAD_KINDS < int(k) < 12000]:
        del factory[k]
    next_id = HEAD_GOODS_MAX + 1
    for i, (name, wall, accent, machine, cover, pattern, items) in enumerate(KINDS):
        key = 11000 + HEAD_KINDS + 1 + i
        ids = list(range(next_id, next_id + len(items)))
        next_id += len(items)
        factory[str(key)] = {
            "id": key, "name": name, "build_time": BUILD_MINUTES(i), "cost": [], "build_unlock": [],
            "grid_init": 5, "order": ids, "roof": 1 + (HEAD_KINDS + i) % 3}
        floors_art["floors"][str(key)] = {"wall": wall, "accent": accent, "machine": machine,
                                          "floor": cover, "pattern": pattern}
    # Keep the fixed floors after the shops, in key order.
    ordered = dict(sorted(factory.items(), key=lambda kv: int(kv[0])))
    factory.clear()
    factory.update(ordered)


def make_goods(goods, factory, icons):
    """The tail's goods, with values from the curve and unlocks from their shop's first floor."""
    for k in [k for k in goods if int(k) > HEAD_GOODS_MAX]:
        del goods[k]
    made = []  # per tail kind: the goods ids by tier
    for i, (name, wall, accent, machine, cover, pattern, items) in enumerate(KINDS):
        key = 11000 + HEAD_KINDS + 1 + i
        need = factory[str(key)]["build_unlock"][0]
        ids = []
        next_id = factory[str(key)]["order"][0]
        for tier, (gname, emoji) in enumerate(items, start=1):
            gid = next_id
            next_id += 1
            ids.append(gid)
            recipe = {}
            if tier == 1:
                recipe["101"] = T1_CRATES(i)
                if i >= 4:  # a first-tier input of an earlier tail kind
                    recipe[str(made[i - 4][0])] = 1
            elif tier == 2:
                recipe[str(ids[0])] = 2
                recipe[str(made[i - 1][0] if i > 0 else 119)] = 1
            elif tier == 3:
                recipe[str(ids[1])] = 1
                recipe[str(ids[0])] = 2
                recipe[str(made[i - 2][1] if i > 1 else 114)] = 1
            else:
                recipe[str(ids[2])] = 1
                recipe[str(ids[1])] = 2
                recipe[str(made[i - 3][1] if i >= 3 else 111)] = 2
            minutes = MINUTES[tier](i)
            inputs = sum(n * goods[g]["value_coins"] for g, n in recipe.items())
            value = round(inputs + minutes * PAY_PER_MINUTE(i))
            # Orders ask for a goods a few shops after its kind opens, so that a player who
            # builds another floor first is not asked for what no shop makes.
            unlock = need + 1 + {1: 0, 2: 2, 3: 4, 4: 7}[tier]
            size = {1: (2, 6), 2: (1, 4), 3: (1, 1), 4: (1, 1)}[tier]
            goods[str(gid)] = {
                "id": gid, "name": gname, "unlock": unlock, "time": minutes,
                "value_coins": float(value), "value_diamond": round(value / 45.0, 1),
                "material": recipe, "min": size[0], "max": size[1]}
            icons["goods"][str(gid)] = {"emoji": emoji}
        made.append(ids)
    return made


def make_levels(levels, goods, factory):
    head = {k: v for k, v in levels.items() if int(k) <= HEAD_LEVELS}
    last = head[str(HEAD_LEVELS)]
    out = dict(head)
    for level in range(HEAD_LEVELS + 1, LEVELS + 1):
        rec = dict(last)
        step = level - HEAD_LEVELS
        rec["num"] = level
        rec["elevator_coins"] = int(round((last["elevator_coins"] + TAIL_ELEVATOR_STEP * step)
                                          * TAIL_ELEVATOR_GROWTH ** step, -1))
        rec["elevator_goods"] = min(160, last["elevator_goods"] + 2 * step)
        rec["value_coins"] = 0.02 if level < 25 else 0.01
        # The tail's decorations take longer: a minute of hurry costs less so that a day's free
        # diamonds still buy a few quick builds.
        rec["value_minute"] = (TAIL_HURRY[0] if level <= 30 else
                               (TAIL_HURRY[1] if level <= 50 else TAIL_HURRY[2]))
        rec["diamond_goods"] = 100 if level < 26 else (200 if level < 60 else 300)
        rec["goods_diamond"] = 5 if level < 26 else (8 if level < 60 else 10)
        rec["order_goods_max"] = 5 if level < 25 else 6
        rec["stuff_p"] = [14, 8, 4]
        # Later orders pay diamonds more often: the achievements that paid them early run out.
        if level > 40:
            rec["order_type_p"] = [58, 15, 10, 17]
        out[str(level)] = rec
    # What each level opens, from the goods and kinds themselves.
    for level in range(HEAD_LEVELS + 1, LEVELS + 1):
        rec = out[str(level)]
        rec["unlock_material"] = [int(k) for k, g in goods.items() if int(k) != 101 and goods_level(g) == level]
        rec["unlock_factory"] = [int(k) for k, f in factory.items()
                                 if 11000 < int(k) < 12000 and f["build_unlock"][0] == level - 1]
    return out


def make_expansions(expand, floors_needed):
    out = {k: v for k, v in expand.items() if int(k) <= HEAD_EXPANSIONS}
    total = sum(v["expandCount"] for v in out.values())
    lvl = HEAD_EXPANSIONS
    last = out[str(HEAD_EXPANSIONS)]["expandStuff"]
    while total < floors_needed:
        lvl += 1
        step = lvl - HEAD_EXPANSIONS
        # A slow climb: a player who collects less (two short sessions a day) still finds the
        # rarer materials within a few days.
        stuff = {m: n + (step // 2 if m in ("1001", "1003", "1004") else step // 4)
                 for m, n in last.items()}
        # The other materials of each group join in turn, so that every drop has a use.
        for m, start in (("1002", 4), ("1005", 8), ("1006", 12), ("1008", 16)):
            if step >= start:
                stuff[m] = 2 + (step - start) // 4
        stuff = dict(sorted(stuff.items()))
        # Threes, and a last one of two or three so that the tower ends with its last shop.
        count = 3 if floors_needed - total != 4 else 2
        count = min(count, floors_needed - total) if floors_needed - total >= 2 else 2
        out[str(lvl)] = {"lvl": lvl, "expandCount": count, "expandStuff": stuff}
        total += count
    return out


def make_storage(table, head, count, first_storage, growth, stuff_of, extra=None):
    out = {k: v for k, v in table.items() if int(k) <= head}
    storage = out[str(head)]["storage"]
    for level in range(head + 1, count + 1):
        storage = first_storage if level == head + 1 else int(round(storage * growth, -1))
        rec = {"id": level, "storage": storage}
        if extra:
            rec.update(extra(level))
        rec["stuff"] = stuff_of(level) if level < count else {}
        out[str(level)] = rec
    return out


def make_collection(collection, icons):
    out = {k: v for k, v in collection.items() if int(k) <= HEAD_SETS}
    for k in [k for k in icons["collection"] if int(k) // 10 > 50 + HEAD_SETS]:
        del icons["collection"][k]
    for n, (name, buff, emojis) in enumerate(SETS, start=HEAD_SETS + 1):
        ids = [500 + 10 * n + j for j in range(1, len(emojis) + 1)]
        out[str(n)] = {"id": n, "name": name, "stuff": ids, "buff": buff}
        for cid, emoji in zip(ids, emojis):
            icons["collection"][str(cid)] = {"emoji": emoji}
    return out


def make_achievements(achievement, bag, collection):
    chains = {}
    for k, v in achievement.items():
        if int(k) % 100 <= HEAD_TIERS.get(v["type"], 0):
            chains.setdefault(v["type"], []).append((v["num"], v["reward"]))
    collectibles = sum(len(s["stuff"]) for s in collection.values())
    bag_sizes = [b["storage"] for b in bag.values()]
    for t, tiers in ACHIEVEMENT_TAIL.items():
        chains[t] = chains[t] + [x for x in tiers if x[0] > chains[t][-1][0]]
    for t, tiers in ACHIEVEMENT_WHOLE.items():
        chains[t] = tiers
    c = collectibles
    chains[5] = [(3, 10), (10, 25), (30, 60), (50, 80), (70, 100), (90, 120), (c - 10, 150), (c, 250)]
    bag_targets = [s for s in bag_sizes[1::2]][:9]
    chains[7] = [(s, min(200, 10 + 15 * i * (i + 1) // 2)) for i, s in enumerate(bag_targets)]
    out = {}
    for t in sorted(chains):
        many, one = ACHIEVEMENT_TEXT[t]
        for tier, (num, reward) in enumerate(chains[t], start=1):
            aid = t * 100 + tier
            text = one if (num == 1 and one) else many % num
            out[str(aid)] = {"id": aid, "type": t, "num": num, "reward": reward, "description": text,
                             "accumulate": t in ACCUMULATE}
    return out


def make_residents(residents, goods, made):
    """The opening's residents as they are, then the tail's, each level's after its own."""
    tail_names = {n for n, _ in RESIDENTS}
    out = {k: v for k, v in residents.items() if v["name"] not in tail_names}
    draws = random.Random(23)
    # The appearance parts' variant ranges of the opening's residents.
    lo = [1, 1, 1, 1, 1, 1, 1, 0, 0, 0]
    hi = [8, 4, 6, 5, 8, 4, 4, 6, 3, 3]
    favourites = [g for tier_ids in made for g in tier_ids]
    for n, (name, level) in enumerate(RESIDENTS):
        rid = max(int(k) for k in out if int(k) // 10000 == level) + 1
        fav = favourites[(n * 7) % len(favourites)]
        rec = {"id": rid, "name": name,
               "decoration": [draws.randint(a, b) for a, b in zip(lo, hi)],
               "expertGoods": fav}
        reducible = [g for g, c in goods[str(fav)]["material"].items() if c >= 2]
        if level >= 2 and reducible:
            rec["reduceGoods"] = int(reducible[0])
            rec["reduceCount"] = 1
        out[str(rid)] = rec
    return dict(sorted(out.items(), key=lambda kv: int(kv[0])))


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--content", default=os.path.join(os.path.dirname(__file__), "..", "..", "content"))
    a = ap.parse_args()
    cfg = os.path.join(a.content, "configures")
    art = os.path.join(a.content, "art")
    t = {name: load(os.path.join(cfg, f"config_{name}.json"))
         for name in ("material", "factory", "floor", "expand", "package", "warehouse", "collection",
                      "achievement", "resident")}
    icons = load(os.path.join(art, "icons.json"))
    floors_art = load(os.path.join(art, "floors.json"))
    for k in [k for k in icons["goods"] if int(k) > HEAD_GOODS_MAX]:
        del icons["goods"][k]
    for k in [k for k in floors_art["floors"] if 11000 + HEAD_KINDS < int(k) < 12000]:
        del floors_art["floors"][k]

    make_kinds(t["factory"], floors_art)
    make_floors(t["factory"])
    made = make_goods(t["material"], t["factory"], icons)
    t["floor"] = make_levels(t["floor"], t["material"], t["factory"])
    # The hall and every shop floor (the collection room comes on top of the chain): no rough
    # floor is left over.
    shops = sum(len(f["build_unlock"]) for k, f in t["factory"].items() if 11000 < int(k) < 12000)
    t["expand"] = make_expansions(t["expand"], shops + 1)
    t["package"] = make_storage(
        t["package"], HEAD_BAG, 24, 600, 1.12,
        lambda lv: {"1001": lv + 1, "1002": lv // 2 + 1, "1003": lv - 2, "1005": lv - 4, "1008": lv - 7})
    t["warehouse"] = make_storage(
        t["warehouse"], HEAD_WAREHOUSE, 20, 1400, 1.12,
        lambda lv: {"1002": lv + 1, "1004": lv, "1006": lv - 1, "1007": lv - 6},
        extra=lambda lv: {"income": int(round(3240 * 1.1 ** (lv - 10), -1))})
    t["collection"] = make_collection(t["collection"], icons)
    t["achievement"] = make_achievements(t["achievement"], t["package"], t["collection"])
    t["resident"] = make_residents(t["resident"], t["material"], made)

    for name, table in t.items():
        write_table(os.path.join(cfg, f"config_{name}.json"), table)
    icons["goods"] = dict(sorted(icons["goods"].items(), key=lambda kv: int(kv[0])))
    icons["collection"] = dict(sorted(icons["collection"].items(), key=lambda kv: int(kv[0])))
    floors_art["floors"] = dict(sorted(floors_art["floors"].items(), key=lambda kv: int(kv[0])))
    write_art(os.path.join(art, "icons.json"), icons)
    write_art(os.path.join(art, "floors.json"), floors_art)


if __name__ == "__main__":
    main()

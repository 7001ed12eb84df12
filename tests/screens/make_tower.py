#!/usr/bin/env python3
"""Writes the readable save of a mid-game tower for the screen pictures.

  make_tower.py --content content --floors 25 --out tower.json [--sending 5]

Floor 1 is the residents' hall, the floors above it are the factories in table order (every
third one producing, goods and materials lying on the floors, residents at work), one factory
near the top is still being decorated, then the collection room and a rough floor on top.
With --sending the first order is on the truck with that many seconds left. With --late the
player is months in: every bed of the hall bought and taken, a bag and warehouse near their top
levels holding most goods, half the collectibles received and the achievements part-way.
"""

import argparse
import json
import os


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--content", required=True)
    ap.add_argument("--floors", type=int, default=25)
    ap.add_argument("--out", required=True)
    ap.add_argument("--sending", type=int, default=0)
    ap.add_argument("--clock", type=int, default=1800000000, help="the save's last-left time")
    ap.add_argument("--late", action="store_true", help="a player months into the game")
    a = ap.parse_args()
    tables = os.path.join(a.content, "configures")
    factories = json.load(open(os.path.join(tables, "config_factory.json")))
    residents = list(json.load(open(os.path.join(tables, "config_resident.json"))).values())
    goods = json.load(open(os.path.join(tables, "config_material.json")))
    kinds = [f for k, f in factories.items() if k.startswith("11")]

    floors, people = [], {}
    serial = 1
    n_factories = max(1, a.floors - 3)
    beds = []
    worker_pool = iter(residents)
    for i in range(n_factories):
        number = i + 2
        kind = kinds[i % len(kinds)]
        decorating = i == n_factories - 1 and a.floors > 4
        floor = {"number": number, "left_time": 420 if decorating else 0,
                 "activated": not decorating, "key": kind["id"], "level": 1,
                 "waitingGoods": [None] * kind.get("grid_init", 3), "stockedGoods": {},
                 "worker": [None] * len(kind["order"]), "stockingGoods": None, "droppedStuff": {}}
        if not decorating:
            line_goods = kind["order"][0]
            if i % 3 == 0:
                floor["stockingGoods"] = {"cost": goods[str(line_goods)].get("material", {}),
                                          "key": line_goods, "left_time": 40 + 7 * i,
                                          "costRealTime": 120 + 10 * i, "count": 2}
            if i % 2 == 0:
                for _ in range(1 + i % 3):
                    floor["stockedGoods"][str(serial)] = line_goods
                    serial += 1
            if i % 4 == 1:
                floor["droppedStuff"][str(serial)] = 1001 + i % 9
                serial += 1
            if i < 8:
                for line in range(min(2, len(kind["order"]))):
                    r = next(worker_pool)
                    floor["worker"][line] = r["id"]
                    people[str(r["id"])] = {"id": r["id"], "factory": number, "work": line,
                                            "hall": 1, "bed": len(beds)}
                    beds.append({"id": r["id"], "state": 0})
        floors.append(floor)
    for _ in range(16 - len(beds) if a.late else 3):
        r = next(worker_pool)
        people[str(r["id"])] = {"id": r["id"], "factory": 0, "work": 0, "hall": 1, "bed": len(beds)}
        beds.append({"id": r["id"], "state": 0})
    hall = {"number": 1, "left_time": 0, "activated": True, "key": 10001, "bed": beds}
    top = len(floors) + 2
    room = {"number": top, "left_time": 0, "activated": True, "key": 12001}
    if a.late:
        collection = json.load(open(os.path.join(tables, "config_collection.json")))
        room["fields"] = {k: [{"isReceived": (n + i) % 2 == 0, "key": c}
                              for i, c in enumerate(f["stuff"])]
                          for n, (k, f) in enumerate(collection.items())}
    floors = [hall] + floors + [room, {"number": top + 1, "left_time": 0, "activated": True,
                                       "key": 13001}]
    orders = [{"state": 1, "leftTime": 0, "nameKey": 1, "goods": {"102": 2}, "type": 0,
               "sendLeftTime": 0, "coin": 40},
              {"state": 1, "leftTime": 0, "nameKey": 4, "goods": {"103": 1}, "type": 0,
               "sendLeftTime": 0, "coin": 60}]
    if a.sending:
        orders[0]["state"] = 2
        orders[0]["sendLeftTime"] = a.sending
    save = {
        "app": {"effectAudio": True, "bgAudio": True},
        "user": {"goods": {"102": 12, "103": 4, "105": 3}, "stuff": {"1001": 3, "1002": 2},
                 "achievement": {}, "coin": 12840, "diamond": 236, "letter": 14, "bagLevel": 2,
                 "warehouseLevel": 2, "basicallyGoodsCount": 96, "guideFinish": True,
                 "giftNumber": 0, "leftTime": a.clock},
        "building": {"resident": people, "floor": floors},
        "order": {"generated": orders},
    }
    if a.late:
        user = save["user"]
        user["goods"] = {k: 1 + int(k) % 7 for k in list(goods)[1:] if int(k) % 5 != 0}
        user["stuff"] = {str(m): 5 + m % 7 for m in range(1001, 1010)}
        user.update({"coin": 1284000, "diamond": 436, "letter": 52, "bagLevel": 20,
                     "warehouseLevel": 16, "basicallyGoodsCount": 2100})
        achievements = json.load(open(os.path.join(tables, "config_achievement.json")))
        tiers = {}
        for rec in achievements.values():
            tiers.setdefault(rec["type"], []).append(rec)
        user["achievement"] = {
            str(t): {"finishedCount": recs[min(len(recs) - 1, 5)]["num"] * 2 // 3, "state": 0,
                     "progress": min(len(recs) - 1, 5), "type": t}
            for t, recs in tiers.items()}
        user["achievement"]["2"]["state"] = 3
        user["achievement"]["2"]["progress"] = len(tiers[2])
    with open(a.out, "w") as f:
        json.dump(save, f, indent=1)


if __name__ == "__main__":
    main()

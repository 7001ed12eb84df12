"""The generator on a small set of tables: what it makes, what it refuses, what it rebuilds."""

import io
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
from contextlib import redirect_stderr, redirect_stdout

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
import generate  # noqa: E402

REPO = os.path.abspath(os.path.join(HERE, "..", "..", ".."))
ICONS = os.environ.get("ART_ICONS", "")

TABLES = {
    "config_material.json": {"101": {"id": 101, "name": "Supply Crate"}, "102": {"id": 102, "name": "Bread Roll"}},
    "config_stuff.json": {"1001": {"id": 1001}, "1004": {"id": 1004}},
    "config_factory.json": {"10001": {"id": 10001, "roof": 4}, "11001": {"id": 11001, "roof": 1, "order": [102]},
                            "12001": {"id": 12001, "roof": 5}, "13001": {"id": 13001, "roof": 6}},
    "config_resident.json": {"10001": {"id": 10001, "decoration": [2, 1, 3, 1, 2, 1, 1, 0, 0, 0]}},
    "config_collection.json": {"1": {"id": 1, "stuff": [511, 512]}},
    "config_achievement.json": {"101": {"id": 101, "type": 1}, "201": {"id": 201, "type": 2}},
    "config_audio.json": {"1": "sounds/click.ogg", "2": "sounds/coins.wav"},
}


@unittest.skipUnless(ICONS and os.path.isdir(ICONS), "ART_ICONS names no installed icon sets")
class GeneratorTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="bzart-test-")
        self.content = os.path.join(self.tmp, "content")
        shutil.copytree(os.path.join(REPO, "content", "art"), os.path.join(self.content, "art"))
        os.makedirs(os.path.join(self.content, "configures"))
        for name, doc in TABLES.items():
            self.write_table(name, doc)
        self.out = os.path.join(self.tmp, "res")

    def tearDown(self):
        shutil.rmtree(self.tmp)

    def write_table(self, name, doc):
        with open(os.path.join(self.content, "configures", name), "w", encoding="utf-8") as f:
            json.dump(doc, f)

    def run_gen(self, *extra):
        out, err = io.StringIO(), io.StringIO()
        with redirect_stdout(out), redirect_stderr(err):
            rc = generate.main(["--content", self.content, "--out", self.out, "--icons", ICONS, "--jobs", "8", *extra])
        return rc, out.getvalue(), err.getvalue()

    def rebuilt(self, text):
        return sorted(ln.split("] ", 1)[1] for ln in text.splitlines() if ln.startswith("art: [") and "] " in ln)

    def test_builds_every_name_the_tables_imply_and_rebuilds_only_what_changed(self):
        rc, out, err = self.run_gen()
        self.assertEqual(rc, 0, err)
        for name in ("material/material_101.png", "material/material_102.png", "stuff/stuff_1004.png",
                     "collection/collection_512.png", "floors/11001_f.png", "floors/decorating_f.png",
                     "items/roof_6.png", "items/arch_2.png", "resident/hair/2.png", "resident/arm/1_l.png",
                     "resident/woman.anim.json", "animation/box.anim.json", "animation/box.png",
                     "sounds/click.ogg", "sounds/coins.wav", "guide/guide0019.png", "credits.txt"):
            self.assertTrue(os.path.exists(os.path.join(self.out, name)), name)
        with open(os.path.join(self.out, "material/material_101.png"), "rb") as f:
            self.assertEqual(f.read(8), b"\x89PNG\r\n\x1a\n")

        rc, out, _ = self.run_gen()
        self.assertEqual((rc, self.rebuilt(out)), (0, []))

        # a new goods gets its icon, and the factory showing it on its shelves is redrawn
        doc = dict(TABLES["config_material.json"], **{"103": {"id": 103, "name": "Cookie Tin"}})
        self.write_table("config_material.json", doc)
        fac = dict(TABLES["config_factory.json"], **{"11001": {"id": 11001, "roof": 1, "order": [102, 103]}})
        self.write_table("config_factory.json", fac)
        rc, out, err = self.run_gen()
        self.assertEqual(rc, 0, err)
        self.assertEqual(self.rebuilt(out), ["floors/11001_f.png", "material/material_103.png"])

        # a goods that leaves the table takes its icon with it
        self.write_table("config_material.json", TABLES["config_material.json"])
        self.write_table("config_factory.json", TABLES["config_factory.json"])
        rc, out, _ = self.run_gen()
        self.assertFalse(os.path.exists(os.path.join(self.out, "material/material_103.png")))

    def test_refuses_loudly_naming_the_picture(self):
        cases = [
            ("config_material.json", {"999": {"id": 999}}, "material/material_999.png"),
            ("config_stuff.json", {"1010": {"id": 1010}}, "stuff/stuff_1010.png"),
            ("config_collection.json", {"1": {"stuff": [777]}}, "collection/collection_777.png"),
            ("config_factory.json", {"11099": {"id": 11099, "roof": 1}}, "floors/11099_f.png"),
            ("config_factory.json", {"10001": {"id": 10001, "roof": 42}}, "items/roof_42.png"),
            ("config_achievement.json", {"9901": {"id": 9901, "type": 99}}, "items/arch_99.png"),
            ("config_audio.json", {"30": "sounds/new.ogg"}, "sounds/new.ogg"),
        ]
        for table, doc, picture in cases:
            with self.subTest(picture=picture):
                self.write_table(table, doc)
                rc, _, err = self.run_gen("--list")
                self.assertEqual(rc, 1)
                self.assertIn(picture, err)
                self.write_table(table, TABLES[table])

    def test_fonts_set_the_countdown_units_and_rebuild_when_they_change(self):
        rc, _, err = self.run_gen()
        self.assertEqual(rc, 0, err)
        self.write_table("config_info.json", {"20000": "天时分秒"})
        rc, out, err = self.run_gen()
        self.assertEqual(rc, 0, err)
        self.assertEqual(self.rebuilt(out), sorted(f"fonts/{n}.{e}" for n in ("coin", "diamond", "number", "time")
                                                   for e in ("png", "font.json")))
        with open(os.path.join(self.out, "fonts", "time.font.json"), encoding="utf-8") as f:
            desc = json.load(f)
        digit, unit = desc["glyphs"]["0"], desc["glyphs"]["分"]
        self.assertGreater(unit[6], digit[6])          # a CJK unit is a full em wide
        for c in "0123456789,+-x/时分秒":
            self.assertIn(c, desc["glyphs"])
            self.assertEqual(desc["glyphs"][c][3], desc["lineHeight"], c)

    def test_every_effect_is_levelled(self):
        rc, _, err = self.run_gen()
        self.assertEqual(rc, 0, err)
        from bzart import sounds
        for name in ("sounds/click.ogg", "sounds/coins.wav"):
            st = sounds.stats(os.path.join(self.out, name))
            self.assertLessEqual(st["peak"], sounds.PEAK_LIMIT + 0.3, name)
            self.assertGreater(st["rms"], sounds.TARGET_RMS - 3, name)


class ContactSheetTest(unittest.TestCase):
    def test_sheets_cover_every_picture(self):
        tmp = tempfile.mkdtemp(prefix="bzart-sheet-")
        try:
            res = os.path.join(tmp, "res")
            os.makedirs(os.path.join(res, "items"))
            for i, (w, h) in enumerate(((10, 10), (400, 400), (64, 32))):
                _png(os.path.join(res, "items", f"p{i}.png"), w, h)
            r = subprocess.run([sys.executable, os.path.join(HERE, "..", "contact_sheet.py"), res, os.path.join(tmp, "s")],
                               capture_output=True, text=True)
            self.assertEqual(r.returncode, 0, r.stderr)
            self.assertEqual(sorted(os.listdir(os.path.join(tmp, "s"))), ["items-1.png", "items-large-1.png"])
        finally:
            shutil.rmtree(tmp)


def _png(path, w, h):
    svg = path + ".svg"
    with open(svg, "w") as f:
        f.write(f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}"><rect width="{w}" height="{h}" fill="red"/></svg>')
    subprocess.run(["rsvg-convert", "-o", path, svg], check=True)
    os.unlink(svg)


if __name__ == "__main__":
    unittest.main()

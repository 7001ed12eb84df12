"""The text table's checks and build on small tables."""

import json
import os
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))

import texts  # noqa: E402

FONT = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"


def table(rows, font=FONT):
    return {"languages": {"en": {"name": "English"}, "zh": {"name": "简体中文", "font": font}},
            "texts": rows}


class CheckTest(unittest.TestCase):
    def test_faults_and_missing(self):
        cases = [
            # rows, faults expected (substrings), texts missing a zh wording
            ({"Coins": {"zh": "金币"}}, [], []),
            ({"%d coins": {"zh": "%d 金币"}}, [], []),
            ({"%d%% faster": {"zh": "快 %d%%"}}, [], []),
            ({"%d coins": {"zh": "%s 金币"}}, ["placeholders"], []),
            ({"%s has %d": {"zh": "%d 有 %s"}}, ["placeholders"], []),
            ({"Coins": {"zh": ""}}, ["empty"], ["Coins"]),
            ({"Coins": {"fr": "Pièces"}}, ["unknown language"], ["Coins"]),
            ({"Coins": "金币"}, ["not an object"], ["Coins"]),
            ({}, [], ["Coins"]),
        ]
        for rows, faults, missing in cases:
            english = {t: "test" for t in list(rows) or ["Coins"]}
            found, lacking = texts.check(table(rows), english)
            self.assertEqual(len(found), len(faults), (rows, found))
            for f, want in zip(found, faults):
                self.assertIn(want, f)
            self.assertEqual(lacking["zh"], missing, rows)


class BuildTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp()
        self.content = os.path.join(self.dir, "content")
        here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "content")
        shutil.copytree(here, self.content, ignore=shutil.ignore_patterns("texts"))
        os.makedirs(os.path.join(self.content, "texts"))

    def tearDown(self):
        shutil.rmtree(self.dir)

    def write(self, doc):
        with open(os.path.join(self.content, "texts", "texts.json"), "w", encoding="utf-8") as f:
            json.dump(doc, f, ensure_ascii=False)

    @unittest.skipUnless(os.path.exists(FONT), "the CJK font is not installed")
    def test_the_font_keeps_the_table_s_characters_only(self):
        from fontTools.ttLib import TTFont
        self.write(table({"Coins": {"zh": "金币"}, "Bag": {"zh": "背包"}}))
        res = os.path.join(self.dir, "res")
        texts.build(self.content, res, quiet=True)
        font = TTFont(os.path.join(res, "fonts", "text-zh.ttf"))
        cmap = font.getBestCmap()
        for c in "金币背包A9，":
            self.assertIn(ord(c), cmap, c)
        self.assertNotIn(ord("龙"), cmap)
        shipped = json.load(open(os.path.join(res, "texts", "texts.json"), encoding="utf-8"))
        self.assertEqual(shipped["texts"]["Coins"], {"zh": "金币"})

    def test_a_bad_wording_or_a_missing_font_stops_the_build(self):
        for doc in (table({"%d coins": {"zh": "金币"}}), table({}, font="/nonexistent.ttf")):
            self.write(doc)
            with self.assertRaises(texts.TextsError):
                texts.build(self.content, os.path.join(self.dir, "res"), quiet=True)

    def test_the_shipped_table_has_no_faults(self):
        here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "content")
        faults, _ = texts.check(texts.load_table(here), texts.english_texts(here))
        self.assertEqual(faults, [])


if __name__ == "__main__":
    unittest.main()

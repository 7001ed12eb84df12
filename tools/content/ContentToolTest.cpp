/*
 * Exercises the table checks, both by calling checkContent directly and by running the command
 * line tool as a child process. Faulty input comes from temporary copies of the content directory
 * with one text replaced, so the source tables themselves are read and not written. BZ_CONTENT_DIR
 * and BZ_CONTENT_TOOL must be string literals, because they are pasted onto neighbouring literals.
 * The build test deciphers each output table twice, with openssl and with the tool, and compares
 * both results with the source.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ContentCheck.h"
#include "TempDir.h"
#include "component/core/Settings.h"

namespace {

namespace fs = std::filesystem;
using testsupport::readFile;
using testsupport::runCommand;
using testsupport::TempDir;
using testsupport::writeFile;

// Ends every line with a newline, and gives an empty string for an empty list, so one comparison
// with "" shows all the faults when it fails.
std::string joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const auto& line : lines) {
        all += line + "\n";
    }
    return all;
}

// A copy of the shipped content with one text replaced in one table.
class BrokenCopy {
  public:
    // Replaces the first occurrence of `from` and leaves later ones alone. When `from` is absent
    // the copy stays as it was and replaced() reports false.
    BrokenCopy(const std::string& file, const std::string& from, const std::string& to) {
        fs::copy(BZ_CONTENT_DIR "/configures", dir_.file("configures"),
                 fs::copy_options::recursive);
        const std::string path = dir_.file("configures/" + file);
        std::string text = readFile(path);
        const auto at = text.find(from);
        replaced_ = at != std::string::npos;
        if (replaced_) {
            text.replace(at, from.size(), to);
            writeFile(path, text);
        }
    }
    bool replaced() const { return replaced_; }
    const std::string& path() const { return dir_.path(); }

  private:
    // Holds the copied tree. path() hands out a reference, so it must not be kept beyond the life
    // of the BrokenCopy.
    TempDir dir_;
    bool replaced_ = false;
};

TEST(ContentTool, ShippedContentPassesTheCheck) {
    EXPECT_EQ(joined(content::checkContent(BZ_CONTENT_DIR)), "");
}

// Each case gets a fresh copy, so a fault planted by one case cannot show up in the next.
TEST(ContentTool, CheckNamesTheFaultOfABrokenCopy) {
    struct Case {
        const char* file;
        const char* from;
        const char* to;
        const char* fault;
    };
    // `from` has to match the table source character for character, spacing included. `fault` is a
    // part of the expected line, not the whole of it. Swapping %s and %d in text 1047, for
    // example, turns the conversions from "sd" into "ds", and the fault quotes both.
    const Case cases[] = {
        {"config_floor.json", R"("40": {"num": 40)", R"("41": {"num": 40)",
         "config_floor.json: no building level 40, which the tower reaches"},
        {"config_material.json", R"("material": {"101": 2}, "min": 2)",
         R"("material": {"104": 1}, "min": 2)",
         "goods 102 (from 1 shops) needs goods 104, which comes later"},
        {"config_resident.json", R"("reduceGoods": 101, "reduceCount": 1)",
         R"("reduceGoods": 101, "reduceCount": 2)",
         "resident 10001 leaves 0 of goods 101 at level 1 of factory 11001"},
        {"config_info.json", R"("1038": )", R"("1938": )",
         "config_info.json: text 1038 is missing"},
        {"config_info.json", "%s would like to go to floor %d.", "%d would like to go to floor %s.",
         "text 1047 has the conversions \"ds\", the code passes \"sd\""},
        {"config_factory.json", "[102, 103, 104]", "[102, 103, 999]",
         "config_factory.json record 11001 \"order\" names goods 999"},
        {"config_expand.json", R"("lvl": 2, "expandCount": 2)", R"("lvl": 2, "expandCount": 1)",
         "expansion 2 adds 1 floor(s)"},
        {"config_system.json", R"("defaultEmployResident": 10001)",
         R"("defaultEmployResident": 10099)", "\"defaultEmployResident\" names resident 10099"},
        {"config_default.json", R"("activated": false, "key": 13001)",
         R"("activated": false, "key": 13999)", "config_default.json: floor 2 names no floor kind"},
        // What the models themselves refuse or correct in the new player's state.
        {"config_default.json", R"("goods": {"102": 1})", R"("goods": {"999": 1})",
         "config_default.json: loading into the models: Order: goods \"999\" of slot 0"},
        {"config_default.json", R"("resident": {})", R"("resident": {"99999": {}})",
         "config_default.json: loading into the models: Building: resident 99999 skipped"},
        {"config_default.json", R"("basicallyGoodsCount": 20)", R"("basicallyGoodsCount": 90000)",
         "config_default.json: \"basicallyGoodsCount\" 90000 loads as"},
        {"config_recruit.json", "{", "{,",
         "config_recruit.json: the recruit table cannot be read as a JSON object"},
    };
    for (const Case& c : cases) {
        BrokenCopy copy(c.file, c.from, c.to);
        // Without this, an edit to the shipped table could leave a case testing a sound copy. The
        // assertion ends the whole test, so later cases do not run.
        ASSERT_TRUE(copy.replaced()) << c.from;
        const std::string faults = joined(content::checkContent(copy.path()));
        // A substring search, since one replacement may cause further faults besides the expected
        // one.
        EXPECT_NE(faults.find(c.fault), std::string::npos) << c.fault << "\n got: " << faults;
    }
}

TEST(ContentTool, CommandLineCheckFailsOnABrokenCopy) {
    BrokenCopy copy("config_info.json", R"("1008": )", R"("1908": )");
    std::string output;
    // The status must be exactly 1, which the tool uses for faults; wrong usage gives 2.
    EXPECT_EQ(runCommand(std::string(BZ_CONTENT_TOOL) + " check " + copy.path(), &output), 1);
    EXPECT_NE(output.find("text 1008 is missing"), std::string::npos) << output;
    // The sound content also goes through the simulated play, because the tool starts that once
    // the tables show no fault.
    EXPECT_EQ(runCommand(std::string(BZ_CONTENT_TOOL) + " check " BZ_CONTENT_DIR, &output), 0)
        << output;
}

// Deciphering with openssl as an independent program pins the file format: if the project's own
// enciphering and deciphering changed together, a round trip through the tool alone would still
// pass.
TEST(ContentTool, BuiltTablesDecipherWithOpensslToTheSource) {
    TempDir out;
    ASSERT_EQ(runCommand(std::string(BZ_CONTENT_TOOL) + " build " BZ_CONTENT_DIR " " + out.path()),
              0);
    std::string hex;
    // The first 16 bytes of the key become 32 hex digits, given to openssl as both key and IV. The
    // unsigned type keeps c >> 4 within 0 to 15 for bytes of 0x80 and above; 0xAF gives "af".
    for (unsigned char c : QN::settings::dataFileKey().substr(0, 16)) {
        static const char digits[] = "0123456789abcdef";
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    std::size_t tables = 0;
    for (const auto& entry : fs::directory_iterator(BZ_CONTENT_DIR "/configures")) {
        const std::string name = entry.path().filename().string();
        const std::string built = out.file("configures/" + name);
        const std::string source = readFile(entry.path().string());
        // An empty result would also differ from the source and so pass the next check, hence this
        // one comes first.
        ASSERT_FALSE(readFile(built).empty()) << name;
        EXPECT_NE(readFile(built), source) << name;
        std::string plain;
        ASSERT_EQ(
            runCommand("openssl enc -d -aes-128-cbc -K " + hex + " -iv " + hex + " -in " + built,
                       &plain),
            0)
            << name;
        EXPECT_EQ(plain, source) << name;
        ASSERT_EQ(runCommand(std::string(BZ_CONTENT_TOOL) + " decipher " + built, &plain), 0);
        EXPECT_EQ(plain, source) << name;
        ++tables;
    }
    // With no entries in the directory the loop would check nothing and the test would pass.
    EXPECT_GT(tables, 0u);
}

// The build must fail and name the broken table. Standard error is folded into the captured
// output, so the name is found on either stream.
TEST(ContentTool, BuildRefusesInvalidJson) {
    BrokenCopy copy("config_stuff.json", "{", "{,");
    TempDir out;
    std::string output;
    EXPECT_NE(runCommand(std::string(BZ_CONTENT_TOOL) + " build " + copy.path() + " " + out.path() +
                             " 2>&1",
                         &output),
              0);
    EXPECT_NE(output.find("config_stuff.json"), std::string::npos) << output;
}

}  // namespace

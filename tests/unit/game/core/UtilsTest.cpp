/*
 * Pins down the exact results of the core helpers: stored numbers, text conversion, formatting,
 * UTF-8 cutting, random draws, the clock and file access. Most tests walk a table of inputs and
 * expected results. Where a helper depends on outside state, the test substitutes scripted draws,
 * a fixed clock or a temporary directory. Log sinks and file paths are shared by the whole
 * process, so a test that changes them has to put them back before its own objects disappear.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "FixedClock.h"
#include "ScriptedRandom.h"
#include "TempDir.h"
#include "core/EncryptionData.h"
#include "core/GameClock.h"
#include "core/GameRandom.h"
#include "core/Utils.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"

namespace {

TEST(EncryptionData, IntRoundTripsEvery32BitValueExactly) {
    // One object takes all the values in turn, so a trace of the previous value would show up in
    // the next reading.
    EncryptionData<int> number;
    for (int value : {0, 1, -1, INT_MAX, INT_MIN, 123456789, -987654321}) {
        number.setValue(value);
        EXPECT_EQ(number.getValue(), value);
    }
    // A sweep across the whole range in prime steps.
    for (long long value = INT_MIN; value <= INT_MAX; value += 65521) {
        // The counter is wider than `int` because the last step runs past INT_MAX, which would
        // overflow an `int`. The cast stays in range, as the loop condition has already been
        // checked.
        number.setValue(static_cast<int>(value));
        ASSERT_EQ(number.getValue(), value);
    }
    EXPECT_EQ(EncryptionData<int>().getValue(), 0) << "never set";
}

TEST(EncryptionData, FloatKeepsSixSignificantDigits) {
    struct Case {
        float stored;
        float readBack;
    };
    // The value passes through six significant digits: 1234567 becomes 1.23457e+06 and reads back
    // as 1234570. EXPECT_FLOAT_EQ allows four units in the last place, about 0.03 near 123457, so
    // it still tells the rounded value from 123456.78.
    const Case cases[] = {
        {123456.78f, 123457.0f}, {0.5f, 0.5f},   {796.8f, 796.8f}, {1234567.0f, 1234570.0f},
        {-0.25f, -0.25f},        {1e-7f, 1e-7f}, {0.0f, 0.0f},     {3.14159265f, 3.14159f},
        {HUGE_VALF, 0.0f},  // not read back as a number
    };
    EncryptionData<float> number;
    for (const Case& c : cases) {
        number.setValue(c.stored);
        EXPECT_FLOAT_EQ(number.getValue(), c.readBack) << "stored " << c.stored;
    }
}

TEST(UtilsTranslate, ConvertsThroughText) {
    // Reading stops at the first character that cannot belong to the number, so `42abc` gives 42.
    // Text without a leading number gives 0, and so does a null pointer.
    EXPECT_EQ((Utils::translate<unsigned>("123")), 123u);
    EXPECT_EQ((Utils::translate<unsigned>("42abc")), 42u);
    EXPECT_EQ((Utils::translate<unsigned>("abc")), 0u);
    EXPECT_EQ((Utils::translate<unsigned>("")), 0u);
    const char* key = "10005";
    EXPECT_EQ((Utils::translate<unsigned>(key)), 10005u);
    const char* none = nullptr;
    EXPECT_EQ((Utils::translate<unsigned>(none)), 0u);
    EXPECT_EQ((Utils::translate<unsigned>(77u)), 77u);
    EXPECT_EQ((Utils::translate<std::string>(7u)), "7");
    EXPECT_EQ((Utils::translate<std::string>(-5)), "-5");
    EXPECT_EQ((Utils::translate<std::string>(1000000000000LL)), "1000000000000");
}

TEST(UtilsTranslate, CharacterArraysAreBoundedByTheirSize) {
    // Extraction into a string ends at white space, which is why only the first word comes back.
    char text[128] = "hello world";
    EXPECT_EQ((Utils::translate<std::string>(text)), "hello");

    // No terminator: the read stops at the array's end (an overread under the sanitizers
    // otherwise) and says so.
    std::vector<std::string> lines;
    engine::setLogSink([&](const std::string& line) { lines.push_back(line); });
    // Overwrites all 128 bytes, the terminator included, so that the array's size is the one
    // remaining bound.
    std::memset(text, 'x', sizeof text);
    EXPECT_EQ((Utils::translate<std::string>(text)), std::string(128, 'x'));
    // The sink holds a reference to the local `lines`, and no fixture clears it here, so it must
    // go before the test returns.
    engine::setLogSink(nullptr);
    EXPECT_EQ(lines.size(), 1u);
}

TEST(UtilsFormat, TimeSplit) {
    struct Case {
        long secs;
        const char* units;
        const char* text;
    };
    // Units are picked by position: hours take the second character, minutes the third, seconds
    // the fourth. The first never appears, since hours run on past a day: 90061 s is 25 h and 61
    // s, hence `25h01m`. Above zero the two largest parts are shown, the second padded to two
    // digits. A missing unit is left out, so 3600 without units is `1` and `00`, or `100`. Zero
    // and negative times share one fixed form with a space.
    const Case cases[] = {
        {0, "_hms", "00m 00s"},
        {-5, "_hms", "00m 00s"},
        {1, "_hms", "0m01s"},
        {59, "_hms", "0m59s"},
        {61, "_hms", "1m01s"},
        {3599, "_hms", "59m59s"},
        {3600, "_hms", "1h00m"},
        {3661, "_hms", "1h01m"},
        {90061, "_hms", "25h01m"},
        {59, "_h", "059"},
        {3600, "", "100"},
        // Unit letters of more than one byte are taken whole.
        {61, "天时分秒", "1分01秒"},
        {3661, "天时分秒", "1时01分"},
        {0, "天时分秒", "00分 00秒"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Utils::timeSplit(c.secs, c.units), c.text) << c.secs << " with " << c.units;
    }
}

TEST(UtilsFormat, CurrencySplit) {
    struct Case {
        long long value;
        const char* text;
    };
    // The sign takes no part in the grouping: -123456 has six digits and must not become
    // `-,123,456`. LLONG_MIN has no positive counterpart in `long long`, so plain negation would
    // overflow.
    const Case cases[] = {
        {0, "0"},
        {999, "999"},
        {1000, "1,000"},
        {123456, "123,456"},
        {1234567, "1,234,567"},
        {LLONG_MAX, "9,223,372,036,854,775,807"},
        {-123, "-123"},
        {-1234, "-1,234"},
        {-123456, "-123,456"},
        {LLONG_MIN, "-9,223,372,036,854,775,808"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Utils::currencySplit(c.value), c.text);
    }
}

TEST(UtilsUtf8, SplitsAndCutsByCharacter) {
    struct Case {
        const char* label;
        std::string text;
        std::vector<std::string> characters;
    };
    // Malformed input is kept, not dropped: a stray continuation byte stands as a character of its
    // own, and a sequence cut short by the end stays one piece. Some literals are split because a
    // hex escape would otherwise take in a following letter such as `b` or `a`.
    const Case cases[] = {
        {"ascii and three-byte",
         "a\xe4\xb8\xad"
         "b\xe6\x96\x87",
         {"a", "\xe4\xb8\xad", "b", "\xe6\x96\x87"}},
        {"two- and four-byte", "\xc3\xa9\xf0\x9f\x98\x80!", {"\xc3\xa9", "\xf0\x9f\x98\x80", "!"}},
        {"stray continuation byte",
         "\x80"
         "a",
         {"\x80", "a"}},
        {"cut at the end", "a\xe4\xb8", {"a", "\xe4\xb8"}},
        {"empty", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(Utils::splitUTF8String(c.text), c.characters);
        std::string prefix;
        // Runs one past the character count, so asking for more than there is must return the
        // whole text.
        for (unsigned n = 0; n <= c.characters.size() + 1; ++n) {
            EXPECT_EQ(Utils::subUTF8String(c.text, n), prefix) << n << " characters";
            // In the last two rounds there is no further character to add, and the index would be
            // out of range.
            if (n < c.characters.size()) {
                prefix += c.characters[n];
            }
        }
    }
}

TEST(UtilsRandom, BucketDrawMapsRawDrawsWithoutBias) {
    struct Case {
        const char* label;
        unsigned min;
        unsigned max;
        std::vector<std::uint32_t> raw;
        unsigned result;
        std::size_t used;
    };
    // The span is cut into equal buckets and the raw draw's bucket is the offset from `min`. For
    // 10 to 12 a bucket holds 4294967296 / 3 = 1431655765 values, so raw 1431655765 is the first
    // to give 11. Three buckets end at 4294967294; the one value left over would favour a result,
    // so it is drawn again. With `min` 7 and `max` 6 the span wraps to 0, meaning all 32-bit
    // values, and 7 + 0xFFFFFFFF wraps to 6.
    const Case cases[] = {
        {"lowest raw", 10, 12, {0}, 10, 1},
        {"end of the first bucket", 10, 12, {1431655764u}, 10, 1},
        {"start of the second bucket", 10, 12, {1431655765u}, 11, 1},
        {"last accepted raw", 10, 12, {4294967294u}, 12, 1},
        {"past the last whole bucket is drawn again", 10, 12, {4294967295u, 5}, 10, 2},
        {"single value", 5, 5, {123456789u}, 5, 1},
        {"a wrapped full span takes the raw draw", 7, 6, {0xFFFFFFFFu}, 6, 1},
        {"nearly the full span", 7, 0xFFFFFFFFu, {0xFFFFFFF8u}, 0xFFFFFFFFu, 1},
        {"full span from zero", 0, 0xFFFFFFFFu, {42}, 42, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::size_t used = 0;
        // Once the script runs out it supplies 0, which lies in the first bucket, so a repeated
        // draw still comes to an end.
        auto next = [&] { return used < c.raw.size() ? c.raw[used++] : 0u; };
        EXPECT_EQ(bucketDraw(next, c.min, c.max), c.result);
        EXPECT_EQ(used, c.used);
    }
}

TEST(UtilsRandom, SystemSourceStaysInsideItsBounds) {
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(Utils::getRandomNumber(5, 5), 5u);
    }
    std::set<unsigned> seen;
    for (int i = 0; i < 300; ++i) {
        const unsigned value = Utils::getRandomNumber(3, 7);
        ASSERT_GE(value, 3u);
        ASSERT_LE(value, 7u);
        seen.insert(value);
    }
    // Both bounds are inclusive, giving five possible values. With 300 even draws the chance of
    // missing one is negligible.
    EXPECT_EQ(seen.size(), 5u);
}

TEST(UtilsRandom, ElementVectorIsAPartialShuffleFromTheBack) {
    using Requests = std::vector<std::pair<unsigned, unsigned>>;
    struct Case {
        const char* label;
        std::vector<unsigned> values;
        unsigned count;
        std::vector<unsigned> draws;
        std::vector<unsigned> result;
        Requests requests;
    };
    // Each pick is drawn from the part not yet taken, then changes places with that part's last
    // element. In the second case, draw 0 takes 10 and leaves {30, 20}; the next 0 takes 30 and
    // leaves {20}. The last remaining element still costs a draw, requested as {0, 0}. A count
    // above the size stops when the elements run out.
    const Case cases[] = {
        {"two of four", {10, 20, 30, 40}, 2, {1, 0}, {20, 10}, {{0, 3}, {0, 2}}},
        {"picks swap with the back",
         {10, 20, 30},
         3,
         {0, 0, 0},
         {10, 30, 20},
         {{0, 2}, {0, 1}, {0, 0}}},
        {"more than there are", {1, 2}, 10, {1, 0}, {2, 1}, {{0, 1}, {0, 0}}},
        {"none", {1, 2, 3}, 0, {}, {}, {}},
        {"empty input", {}, 3, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        testsupport::ScriptedRandom random;
        for (unsigned d : c.draws) {
            random.push({d});
        }
        EXPECT_EQ(Utils::getRandomElementVector(c.values, c.count), c.result);
        EXPECT_EQ(random.requests(), c.requests);
        // Nothing left over means the helper made as many draws as were scripted, which matters to
        // callers that replay a sequence.
        EXPECT_EQ(random.remaining(), 0u);
    }
}

TEST(GameClock, IsReplaceableAndFallsBackToTheSystemClock) {
    {
        // The inner block limits the fixed clock's life, so the readings after it come from the
        // system clock.
        testsupport::FixedClock clock(1000);
        EXPECT_EQ(gameNow(), 1000);
        clock.advance(3600);
        EXPECT_EQ(gameNow(), 4600);
    }
    // Cuts to whole seconds. The bounds below hold for a `gameNow` that cuts the same way; one
    // that rounded up could run ahead of the later reading.
    const auto system = [] {
        return std::chrono::duration_cast<std::chrono::seconds>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
    };
    // Read between two readings of the system clock, however long the machine pauses between.
    const long long before = system();
    const long long now = gameNow();
    EXPECT_GE(now, before);
    EXPECT_LE(now, system());
}

// Points the shared FileUtils at a temporary directory for one test and restores the earlier paths
// afterwards. `dir` is a member, so it is still there when TearDown switches the paths back.
class UtilsFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        files = engine::FileUtils::getInstance();
        savedWritable = files->getWritablePath();
        savedSearch = files->getSearchPaths();
        files->setWritablePath(dir.path());
        // The search path and the writable path are the same directory, which lets a file saved as
        // writable be found as a resource too.
        files->setSearchPaths({dir.path()});
    }
    void TearDown() override {
        files->setSearchPaths(savedSearch);
        files->setWritablePath(savedWritable);
        engine::setLogSink(nullptr);
    }
    testsupport::TempDir dir;
    engine::FileUtils* files = nullptr;
    std::string savedWritable;
    std::vector<std::string> savedSearch;
};

TEST_F(UtilsFiles, ResolvesPathsByType) {
    // Resource names stay relative, to be resolved later through the search paths; writable names
    // get the directory put in front.
    EXPECT_EQ(Utils::getFilePath(FilePathResource, "configures/a.json"), "configures/a.json");
    EXPECT_EQ(Utils::getFilePath(FilePathWritable, "save.json"), dir.path() + "save.json");
    // A type outside the enum yields an empty path, and the calls built on it report no file and
    // null data.
    EXPECT_EQ(Utils::getFilePath(static_cast<FilePathTypes>(7), "save.json"), "");
    EXPECT_FALSE(Utils::isFileExist(static_cast<FilePathTypes>(7), "save.json"));
    EXPECT_TRUE(Utils::readResource(static_cast<FilePathTypes>(7), "save.json").isNull());
}

TEST_F(UtilsFiles, SavesReadsAndRenamesInTheWritableDirectory) {
    std::vector<std::string> lines;
    engine::setLogSink([&](const std::string& line) { lines.push_back(line); });
    // The length is given because the text contains a zero byte: 4 + 1 + 14 = 19. Built from a
    // plain C string it would end after `long`, and the loss of the rest would go unnoticed.
    const std::string bytes("long\0binary content", 19);
    Utils::saveResource(FilePathWritable, "save.json", engine::Data(bytes.data(), bytes.size()));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("SavePath=> " + dir.path() + "save.json"), std::string::npos);

    EXPECT_TRUE(Utils::isFileExist(FilePathWritable, "save.json"));
    EXPECT_EQ(Utils::readResource(FilePathWritable, "save.json").toString(), bytes);
    EXPECT_EQ(Utils::readResource(FilePathResource, "save.json").toString(), bytes)
        << "type 0 goes through the search paths";

    // Five bytes over the earlier nineteen: without truncation the old tail would follow `short`.
    Utils::saveResource(FilePathWritable, "save.json", engine::Data("short", 5));
    EXPECT_EQ(testsupport::readFile(dir.file("save.json")), "short") << "truncated";

    Utils::saveResource(FilePathWritable, "save.bak", engine::Data("old", 3));
    Utils::renameResource(FilePathWritable, "save.json", "save.bak");
    EXPECT_FALSE(Utils::isFileExist(FilePathWritable, "save.json"));
    EXPECT_EQ(testsupport::readFile(dir.file("save.bak")), "short") << "target replaced";

    // Renaming a missing source must leave the existing target as it was.
    Utils::renameResource(FilePathWritable, "missing.json", "save.bak");
    EXPECT_EQ(testsupport::readFile(dir.file("save.bak")), "short");
    EXPECT_TRUE(Utils::readResource(FilePathWritable, "missing.json").isNull());
}

TEST(UtilsCipher, EncryptAndDecryptCopyTheBytes) {
    // The literal is split after `\0` because `\034` would be read as a single octal escape. The
    // explicit 5 keeps the bytes behind the zero.
    const engine::Data plain(
        "12\0"
        "34",
        5);
    // Neither the type, even one cast from a plain number, nor the key changes the bytes.
    // Encrypting returns Data and decrypting a string, so the zero byte has to survive both
    // containers.
    for (EncryptTypes type : {EncryptTypeDefault, static_cast<EncryptTypes>(3)}) {
        EXPECT_EQ(Utils::encrypt(plain, "", type), plain);
        EXPECT_EQ(Utils::decrypt(plain, "key", type), std::string("12\0"
                                                                  "34",
                                                                  5));
    }
}

}  // namespace

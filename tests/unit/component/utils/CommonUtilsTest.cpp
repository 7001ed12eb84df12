/*
 * Pins down the text and number helpers with tables of input and expected output, chosen mostly at
 * the edges: zero, negative numbers, the limits of int, empty text and missing separators. The
 * helpers are static and need no set-up; where a test installs a log sink, it removes it again.
 * Where a helper has a counterpart, as with Base64, both directions are checked on the same
 * values.
 */
#include <climits>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/Log.h"
#include "utils/CommonUtils.h"

namespace {

using QN::CommonUtils;
using Strings = std::vector<std::string>;

TEST(CommonUtils, FormatTime) {
    // 3725 is 1 * 3600 + 2 * 60 + 5. Negative times are shown as zero, and hours are neither
    // wrapped at 24 nor limited to two digits: INT_MAX leaves 847 seconds after 596523 hours,
    // which is 14:07.
    struct Case {
        int seconds;
        const char* text;
    } cases[] = {
        {3725, "01:02:05"}, {-5, "00:00:00"},      {0, "00:00:00"},
        {59, "00:00:59"},   {360000, "100:00:00"}, {INT_MAX, "596523:14:07"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CommonUtils::formatTime(c.seconds), c.text) << c.seconds;
    }
}

TEST(CommonUtils, CoinsAreGroupedByThousands) {
    // The sign does not count as a digit, and a group at the very front gets no comma, as 100000
    // shows. INT_MIN has no positive counterpart in int, so it can't simply be negated before
    // grouping.
    struct Case {
        int coins;
        const char* text;
    } cases[] = {
        {0, "0"},
        {999, "999"},
        {1000, "1,000"},
        {1234567, "1,234,567"},
        {100000, "100,000"},
        {INT_MAX, "2,147,483,647"},
        {-1234, "-1,234"},
        {INT_MIN, "-2,147,483,648"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CommonUtils::formartCoinsToString(c.coins), c.text) << c.coins;
    }
}

TEST(CommonUtils, NumbersToAndFromText) {
    EXPECT_EQ(CommonUtils::numberCatStr(12, "ab"), "12ab");
    EXPECT_EQ(CommonUtils::numberCatStr("ab", -3), "ab-3");
    EXPECT_EQ(CommonUtils::intToStr(INT_MIN), "-2147483648");

    // Leading spaces are skipped and reading stops at the first character that does not fit, so
    // "3.9" gives 3. Text without a number gives 0, which callers can't tell from a real zero.
    struct IntCase {
        const char* text;
        int number;
    } ints[] = {{"42", 42}, {"-7x", -7}, {"", 0}, {"x1", 0}, {"  9", 9}, {"3.9", 3}};
    for (const IntCase& c : ints) {
        EXPECT_EQ(CommonUtils::strToInt(c.text), c.number) << c.text;
    }

    // Six significant digits are kept and trailing zeros dropped, so larger values lose precision
    // and switch to exponent form.
    struct FloatCase {
        double number;
        const char* text;
    } floats[] = {{0.5, "0.5"}, {3.0, "3"}, {1234567.0, "1.23457e+06"}, {1.0 / 3, "0.333333"}};
    for (const FloatCase& c : floats) {
        EXPECT_EQ(CommonUtils::floatToStr(c.number), c.text) << c.text;
    }
    EXPECT_DOUBLE_EQ(CommonUtils::strToFloat("2.25kg"), 2.25);
    EXPECT_DOUBLE_EQ(CommonUtils::strToFloat("1e3"), 1000.0);
    EXPECT_DOUBLE_EQ(CommonUtils::strToFloat("kg"), 0.0);

    // The result has two decimals here whether the second argument is 7 or 0.
    EXPECT_EQ(CommonUtils::doubleToString(2.0, 7), "2.00");
    // 0.125 is exact in binary, so this is a true tie and not a rounding error.
    EXPECT_EQ(CommonUtils::doubleToString(-0.125, 0), "-0.12");  // round half to even
    EXPECT_EQ(CommonUtils::doubleToString(1234.567, 0), "1234.57");
}

TEST(CommonUtils, SplitByCharacters) {
    // Each character of the second text is a separator by itself, and empty pieces are dropped.
    // Without separators the text stays whole.
    struct Case {
        const char* text;
        const char* delimiters;
        Strings pieces;
    } cases[] = {
        {"1,2;3", ",;", {"1", "2", "3"}},
        {",,a,,b,", ",", {"a", "b"}},
        {"", ",", {}},
        {",;", ",;", {}},
        {"abc", "", {"abc"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CommonUtils::strSpliteToVectorByChar(c.text, c.delimiters), c.pieces) << c.text;
    }
    // The empty field disappears while "x" becomes 0, so five fields give four numbers and later
    // positions shift.
    EXPECT_EQ(CommonUtils::strSpliteToIntVectorByChar("10|x|-3||7z", "|"),
              (std::vector<int>{10, 0, -3, 7}));
}

TEST(CommonUtils, SplitBySeparatorString) {
    // Here the separator is matched as a whole. Empty pieces at the front and in the middle are
    // kept, but one at the end is dropped. The text "0" alone gives no pieces, just like empty
    // text, whereas "00" is an ordinary piece.
    struct Case {
        const char* text;
        const char* separator;
        Strings pieces;
    } cases[] = {
        {"a,,b", ",", {"a", "", "b"}},
        {"a,b,", ",", {"a", "b"}},
        {",a", ",", {"", "a"}},
        {"a::b::c", "::", {"a", "b", "c"}},
        {"a:b", "::", {"a:b"}},
        {"", ",", {}},
        {"0", ",", {}},
        {"00", ",", {"00"}},
        {"abc", "", {"abc"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CommonUtils::str_split2(c.text, c.separator), c.pieces) << c.text;
    }
}

TEST(CommonUtils, Utf8Length) {
    // A null pointer counts as empty text.
    EXPECT_EQ(CommonUtils::strlen_utf8(static_cast<const char*>(nullptr)), 0u);
    EXPECT_EQ(CommonUtils::strlen_utf8(""), 0u);
    EXPECT_EQ(CommonUtils::strlen_utf8("abc"), 3u);
    // Characters are counted, not bytes: these five bytes make three characters, and the four-byte
    // emoji below counts as one.
    EXPECT_EQ(CommonUtils::strlen_utf8("\xc3\xa9t\xc3\xa9"), 3u);         // été
    EXPECT_EQ(CommonUtils::strlen_utf8("\xe5\x95\x86\xe5\xba\x97"), 2u);  // two CJK characters
    EXPECT_EQ(CommonUtils::strlen_utf8(std::string("\xf0\x9f\x8e\x81!")), 2u);  // emoji and "!"
}

TEST(CommonUtils, FsformatFillsPercentSignsInOrder) {
    EXPECT_EQ(CommonUtils::fsformat("% has % coins", "Ann", std::string("12")), "Ann has 12 coins");
    // Scanning the inserted "%" again would put "b" in its place and give "b%".
    EXPECT_EQ(CommonUtils::fsformat("%%", "%", "b"), "%b");  // inserted text is not rescanned
    // A sign without an argument stays as it is, and in the next check an argument without a sign
    // is ignored.
    EXPECT_EQ(CommonUtils::fsformat("% and %", "one"), "one and %");
    EXPECT_EQ(CommonUtils::fsformat("none", "x"), "none");
}

TEST(CommonUtils, SprintfIsBoundedAt511Characters) {
    std::vector<std::string> lines;
    engine::setLogSink([&lines](const std::string& line) { lines.push_back(line); });
    EXPECT_EQ(CommonUtils::sprintf("%d-%s-%.2f", 7, "x", 1.5), "7-x-1.50");
    EXPECT_TRUE(lines.empty());
    // Exactly 511 characters pass whole and without a log line.
    const std::string exact(511, 'e');
    EXPECT_EQ(CommonUtils::sprintf("%s", exact.c_str()), exact);
    EXPECT_TRUE(lines.empty());
    const std::string longer(2000, 'l');
    // The limit covers the entire result: "<" and 510 letters make 511, the closing ">" is lost,
    // and the cut is logged once.
    EXPECT_EQ(CommonUtils::sprintf("<%s>", longer.c_str()), "<" + longer.substr(0, 510));
    EXPECT_EQ(lines.size(), 1u);
    engine::setLogSink({});
}

TEST(CommonUtils, Base64AgainstRfc4648) {
    // Lengths 0 to 6 cover each remainder of the division by three: one byte left over gives two
    // padding signs, two give one, none gives none.
    struct Case {
        const char* bytes;
        const char* text;
    } cases[] = {{"", ""},
                 {"f", "Zg=="},
                 {"fo", "Zm8="},
                 {"foo", "Zm9v"},
                 {"foob", "Zm9vYg=="},
                 {"fooba", "Zm9vYmE="},
                 {"foobar", "Zm9vYmFy"}};
    for (const Case& c : cases) {
        std::string bytes = c.bytes;
        EXPECT_EQ(CommonUtils::base64_encode(reinterpret_cast<const unsigned char*>(bytes.data()),
                                             bytes.size()),
                  c.text);
        EXPECT_EQ(CommonUtils::base64_decode(c.text), bytes) << c.text;
    }
    // Bytes above 0x7f would expose sign extension, and the final zero a decoder that treats it as
    // the end. In groups of six bits they are 62, 63, 60 and 0, which also brings in "+" and "/".
    const unsigned char high[] = {0xfb, 0xff, 0x00};
    EXPECT_EQ(CommonUtils::base64_encode(high, 3), "+/8A");
    EXPECT_EQ(CommonUtils::base64_decode("+/8A"), std::string("\xfb\xff\0", 3));
}

TEST(CommonUtils, Base64DecodeStopsAtPaddingOrForeignCharacters) {
    // Decoding stops without an error and keeps what is complete. Missing padding is accepted:
    // "Yg" holds 12 bits, enough for one byte, while a lone "Z" holds 6 and gives none.
    struct Case {
        const char* text;
        const char* bytes;
    } cases[] = {
        {"Zm9v=Zm9v", "foo"},
        {"Zm9v\nYmFy", "foo"},
        {"Zm9v*", "foo"},
        {"Zm9vYg", "foob"},
        {"Z", ""},
        {"=Zm9v", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CommonUtils::base64_decode(c.text), c.bytes) << c.text;
    }
}

TEST(CommonUtils, ByteToHexAndTrim) {
    // Small values keep their leading zero, so the text is always two digits per byte.
    const unsigned char bytes[] = {0x00, 0x0f, 0xa5, 0xff};
    EXPECT_EQ(CommonUtils::byteToHex(bytes, 4), "000FA5FF");
    EXPECT_EQ(CommonUtils::byteToHex(bytes, 0), "");

    struct Case {
        const char* in;
        const char* out;
    } cases[] = {{"  a b  ", "a b"}, {"   ", ""}, {"", ""}, {"\tx ", "\tx"}, {"x", "x"}};
    for (const Case& c : cases) {
        // trim() changes its argument as well as returning the result, so it needs a named string
        // and both are checked. Spaces are removed but a tab is not.
        std::string text = c.in;
        EXPECT_EQ(CommonUtils::trim(text), c.out) << c.in;
        EXPECT_EQ(text, c.out) << c.in;
    }
}

TEST(CommonUtils, GetRandomStaysInRangeAndVaries) {
    std::set<int> seen;
    for (int i = 0; i < 1000; ++i) {  // crosses several pool refills
        int value = CommonUtils::getRandom(10);
        ASSERT_GE(value, 0);
        ASSERT_LT(value, 10);
        seen.insert(value);
    }
    // With even chances, a value stays unseen in 1000 draws with probability 0.9 to the power of
    // 1000, so a miss points to the generator and not to bad luck.
    EXPECT_EQ(seen.size(), 10u);
    EXPECT_EQ(CommonUtils::getRandom(1), 0);
    // A bound of zero or below leaves no range to draw from, and the answer is 0.
    EXPECT_EQ(CommonUtils::getRandom(0), 0);
    EXPECT_EQ(CommonUtils::getRandom(-4), 0);
}

}  // namespace

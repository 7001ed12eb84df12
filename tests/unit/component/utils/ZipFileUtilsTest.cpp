/*
 * Tests archive extraction and the raw zlib buffer calls against data made by independent tools,
 * zip and Python. Ordinary archives come from the zip command; archives with odd names or a chosen
 * entry order are generated through a Python script. Extraction is then judged by the exact set of
 * files on disk, so extra files count as failures too. A refused or broken archive has to leave
 * the destination as it was before, and the buffer calls may not write beyond the capacity they
 * were given.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TempDir.h"
#include "utils/FileSystemPosixImpl.h"
#include "utils/ZipFileUtils.h"

namespace {

using testsupport::readFile;
using testsupport::runCommand;
using testsupport::TempDir;
using testsupport::writeFile;

// The same length and seed give the same bytes, so a failure can be repeated. Unsigned overflow
// wraps by definition, which the generator relies on.
std::string patternBytes(std::size_t length, unsigned seed) {
    std::string bytes(length, '\0');
    unsigned state = seed;
    for (std::size_t i = 0; i < length; ++i) {
        // The top byte is used because the low bits of such a generator repeat after short
        // periods.
        state = state * 1103515245u + 12345u;
        // Half noise, half runs, so deflate has work of both kinds.
        bytes[i] = static_cast<char>((i / 4096) % 2 == 0 ? state >> 24 : i / 512);
    }
    return bytes;
}

// Hex text can be placed inside a Python literal without any quoting, whatever bytes it stands
// for. The loop variable is unsigned because a negative char would give a negative index after the
// shift.
std::string hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (unsigned char c : bytes) {
        text += digits[c >> 4];
        text += digits[c & 15];
    }
    return text;
}

// Writes an archive whose entries carry exactly the given names: Python's zipfile stores them
// uncleaned, and NUL bytes (which it would cut at) are patched into the file afterwards.
void makeRawArchive(const TempDir& dir, const std::string& archive,
                    const std::vector<std::pair<std::string, std::string>>& entries) {
    // The "pass" keeps the with block valid when there are no entries, which is how the empty
    // archive is made.
    std::string script = "import zipfile\nwith zipfile.ZipFile(bytes.fromhex('" + hex(archive) +
                         "').decode(), 'w', zipfile.ZIP_DEFLATED) as z:\n    pass\n";
    std::vector<std::pair<std::string, std::string>> patches;
    for (const auto& [name, data] : entries) {
        std::string stored = name;
        std::replace(stored.begin(), stored.end(), '\0', '\x01');
        if (stored != name) {
            patches.emplace_back(stored, name);
        }
        script += "    z.writestr(bytes.fromhex('" + hex(stored) + "').decode(), bytes.fromhex('" +
                  hex(data) + "'))\n";
    }
    writeFile(dir.file("make.py"), script);
    ASSERT_EQ(runCommand("python3 " + dir.file("make.py")), 0);
    std::string bytes = readFile(archive);
    // A zip file holds each name twice, in the local header and in the central directory, so all
    // occurrences are replaced. The search can resume at the same position because the new text no
    // longer contains the \x01 that the old one had there.
    for (const auto& [from, to] : patches) {
        for (auto at = bytes.find(from); at != std::string::npos; at = bytes.find(from, at)) {
            bytes.replace(at, from.size(), to);
        }
    }
    writeFile(archive, bytes);
}

// The root is cut off by length, so it has to end in a slash for the names to come out relative.
// Empty directories do not appear and need their own existence check.
std::vector<std::string> relativeFiles(const std::string& root) {
    std::vector<std::string> names;
    for (const FileInfo& info : FileSystemPosixImpl().getFileList(root)) {
        names.push_back(info.fullPath.substr(root.size()));
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Builds one source tree and zips it at the compression level given as the test parameter.
class InfoZipArchive : public ::testing::TestWithParam<const char*> {
  protected:
    void SetUp() override {
        // The set covers an empty file, a 1 MiB file, nested directories and names with spaces.
        files_ = {
            {"top.txt", "top level\n"},
            {"a/b/c.txt", "nested"},
            {"a/b/empty.dat", ""},
            {"a/big.bin", patternBytes(1 << 20, 7)},
            {"z/d e/spaced name.txt", "spaces"},
        };
        for (const auto& [name, data] : files_) {
            writeFile(tmp_.file("src/" + name), data);
        }
        // No file lies in this directory, so it can only reappear if its own directory entry is
        // extracted.
        ASSERT_EQ(runCommand("mkdir -p " + tmp_.file("src/a/hollow")), 0);
        // Changing into the tree first keeps the stored names relative to it.
        ASSERT_EQ(runCommand("cd " + tmp_.file("src") + " && zip -q -r " + GetParam() + " " +
                             tmp_.file("archive.zip") + " ."),
                  0);
    }

    TempDir tmp_;
    std::vector<std::pair<std::string, std::string>> files_;
};

TEST_P(InfoZipArchive, ExtractsByteForByte) {
    // The destination is passed once with and once without its trailing slash. The slash is added
    // only after extraction, for building the paths checked below.
    for (std::string destination : {tmp_.file("out/"), tmp_.file("plain")}) {
        ZipFileUtils::createDirectory(destination);
        ASSERT_TRUE(ZipFileUtils::uncompressZipFile(tmp_.file("archive.zip"), destination));
        if (destination.back() != '/') {
            destination += '/';
        }
        std::vector<std::string> expected;
        for (const auto& [name, data] : files_) {
            EXPECT_EQ(readFile(destination + name), data) << name;
            expected.push_back(name);
        }
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(relativeFiles(destination), expected);
        EXPECT_TRUE(FileSystemPosixImpl().isAbsolutePathExists(destination + "a/hollow"));
    }
}

// Level 0 stores the data uncompressed, so both stored and deflated entries are read.
INSTANTIATE_TEST_SUITE_P(Levels, InfoZipArchive, ::testing::Values("-0", "-6", "-9"));

TEST(ZipFileUtils, DamagedOrMissingArchivesFail) {
    TempDir tmp;
    writeFile(tmp.file("src/data.bin"), patternBytes(200000, 3));
    ASSERT_EQ(runCommand("cd " + tmp.file("src") + " && zip -q -r " + tmp.file("good.zip") + " ."),
              0);
    std::string good = readFile(tmp.file("good.zip"));
    std::string flipped = good;
    // The middle of the file lies in the entry's compressed data, so the headers stay intact and
    // the damage has to be noticed while unpacking. XOR with a nonzero value is sure to change the
    // byte.
    flipped[good.size() / 2] = static_cast<char>(flipped[good.size() / 2] ^ 0x55);
    writeFile(tmp.file("flipped.zip"), flipped);
    // The end record of an archive without a comment takes 22 bytes, so cutting 30 removes it and
    // also damages the central directory.
    writeFile(tmp.file("cut.zip"), good.substr(0, good.size() - 30));
    writeFile(tmp.file("garbage.zip"), "PK\x03\x04 not really an archive");

    ZipFileUtils::createDirectory(tmp.file("out/"));
    for (const char* name : {"flipped.zip", "cut.zip", "garbage.zip", "missing.zip"}) {
        EXPECT_FALSE(ZipFileUtils::uncompressZipFile(tmp.file(name), tmp.file("out/"))) << name;
    }
}

TEST(ZipFileUtils, UnsafeEntryNamesRefuseTheWholeArchive) {
    TempDir tmp;
    // An absolute path that lies outside every destination used below. Its directory is created so
    // that a missing parent cannot hide an attempted write.
    const std::string outside = tmp.file("outside/abs.txt");
    ZipFileUtils::createDirectory(tmp.file("outside/"));
    // Counting depth shows why these fail: "a/b/../../../x" goes 1, 2, 1, 0 and then -1, above the
    // destination. "a/.." ends at the destination itself, 512 bytes is one more than the longest
    // accepted name, and the NUL would hide the rest of the last name from code that stops there.
    const std::vector<std::string> names = {
        "../x",   outside, "a/../../x",           "a/b/../../../x",
        "./../x", "a/..",  std::string(512, 'n'), std::string("ok\0/../../x", 11),
    };
    for (const std::string& bad : names) {
        TempDir run;
        const std::string destination = run.file("dest/");
        ZipFileUtils::createDirectory(destination);
        // Two harmless entries come before the bad one, so an empty destination afterwards shows
        // that the archive was refused as a whole.
        makeRawArchive(run, run.file("bad.zip"),
                       {{"first.txt", "safe"}, {"a/", ""}, {bad, "escaped"}});

        EXPECT_FALSE(ZipFileUtils::uncompressZipFile(run.file("bad.zip"), destination))
            << bad.substr(0, 40);
        EXPECT_TRUE(relativeFiles(destination).empty()) << bad.substr(0, 40);
        // Listing the parent as well catches files that landed beside the destination; only the
        // archive and the script that made it may be there.
        EXPECT_EQ(relativeFiles(run.path()), (std::vector<std::string>{"bad.zip", "make.py"}));
        EXPECT_FALSE(FileSystemPosixImpl().isAbsolutePathExists(outside));
    }
}

TEST(ZipFileUtils, DotComponentsThatStayInsideAreResolved) {
    TempDir tmp;
    // The longest accepted name, 511 bytes, in path elements the file system allows.
    const std::string outer = std::string(200, 'D') + "/";
    // Two elements of 201 bytes with their slashes make 402, so the last one gets 109 to reach
    // 511.
    const std::string inner = outer + std::string(200, 'E') + "/";
    const std::string longest = inner + std::string(511 - inner.size(), 'L');
    // "a//b/./../b/f" resolves step by step: the empty and "." parts are dropped, ".." goes back
    // to "a", and the result is "a/b/f".
    makeRawArchive(tmp, tmp.file("dots.zip"),
                   {{"a/", ""},
                    {"a/./b/", ""},
                    {"a/../top.txt", "1"},
                    {"a//b/./../b/f", "2"},
                    {outer, ""},
                    {inner, ""},
                    {longest, "3"}});
    ASSERT_TRUE(ZipFileUtils::uncompressZipFile(tmp.file("dots.zip"), tmp.file("out/")));
    // Uppercase sorts before lowercase, so the long name comes first.
    EXPECT_EQ(relativeFiles(tmp.file("out/")),
              (std::vector<std::string>{longest, "a/b/f", "top.txt"}));
    EXPECT_EQ(readFile(tmp.file("out/") + longest), "3");
}

TEST(ZipFileUtils, MissingDirectoriesAreCreated) {
    TempDir tmp;
    // The file comes before the entry of its directory, so parents must be made from the file's
    // own path, and the later "d/" must accept a directory that already exists. The destination is
    // missing too.
    makeRawArchive(tmp, tmp.file("order.zip"), {{"d/e/f.txt", "x"}, {"d/", ""}, {"g.txt", "y"}});
    ASSERT_TRUE(ZipFileUtils::uncompressZipFile(tmp.file("order.zip"), tmp.file("out/")));
    EXPECT_EQ(relativeFiles(tmp.file("out/")), (std::vector<std::string>{"d/e/f.txt", "g.txt"}));
    EXPECT_EQ(readFile(tmp.file("out/d/e/f.txt")), "x");
}

TEST(ZipFileUtils, AnArchiveWithoutEntriesIsAnEmptyResult) {
    TempDir tmp;
    makeRawArchive(tmp, tmp.file("empty.zip"), {});
    ZipFileUtils::createDirectory(tmp.file("out/"));
    // Having nothing to extract counts as success, unlike a file that cannot be read as an
    // archive.
    EXPECT_TRUE(ZipFileUtils::uncompressZipFile(tmp.file("empty.zip"), tmp.file("out/")));
    EXPECT_TRUE(relativeFiles(tmp.file("out/")).empty());
}

TEST(ZipFileUtils, SizeCapsRefuseTheArchiveAndLeaveNothingBehind) {
    TempDir tmp;
    // Well-compressible entries, so the archive itself stays small.
    makeRawArchive(tmp, tmp.file("big.zip"),
                   {{"a/one.bin", std::string(3000, 'a')},
                    {"a/b/two.bin", std::string(3000, 'b')},
                    {"three.bin", std::string(3000, 'c')}});
    // The limits are the cap for one entry, then the cap for the sum. Both are inclusive: 3000 and
    // 9000 match the content exactly and pass, while 2999 or 8999 is one byte too few. With 8999
    // the first two entries fit at 6000 bytes and the third goes over.
    struct Case {
        const char* what;
        ZipFileUtils::Limits limits;
        bool extracts;
    } cases[] = {
        {"caps above the content", {3000, 9000}, true},
        {"one entry above its cap", {2999, 1u << 20}, false},
        {"the sum above the total cap", {1u << 20, 8999}, false},
    };
    for (const Case& c : cases) {
        TempDir run;
        // This directory is not created beforehand, so after a refusal it must not exist at all.
        const std::string destination = run.file("dest/");
        EXPECT_EQ(ZipFileUtils::uncompressZipFile(tmp.file("big.zip"), destination, c.limits),
                  c.extracts)
            << c.what;
        if (c.extracts) {
            EXPECT_EQ(relativeFiles(destination),
                      (std::vector<std::string>{"a/b/two.bin", "a/one.bin", "three.bin"}));
        } else {
            EXPECT_FALSE(FileSystemPosixImpl().isAbsolutePathExists(destination)) << c.what;
        }
    }
}

TEST(ZipFileUtils, AFailureHalfwayTakesBackWhatItWrote) {
    TempDir tmp;
    const std::string destination = tmp.file("dest/");
    ZipFileUtils::createDirectory(destination);
    // The destination and this file exist before extraction, so undoing the work may remove only
    // what the archive added.
    writeFile(destination + "kept.txt", "was here before");
    // The third entry needs "x" as a directory, but the second made it a file.
    makeRawArchive(tmp, tmp.file("clash.zip"),
                   {{"new/a.txt", "1"}, {"x", "file"}, {"x/b.txt", "2"}});
    EXPECT_FALSE(ZipFileUtils::uncompressZipFile(tmp.file("clash.zip"), destination));
    EXPECT_EQ(relativeFiles(destination), (std::vector<std::string>{"kept.txt"}));
    // The listing shows files only, so an empty "new" left behind would go unnoticed without this
    // check.
    EXPECT_FALSE(FileSystemPosixImpl().isAbsolutePathExists(destination + "new"));
}

TEST(ZlibBuffers, RoundTripsThroughManyChunks) {
    const std::string input = patternBytes(300000, 11);
    for (int level : {0, 1, 6, 9}) {
        // Level 0 adds block headers without shrinking anything, so the output can be larger than
        // the input and needs spare room.
        std::vector<unsigned char> packed(input.size() + 1024);
        // The length works both ways: capacity on entry, bytes produced on return.
        std::size_t packedLength = packed.size();
        ASSERT_TRUE(ZipFileUtils::deflateData(level,
                                              reinterpret_cast<const unsigned char*>(input.data()),
                                              input.size(), packed.data(), &packedLength))
            << level;
        ASSERT_LE(packedLength, packed.size());

        // The exact capacity is enough.
        std::vector<unsigned char> unpacked(input.size());
        std::size_t unpackedLength = unpacked.size();
        ASSERT_TRUE(ZipFileUtils::inflateData(packed.data(), packedLength, unpacked.data(),
                                              &unpackedLength))
            << level;
        EXPECT_EQ(std::string(unpacked.begin(), unpacked.end()), input) << level;
        EXPECT_EQ(unpackedLength, input.size());
    }
}

TEST(ZlibBuffers, InflateOfPythonsZlibOutput) {
    TempDir tmp;
    // A stream from another program shows that inflateData reads the standard zlib format and not
    // just the output of deflateData.
    ASSERT_EQ(runCommand("python3 -c \"import zlib,sys; sys.stdout.buffer.write(zlib.compress("
                         "b'bazaar ' * 5000, 9))\" > " +
                             tmp.file("z"),
                         nullptr),
              0);
    std::string packed = readFile(tmp.file("z"));
    std::string expected;
    for (int i = 0; i < 5000; ++i) {
        expected += "bazaar ";
    }
    std::vector<unsigned char> out(expected.size());
    std::size_t length = out.size();
    ASSERT_TRUE(ZipFileUtils::inflateData(reinterpret_cast<const unsigned char*>(packed.data()),
                                          packed.size(), out.data(), &length));
    // The comparison uses the returned length, so a result that is too short fails as well.
    EXPECT_EQ(std::string(out.begin(), out.begin() + static_cast<long>(length)), expected);
}

TEST(ZlibBuffers, FailuresNeverWritePastTheCapacity) {
    const std::string input = patternBytes(50000, 5);
    std::vector<unsigned char> packed(input.size() + 1024);
    std::size_t packedLength = packed.size();
    ASSERT_TRUE(ZipFileUtils::deflateData(9, reinterpret_cast<const unsigned char*>(input.data()),
                                          input.size(), packed.data(), &packedLength));
    packed.resize(packedLength);
    std::vector<unsigned char> garbage(packed.begin(), packed.end());
    // Inverting the first byte spoils the zlib header; its low four bits name the method, and 8
    // for deflate becomes 7.
    garbage[0] ^= 0xff;

    // The truncated stream loses its last 10 bytes, including the 4-byte checksum at the end, so
    // it must fail even if much of the data could be unpacked.
    struct Case {
        const char* what;
        std::vector<unsigned char> data;
        std::size_t capacity;
    } cases[] = {
        {"output one byte short", packed, input.size() - 1},
        {"no output room", packed, 0},
        {"truncated stream", std::vector<unsigned char>(packed.begin(), packed.end() - 10),
         input.size()},
        {"bad header", garbage, input.size()},
        {"empty input", {}, input.size()},
    };
    for (const Case& c : cases) {
        // The 16 extra bytes are a guard zone that the call is not told about. They must still
        // hold 0xAB afterwards, even when the capacity is 0.
        std::vector<unsigned char> out(c.capacity + 16, 0xAB);
        std::size_t length = c.capacity;
        EXPECT_FALSE(ZipFileUtils::inflateData(c.data.data(), c.data.size(), out.data(), &length))
            << c.what;
        EXPECT_TRUE(std::all_of(out.begin() + static_cast<long>(c.capacity), out.end(),
                                [](unsigned char b) { return b == 0xAB; }))
            << c.what;
    }

    std::vector<unsigned char> small(100 + 16, 0xAB);
    // Half of the 50000 input bytes are noise, so the packed form cannot fit into 100 bytes.
    std::size_t smallLength = 100;
    EXPECT_FALSE(ZipFileUtils::deflateData(6, reinterpret_cast<const unsigned char*>(input.data()),
                                           input.size(), small.data(), &smallLength));
    EXPECT_TRUE(
        std::all_of(small.begin() + 100, small.end(), [](unsigned char b) { return b == 0xAB; }));
    std::size_t length = packed.size();
    // zlib takes levels from -1 to 9, so 42 has to be refused.
    EXPECT_FALSE(ZipFileUtils::deflateData(42, packed.data(), 10, small.data(), &length));
}

}  // namespace

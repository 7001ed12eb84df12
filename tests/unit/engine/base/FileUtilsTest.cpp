/*
 * Exercises file lookup, the choice of writable directory, whole-file writes and the JSON
 * key-value store, using real files in temporary directories. FileUtils and UserDefault are
 * reached through getInstance and keep their state between tests, so the fixtures save the search
 * paths, put them back and clear the writable path. The store reads the file in the current
 * writable directory, so its tests set that directory first and call reload after it. Log output
 * is checked by swapping in a sink for just the calls under test.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "TempDir.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/UserDefault.h"

namespace {

using engine::FileUtils;
using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

// Sets or clears an environment variable for the lifetime of the object, then puts back what
// was there.
class ScopedEnv {
  public:
    // A null value removes the variable, while "" sets it to an empty string; the precedence table
    // below relies on that difference.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // The old value is copied into a string before the variable changes, as the pointer from
        // getenv may not stay valid across setenv or unsetenv.
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        if (value != nullptr) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedEnv() {
        // An empty optional means the variable did not exist, so it is removed again; one that
        // held "" is put back as "".
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    // Borrowed, not copied: the name must outlive the object, as the string literals used here do.
    const char* name_;
    std::optional<std::string> old_;
};

class FileUtilsTest : public ::testing::Test {
  protected:
    void SetUp() override { saved_ = files()->getSearchPaths(); }
    void TearDown() override {
        // Restored even after a failed assertion, since gtest runs TearDown whenever SetUp had no
        // fatal failure.
        files()->setSearchPaths(saved_);
        // An empty path drops the override, so the next lookup falls back to the environment.
        files()->setWritablePath("");
    }
    FileUtils* files() { return FileUtils::getInstance(); }

    // gtest builds a new fixture object for each test, so every test starts with a directory of
    // its own.
    TempDir dir;
    std::vector<std::string> saved_;
};

bool isDirectory(const std::string& path) {
    struct stat info {};
    // A path that does not exist makes stat fail and counts as no directory; a symbolic link is
    // followed to its target.
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

TEST_F(FileUtilsTest, SearchPathsResolveInOrder) {
    writeFile(dir.file("high/shared.txt"), "high");
    writeFile(dir.file("low/shared.txt"), "low");
    writeFile(dir.file("low/only-low.txt"), "only low");
    std::filesystem::create_directories(dir.file("high/folder.txt"));
    files()->setSearchPaths({dir.file("low")});  // no trailing slash on purpose
    // The flag puts the path in front: "high" is added last, yet its shared.txt must win over the
    // one in "low".
    files()->addSearchPath(dir.file("high"), true);

    EXPECT_EQ(files()->fullPathForFilename("shared.txt"), dir.file("high/shared.txt"));
    EXPECT_EQ(files()->getStringFromFile("shared.txt"), "high");
    EXPECT_EQ(files()->getStringFromFile("only-low.txt"), "only low");
    // A directory of that name is not a file.
    EXPECT_EQ(files()->fullPathForFilename("folder.txt"), "");
    EXPECT_FALSE(files()->isFileExist("folder.txt"));
    EXPECT_EQ(files()->fullPathForFilename("missing.txt"), "");
    EXPECT_TRUE(files()->getDataFromFile("missing.txt").isNull());
    EXPECT_EQ(files()->fullPathForFilename(""), "");

    const std::string absolute = dir.file("low/shared.txt");
    // An absolute path bypasses the search order: the copy in "low" comes back although "high" has
    // a file of the same name.
    EXPECT_EQ(files()->fullPathForFilename(absolute), absolute);
    EXPECT_TRUE(files()->isFileExist(absolute));
    EXPECT_FALSE(files()->isFileExist(dir.file("nowhere.txt")));
}

TEST_F(FileUtilsTest, WritablePathPrecedence) {
    const std::string flag = dir.file("flag");
    const std::string env = dir.file("env");
    const std::string xdg = dir.file("xdg");
    const std::string home = dir.file("home");
    // Going down the table, the stronger sources drop out one by one. The flag and the environment
    // variable name the directory itself and only gain a slash; the XDG and home choices get a
    // subdirectory. The pointers borrow from the strings above, which outlive the table.
    const struct {
        const char* name;
        bool useFlag;
        const char* envValue;
        const char* xdgValue;
        std::string expected;
    } cases[] = {
        {"flag wins", true, env.c_str(), xdg.c_str(), flag + "/"},
        {"environment variable", false, env.c_str(), xdg.c_str(), env + "/"},
        {"XDG data home", false, nullptr, xdg.c_str(), xdg + "/bazaarium/"},
        {"empty variables are unset", false, "", "", home + "/.local/share/bazaarium/"},
        {"relative XDG data home is ignored", false, nullptr, "relative",
         home + "/.local/share/bazaarium/"},
        {"home", false, nullptr, nullptr, home + "/.local/share/bazaarium/"},
    };
    // Set for every row, so that rows falling through to the home directory still create their
    // folders inside the temporary one.
    ScopedEnv homeEnv("HOME", home.c_str());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both variables are put back at the end of each pass, so no row sees the values of the
        // one before.
        ScopedEnv envVar("BAZAARIUM_WRITABLE_PATH", c.envValue);
        ScopedEnv xdgVar("XDG_DATA_HOME", c.xdgValue);
        files()->setWritablePath(c.useFlag ? flag : "");
        const std::string path = files()->getWritablePath();
        EXPECT_EQ(path, c.expected);
        EXPECT_TRUE(isDirectory(path));  // created on first use
    }
}

TEST_F(FileUtilsTest, WritesAreWholeAndLeaveNoTemporaryFiles) {
    const std::string target = dir.file("save.bin");
    // The first text has 33 bytes and the second 9, so a write over the old file without
    // truncation would leave a tail behind.
    ASSERT_TRUE(files()->writeStringToFile("old contents, longer than the new", target));
    // The length is passed because a plain C string would end at the zero byte, after three of the
    // nine bytes.
    const std::string bytes("new\0bytes", 9);
    ASSERT_TRUE(files()->writeDataToFile(engine::Data(bytes.data(), bytes.size()), target));
    EXPECT_EQ(readFile(target), bytes);
    EXPECT_EQ(files()->getDataFromFile(target).toString(), bytes);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        names.push_back(entry.path().filename().string());
    }
    // The target must be the only entry, so a temporary file left by either write would show here.
    EXPECT_EQ(names, (std::vector<std::string>{"save.bin"}));

    std::vector<std::string> lines;
    // The sink holds a reference to the local vector, so it has to be replaced before that vector
    // goes out of scope.
    engine::setLogSink([&](const std::string& line) { lines.push_back(line); });
    EXPECT_FALSE(files()->writeStringToFile("x", dir.file("no/such/dir/file")));
    // The target is an existing directory, which a file cannot replace.
    EXPECT_FALSE(files()->writeStringToFile("x", dir.path()));
    engine::setLogSink({});
    EXPECT_EQ(lines.size(), 2u);
}

class UserDefaultTest : public FileUtilsTest {
  protected:
    void SetUp() override {
        FileUtilsTest::SetUp();
        // Set before the reload, which would otherwise read the store from another directory.
        files()->setWritablePath(dir.path());
        store()->reload();
    }
    void TearDown() override {
        // The base clears the writable path first; the reload then makes the store forget this
        // test's values.
        FileUtilsTest::TearDown();
        store()->reload();
    }
    engine::UserDefault* store() { return engine::UserDefault::getInstance(); }
};

TEST_F(UserDefaultTest, ValuesSurviveAReload) {
    EXPECT_EQ(store()->getFilePath(), dir.file("UserDefault.json"));
    store()->setIntegerForKey("volume", -7);
    // Quotes, a line feed and non-ASCII text all need correct escaping or encoding to come back
    // from JSON unchanged.
    store()->setStringForKey("name", "\"quoted\" 关于\n");
    store()->setStringForKey("gone", "soon");
    store()->deleteValueForKey("gone");
    store()->setIntegerForKey("replaced", 1);
    store()->setStringForKey("replaced", "text now");

    TempDir other;
    files()->setWritablePath(other.path());
    // Drops the values held in memory, so what is read after switching back must have come from
    // the file. No explicit save is called: the setters have to have written it.
    store()->reload();
    EXPECT_EQ(store()->getIntegerForKey("volume", 99), 99);  // a different directory is empty

    files()->setWritablePath(dir.path());
    store()->reload();
    EXPECT_EQ(store()->getIntegerForKey("volume"), -7);
    EXPECT_EQ(store()->getStringForKey("name"), "\"quoted\" 关于\n");
    EXPECT_EQ(store()->getStringForKey("gone", "default"), "default");
    EXPECT_EQ(store()->getStringForKey("replaced"), "text now");
    // A value of the wrong type gives the caller's default, not a conversion; the next line checks
    // the opposite direction.
    EXPECT_EQ(store()->getIntegerForKey("replaced", 5), 5);  // a string is no integer
    EXPECT_EQ(store()->getStringForKey("volume", "none"), "none");
}

std::vector<std::string> namesIn(const std::string& directory) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        names.push_back(entry.path().filename().string());
    }
    // directory_iterator gives entries in no particular order, so they are sorted to be comparable
    // with a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(UserDefaultTest, ADamagedFileIsKeptAsideAndReadsAsEmpty) {
    // An object cut short, valid JSON that is no object, bytes that are no JSON, and an empty
    // file.
    const std::vector<std::string> damaged = {"{\"volume\": 3,", "[1, 2]", "\x01\x02garbage", ""};
    for (const std::string& text : damaged) {
        SCOPED_TRACE(text);
        writeFile(dir.file("UserDefault.json"), text);
        std::vector<std::string> lines;
        engine::setLogSink([&](const std::string& line) { lines.push_back(line); });
        store()->reload();
        engine::setLogSink({});
        // The first text does contain a volume of 3, but nothing is salvaged from a damaged file,
        // so the default is returned.
        EXPECT_EQ(store()->getIntegerForKey("volume", -1), -1);
        // Fatal on failure, because the next check indexes the first line.
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find("kept as " + dir.file("UserDefault.json.damaged-20")),
                  std::string::npos)
            << lines[0];
    }
    // Each damaged file is kept under a name of its own, its bytes as they were.
    std::vector<std::string> kept;
    for (const std::string& name : namesIn(dir.path())) {
        // rfind from position 0 can match only at the start, which makes it a prefix test.
        if (name.rfind("UserDefault.json.damaged-", 0) == 0) {
            kept.push_back(readFile(dir.file(name)));
        }
    }
    // Both lists are sorted because the order of the kept names need not follow the order of the
    // damage.
    std::sort(kept.begin(), kept.end());
    std::vector<std::string> expected = damaged;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(kept, expected);
    // The next change writes a readable file beside them.
    store()->setIntegerForKey("volume", 4);
    store()->reload();
    EXPECT_EQ(store()->getIntegerForKey("volume"), 4);
    // Four damaged copies and the new file: five entries.
    EXPECT_EQ(namesIn(dir.path()).size(), damaged.size() + 1);
}

TEST_F(UserDefaultTest, TemporariesOfWritesCutShortAreRemovedWhenTheFileIsRead) {
    store()->setIntegerForKey("volume", 4);
    // What a kill between the temporary's creation and its rename leaves; names that only look
    // alike are someone else's.
    for (const char* name : {".UserDefault.json.tmp.a1B2c3", ".UserDefault.json.tmp.zzzzzz",
                             ".UserDefault.json.tmp.toolong", "UserDefault.json.tmp.x1y2z3",
                             ".BazaariumSave.json.tmp.a1B2c3"}) {
        writeFile(dir.file(name), "{\"volume\": ");
    }
    store()->reload();
    EXPECT_EQ(store()->getIntegerForKey("volume"), 4);
    // Removed are the names with the exact prefix and a six-character ending. The others stay: one
    // ending has seven characters, one name lacks the leading dot, and one belongs to a different
    // file.
    EXPECT_EQ(
        namesIn(dir.path()),
        (std::vector<std::string>{".BazaariumSave.json.tmp.a1B2c3", ".UserDefault.json.tmp.toolong",
                                  "UserDefault.json", "UserDefault.json.tmp.x1y2z3"}));
}

}  // namespace

/*
 * Checks, on real files, how Models loads and stores the game state: which of the main file, the
 * backup and the default state is loaded, when a save call writes, and what happens to damaged
 * files. A typical test writes bytes made with saveText() and Models::encipherSave(), calls
 * Models::init() and reads the result from the static members of Models. The writable path is
 * shared through FileUtils, so it must be set before init() looks for a save. Setting
 * building->dirty makes the next save() write at once instead of counting the call as skipped. One
 * test also compares the cipher with the openssl command line in both directions.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "TempDir.h"
#include "component/core/Settings.h"
#include "component/crypto/AESCrypto.h"
#include "component/crypto/DESCrypto.h"
#include "configures/Configures.h"
#include "engine/base/FileUtils.h"
#include "models/AppInfo.h"
#include "models/BuildingInfo.h"
#include "models/Models.h"
#include "models/UserInfo.h"
#include "models_a_fixture.h"

using models_test::ModelsTest;
using models_test::parse;
using models_test::saveText;
using testsupport::readFile;
using testsupport::runCommand;
using testsupport::writeFile;

namespace {

// Writes the first eight key bytes as sixteen hex digits, the form openssl expects after -K. DES
// takes a key of eight bytes, so the save key must have at least that many characters.
std::string hexKey() {
    std::string hex;
    // Room for two digits and the terminating zero.
    char digits[3];
    for (std::size_t i = 0; i < 8; ++i) {
        // Without the cast a byte such as 0xe9 would be negative where char is signed, print as
        // ffffffe9 and be cut to "ff" by the small buffer.
        std::snprintf(digits, sizeof digits, "%02x",
                      static_cast<unsigned char>(QN::settings::saveKey()[i]));
        hex += digits;
    }
    return hex;
}

// Keeps the default state in its own resources directory, apart from the writable directory of the
// base fixture. A test therefore starts without any save, yet init() can still find a state to
// fall back on.
class SaveFileTest : public ModelsTest {
  protected:
    void SetUp() override {
        ModelsTest::SetUp();
        // The shipped default state, enciphered like every data file, on the search path.
        const std::string plain = readFile(models_test::contentDir() + "config_default.json");
        ASSERT_FALSE(plain.empty());
        const std::string& key = QN::settings::dataFileKey();
        // One AES block of 16 bytes more than the text, since the enciphered form may be longer.
        // encode() reports the real length in size, and just that many bytes are written below.
        std::vector<unsigned char> out(plain.size() + 16);
        int size = 0;
        ASSERT_EQ(AESCrypto::encode(reinterpret_cast<const unsigned char*>(key.data()), 128,
                                    reinterpret_cast<const unsigned char*>(plain.data()),
                                    static_cast<int>(plain.size()), out.data(), size),
                  1);
        std::filesystem::create_directories(resources.path() + "configures");
        writeFile(resources.file("configures/config_default.json"),
                  std::string(reinterpret_cast<const char*>(out.data()), size));
        // The search paths belong to a singleton that outlives this test, so the old list is kept
        // for TearDown() to put back.
        savedPaths = engine::FileUtils::getInstance()->getSearchPaths();
        engine::FileUtils::getInstance()->setSearchPaths({resources.path()});
    }
    void TearDown() override {
        engine::FileUtils::getInstance()->setSearchPaths(savedPaths);
        ModelsTest::TearDown();
    }
    std::string mainPath() const { return dir.file(Models::kSaveFile); }
    std::string backupPath() const { return dir.file(Models::kBackupFile); }
    bool exists(const std::string& path) const { return std::filesystem::exists(path); }

    testsupport::TempDir resources;
    std::vector<std::string> savedPaths;
};

// The default state is recognised by its 300 coins and three floors. The first save finds no
// earlier main file to keep, so no backup appears; the second save has one and creates it.
TEST_F(SaveFileTest, FirstStartUsesTheDefaultStateAndTheFirstSaveMakesOnlyTheMainFile) {
    Models::init();
    ASSERT_NE(Models::user, nullptr);
    EXPECT_EQ(Models::user->getCoin(), 300);
    ASSERT_NE(Models::building, nullptr);
    EXPECT_EQ(Models::building->getFloors().size(), 3u);
    Models::building->dirty = true;
    Models::save();
    EXPECT_TRUE(exists(mainPath()));
    EXPECT_FALSE(exists(backupPath()));
    EXPECT_FALSE(Models::building->dirty);
    // The save above cleared the flag. Without setting it again the second call would just be
    // counted as skipped, and no backup would be made.
    Models::building->dirty = true;
    Models::save();
    EXPECT_TRUE(exists(backupPath()));
}

// Calls 1 to 10 leave the file alone and call 11 writes it. Writes are detected by comparing the
// enciphered bytes, which works only because the clock moves between them.
TEST_F(SaveFileTest, UnchangedGameWritesOnEveryEleventhCall) {
    writeFile(mainPath(), Models::encipherSave(saveText(5)));
    Models::init();
    auto stamp = [&] { return readFile(mainPath()); };
    clock.advance(1);  // each write carries a new "leftTime", so a write changes the bytes
    std::string before = stamp();
    for (int call = 1; call <= 10; ++call) {
        Models::save();
        clock.advance(1);
        EXPECT_EQ(stamp(), before) << "call " << call;
    }
    Models::save();
    EXPECT_NE(stamp(), before);
    // The new bytes are the reference for the second half. Four skipped calls follow, and then the
    // dirty flag forces a write on the fifth, long before the eleventh, with the count back at 0.
    before = stamp();
    // A change writes at once and restarts the count.
    for (int call = 1; call <= 4; ++call) {
        Models::save();
        clock.advance(1);
    }
    EXPECT_EQ(stamp(), before);
    Models::building->dirty = true;
    Models::save();
    EXPECT_NE(stamp(), before);
    EXPECT_EQ(Models::skipCount(), 0);
}

// The ways a save file can be bad, ordered roughly by how far reading gets: no file, no bytes, a
// wrong length, a wrong padding, and finally text that deciphers but does not parse.
enum class Damage { None, Missing, Empty, Garbage, LengthNotBlocks, BadPadding, NotJson };

// Builds the file content for one kind of damage. Missing and Empty both give an empty string; the
// caller tells them apart by not writing a file for Missing.
std::string damaged(Damage damage, const std::string& text) {
    const std::string good = Models::encipherSave(text);
    switch (damage) {
        case Damage::None:
            return good;
        case Damage::Missing:
        case Damage::Empty:
            return "";
        case Damage::Garbage:
            // 64 bytes are eight whole cipher blocks, so the length alone does not give this
            // content away.
            return std::string(64, '\x5a');
        case Damage::LengthNotBlocks:
            // Enciphered saves are a multiple of 8 bytes long, so three more bytes always leave a
            // remainder of 3.
            return good + "abc";
        case Damage::BadPadding: {
            // Text of whole blocks: without its padding block the last byte is '}', no count.
            std::string blocks = text;
            while (blocks.size() % 8 != 0) {
                // The space goes in just before the closing brace, so the text stays valid JSON
                // and still ends in '}'.
                blocks.insert(blocks.size() - 1, " ");
            }
            const std::string full = Models::encipherSave(blocks);
            // A text of whole blocks gets a full extra block of padding, for example 16 bytes of
            // text become 24 of cipher. Dropping the last 8 bytes leaves '}' (125) where a count
            // from 1 to 8 belongs.
            return full.substr(0, full.size() - 8);
        }
        case Damage::NotJson:
            // Cipher and padding are correct here, so the damage shows up only when the text is
            // parsed.
            return Models::encipherSave("{\"app\": tru");
    }
    return good;
}

// Each source holds a different coin count, so the count after init() tells which one was loaded.
// A good main file wins over a good backup, and the default state is used when neither can be
// read.
TEST_F(SaveFileTest, FallsBackFromMainToBackupToDefault) {
    struct Case {
        Damage main, backup;
        int coin;  // 111 from the main file, 222 from the backup, 300 from the default state
    } cases[] = {
        {Damage::None, Damage::None, 111},          {Damage::Missing, Damage::Missing, 300},
        {Damage::Missing, Damage::None, 222},       {Damage::Empty, Damage::None, 222},
        {Damage::Garbage, Damage::None, 222},       {Damage::LengthNotBlocks, Damage::None, 222},
        {Damage::BadPadding, Damage::None, 222},    {Damage::NotJson, Damage::None, 222},
        {Damage::Garbage, Damage::BadPadding, 300}, {Damage::LengthNotBlocks, Damage::NotJson, 300},
    };
    int row = 0;
    for (const Case& c : cases) {
        // All rows share one directory, so the files of the row before must go first. Otherwise a
        // Missing row would find them and load the wrong state.
        std::filesystem::remove(mainPath());
        std::filesystem::remove(backupPath());
        if (c.main != Damage::Missing) {
            writeFile(mainPath(), damaged(c.main, saveText(111)));
        }
        if (c.backup != Damage::Missing) {
            writeFile(backupPath(), damaged(c.backup, saveText(222)));
        }
        Models::init();
        ASSERT_NE(Models::user, nullptr);
        EXPECT_EQ(Models::user->getCoin(), c.coin) << "row " << row;
        ++row;
    }
}

// These texts decipher and parse, apart from the good ones they differ in content alone. A
// missing, renamed or wrongly typed account or building member makes the whole save count as
// damaged, while a missing app or order member does not.
TEST_F(SaveFileTest, ASaveWhoseAccountOrBuildingDoesNotReadIsDamaged) {
    // What a main file holds (the backup holds a good save of 222 coins), and whether it loads.
    const std::string good = saveText(111);
    // Works on a copy of the text. If the searched part is absent, find() gives npos and replace()
    // throws, so a changed saveText() cannot quietly turn a damaged case into a good one.
    auto replaced = [&](std::string text, const std::string& from, const std::string& to) {
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    // Cuts out the account object with its braces, from the first '{' after "user" up to the comma
    // before "building". One case wraps it in brackets to make it an array.
    const std::string user =
        good.substr(good.find("{", good.find("\"user\"")),
                    good.find(",\"building\"") - good.find("{", good.find("\"user\"")));
    struct Case {
        const char* name;
        std::string text;
        bool loads;
    } cases[] = {
        {"a good save", good, true},
        {"two flipped names",
         replaced(replaced(good, "\"coin\"", "\"coim\""), "\"diamond\"", "\"diamone\""), false},
        {"coins of another kind", replaced(good, "\"coin\":111", "\"coin\":\"111\""), false},
        {"no diamonds", replaced(good, "\"diamond\":0,", ""), false},
        {"the account not an object", replaced(good, user, "[" + user + "]"), false},
        {"no building", replaced(good, "\"building\"", "\"buildinq\""), false},
        // Members an older game did not write still load.
        {"an older save without the order board or the sounds",
         replaced(replaced(good, ",\"order\":{}", ""),
                  "\"app\":{\"effectAudio\":false,\"bgAudio\":true},", ""),
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new directory for each case, so files moved aside or saved by one case cannot affect
        // the next.
        testsupport::TempDir run;
        engine::FileUtils::getInstance()->setWritablePath(run.path());
        writeFile(run.file(Models::kSaveFile), Models::encipherSave(c.text));
        writeFile(run.file(Models::kBackupFile), Models::encipherSave(saveText(222)));
        Models::init();
        ASSERT_NE(Models::user, nullptr);
        EXPECT_EQ(Models::user->getCoin(), c.loads ? 111 : 222);
        // The notice is empty exactly when the main file was loaded; falling back to the backup
        // must be reported.
        EXPECT_EQ(Models::loadNotice().empty(), c.loads) << Models::loadNotice();
        EXPECT_EQ(exists(run.file(Models::kSaveFile)), c.loads) << "a damaged save is moved aside";
    }
}

// Runs once with a garbage file and once with a non-empty directory in the place of the main file.
// Both must be renamed, not deleted, and must not end up as the backup.
TEST_F(SaveFileTest, ADamagedMainFileIsKeptAsideAndNeverReplacesTheGoodBackup) {
    for (bool directory : {false, true}) {
        testsupport::TempDir run;
        engine::FileUtils::getInstance()->setWritablePath(run.path());
        if (directory) {
            std::filesystem::create_directories(run.file(Models::kSaveFile) + "/inside");
        } else {
            writeFile(run.file(Models::kSaveFile), damaged(Damage::Garbage, ""));
        }
        writeFile(run.file(Models::kBackupFile), Models::encipherSave(saveText(222)));
        Models::init();
        EXPECT_EQ(Models::user->getCoin(), 222);
        EXPECT_FALSE(Models::loadNotice().empty());
        std::vector<std::string> aside;
        for (const auto& entry : std::filesystem::directory_iterator(run.path())) {
            const std::string name = entry.path().filename().string();
            // rfind() with position 0 can match only at the start, so this tests for a prefix.
            if (name.rfind(std::string(Models::kSaveFile) + ".damaged-", 0) == 0) {
                aside.push_back(name);
                EXPECT_EQ(entry.is_directory(), directory);
            }
        }
        EXPECT_EQ(aside.size(), 1u) << directory;
        Models::building->dirty = true;
        EXPECT_EQ(Models::save(), 0);
        // The damaged file has been moved away, so this save has no old main file to turn into a
        // backup and the 222 coins stay. Comparing bytes works because equal text enciphers to
        // equal bytes.
        EXPECT_EQ(readFile(run.file(Models::kBackupFile)), Models::encipherSave(saveText(222)));
        // This time init() reads the main file just written, so the coins are the same but there
        // is no notice.
        Models::init();
        EXPECT_EQ(Models::user->getCoin(), 222);
        EXPECT_TRUE(Models::loadNotice().empty());
        Models::clear();
    }
}

// Padding adds 1 to 8 bytes: lengths 0, 1 and 7 give 8 bytes, 8 and 9 give 16, and 100 gives 104.
// A text of exactly one block therefore still grows by a block.
TEST_F(SaveFileTest, CipherEdgesOfTheSaveBytes) {
    for (std::size_t length : {0u, 1u, 7u, 8u, 9u, 100u}) {
        const std::string text(length, 'x');
        const std::string bytes = Models::encipherSave(text);
        EXPECT_EQ(bytes.size() % 8, 0u);
        EXPECT_GE(bytes.size(), length + 1);
        EXPECT_LE(bytes.size(), length + 8);
        std::string back;
        ASSERT_TRUE(Models::decipherSave(bytes, back)) << length;
        EXPECT_EQ(back, text);
        // A save written with one key reads with that key only.
        EXPECT_FALSE(Models::decipherSave(bytes, back, "111111111111111") && back == text);
    }
}

// Calls initWithDocument() directly, which accepts a document without a building and makes an
// empty one. Loaded through init() from a file, such a text would count as damaged.
TEST_F(SaveFileTest, MissingAppMemberLeavesTheSoundOn) {
    rapidjson::Document document = parse(R"({"user": {"coin": 9}})");
    Models::initWithDocument(document);
    EXPECT_TRUE(Models::app->bgAudio);
    EXPECT_TRUE(Models::app->effectAudio);
    EXPECT_EQ(Models::user->getCoin(), 9);
    ASSERT_NE(Models::building, nullptr);
    EXPECT_TRUE(Models::building->getFloors().empty());
}

// Pins the written format: no spaces or line breaks, and a fixed member order. The prefix check
// also shows that the sound settings from the loaded file are carried over unchanged.
TEST_F(SaveFileTest, SaveTextIsCompactWithTheFourMembersInOrder) {
    writeFile(mainPath(), Models::encipherSave(saveText(7)));
    Models::init();
    const std::string text = Models::buildSaveText();
    EXPECT_EQ(text.find_first_of(" \n\t"), std::string::npos);
    EXPECT_EQ(text.rfind(R"({"app":{"effectAudio":false,"bgAudio":true},"user":{)", 0), 0u);
    const auto document = parse(text);
    std::vector<std::string> keys;
    for (auto m = document.MemberBegin(); m != document.MemberEnd(); ++m) {
        keys.emplace_back(m->name.GetString());
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"app", "user", "building", "order"}));
    // Loading what was saved gives the same text back.
    Models::save();
    Models::init();
    // The clock stands still in this test, so members that depend on the time cannot make the two
    // texts differ.
    EXPECT_EQ(Models::buildSaveText(), text);
}

// Uses openssl as an independent judge of the file format. If reading and writing shared the same
// mistake, a round trip through Models alone would not notice it.
TEST_F(SaveFileTest, OpensslReadsOurSaveAndWeReadItsCipher) {
    if (runCommand("openssl list -providers -provider legacy > /dev/null 2>&1") != 0) {
        GTEST_SKIP() << "openssl with the legacy provider is not available";
    }
    // DES lives in the legacy provider. The default provider has to be named too, since openssl no
    // longer loads it by itself once another one is given.
    const std::string cipher = "openssl enc -des-cbc -provider legacy -provider default -K " +
                               hexKey() + " -iv 0000000000000000";
    writeFile(mainPath(), Models::encipherSave(saveText(5)));
    Models::init();
    Models::building->dirty = true;
    Models::save();
    std::string plain;
    ASSERT_EQ(runCommand(cipher + " -d -in '" + mainPath() + "'", &plain), 0);
    // buildSaveText() can be called again for the comparison because neither the game state nor
    // the clock has changed since the save.
    EXPECT_EQ(plain, Models::buildSaveText());

    // Hand-written JSON enciphered by openssl loads into the expected state.
    writeFile(dir.file("hand.json"), R"({"app": {"bgAudio": false},
        "user": {"coin": 4321, "diamond": 12, "guideFinish": true, "bagLevel": 2},
        "building": {"floor": [{"number": 1, "key": 13001, "activated": true, "left_time": 0}]},
        "order": {}})");
    ASSERT_EQ(runCommand(cipher + " -in '" + dir.file("hand.json") + "' -out '" + mainPath() + "'"),
              0);
    Models::init();
    EXPECT_FALSE(Models::app->bgAudio);
    // The hand-written app object has no effectAudio, so that sound keeps its default of on, while
    // bgAudio is read as off.
    EXPECT_TRUE(Models::app->effectAudio);
    EXPECT_EQ(Models::user->getCoin(), 4321);
    EXPECT_EQ(Models::user->getDiamond(), 12);
    EXPECT_TRUE(Models::user->isGuideFinish());
    // Compares addresses: the bag of the account is the entry for level 2 in the loaded tables,
    // not a copy of it.
    EXPECT_EQ(Models::user->getBag(), &Configures::bag->at(2));
    EXPECT_EQ(Models::building->getFloors().size(), 1u);
}

}  // namespace

/*
 * Checks that a save survives power cuts, failing file operations and leftovers on the disk.
 * Models::setFileOps() directs its file access to a CutFileOps object, on which a test places
 * files, makes chosen calls fail or cuts the power, and then reads back what is stored. The usual
 * path is playerChangedTo(), a disturbed Models::save(), and coinAfterRestart() to see which state
 * is loaded. The coin counts act as labels: 100 is the old backup, 111 the main file, and higher
 * numbers are later changes.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <set>
#include <string>
#include <vector>

#include "CutFileOps.h"
#include "models/BuildingInfo.h"
#include "models/Models.h"
#include "models/UserInfo.h"
#include "models_a_fixture.h"

using models_test::CutFileOps;
using models_test::LogCapture;
using models_test::ModelsTest;
using models_test::saveText;

namespace {

// Equal coin counts give equal bytes, so tests can compare a stored file with this directly. After
// a save the backup must match the previous main file byte for byte.
std::string saveBytes(int coin) {
    return Models::encipherSave(saveText(coin));
}

// Models keeps a pointer to fs, so the fixture takes it back in TearDown() before fs is destroyed.
class SaveDurabilityTest : public ModelsTest {
  protected:
    void SetUp() override {
        ModelsTest::SetUp();
        Models::setFileOps(&fs);
    }
    void TearDown() override {
        // Refusal of saves and the file operations are static state in Models and would otherwise
        // carry over into the next test.
        Models::refuseSaves("");
        Models::setFileOps(nullptr);
        ModelsTest::TearDown();
    }
    std::string path(const std::string& name) const { return dir.file(name); }
    std::string mainPath() const { return path(Models::kSaveFile); }
    std::string backupPath() const { return path(Models::kBackupFile); }

    // A player with 111 coins on disk (and an older backup of 100), loaded, now holding `coin`.
    void playerChangedTo(int coin) {
        fs.put(mainPath(), saveBytes(111));
        fs.put(backupPath(), saveBytes(100));
        Models::init();
        // A failed ASSERT leaves this helper but not the test that called it, which then goes on.
        ASSERT_EQ(Models::user->getCoin(), 111);
        changeTo(coin);
    }
    void changeTo(int coin) {
        // updateCoinCount() takes a difference, not a total: going from 111 to 222 passes 111.
        Models::user->updateCoinCount(coin - Models::user->getCoin());
        // Without the flag save() could count the call as skipped and never reach the file
        // operations under test.
        Models::building->dirty = true;
    }
    // Stands for a new start of the game: init() replaces the state in memory with what the files
    // hold now.
    int coinAfterRestart() {
        Models::init();
        return Models::user->getCoin();
    }
    // The names beside the save that are neither of its two files.
    std::set<std::string> setAside() const {
        std::set<std::string> names;
        for (const auto& [name, content] : fs.files()) {
            if (name.find(".damaged-") != std::string::npos) {
                names.insert(name);
            }
        }
        return names;
    }

    CutFileOps fs;
};

// How many file-system calls one save makes, so every cut point can be tried.
int callsOfOneSave(bool links) {
    // Models still points to this local object after the return, so the caller must install
    // another one before Models touches a file again.
    CutFileOps probe;
    probe.linksWork = links;
    Models::setFileOps(&probe);
    probe.put(engine::FileUtils::getInstance()->getWritablePath() + Models::kSaveFile,
              saveBytes(111));
    Models::init();
    Models::building->dirty = true;
    // Loading makes calls as well, so only those after this point are counted.
    const int before = probe.calls();
    Models::save();
    return probe.calls() - before;
}

// Tries each pair of cut points, with and without working hard links. With 10 calls per save that
// is 11 times 11 pairs for each setting, from a cut before the first call to one after the last.
TEST_F(SaveDurabilityTest, APowerCutAnywhereInOneOrTwoSavesKeepsTheStateBeforeOrAfter) {
    for (bool links : {true, false}) {
        const int calls = callsOfOneSave(links);
        // Guards the loops below: if the save were skipped, the count would be near zero and the
        // test would pass without trying anything.
        ASSERT_GT(calls, 5);
        for (int first = 0; first <= calls; ++first) {
            for (int second = 0; second <= calls; ++second) {
                // Starts again from an empty disk without pending cuts, and replaces the probe
                // that callsOfOneSave() left installed.
                fs = CutFileOps();
                fs.linksWork = links;
                Models::setFileOps(&fs);
                const std::string where = "links " + std::to_string(links) + ", cuts after " +
                                          std::to_string(first) + " and " + std::to_string(second);
                playerChangedTo(222);
                fs.cutAfter(first);
                Models::save();
                fs.powerCut();
                const int afterFirst = coinAfterRestart();
                // Neither the 100 coins of the old backup nor a default state is acceptable here.
                ASSERT_TRUE(afterFirst == 111 || afterFirst == 222) << where << ": " << afterFirst;
                EXPECT_TRUE(Models::loadNotice().empty()) << where;

                changeTo(333);
                fs.cutAfter(second);
                Models::save();
                fs.powerCut();
                const int afterSecond = coinAfterRestart();
                // The second save starts from whatever survived the first. If that was 111, the
                // result may be 111 or 333, but not the lost 222.
                ASSERT_TRUE(afterSecond == afterFirst || afterSecond == 333)
                    << where << ": " << afterFirst << " then " << afterSecond;
                EXPECT_TRUE(Models::loadNotice().empty()) << where;
            }
        }
    }
}

// Makes one kind of call fail at a time, from creating the temporary file to the rename, and
// expects the same result each time: save() returns 1, the files are untouched, and saving works
// again once the fault is gone.
TEST_F(SaveDurabilityTest, AFailingStepLeavesBothFilesAndTheNextTickSaves) {
    struct Case {
        CutFileOps::Call call;
        int error;
        // The text expected for the player. EACCES and EROFS share one message, as do ENOSPC and
        // EDQUOT, while EIO shows the system's own error text.
        const char* problem;
    } cases[] = {
        {CutFileOps::Create, EACCES, "the save folder is not writable"},
        {CutFileOps::Write, ENOSPC, "the disk is full"},
        {CutFileOps::Sync, EIO, "Input/output error"},
        {CutFileOps::Close, EDQUOT, "the disk is full"},
        {CutFileOps::Link, ENOSPC, "the disk is full"},
        {CutFileOps::Rename, EROFS, "the save folder is not writable"},
    };
    for (const Case& c : cases) {
        fs = CutFileOps();
        Models::setFileOps(&fs);
        playerChangedTo(222);
        // Taken after loading and before the fault is set, so any later difference comes from the
        // failed save.
        const auto before = fs.files();
        fs.fail(c.call, c.error);
        LogCapture log;
        EXPECT_EQ(Models::save(), 1) << c.problem;
        EXPECT_EQ(fs.files(), before) << c.problem;  // temporary files removed too
        EXPECT_EQ(Models::lastSaveProblem(), c.problem);
        EXPECT_TRUE(log.contains("Save: not saved:")) << c.problem;
        // The failure is logged once, not on every tick.
        EXPECT_EQ(Models::save(), 1);
        int failures = 0;
        for (const std::string& line : log.lines) {
            failures += line.find("Save: not saved:") != std::string::npos ? 1 : 0;
        }
        EXPECT_EQ(failures, 1) << c.problem;

        fs.heal();
        EXPECT_EQ(Models::save(), 0) << c.problem;
        EXPECT_EQ(Models::lastSaveProblem(), "");
        // The earlier failures did not use up the backup step: it receives the 111 coins of the
        // last good main file, and the main file gets 222.
        EXPECT_EQ(fs.content(backupPath()), saveBytes(111)) << c.problem;
        EXPECT_EQ(coinAfterRestart(), 222) << c.problem;
    }
}

// Thirty calls are well past the ten that an unchanged game may skip, so repeated attempts are
// covered. If a failing save renewed the backup first, the 100 coins would be gone.
TEST_F(SaveDurabilityTest, ADiskThatStaysFullNeverCostsTheGoodFiles) {
    playerChangedTo(222);
    fs.fail(CutFileOps::Write, ENOSPC);
    for (int tick = 0; tick < 30; ++tick) {
        EXPECT_EQ(Models::save(), 1);
    }
    EXPECT_EQ(fs.content(mainPath()), saveBytes(111));
    EXPECT_EQ(fs.content(backupPath()), saveBytes(100));
}

TEST_F(SaveDurabilityTest, AnUnreadableMainFileIsKeptAsideAndTheBackupLoaded) {
    // Brackets that match, so the text is valid JSON, but nested 50000 deep. A parser that calls
    // itself for each level could run out of stack.
    const std::string deep = "{\"app\":" + std::string(50000, '[') + std::string(50000, ']') + "}";
    const std::string good = saveBytes(111);
    struct Case {
        const char* what;
        std::string bytes;
        bool directory;
        bool unreadable;
    } cases[] = {
        {"empty", "", false, false},
        {"truncated", good.substr(0, good.size() - 8), false, false},
        {"garbage", std::string(64, '\x5a'), false, false},
        {"deep nesting", Models::encipherSave(deep), false, false},
        {"a directory", "", true, false},
        {"unreadable", good, false, true},
    };
    for (const Case& c : cases) {
        fs = CutFileOps();
        Models::setFileOps(&fs);
        if (c.directory) {
            fs.putDirectory(mainPath());
        } else {
            fs.put(mainPath(), c.bytes);
        }
        if (c.unreadable) {
            fs.makeUnreadable(mainPath());
        }
        fs.put(backupPath(), saveBytes(222));

        EXPECT_EQ(coinAfterRestart(), 222) << c.what;
        EXPECT_EQ(Models::loadNotice(),
                  "The last save could not be read: the backup copy was loaded.")
            << c.what;
        const std::set<std::string> aside = setAside();
        ASSERT_EQ(aside.size(), 1u) << c.what;
        // Tests for a prefix only, since the rest of the name is left open.
        EXPECT_EQ(aside.begin()->rfind(mainPath() + ".damaged-20", 0), 0u) << *aside.begin();
        EXPECT_EQ(fs.content(*aside.begin()), c.bytes) << c.what;

        // Two saves later the damaged file is still there and the backup is a good save.
        changeTo(333);
        ASSERT_EQ(Models::save(), 0) << c.what;
        // The damaged file was moved away, so there is no old main file to pass on and the backup
        // keeps 222. The next save finds the 333 coins as its old main file.
        EXPECT_EQ(fs.content(backupPath()), saveBytes(222)) << c.what;
        changeTo(444);
        ASSERT_EQ(Models::save(), 0) << c.what;
        EXPECT_EQ(setAside(), aside) << c.what;
        EXPECT_EQ(coinAfterRestart(), 444) << c.what;
        EXPECT_TRUE(Models::loadNotice().empty()) << c.what;
    }
}

TEST_F(SaveDurabilityTest, AFolderFlushFailingAfterTheRenameIsNoFailedSave) {
    // The first flush of the folder comes after the main file's rename, the second after the
    // backup's.
    for (int skip : {0, 1}) {
        fs = CutFileOps();
        Models::setFileOps(&fs);
        playerChangedTo(222);
        int saved = 0;
        Models::setSavedListener([&saved](const std::vector<std::string>&) { ++saved; });
        // Lets `skip` flushes of the folder succeed and then fails one, so the two rounds hit the
        // first and the second flush.
        fs.fail(CutFileOps::SyncDirectory, EIO, skip, 1);
        LogCapture log;
        // The rename has already put the new file in place, so the call counts as saved, although
        // the log mentions the flush.
        EXPECT_EQ(Models::save(), 0) << skip;
        EXPECT_EQ(Models::lastSaveProblem(), "") << skip;
        EXPECT_TRUE(log.contains("is in place, but flushing")) << skip;
        EXPECT_FALSE(log.contains("not saved")) << skip;
        EXPECT_EQ(fs.content(backupPath()), saveBytes(111)) << skip;
        EXPECT_FALSE(fs.exists(backupPath() + ".tmp")) << skip;
        EXPECT_FALSE(fs.exists(mainPath() + ".tmp")) << skip;
        // Not known to be on the disk yet: nothing is told durable, and the next tick writes
        // and flushes again.
        EXPECT_EQ(saved, 0) << skip;
        changeTo(333);
        EXPECT_EQ(Models::save(), 0) << skip;
        // The listener hears of a save only once the flush has succeeded, so the two saves
        // together give one message.
        EXPECT_EQ(saved, 1) << skip;
        EXPECT_TRUE(log.contains("is flushed again")) << skip;
        fs.powerCut();
        EXPECT_EQ(coinAfterRestart(), 333) << skip;
        // The listener refers to the local counter `saved`, which ends with this round, so it must
        // be removed first.
        Models::setSavedListener(nullptr);
    }
}

// Puts a file or a folder under each of the two temporary names. A leftover file may be deleted,
// but a folder might hold something and is renamed instead, and in both cases the save must
// succeed.
TEST_F(SaveDurabilityTest, WhatTakesATemporaryNameIsClearedAndTheSaveGoesThrough) {
    struct Case {
        bool directory;
        bool atStart;  // left before the game started, rather than during the run
    } cases[] = {{true, false}, {true, true}, {false, true}};
    for (const Case& c : cases) {
        for (const std::string& temporary : {mainPath() + ".tmp", backupPath() + ".tmp"}) {
            fs = CutFileOps();
            Models::setFileOps(&fs);
            const std::string what = temporary + (c.directory ? " (a folder)" : " (a file)") +
                                     (c.atStart ? " at the start" : " during the run");
            auto place = [&] {
                if (c.directory) {
                    fs.putDirectory(temporary);
                } else {
                    fs.put(temporary, "half a save");
                }
            };
            if (c.atStart) {
                // Placed before playerChangedTo(), because the init() inside it does the sweep.
                place();
            }
            playerChangedTo(222);
            if (c.atStart) {
                // Swept at the start: no file stays, a folder is kept aside.
                EXPECT_FALSE(fs.exists(temporary)) << what;
                EXPECT_EQ(setAside().size(), c.directory ? 1u : 0u) << what;
            } else {
                // Placed after loading, so save() itself has to deal with the folder.
                place();
            }
            LogCapture log;
            EXPECT_EQ(Models::save(), 0) << what;
            EXPECT_FALSE(log.contains("not saved")) << what;
            EXPECT_FALSE(fs.exists(temporary)) << what;
            EXPECT_EQ(fs.content(backupPath()), saveBytes(111)) << what;
            const std::set<std::string> aside = setAside();
            // One folder is set aside in total, whether init() or save() met it, so the save after
            // a sweep must not add another.
            ASSERT_EQ(aside.size(), c.directory ? 1u : 0u) << what;
            if (c.directory) {
                EXPECT_EQ(aside.begin()->rfind(temporary + ".damaged-20", 0), 0u) << *aside.begin();
            }
            EXPECT_EQ(coinAfterRestart(), 222) << what;
        }
    }
}

}  // namespace

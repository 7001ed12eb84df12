#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "FixedClock.h"
#include "SourceTree.h"
#include "TempDir.h"
#include "configures/Configures.h"
#include "core/NotificationManager.h"
#include "core/TimerManager.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "models/Models.h"

namespace models_test {

// The shipped tables, read as plain JSON from the content folder.
inline std::string contentDir() {
    return testsupport::sourceDir() + "content/configures/";
}

inline int loadContentTables() {
    return Configures::init([](const std::string& path) {
        return testsupport::readFile(contentDir() + path.substr(path.rfind('/') + 1));
    });
}

// Collects log lines while it lives.
struct LogCapture {
    std::vector<std::string> lines;
    LogCapture() {
        engine::setLogSink([this](const std::string& line) { lines.push_back(line); });
    }
    ~LogCapture() { engine::setLogSink({}); }
    bool contains(const std::string& part) const {
        for (const auto& line : lines) {
            if (line.find(part) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
};

// Counts the posts of one status value.
template <class T>
struct StatusCounter {
    int count = 0;
    void* lastSender = nullptr;
    void* lastPayload = nullptr;
    explicit StatusCounter(T status) {
        NotificationManager::getInstance()->addObserver<T>(
            status,
            [this](T const&, void* sender, void* payload) {
                ++count;
                lastSender = sender;
                lastPayload = payload;
            },
            this, nullptr, PriorityLevel3);
    }
    ~StatusCounter() { NotificationManager::getInstance()->removeObserver(this); }
    StatusCounter(const StatusCounter&) = delete;
    StatusCounter& operator=(const StatusCounter&) = delete;
};

// A small save file's text: one activated rough floor and the given coin count.
inline std::string saveText(int coin) {
    return R"({"app":{"effectAudio":false,"bgAudio":true},"user":{"coin":)" + std::to_string(coin) +
           R"(,"diamond":0,"bagLevel":1,"warehouseLevel":1},"building":{"resident":{},"floor":[)"
           R"({"number":1,"left_time":0,"activated":true,"key":13001}]},"order":{}})";
}

inline rapidjson::Document parse(const std::string& text) {
    rapidjson::Document document;
    document.Parse(text.c_str(), text.size());
    EXPECT_FALSE(document.HasParseError()) << text;
    return document;
}

// Fresh tables, timers, hub, a fixed clock and an empty writable directory for every test.
class ModelsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(loadContentTables(), 0);
        TimerManager::getInstance()->resetForTest();
        NotificationManager::getInstance()->reset();
        engine::FileUtils::getInstance()->setWritablePath(dir.path());
        Models::resetSkipCount();
    }
    void TearDown() override {
        Models::clear();
        TimerManager::getInstance()->resetForTest();
        NotificationManager::getInstance()->reset();
    }
    // Runs the timer registry for whole seconds, the wall clock moving along.
    void tick(int seconds) {
        for (int s = 0; s < seconds; ++s) {
            clock.advance(1);
            for (int i = 0; i < 10; ++i) {
                TimerManager::getInstance()->onTimer(0.1f);
            }
        }
    }

    testsupport::FixedClock clock;
    testsupport::TempDir dir;
};

}  // namespace models_test

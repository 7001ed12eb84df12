// The bridge's event names are listed once (component/bridge/BridgeEvents.h): the game's code
// names them only through the list, and each host answers and sends exactly what the list
// says of it.

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <string>

#include "SourceTree.h"
#include "TempDir.h"
#include "component/bridge/BridgeEvents.h"

namespace {

namespace events = QN::bridge_events;
using Names = std::set<std::string>;

// The names the catalogue gives `way` for the hosts in `hosts`.
Names listed(events::Way way, unsigned hosts) {
    Names names;
    for (const events::Event& event : events::kEvents) {
        if (event.way == way && (event.hosts & hosts) != 0) {
            names.insert(std::string(event.name));
        }
    }
    return names;
}

// Every first capture of `pattern` in `text`.
Names captured(const std::string& text, const std::string& pattern) {
    Names names;
    const std::regex re(pattern);
    for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator();
         ++it) {
        names.insert((*it)[1].str());
    }
    return names;
}

// The text between `opening` and the next line that is `closing`.
std::string block(const std::string& text, const std::string& opening, const std::string& closing) {
    const std::size_t start = text.find(opening);
    if (start == std::string::npos) {
        return {};
    }
    const std::size_t end = text.find("\n" + closing + "\n", start);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

std::string source(const std::string& path) {
    const std::string text = testsupport::readFile(testsupport::sourceDir() + path);
    EXPECT_FALSE(text.empty()) << path;
    return text;
}

TEST(BridgeEvents, TheListNamesEachEventOnce) {
    Names names;
    for (const events::Event& event : events::kEvents) {
        EXPECT_TRUE(names.insert(std::string(event.name)).second) << event.name;
        EXPECT_FALSE(event.meaning.empty()) << event.name;
    }
}

TEST(BridgeEvents, TheDesktopHostAnswersAndSendsWhatTheListSays) {
    const std::string java =
        source("host/java/com/nimbusforge/towerfair/desktop/DesktopServices.java");
    EXPECT_EQ(captured(java, R"re(setSyncHandler\("(\w+)")re"),
              listed(events::Way::AskHost, events::kDesktop));
    EXPECT_EQ(captured(java, R"re(setAsyncHandler\("(\w+)")re"),
              listed(events::Way::RequestHost, events::kDesktop));
    EXPECT_EQ(captured(java, R"re(bridge\.send\("(\w+)")re"),
              listed(events::Way::TellGame, events::kDesktop));
}

TEST(BridgeEvents, TheBrowserHostAnswersAndSendsWhatTheListSays) {
    const std::string js = source("host/web/page/host.mjs");
    const std::string handler = R"re(\n {6}(\w+): )re";
    EXPECT_EQ(captured(block(js, "this.asyncHandlers = {", "    };"), handler),
              listed(events::Way::RequestHost, events::kBrowser));
    EXPECT_EQ(captured(block(js, "this.syncHandlers = {", "    };"), handler),
              listed(events::Way::AskHost, events::kBrowser));
    EXPECT_EQ(captured(js, R"re(this\.send\('(\w+)')re"),
              listed(events::Way::TellGame, events::kBrowser));
}

// The game's C++ (and the simulator's stand-in) write no event name of their own: a quoted
// name of the list outside comments and the list itself is a second spelling.
TEST(BridgeEvents, TheGameNamesEventsOnlyThroughTheList) {
    Names names;
    for (const events::Event& event : events::kEvents) {
        names.insert(std::string(event.name));
    }
    const std::regex quoted(R"re("(\w+)")re");
    int files = 0;
    for (const char* root : {"src", "tools/simulator", "host/native", "host/web/native"}) {
        for (const auto& entry :
             std::filesystem::recursive_directory_iterator(testsupport::sourceDir() + root)) {
            const std::string path = entry.path().string();
            if (!entry.is_regular_file() || path.ends_with("BridgeEvents.h") ||
                !(path.ends_with(".cpp") || path.ends_with(".h"))) {
                continue;
            }
            ++files;
            const std::string text = testsupport::readFile(path);
            std::size_t lineStart = 0;
            while (lineStart < text.size()) {
                std::size_t lineEnd = text.find('\n', lineStart);
                if (lineEnd == std::string::npos) {
                    lineEnd = text.size();
                }
                std::string line = text.substr(lineStart, lineEnd - lineStart);
                lineStart = lineEnd + 1;
                const std::size_t comment = line.find("//");
                if (comment != std::string::npos) {
                    line.resize(comment);
                }
                for (auto it = std::sregex_iterator(line.begin(), line.end(), quoted);
                     it != std::sregex_iterator(); ++it) {
                    EXPECT_EQ(names.count((*it)[1].str()), 0u) << path << ": " << line;
                }
            }
        }
    }
    EXPECT_GT(files, 100);
}

}  // namespace

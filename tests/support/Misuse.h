#pragma once

// Every test executable fails a test that misuses the engine (see FailOnMisuse.cpp). A test that
// misuses it on purpose collects the reports instead while a MisuseCapture lives.

#include <string>
#include <vector>

#include "engine/base/Check.h"

namespace testsupport {

// Fails the running test with the misuse line.
void failOnMisuse(const std::string& line);

class MisuseCapture {
  public:
    MisuseCapture() {
        engine::setMisuseHandler([this](const std::string& line) { lines.push_back(line); });
    }
    ~MisuseCapture() { engine::setMisuseHandler(failOnMisuse); }
    MisuseCapture(const MisuseCapture&) = delete;
    MisuseCapture& operator=(const MisuseCapture&) = delete;

    std::vector<std::string> lines;
};

}  // namespace testsupport

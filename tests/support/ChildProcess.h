#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace testsupport {

// A server or tool run by a test: a child process in a process group of its own, reading
// nothing, its standard output and error appended to a log file. The whole group is stopped on
// destruction, and the child is killed by the system if the test process ends first (a crash, a
// kill by the test runner), so no server outlives its test.
class ChildProcess {
  public:
    ChildProcess() = default;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess() { stop(); }

    // Runs `args` (the program looked up on the PATH); `environment` entries ("NAME=value") are
    // added to this process's environment. False when it could not be started.
    bool start(const std::vector<std::string>& args, const std::string& logPath,
               const std::vector<std::string>& environment = {});

    // Stops the child and everything it started (same process group).
    void stop();

    // False once the child has ended (its group may live on until stop()).
    bool running();

  private:
    pid_t pid_ = -1;
    bool exited_ = false;
};

}  // namespace testsupport

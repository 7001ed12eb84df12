/*
 * Starts Xvfb as a child process on the first haveDisplay() call and stops it when the static
 * server object is destroyed. The child sends its display number through a pipe, and later calls
 * return the first outcome.
 */
#include "XServer.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace bench {

namespace {

class XServer {
  public:
    bool start() {
        int pipeFds[2];
        if (pipe(pipeFds) != 0) {
            return false;
        }
        pid_ = fork();
        if (pid_ == 0) {
            close(pipeFds[0]);
            const std::string fd = std::to_string(pipeFds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x1024x24",
                   "-nolisten", "tcp", static_cast<char*>(nullptr));
            // Reached when Xvfb cannot be executed; the parent then reads an empty display and
            // start() fails.
            _exit(127);
        }
        // With this write end open, read() would never see the end of the pipe if the child died.
        close(pipeFds[1]);
        if (pid_ < 0) {
            close(pipeFds[0]);
            return false;
        }
        std::string display;
        char c = 0;
        while (read(pipeFds[0], &c, 1) == 1 && c != '\n') {
            display += c;
        }
        close(pipeFds[0]);
        if (display.empty()) {
            stop();
            return false;
        }
        // A reply of "99" becomes ":99".
        setenv("DISPLAY", (":" + display).c_str(), 1);
        return true;
    }
    void stop() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    }
    ~XServer() { stop(); }

  private:
    pid_t pid_ = -1;
};

}  // namespace

bool haveDisplay() {
    static XServer server;
    static const bool started = server.start();
    return started;
}

}  // namespace bench

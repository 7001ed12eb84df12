/*
 * Starts a program by fork and exec in its own process group and ends that group with SIGKILL.
 * start() first stops an earlier child; running() reaps an ended one without blocking and notes
 * it, so that stop() does not wait for it again.
 */
#include "ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace testsupport {

bool ChildProcess::start(const std::vector<std::string>& args, const std::string& logPath,
                         const std::vector<std::string>& environment) {
    stop();
    // The caller's entries come first, so a lookup that takes the first match prefers them to
    // inherited ones.
    std::vector<std::string> variables = environment;
    for (char** e = environ; *e != nullptr; ++e) {
        variables.emplace_back(*e);
    }
    // Filled only once `variables` is complete, since its growth could move the strings pointed
    // to.
    std::vector<char*> envp;
    for (auto& v : variables) {
        envp.push_back(v.data());
    }
    envp.push_back(nullptr);
    std::vector<char*> argv;
    for (const auto& a : args) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        // Only async-signal-safe calls until the exec.
        setpgid(0, 0);
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) {
            _exit(127);  // the test ended before the line above took effect
        }
        const int input = open("/dev/null", O_RDONLY);
        const int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (input < 0 || log < 0 || dup2(input, 0) < 0 || dup2(log, 1) < 0 || dup2(log, 2) < 0) {
            _exit(127);
        }
        // A descriptor of 0 to 2 is itself a standard stream by now and must stay open.
        for (const int fd : {input, log}) {
            if (fd > 2) {
                close(fd);
            }
        }
        execvpe(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    if (pid < 0) {
        return false;
    }
    setpgid(pid, pid);  // also here, so that stop() reaches the group at once
    pid_ = pid;
    exited_ = false;
    return true;
}

void ChildProcess::stop() {
    if (pid_ <= 0) {
        return;
    }
    // The negative pid addresses the whole group, including processes that outlived the child.
    kill(-pid_, SIGKILL);
    if (!exited_) {
        waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
    exited_ = false;
}

bool ChildProcess::running() {
    if (pid_ > 0 && !exited_ && waitpid(pid_, nullptr, WNOHANG) == pid_) {
        exited_ = true;
    }
    return pid_ > 0 && !exited_;
}

}  // namespace testsupport

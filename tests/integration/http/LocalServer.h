/*
 * Gives a test an HTTP server in a child process and controls it through two files in a temporary
 * directory: one holds the reply to give, the other logs the requests. The constructor spawns the
 * script and reads the port from its standard output, so a test checks ok() before it uses url().
 * The free function at the end complements requests(): the log tells what the server received,
 * answersDelivered() that the client has handled the answers.
 */
#pragma once

// Starts tests/integration/http/server.py on 127.0.0.1 for one test and stops it again.

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include "Ports.h"
#include "RunLoop.h"
#include "TempDir.h"
#include "engine/base/Director.h"
#include "engine/network/HttpClient.h"

extern char** environ;

class LocalServer {
  public:
    LocalServer() {
        // Written before the child starts, so that a reply file is there from its first moment.
        reply(200, "{}");
        const char* script = std::getenv("BZ_TEST_SERVER");
        std::string path = script != nullptr ? script : "server.py";
        int fds[2];
        if (pipe(fds) != 0) {
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The child's standard output becomes the write end of the pipe, which brings the port it
        // prints to fds[0].
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        std::string replyPath = dir_.file("reply.json"), logPath = dir_.file("log.jsonl");
        // The pointers lead into the three strings above, which must stay alive and unchanged
        // until the spawn call returns.
        std::vector<char*> argv = {const_cast<char*>("python3"), path.data(), replyPath.data(),
                                   logPath.data(), nullptr};
        if (posix_spawnp(&pid_, "python3", &actions, nullptr, argv.data(), environ) != 0) {
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        // Without this close the parent would keep the pipe open itself, and the read below would
        // wait forever if the child died before it printed a port.
        close(fds[1]);
        FILE* out = fdopen(fds[0], "r");
        if (out != nullptr && std::fscanf(out, "%d", &port_) != 1) {
            port_ = 0;
        }
        if (out != nullptr) {
            std::fclose(out);
        }
    }
    ~LocalServer() {
        // The check matters: kill() with -1 would signal every process the user may signal.
        // waitpid() then collects the child so that no zombie remains.
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }

    bool ok() const { return pid_ > 0 && port_ > 0; }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

    // Replaces the previous reply. The body passes through c_str(), so it ends at its first zero
    // byte.
    void reply(int status, const std::string& body) {
        rapidjson::Document d;
        d.SetObject();
        d.AddMember("status", status, d.GetAllocator());
        d.AddMember("body", rapidjson::Value(body.c_str(), d.GetAllocator()), d.GetAllocator());
        testsupport::writeFile(dir_.file("reply.json"), toText(d));
    }

    // The requests received so far, one JSON object each (a line still being written is not
    // one yet).
    std::vector<std::string> requests() const {
        std::vector<std::string> lines;
        const std::string text = testsupport::readFile(dir_.file("log.jsonl"));
        std::size_t start = 0;
        // With the text "{}\n{" this collects "{}" and leaves the unfinished "{" for a later call.
        for (std::size_t end = text.find('\n'); end != std::string::npos;
             start = end + 1, end = text.find('\n', start)) {
            lines.push_back(text.substr(start, end - start));
        }
        return lines;
    }

  private:
    static std::string toText(const rapidjson::Document& d);
    // Outlives the child process, because the destructor body stops the child before the members
    // are destroyed.
    testsupport::TempDir dir_;
    // These defaults keep ok() false when the constructor returns early.
    pid_t pid_ = -1;
    int port_ = 0;
};

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

inline std::string LocalServer::toText(const rapidjson::Document& d) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    d.Accept(writer);
    return buffer.GetString();
}

using testsupport::runUntil;

// Turns the main loop until every answer of the HTTP client's requests sent so far has been
// handed to its callback: the client answers in order, so a request to a closed port sent now
// is answered after them.
inline bool answersDelivered() {
    const testsupport::ClosedPort closed;
    // Shared with the callback, which may still run after the wait below has given up and this
    // function has returned. A failed response sets it too, as refusal is the expected answer.
    auto delivered = std::make_shared<bool>(false);
    engine::HttpRequest request;
    request.url = "http://127.0.0.1:" + std::to_string(closed.port()) + "/";
    engine::HttpClient::getInstance()->send(
        std::move(request), [delivered](const engine::HttpResponse&) { *delivered = true; });
    return runUntil([&] { return *delivered; });
}

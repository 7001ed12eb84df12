#pragma once

// Real servers for the network tests, each started on 127.0.0.1 by the test that needs it and
// stopped when the fixture goes away: nginx over a folder, a socket that never answers, and the
// pomelo game server of tests/integration/network/pomelo-peer.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "ChildProcess.h"
#include "Ports.h"
#include "RunLoop.h"
#include "SourceTree.h"
#include "TempDir.h"
#include "engine/base/Director.h"

namespace peers {

using testsupport::canConnect;
using testsupport::freePorts;

using Child = testsupport::ChildProcess;

// What a server on 127.0.0.1:`port` sends back to `request` until it closes the connection
// (at most five seconds); empty when nothing listens there.
inline std::string exchange(int port, const std::string& request) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return "";
    }
    timeval limit{5, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    std::string answer;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
        write(fd, request.data(), request.size()) == static_cast<ssize_t>(request.size())) {
        char buffer[4096];
        ssize_t n = 0;
        while ((n = read(fd, buffer, sizeof(buffer))) > 0) {
            answer.append(buffer, static_cast<std::size_t>(n));
        }
    }
    close(fd);
    return answer;
}

using testsupport::waitFor;

// nginx serving root() on 127.0.0.1, with /echo answering the request's method, content type
// and body (the echo module).
class Nginx {
  public:
    // The port is free a moment before nginx binds it: when nginx cannot listen there (it
    // ends) or another server answers, it starts again on another port.
    Nginx() {
        testsupport::writeFile(dir_.file("root/.keep"), "");
        for (int attempt = 0; attempt < 5 && port_ == 0; ++attempt) {
            const int port = freePorts(1)[0];
            writeConfig(port);
            if (!child_.start({"nginx", "-p", dir_.path(), "-c", dir_.file("nginx.conf")},
                              dir_.file("nginx.log"))) {
                return;
            }
            const auto ours = [&] {
                return exchange(port, "GET /whose HTTP/1.0\r\n\r\n").find(dir_.path()) !=
                       std::string::npos;
            };
            if (waitFor([&] { return ours() || !child_.running(); }, 30) && child_.running()) {
                port_ = port;
            } else {
                child_.stop();
            }
        }
    }

    bool ok() const { return port_ != 0; }
    int port() const { return port_; }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
    // The served folder, ending with "/".
    std::string root() const { return dir_.file("root/"); }
    // The request lines nginx has logged so far.
    std::string accessLog() const { return testsupport::readFile(dir_.file("access.log")); }

  private:
    void writeConfig(int port) {
        const std::string d = dir_.path();
        std::string modules;
        if (access("/usr/lib/nginx/modules/ngx_http_echo_module.so", R_OK) == 0) {
            modules = "load_module /usr/lib/nginx/modules/ngx_http_echo_module.so;\n";
        }
        testsupport::writeFile(
            d + "nginx.conf",
            modules + "daemon off;\nmaster_process off;\nworker_processes 1;\n" + "pid " + d +
                "nginx.pid;\nerror_log " + d + "error.log;\n" +
                "events { worker_connections 512; }\n"
                "http {\n"
                "  access_log " +
                d +
                "access.log;\n"
                "  client_body_temp_path " +
                d +
                "body;\n"
                "  types { application/json json; application/zip zip; text/plain txt; }\n"
                "  server {\n"
                "    listen 127.0.0.1:" +
                std::to_string(port) +
                ";\n"
                "    root " +
                d +
                "root;\n"
                "    location = /created { return 201 '{}'; }\n"
                "    location = /loop { return 302 /loop; }\n"
                "    location = /hop { return 302 /created; }\n"
                "    location = /tofile { return 302 file:///etc/passwd; }\n"
                "    location = /whose { return 200 '" +
                d +
                "'; }\n"
                "    location = /echo {\n"
                "      client_max_body_size 16m;\n"
                "      echo_read_request_body;\n"
                "      echo -n \"$request_method $content_type \";\n"
                "      echo_request_body;\n"
                "    }\n"
                "  }\n"
                "}\n");
    }

    testsupport::TempDir dir_;
    Child child_;
    int port_ = 0;
};

// A TCP port that accepts connections (through the listen backlog) and never answers.
class SilentServer {
  public:
    SilentServer() {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
            listen(fd_, 16) == 0 &&
            getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
            port_ = ntohs(address.sin_port);
        }
    }
    ~SilentServer() { close(fd_); }
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
    int port() const { return port_; }

  private:
    int fd_ = -1;
    int port_ = 0;
};

// A raw TCP server on 127.0.0.1 for answers no real server gives: each connection's request
// head is read, then `answer` writes what it likes on the socket (it may pace its bytes) and
// the connection is closed. Stops when it goes away (connections in progress are cut off).
class ScriptedServer {
  public:
    // (socket, whether the server is stopping): writes the answer.
    using Answer = std::function<void(int fd, const std::function<bool()>& stopping)>;

    explicit ScriptedServer(Answer answer) : answer_(std::move(answer)) {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
            listen(fd_, 16) != 0 ||
            getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            return;
        }
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~ScriptedServer() {
        stopping_ = true;
        shutdown(fd_, SHUT_RDWR);
        if (thread_.joinable()) {
            thread_.join();
        }
        close(fd_);
    }
    ScriptedServer(const ScriptedServer&) = delete;
    ScriptedServer& operator=(const ScriptedServer&) = delete;

    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

    // Writes every byte; false once the client has gone or the server stops.
    static bool send(int fd, const std::string& bytes) {
        std::size_t sent = 0;
        while (sent < bytes.size()) {
            const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) {
                return false;
            }
            sent += static_cast<std::size_t>(n);
        }
        return true;
    }

  private:
    void serve() {
        for (;;) {
            const int client = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) {
                return;  // shut down
            }
            std::string head;
            char buffer[4096];
            while (head.find("\r\n\r\n") == std::string::npos) {
                const ssize_t n = read(client, buffer, sizeof(buffer));
                if (n <= 0) {
                    break;
                }
                head.append(buffer, static_cast<std::size_t>(n));
            }
            answer_(client, [this] { return stopping_.load(); });
            close(client);
        }
    }

    Answer answer_;
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

using testsupport::runUntil;

// The pomelo game server of pomelo-peer/ (its packages pinned by the lock file there). The
// packages are installed once per build tree; the master, the connector and the dispatcher it
// starts all bind 127.0.0.1 on free ports and are stopped together.
class PomeloPeer {
  public:
    struct Options {
        std::string key;                   // the envelope's key
        bool dispatcherOmitsPort = false;  // the dispatcher's answer leaves "port" out
        bool useDict = false;              // the connector's route dictionary, "onTick" in it
    };

    explicit PomeloPeer(const Options& options) {
        const std::string modules = install();
        if (modules.empty()) {
            return;
        }
        namespace fs = std::filesystem;
        const std::string source =
            testsupport::sourceDir() + "tests/integration/network/pomelo-peer/";
        std::error_code ec;
        fs::copy(source + "app.js", dir_.file("app.js"), ec);
        fs::copy(source + "app", dir_.file("app"), fs::copy_options::recursive, ec);
        fs::create_directory_symlink(modules, dir_.file("node_modules"), ec);
        std::vector<std::string> environment = {"BZ_LONGCONN_KEY=" + options.key,
                                                "BZ_PEER_OWNER=" + std::to_string(getpid())};
        if (options.dispatcherOmitsPort) {
            environment.emplace_back("BZ_DISPATCH_NO_PORT=1");
        }
        if (options.useDict) {
            environment.emplace_back("BZ_PEER_USE_DICT=1");
            testsupport::writeFile(dir_.file("config/dictionary.json"), "[\"onTick\"]");
        }
        // The ports are free a moment before the servers bind them: when one cannot listen,
        // or does not say it listens, the whole peer starts again on other ports.
        for (int attempt = 0; attempt < 5 && !ok_; ++attempt) {
            const std::vector<int> ports = freePorts(5);
            writeConfig(ports);
            std::remove(dir_.file("peer.log").c_str());
            if (!child_.start({"node", dir_.file("app.js"), "env=development"},
                              dir_.file("peer.log"), environment)) {
                return;
            }
            // Listening on every port, and the master has seen every server start.
            const auto listening = [&] {
                const std::string text = log();
                return text.find("all servers startup") != std::string::npos &&
                       std::all_of(ports.begin(), ports.end(), [&](int port) {
                           return text.find("peer: listening on " + std::to_string(port) + "\n") !=
                                  std::string::npos;
                       });
            };
            const auto failed = [&] {
                return !child_.running() || log().find("EADDRINUSE") != std::string::npos;
            };
            ok_ = waitFor([&] { return listening() || failed(); }, 30) && !failed() && listening();
            if (!ok_) {
                child_.stop();
            }
        }
    }

    bool ok() const { return ok_; }
    int connectorPort() const { return connector_; }
    int dispatcherPort() const { return dispatcher_; }
    std::string log() const { return testsupport::readFile(dir_.file("peer.log")); }
    // Kills the master and every server it started.
    void stop() { child_.stop(); }

  private:
    // The master, the connector and the dispatcher on `ports`: the master's, each server's own
    // and each server's port for clients.
    void writeConfig(const std::vector<int>& ports) {
        const int master = ports[0], connectorRpc = ports[1], dispatcherRpc = ports[2];
        connector_ = ports[3];
        dispatcher_ = ports[4];
        auto server = [](const std::string& id, int rpc, int client) {
            return "[{\"id\":\"" + id +
                   "\",\"host\":\"127.0.0.1\",\"port\":" + std::to_string(rpc) +
                   ",\"clientHost\":\"127.0.0.1\",\"clientPort\":" + std::to_string(client) +
                   ",\"frontend\":true}]";
        };
        testsupport::writeFile(dir_.file("config/master.json"),
                               "{\"development\":{\"id\":\"master-server-1\",\"host\":"
                               "\"127.0.0.1\",\"port\":" +
                                   std::to_string(master) + "}}");
        testsupport::writeFile(
            dir_.file("config/servers.json"),
            "{\"development\":{\"connector\":" +
                server("connector-server-1", connectorRpc, connector_) + ",\"dispatcher\":" +
                server("dispatcher-server-1", dispatcherRpc, dispatcher_) + "}}");
    }

    // The installed node_modules folder, installing the locked packages on first use; empty
    // when that fails. Parallel tests take turns through a lock file.
    static std::string install() {
        namespace fs = std::filesystem;
        const std::string dir = testsupport::buildDir() + "pomelo-peer/";
        const std::string source =
            testsupport::sourceDir() + "tests/integration/network/pomelo-peer/";
        std::error_code ec;
        fs::create_directories(dir, ec);
        const int lock = open((dir + ".install.lock").c_str(), O_CREAT | O_RDWR, 0644);
        if (lock < 0 || flock(lock, LOCK_EX) != 0) {
            return "";
        }
        std::string modules = dir + "node_modules";
        const bool fresh = testsupport::readFile(dir + "package-lock.json") ==
                           testsupport::readFile(source + "package-lock.json");
        if (!fresh || !fs::exists(modules + "/pomelo/package.json", ec)) {
            fs::copy(source + "package.json", dir + "package.json",
                     fs::copy_options::overwrite_existing, ec);
            fs::copy(source + "package-lock.json", dir + "package-lock.json",
                     fs::copy_options::overwrite_existing, ec);
            if (testsupport::runCommand("cd '" + dir +
                                        "' && npm ci --no-audit --no-fund --loglevel=error "
                                        ">npm.log 2>&1") != 0) {
                modules.clear();
            }
        }
        flock(lock, LOCK_UN);
        close(lock);
        return modules;
    }

    testsupport::TempDir dir_;
    Child child_;
    int connector_ = 0;
    int dispatcher_ = 0;
    bool ok_ = false;
};

}  // namespace peers

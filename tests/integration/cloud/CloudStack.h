#pragma once

// The cloud save service for a test: PostgreSQL, two service processes and nginx on 127.0.0.1,
// started by server/src/stack.js in a temporary folder and stopped with the fixture (the whole
// process group; the test's death ends it too).

#include <sys/stat.h>

#include <string>
#include <vector>

#include "ChildProcess.h"
#include "RunLoop.h"
#include "SourceTree.h"
#include "TempDir.h"

namespace cloudtest {

class CloudStack {
  public:
    // `extra`: flags for stack.js (a benchmark lifts the per-address rate: --rate 10000r/s).
    explicit CloudStack(const std::vector<std::string>& extra = {}) {
        // Others may pass through the folder, so that a PostgreSQL run as another user (under
        // root) keeps its data inside it and goes with it.
        ::chmod(dir_.path().c_str(), 0711);
        // The packages the build installed (server/CMakeLists.txt).
        const char* given = std::getenv("BZ_CLOUD_MODULES");
        const std::string modules =
            given != nullptr ? given : testsupport::buildDir() + "cloud-server/node_modules";
        std::vector<std::string> args = {"node", testsupport::sourceDir() + "server/src/stack.js",
                                         "--dir", dir_.file("stack")};
        args.insert(args.end(), extra.begin(), extra.end());
        if (!child_.start(args, dir_.file("stack.log"), {"NODE_PATH=" + modules})) {
            why_ = "node cannot be started";
            return;
        }
        const std::string mark = "cloud: serving ";
        testsupport::waitFor(
            [&] {
                const std::string log = this->log();
                return log.find(mark) != std::string::npos ||
                       log.find("cannot start") != std::string::npos || !child_.running();
            },
            90);
        const std::string log = this->log();
        const auto at = log.find(mark);
        if (at == std::string::npos) {
            why_ = "the stack did not start: " + log;
            return;
        }
        const auto end = log.find(' ', at + mark.size());
        url_ = log.substr(at + mark.size(), end - at - mark.size());
        ca_ = dir_.file("stack/tls/dev-ca.pem");
    }

    bool ok() const { return !url_.empty(); }
    const std::string& why() const { return why_; }
    const std::string& url() const { return url_; }
    const std::string& caFile() const { return ca_; }
    std::string log() const { return testsupport::readFile(dir_.file("stack.log")); }
    // Every line the service, nginx and PostgreSQL logged.
    std::string serviceLogs() const {
        std::string all;
        testsupport::runCommand("cat '" + dir_.file("stack/logs/") + "'*.log", &all);
        return all;
    }
    void stop() { child_.stop(); }

  private:
    testsupport::TempDir dir_;
    testsupport::ChildProcess child_;
    std::string url_;
    std::string ca_;
    std::string why_;
};

}  // namespace cloudtest

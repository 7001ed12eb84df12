// A game process that runs one resource update and kills itself (SIGKILL, no clean-up of any
// kind) at a chosen step of applying an archive, for the updater tests to look at what such a
// kill leaves behind; with STEP "-" it only runs the update (the memory benchmark measures it).
//
//   updater_kill_child WRITABLE PACKAGED BASE_URL STEP VERSION COUNT
//
// Dies at the COUNT-th time the updater reaches STEP for archive VERSION; otherwise exits with
// 0 when the update completed, 1 when it did not.
//
//   updater_kill_child get URL
//
// sends one GET through the component HTTP client with its default limits and exits with 0
// when the answer was refused as too large (the memory benchmark's 2 GiB answer).
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "RunLoop.h"
#include "component/http/QNHttpClient.h"
#include "component/updater/Updater.h"
#include "component/updater/VersionManager.h"
#include "engine/base/FileUtils.h"
#include "engine/base/UserDefault.h"

namespace {

class Runner : public UpdaterListener {
  public:
    void onVersionChecked(Updater* updater, const VersionUpdateInfo& info) override {
        if (info.state != VersionUpdateInfo::NEW_RES) {
            std::printf("child: nothing to update (%d)\n", info.state);
            done = true;
            return;
        }
        updater->performUpdate();
    }
    void onUpdateState(Updater*, const UpdaterProgress& progress) override {
        if (progress.state == UpdaterProgress::COMPLETE ||
            progress.state == UpdaterProgress::FAILED) {
            std::printf("child: update ended (%d %s)\n", progress.state, progress.message.c_str());
            complete = progress.state == UpdaterProgress::COMPLETE;
            done = true;
        }
    }
    bool done = false;
    bool complete = false;
};

int getTooLarge(const std::string& url) {
    auto* request = new QNHttpRequest();
    request->setRequestType(QNHttpRequest::Type::GET);
    request->setUrl(url);
    request->setTransferTimeout(0);
    request->setStallTimeout(5);
    bool done = false, tooLarge = false;
    request->setResponseCallback([&](QNHttpClient*, QNHttpResponse* response) {
        std::printf("child: %ld, %llu bytes, %s\n", response->getResponseCode(),
                    static_cast<unsigned long long>(response->getBodyBytes()),
                    response->getErrorBuffer().c_str());
        tooLarge = response->getFailure() == engine::HttpOutcome::Failure::TooLarge;
        done = true;
    });
    QNHttpClient::getInstance()->send(request);
    request->release();
    testsupport::runUntil([&] { return done; }, 120);
    std::fflush(stdout);
    std::_Exit(tooLarge ? 0 : 1);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "get") {
        return getTooLarge(argv[2]);
    }
    if (argc != 7) {
        std::fprintf(stderr, "usage: %s WRITABLE PACKAGED BASE_URL STEP VERSION COUNT\n", argv[0]);
        return 2;
    }
    const std::string step = argv[4];
    const int version = std::atoi(argv[5]);
    const int count = std::atoi(argv[6]);
    auto* files = engine::FileUtils::getInstance();
    files->setWritablePath(argv[1]);
    engine::UserDefault::getInstance()->reload();
    files->setSearchPaths({argv[2]});
    VersionManager::getInstance()->init("version.json");
    Updater* updater = Updater::createInstance(argv[3], "res-updates", 5);
    int seen = 0;
    updater->setStepHook([&](const std::string& name, int at) {
        if (name == step && at == version && ++seen == count) {
            std::printf("child: killed at %s %d\n", name.c_str(), at);
            std::fflush(stdout);
            raise(SIGKILL);
        }
    });
    Runner runner;
    updater->setListener(&runner);
    updater->checkVersionState();
    testsupport::runUntil([&] { return runner.done; }, 120);
    // Ends here: the HTTP worker may still be winding down, and nothing else is to be done.
    std::fflush(stdout);
    std::_Exit(runner.complete ? 0 : 1);
}

/*
 * Takes the game from the splash to the building scene and then guards its saving, sound and
 * language. The start is a chain of callbacks: splash, first scene, login or visitor, onInited()
 * for tables and models, then onResourceInited() for the building scene. The auto-save timer, the
 * elevator and the cloud begin only once the tutorial is finished. The timer's id also tells
 * saveNow() whether there is anything to save yet. A cloud save re-enters the chain at
 * reloadModels().
 */
#include "controllers/SystemController.h"

#include "component/ads/AdsRequest.h"
#include "component/bridge/BridgeEvents.h"
#include "component/bridge/NativeInvoker.h"
#include "component/commander/CommanderClient.h"
#include "component/core/ComponentManager.h"
#include "component/core/IDGenerator.h"
#include "component/market/MarketChannelConfMgr.h"
#include "component/pay/Pay.h"
#include "component/stats/StatsCollector.h"
#include "component/usercenter/SplashAgent.h"
#include "configures/Configures.h"
#include "controllers/CloudController.h"
#include "controllers/Controllers.h"
#include "controllers/Screen.h"
#include "controllers/UserController.h"
#include "core/GameClock.h"
#include "core/NotificationManager.h"
#include "core/Texts.h"
#include "core/TimerManager.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/StartupTrace.h"
#include "engine/base/UserDefault.h"
#include "engine/platform/View.h"
#include "engine/scene/Node.h"
#include "engine/scene/Stage.h"
#include "models/AppInfo.h"
#include "models/BuildingInfo.h"
#include "models/ElevatorInfo.h"
#include "models/Models.h"
#include "models/OrderFactoryInfo.h"
#include "models/UserInfo.h"

namespace {

// Null when the audio table is not loaded or has no entry for the effect. The result points into
// the table, so it must not be kept beyond the table's life.
const std::string* audioFile(AudioEffects effect) {
    if (Configures::audios == nullptr) {
        return nullptr;
    }
    auto found = Configures::audios->find(effect);
    return found != Configures::audios->end() ? &found->second : nullptr;
}

void startElevator() {
    if (Models::building != nullptr && Models::building->getElevator() != nullptr) {
        Models::building->getElevator()->startGenerate();
    }
}

}  // namespace

// The observers, the login listener and the timer all hold this pointer, so they are withdrawn
// before the models and tables go.
SystemController::~SystemController() {
    NotificationManager::getInstance()->removeObserver(this);
    // Another object may have become the listener since; only this controller's own registration
    // is taken back.
    if (QN::UserCenter::getInstance()->getListener() == this) {
        QN::UserCenter::getInstance()->setListener(nullptr);
    }
    if (autoSaveTimer != 0) {
        TimerManager::getInstance()->stop(autoSaveTimer);
        autoSaveTimer = 0;
    }
    releaseInitScene();
    Models::clear();
    Configures::clear();
    auto* audio = engine::AudioEngine::getInstance();
    if (Configures::audios != nullptr) {
        for (const auto& entry : *Configures::audios) {
            audio->unloadEffect(entry.second);
        }
    }
    audio->stopBackgroundMusic(false);
}

int SystemController::init() {
    SplashAgent::getInstance()->showSplash([this] { onSplashFinished(); }, kSplashMilliseconds);
    return 0;
}

bool SystemController::hasInitScene() const {
    return screen().hasFirstScene();
}

void SystemController::releaseInitScene() {
    screen().releaseFirstScene();
}

void SystemController::onSplashFinished() {
    if (!screen().showFirstScene([this] { onInitSceneEntered(); })) {
        engine::log("Start: the first scene cannot be created");
    }
}

void SystemController::onInitSceneEntered() {
    // Entering the scene may be reported again; the plugins and the start must run once.
    if (sceneEntered_) {
        return;
    }
    sceneEntered_ = true;
    QN::ComponentManager::getInstance()->initPlugin();
    QN::StatsCollector::getInstance()->setUserInfo(QN::IDGenerator::getDeviceUUID(), QN::GendarMale,
                                                   0, "");
    startGame(false);
}

// With an account service and no visitor's game, the start pauses here: the login's answer comes
// back through onInited(), because this controller is the listener. Otherwise onInited(true) is
// called directly. Once the game has started, a further call does nothing.
void SystemController::startGame(bool visitor) {
    if (inited_) {
        return;
    }
    QN::UserCenter* center = QN::UserCenter::getInstance();
    if (!visitor && center->isSupport()) {
        center->setListener(this);
        center->showLogin();
        return;
    }
    onInited(true);
}

// Both the login's answer and the direct start end here. A failure leaves inited_ unset, so a
// later success can still start the game; loginButtons_ keeps a second failure from adding the
// buttons again. Only the first success does the work below.
void SystemController::onInited(bool success) {
    if (!success) {
        // The player chooses again: the account login or a visitor's game.
        if (screen().hasFirstScene() && !loginButtons_ && !inited_) {
            loginButtons_ = true;
            screen().showLoginButtons();
        }
        return;
    }
    if (inited_) {
        return;
    }
    // Set before the work, so a second success reported meanwhile returns above instead of reading
    // the tables and models twice.
    inited_ = true;
    QN::Pay* pay = QN::Pay::getInstance();
    pay->initChannelName();
    auto* hub = NotificationManager::getInstance();
    // Subscribed only now, with the start under way: until then a trip to the background does not
    // reach saveNow(), and a return does not ask the cloud.
    hub->addObserver<SystemStatus>(
        SystemStatus::EnterForeground,
        [this](SystemStatus const& s, void* sender, void* data) {
            onEnteredForeground(s, sender, data);
        },
        this, nullptr, PriorityLevel3);
    hub->addObserver<SystemStatus>(
        SystemStatus::EnterBackground,
        [this](SystemStatus const& s, void* sender, void* data) {
            onWillEnterBackground(s, sender, data);
        },
        this, nullptr, PriorityLevel3);
    Configures::setPayChannel(Configures::choosePayChannel(
        pay->getChannelName(), QN::MarketChannelConfMgr::getInstance()->getConfig("mi.dianxin")));
    configuresResult_ = Configures::init();
    engine::startup::step("configuration tables read");
    // Has to follow Configures::init(), because the host's words are taken from the tables just
    // read.
    tellHostLanguage();
    if (configuresResult_ != 0) {
        engine::log("Start: the configuration tables reported %d", configuresResult_);
    }
    Models::init();
    engine::startup::step("save read");
    // A state read against broken tables has lost what they could not describe (floors of an
    // unknown kind, for one): writing it would make that loss permanent.
    if (configuresResult_ != 0 || !Configures::brokenTables().empty()) {
        Models::refuseSaves("the game's data could not be read");
    } else {
        Models::refuseSaves("");
    }
    if (Models::building != nullptr) {
        // The level reported is the number of floors: a building with 12 floors reports level 12.
        QN::StatsCollector::getInstance()->setLevel(
            static_cast<int>(Models::building->getFloors().size()));
    }
    startAudio();
    // Queued rather than called, so the login or scene callback that led here has returned before
    // the first scene is replaced and released.
    engine::Director::getInstance()->getScheduler()->performFunctionInMainThread(
        [this] { onResourceInited(); });
}

void SystemController::startAudio() {
    auto* audio = engine::AudioEngine::getInstance();
    const std::string* music = audioFile(AudioEffects::BackgroundMusic);
    if (music != nullptr) {
        audio->preloadBackgroundMusic(*music);
    }
    if (Configures::audios != nullptr) {
        for (const auto& entry : *Configures::audios) {
            audio->preloadEffect(entry.second);
        }
    }
    if (music != nullptr) {
        audio->playBackgroundMusic(*music, true);
        // The music is started even when the player has it switched off, and paused at once, so
        // that switching it on later needs only a resume. Without an app model it keeps playing.
        if (Models::app != nullptr && !Models::app->bgAudio) {
            audio->pauseBackgroundMusic();
        }
    }
}

// Runs at the start and again after each reloadModels(), so whatever is added here must bear a
// second run, as startAutoSaveTimer() does by keeping a timer that is still running.
void SystemController::onResourceInited() {
    const std::string version =
        NativeInvoker::getInstance()->invokeNativeSync(QN::bridge_events::kGameVersion, nullptr);
    // An empty answer from the host leaves the model's own version in place, and that kept version
    // is what the client below is given.
    if (Models::app != nullptr && !version.empty()) {
        Models::app->version = version;
    }
    const std::string kept = Models::app != nullptr ? Models::app->version : version;
    WeakClient::getInstance()->initWithBaseUrl(WeakClient::defaultUrl(), kept);
    const bool guide = Models::user != nullptr && !Models::user->isGuideFinish();
    if (!screen().showBuildingScene(startNotice(), guide)) {
        engine::log("Start: the building scene cannot be created");
        return;
    }
    engine::startup::step("building scene built");
    releaseInitScene();
    if (Models::user != nullptr) {
        Models::user->startStockBasicallyGoods();
        // With the tutorial still open none of the three starts here; guideFinish() starts them
        // when it ends.
        if (Models::user->isGuideFinish()) {
            startAutoSaveTimer();
            startElevator();
            startCloud();
        }
    }
    QN::AdsRequest::getInstance()->init(kAdvertAppKey);
    // Purchases the store approved in an earlier run whose credit never reached the disk.
    if (Controllers::user != nullptr) {
        Controllers::user->restorePurchases();
    }
}

// The flag is set before autoSave(), so the first save is made with the tutorial already marked as
// finished. Were the order reversed, a game ended right after that save could start with the guide
// again.
void SystemController::guideFinish() {
    if (Models::user == nullptr) {
        return;
    }
    Models::user->setGuideFinish(true);
    screen().removeGuide();
    startAutoSaveTimer();
    autoSave();
    startElevator();
    startCloud();
}

// Installs the hooks before check(), whose outcome may need any of them: loading a newer version,
// asking the player or showing a tip. It runs again after a loaded save, which simply replaces the
// hooks.
void SystemController::startCloud() {
    CloudController* cloud = Controllers::cloud;
    if (cloud == nullptr) {
        return;
    }
    CloudController::Hooks hooks;
    // The hooks look the controllers up at the moment of the call instead of capturing this, so a
    // late call after Controllers::clear() finds null and does nothing.
    hooks.load = [](const std::string& bytes) {
        return Controllers::system != nullptr && Controllers::system->loadSaveBytes(bytes);
    };
    hooks.tip = [](const std::string& text) { Screen::current().tip(text); };
    hooks.choose = [](const CloudController::Choice& choice) {
        const bool asked = Screen::current().choose(
            CloudController::choiceText(choice, gameNow()), texts::tr("Cloud"),
            texts::tr("This device"),
            [choice] {
                if (Controllers::cloud != nullptr) {
                    Controllers::cloud->chooseCloud(choice);
                }
            },
            [choice] {
                if (Controllers::cloud != nullptr) {
                    Controllers::cloud->chooseDevice(choice);
                }
            });
        if (!asked && Controllers::cloud != nullptr) {
            Controllers::cloud->chooseDevice(choice);  // nowhere to ask: keep playing this one
        }
    };
    cloud->setHooks(std::move(hooks));
    cloud->check();
}

// Replaces the save file first and the running game afterwards. True means that the bytes are
// written and the reload is queued, not that the new models are in place yet. When the write
// fails, the scene, the models and the auto-save go on untouched.
bool SystemController::loadSaveBytes(const std::string& bytes) {
    if (Models::writeSaveBytes(bytes) != 0) {
        return false;
    }
    // Nothing may write the old models over the new file meanwhile.
    if (autoSaveTimer != 0) {
        TimerManager::getInstance()->stop(autoSaveTimer);
        // With the id at 0, saveNow() returns early too, so going to the background before the
        // reload does not write the old models over the new file either.
        autoSaveTimer = 0;
    }
    engine::Stage::getInstance()->replaceScene(engine::Scene::create());
    // The empty scene takes the stage at the end of the next frame; on the one after, the old
    // scene and its views are gone and the models can be built again.
    auto* scheduler = engine::Director::getInstance()->getScheduler();
    scheduler->performFunctionInMainThread([scheduler] {
        scheduler->performFunctionInMainThread([] {
            if (Controllers::system != nullptr) {
                Controllers::system->reloadModels();
            }
        });
    });
    return true;
}

// Needs a stage without views on the old models, since Models::clear() takes those away.
// onResourceInited() then builds the building scene anew and, for a finished tutorial, restarts
// the auto-save that loadSaveBytes() stopped.
void SystemController::reloadModels() {
    Models::clear();
    Models::init();
    onResourceInited();
}

void SystemController::startAutoSaveTimer() {
    if (autoSaveTimer != 0 && TimerManager::getInstance()->getTimerState(autoSaveTimer) != 0) {
        return;  // one auto-save is enough
    }
    // The id is more than a handle for stopping: while it is 0 or its timer is not running,
    // saveNow() takes the game as not yet worth saving.
    autoSaveTimer = TimerManager::getInstance()->alloc([this](void*) { autoSave(); }, 1, 0,
                                                       TimerManager::kRepeatForever);
}

// A good save ends every failure state: the shown tip, the flag for the return from the background
// and the stored problem. The tip appears once per run of failures: fail, fail, success, fail
// shows two tips, not three.
void SystemController::autoSave() {
    if (Models::save() == 0) {
        saveNoticeShown_ = false;
        awaySaveFailed_ = false;
        engine::UserDefault::getInstance()->deleteValueForKey(kAwaySaveFailedSetting);
        if (Controllers::cloud != nullptr) {
            // The cloud hears only of saves that succeeded, and tick() itself decides whether an
            // upload is due.
            Controllers::cloud->tick();
        }
        return;
    }
    if (!saveNoticeShown_) {
        saveNoticeShown_ = true;
        showTip(formatInfo(255, Configures::getInfo(InfoKeys::SaveFailed).c_str(),
                           Models::lastSaveProblem().c_str()));
    }
}

// False means that a save was tried and failed. Having nothing to save counts as success, so
// during the tutorial mayQuit() lets the window close without a question.
bool SystemController::saveNow() {
    // Before the tutorial ends nothing is saved: its steps start over on the next run.
    if (autoSaveTimer == 0 || TimerManager::getInstance()->getTimerState(autoSaveTimer) == 0) {
        return true;
    }
    if (Models::saveNow() != 0) {
        return false;
    }
    saveNoticeShown_ = false;
    awaySaveFailed_ = false;
    engine::UserDefault::getInstance()->deleteValueForKey(kAwaySaveFailedSetting);
    if (Controllers::cloud != nullptr) {
        // This save is made when the player leaves or returns, so the upload does not wait for the
        // minute that tick() keeps.
        Controllers::cloud->uploadNow();
    }
    return true;
}

// The problem goes into the device settings, because the save file is the very thing that could
// not be written. startNotice() reads it at the next start, and the next successful save deletes
// it.
void SystemController::awaySaveFailed() {
    const std::string problem = Models::lastSaveProblem();
    engine::log("Save: the save on the way out failed (%s); the player is told on return",
                problem.c_str());
    engine::UserDefault::getInstance()->setStringForKey(kAwaySaveFailedSetting, problem);
}

void SystemController::onWillExit() {
    if (Models::user != nullptr) {
        // Stamped before the save, so the file carries the moment of leaving from which the time
        // away is later worked out.
        Models::user->updateLeftTime();
    }
    if (!saveNow()) {
        awaySaveFailed();
    }
}

// True lets the window close. When the save fails, the first call opens the question and returns
// false; a second call while it is open returns true, so the player can still get out by closing
// again. "Keep playing" clears quitAsked_, and the next attempt tries to save afresh.
bool SystemController::mayQuit() {
    if (quitAnyway_ || quitAsked_) {
        return true;  // agreed, or the window closed again while the question is open
    }
    if (Models::user != nullptr) {
        Models::user->updateLeftTime();
    }
    if (saveNow()) {
        return true;
    }
    const std::string text =
        formatInfo(255,
                   texts::tr("The game cannot be saved: %s. Quit anyway? What was not saved is "
                             "lost.")
                       .c_str(),
                   Models::lastSaveProblem().c_str());
    const bool asked = screen().choose(
        text, texts::tr("Quit"), texts::tr("Keep playing"),
        [this] {
            // Set before the close is requested, so a mayQuit() call caused by that request agrees
            // at once instead of asking again.
            quitAnyway_ = true;
            if (engine::View* view = engine::Stage::getInstance()->getView(); view != nullptr) {
                view->requestClose();
            }
        },
        [this] { quitAsked_ = false; });
    quitAsked_ = asked;
    // Nowhere to ask: the game ends, and the next start says the save failed.
    return !asked;
}

// Gives one notice, the gravest first: damaged tables, then a failed save on the way out, then
// whatever loading the save has to say. With damaged tables it returns before reading the stored
// problem, which therefore stays in the settings for a later start.
std::string SystemController::startNotice() {
    const std::vector<std::string>& broken = Configures::brokenTables();
    if (configuresResult_ != 0 || !broken.empty()) {
        std::string names;
        for (const std::string& name : broken) {
            // The separator goes before each name but the first: "a" and "b" become "a, b".
            names += (names.empty() ? "" : ", ") + name;
        }
        return formatInfo(255,
                          texts::tr("The game's data is damaged (%s): nothing is saved until "
                                    "the game is installed again.")
                              .c_str(),
                          names.c_str());
    }
    auto* settings = engine::UserDefault::getInstance();
    const std::string away = settings->getStringForKey(kAwaySaveFailedSetting, "");
    if (!away.empty()) {
        settings->deleteValueForKey(kAwaySaveFailedSetting);  // told once
        return formatInfo(255,
                          texts::tr("The game could not be saved when it was last left (%s): "
                                    "what was played after the save before is lost.")
                              .c_str(),
                          away.c_str());
    }
    return Models::loadNotice();
}

void SystemController::onWillEnterBackground(SystemStatus const&, void*, void*) {
    if (Models::user != nullptr) {
        Models::user->updateLeftTime();
    }
    // A phone may end a background app without warning.
    if (!saveNow()) {
        // The failure is noted twice for two ways back: this flag serves a return in the same run,
        // the stored problem a new start after the system has ended the app.
        awaySaveFailed_ = true;
        awaySaveFailed();
    }
    engine::Director::getInstance()->stopAnimation();
    auto* audio = engine::AudioEngine::getInstance();
    // Pause and resume are both tied to the player's switch: music that is switched off is already
    // paused, and the return must not bring it back.
    if (Models::app != nullptr && Models::app->bgAudio) {
        audio->pauseBackgroundMusic();
    }
    audio->stopAllEffects();
}

void SystemController::onEnteredForeground(SystemStatus const&, void*, void*) {
    engine::Director::getInstance()->startAnimation();
    if (Models::app != nullptr && Models::app->bgAudio) {
        engine::AudioEngine::getInstance()->resumeBackgroundMusic();
    }
    // The time away is applied before the save is tried again, so a save that now succeeds already
    // holds the caught-up floors and orders.
    updateModelsWithLeftTime();
    // The save on the way out failed: the player learns it now, the first moment the game is
    // seen again, unless a save goes through at once.
    if (awaySaveFailed_ && !saveNow()) {
        // saveNow() clears this flag itself when it succeeds; here the save failed again. Marking
        // the notice as shown keeps the next failing autoSave() from repeating the same tip. The
        // stored problem stays until a save succeeds or a start reports it.
        awaySaveFailed_ = false;
        saveNoticeShown_ = true;
        showTip(formatInfo(255, Configures::getInfo(InfoKeys::SaveFailed).c_str(),
                           Models::lastSaveProblem().c_str()));
    }
    if (Controllers::cloud != nullptr) {
        Controllers::cloud->check();
    }
}

void SystemController::updateModelsWithLeftTime() {
    if (Models::user == nullptr) {
        return;
    }
    // The enter time is updated before the gap is read, and the floors and the orders are given
    // the same gap, so both move on by the same number of seconds.
    Models::user->updateEnterTime();
    const int gap = Models::user->getLastLeftSecond();
    if (Models::building != nullptr) {
        Models::building->updateFloorsWithLeftTime(gap);
    }
    if (Models::order != nullptr) {
        Models::order->updateOrderWithLeftTime(gap);
    }
}

void SystemController::playEffect(AudioEffects const& effect) {
    if (Models::app == nullptr || !Models::app->effectAudio) {
        return;
    }
    // An effect without a file in the audio table is silently skipped.
    if (const std::string* file = audioFile(effect)) {
        engine::AudioEngine::getInstance()->playEffect(*file, false, 1.0f, 0.0f, 1.0f);
    }
}

void SystemController::setIsPlayEffectAudio(bool on) {
    if (Models::app == nullptr) {
        return;
    }
    Models::app->setEffectAudio(on);
    // The switch is checked when an effect starts, so the ones already sounding have to be stopped
    // here.
    if (!on) {
        engine::AudioEngine::getInstance()->stopAllEffects();
    }
}

// Pauses rather than stops, which is why switching on can simply resume: startAudio() has started
// the music even for a player who had it off.
void SystemController::setIsBackgroundAudio(bool on) {
    if (Models::app == nullptr) {
        return;
    }
    Models::app->setBgAudio(on);
    auto* audio = engine::AudioEngine::getInstance();
    if (on) {
        audio->resumeBackgroundMusic();
    } else {
        audio->pauseBackgroundMusic();
    }
}

// The current language, or one the game does not have, changes nothing and spares the rebuild.
// After a real change the host needs its words again, because it was given them in the language of
// the start; a new text size does not concern it.
void SystemController::setLanguage(const std::string& code) {
    if (code == texts::language() || !screen().useLanguage(code)) {
        return;
    }
    tellHostLanguage();
    rebuildScreen();
}

void SystemController::setTextSize(int percent) {
    if (!screen().useTextSize(percent)) {
        return;
    }
    rebuildScreen();
}

void SystemController::tellHostLanguage() {
    rapidjson::Document data(rapidjson::kObjectType);
    auto& a = data.GetAllocator();
    // Passing the allocator makes rapidjson copy both name and text into the document, so the
    // strings handed in may be temporary.
    auto put = [&](const char* name, const std::string& text) {
        data.AddMember(rapidjson::Value(name, a), rapidjson::Value(text.c_str(), a), a);
    };
    put("language", texts::language());
    const std::pair<const char*, InfoKeys> words[] = {
        {"quitTitle", InfoKeys::HostQuitTitle},
        {"quitText", InfoKeys::HostQuitText},
        {"yes", InfoKeys::HostYes},
        {"no", InfoKeys::HostNo},
        {"storeTitle", InfoKeys::HostStoreTitle},
        {"storeAsk", InfoKeys::HostStoreAsk},
        {"approve", InfoKeys::HostApprove},
        {"decline", InfoKeys::HostDecline},
        {"never", InfoKeys::HostNever},
        {"advertTitle", InfoKeys::HostAdvertTitle},
        {"advertText", InfoKeys::HostAdvertText},
        {"close", InfoKeys::HostClose},
    };
    for (const auto& [name, key] : words) {
        // A word the tables lack is left out rather than sent empty, so the message may hold fewer
        // entries than the list above.
        if (!Configures::getInfo(key).empty()) {
            put(name, Configures::getInfo(key));
        }
    }
    NativeInvoker::getInstance()->invokeNativeAsync(QN::bridge_events::kHostWords, &data, nullptr);
}

// The guide comes back over the new screen only while the tutorial is unfinished; without a user
// model there is none.
void SystemController::rebuildScreen() {
    screen().rebuildBuildingScene(Models::user != nullptr && !Models::user->isGuideFinish());
}

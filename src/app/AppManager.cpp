/*
 * Brings the game up at launch and passes later application events on. onLaunched settles the view
 * and its design resolution, then initModuls starts the modules, the controllers last. Both read
 * GameOptions::current(), so the parsed options must be set before launch. Afterwards background
 * and foreground go out as notifications, while exit and quit requests go straight to
 * Controllers::system.
 */
#include "app/AppManager.h"

#include "app/GameOptions.h"
#include "controllers/Controllers.h"
#include "controllers/SystemController.h"
#include "core/NotificationManager.h"
#include "core/NotificationStatus.h"
#include "core/Texts.h"
#include "core/TimerManager.h"
#include "engine/base/Log.h"
#include "engine/scene/Stage.h"
#include "engine/ui/Button.h"
#include "views/BoxScreen.h"
#include "views/ResourceManager.h"

AppManager::DesignResolution AppManager::designResolutionFor(engine::Size frame) {
    DesignResolution result;
    // A zero width gives ratio 0 instead of a division by zero, and so ends in the ShowAll branch.
    const float ratio = frame.width > 0 ? frame.height / frame.width : 0.0f;
    if (ratio > kTallRatio) {
        // A 1080 x 1920 frame has ratio 1.78, so its design area is 480 x 853.3, the frame's own
        // shape; a 600 x 900 frame has 1.5 and gets the fixed area below.
        result.size = {kDesignWidth, kDesignWidth * ratio};
        result.policy = engine::ResolutionPolicy::FixedWidth;
    } else {
        result.size = {kDesignWidth, kDesignWidth * kTallRatio};
        result.policy = engine::ResolutionPolicy::ShowAll;
    }
    return result;
}

AppManager* AppManager::getInstance() {
    static auto* instance = new AppManager();
    return instance;
}

void AppManager::onLaunched() {
    auto* stage = engine::Stage::getInstance();
    // A view the host has already set is kept; the options' frame size counts only when one is
    // created here.
    if (stage->getView() == nullptr) {
        const GameOptions& options = GameOptions::current();
        std::unique_ptr<engine::View> view;
        if (!options.headless) {
            view = engine::View::createWindow("Bazaarium", options.frameWidth, options.frameHeight);
        }
        // Still empty if headless was asked for or the window could not be opened.
        if (!view) {
            view = engine::View::createHeadless(options.frameWidth, options.frameHeight);
        }
        stage->setView(std::move(view));
    }
    if (engine::View* view = stage->getView(); view != nullptr) {
        const DesignResolution design = designResolutionFor(view->getFrameSize());
        view->setDesignResolutionSize(design.size.width, design.size.height, design.policy);
    }
    initModuls();
}

void AppManager::initModuls() {
    TimerManager::getInstance()->init();
    NotificationManager::getInstance()->reset();
    ResourceManager* resources = ResourceManager::getInstance();
    resources->useSearchPaths();
    texts::loadShippedTable();
    resources->useLanguage(ResourceManager::startLanguage(GameOptions::current().language));
    resources->useTextSize(ResourceManager::startTextSize());
    // A fingertip's worth on the phone's screen: a smaller button takes touches over this much
    // around its middle.
    engine::ui::Button::setLeastHitSize(kLeastTouchTarget);
    // What the controllers decide is shown on the boxes and scenes of the view layer.
    BoxScreen::install();
    Controllers::init();
}

void AppManager::onEnterBackground() {
    NotificationManager::getInstance()->notify<SystemStatus::EnterBackground>(nullptr, nullptr);
}

void AppManager::onWillExit() {
    if (Controllers::system != nullptr) {
        Controllers::system->onWillExit();
    }
}

bool AppManager::mayQuit() {
    // With no system controller there is nothing to ask, so quitting is allowed.
    return Controllers::system == nullptr || Controllers::system->mayQuit();
}

void AppManager::onEnterForeground() {
    NotificationManager::getInstance()->notify<SystemStatus::EnterForeground>(nullptr, nullptr);
}

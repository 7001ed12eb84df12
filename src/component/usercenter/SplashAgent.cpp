/*
 * Shows up to two full-window pictures in sequence and then calls the caller's continuation.
 * showSplash() puts up the channel's picture and schedules showStartUp(), which puts up the second
 * picture and schedules the continuation; a missing picture skips its step and its wait. Both
 * steps share one timer task name, so at most one is meant to be pending. Separately, the offer
 * wall functions call static Java methods through JNI.
 */
#include "component/usercenter/SplashAgent.h"

#include "component/core/Executors.h"
#include "component/market/MarketChannelConfMgr.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/jni/JniHelper.h"
#include "engine/renderer/Texture.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Stage.h"

namespace {

const char* const kStartUpPicture = "start_up.png";
const char* const kSplashTask = "splashCallback";
constexpr long kStartUpMs = 3000;

}  // namespace

SplashAgent* SplashAgent::getInstance() {
    static SplashAgent* instance = new SplashAgent();
    return instance;
}

void SplashAgent::prefetch() {
    engine::TextureCache::getInstance()->prefetch(kStartUpPicture);
}

void SplashAgent::showPicture(const std::string& file) {
    auto* stage = engine::Stage::getInstance();
    auto* scene = engine::Scene::create();
    auto* picture = engine::Sprite::create(file);
    engine::Size window = stage->getWinSize();
    engine::Size size = picture->getContentSize();
    // Avoids dividing by zero for a picture without a size. The axes scale independently: 640x480
    // in a 1280x720 window gets 2 and 1.5, which fills the window but may distort the picture.
    if (size.width > 0 && size.height > 0) {
        picture->setScale(window.width / size.width, window.height / size.height);
    }
    // Anchor and position are both the origin, so the scaled picture starts at the window's corner
    // instead of being centred on it.
    picture->setAnchorPoint(engine::Vec2{0, 0});
    picture->setPosition(0, 0);
    scene->addChild(picture);
    // At launch there may be no scene to replace yet, and then this one has to start the stage.
    if (stage->getRunningScene() != nullptr) {
        stage->replaceScene(scene);
    } else {
        stage->runWithScene(scene);
    }
}

void SplashAgent::showSplash(std::function<void()> done, long delayMs) {
    std::string splash =
        QN::MarketChannelConfMgr::getInstance()->getConfig("market.channel.splash.img");
    if (!splash.empty()) {
        if (engine::FileUtils::getInstance()->isFileExist(splash)) {
            showPicture(splash);
            TimerExecutor::getInstance()->cancelDelayTask(kSplashTask);
            // The two waits add up: a delayMs of 2000 calls done after about 5000 ms. Capturing
            // this is fine because the singleton is never destroyed.
            TimerExecutor::getInstance()->runDelayTask(
                kSplashTask, [this, done = std::move(done)] { showStartUp(done, 0); }, delayMs);
            return;
        }
        engine::log("splash img can not found: %s", splash.c_str());
    }
    showStartUp(std::move(done), 0);
}

void SplashAgent::showStartUp(std::function<void()> done, long /*unusedDelayMs*/) {
    if (!engine::FileUtils::getInstance()->isFileExist(kStartUpPicture)) {
        engine::log("start up img can not found: %s", kStartUpPicture);
        // Without a picture, done runs synchronously, before this function returns; an empty
        // function is tolerated.
        if (done) {
            done();
        }
        return;
    }
    showPicture(kStartUpPicture);
    // The name is reused from the channel splash's step: cancel it first so the earlier worker
    // is released rather than left behind.
    TimerExecutor::getInstance()->cancelDelayTask(kSplashTask);
    TimerExecutor::getInstance()->runDelayTask(
        kSplashTask,
        [done = std::move(done)] {
            if (done) {
                done();
            }
        },
        kStartUpMs);
}

void OfferWallCommon::refreshPoints() {
    engine::JniHelper::MethodInfo info;
    // When the lookup finds no such class or method, the call is skipped silently.
    if (engine::JniHelper::getStaticMethodInfo(
            info, "com/nimbusforge/towerfair/addons/offerwall/OfferWallCommon", "consumeAllBalance",
            "()V")) {
        info.env->CallStaticVoidMethod(info.classID, info.methodID);
        // A Java exception left pending would disturb later JNI calls on this thread.
        engine::JniHelper::clearException(info.env, "consumeAllBalance");
        info.env->DeleteLocalRef(info.classID);
    }
}

void OfferWallCommon::openWall(const std::string& userId) {
    engine::JniHelper::MethodInfo info;
    if (engine::JniHelper::getStaticMethodInfo(
            info, "com/nimbusforge/towerfair/addons/offerwall/OfferWallCommon", "openWall",
            "(Ljava/lang/String;)V")) {
        jstring id = engine::JniHelper::newString(info.env, userId);
        info.env->CallStaticVoidMethod(info.classID, info.methodID, id);
        engine::JniHelper::clearException(info.env, "openWall");
        // Local references are otherwise freed only when control returns to Java, so they are
        // dropped here explicitly.
        info.env->DeleteLocalRef(id);
        info.env->DeleteLocalRef(info.classID);
    }
}

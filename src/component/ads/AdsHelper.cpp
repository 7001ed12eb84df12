/*
 * Sends advert, update and version requests to the host as bridge events and turns the advert
 * answers into callback results. The base class answers its callbacks before returning; the Java
 * class, which getInstance hands out, replies to advert requests once the host has answered. The
 * caller's data pointer waits inside the pending callback until then, so an object the callback
 * uses through it has to live that long.
 */
#include "component/ads/AdsHelper.h"

#include <rapidjson/document.h>

#include "component/bridge/BridgeEvents.h"
#include "component/bridge/NativeInvoker.h"
#include "component/utils/JsonUtils.h"

namespace QN {

// Created on first use and never deleted, so pending bridge callbacks may keep a plain pointer to
// it.
AdsHelper* AdsHelper::getInstance() {
    static AdsHelper* instance = new AdsJavaStdImpl();
    return instance;
}

// The base class shows nothing: it answers at once, without the caller's data.
void AdsHelper::showAds(AdsCallback callback, void*) {
    if (callback) {
        callback(AdsResultShown, nullptr);
    }
}

void AdsHelper::showPush(AdsCallback callback, void*) {
    if (callback) {
        callback(AdsResultShown, nullptr);
    }
}

void AdsHelper::autoUpdate(AdsCallback callback) {
    if (callback) {
        callback(AdsResultNone, nullptr);
    }
}

void AdsHelper::showVideoAds(AdsCallback callback, void*, bool) {
    if (callback) {
        callback(AdsResultVideoShown, nullptr);
    }
}

void AdsHelper::showVideoInstallAds(AdsCallback callback, void*) {
    if (callback) {
        callback(AdsResultVideoShown, nullptr);
    }
}

void AdsHelper::checkRewards(AdsCallback callback) {
    if (callback) {
        callback(AdsResultNone, nullptr);
    }
}

void AdsHelper::initVersionCode(std::function<void()> done) {
    // Set before `done` runs, because `done` may read the code straight away, as AdsRequest::init
    // does.
    versionCode_ = 100;
    if (done) {
        done();
    }
}

}  // namespace QN

namespace {

// A null `data` means that the request failed or its answer held nothing. It reads as an empty
// text, the same as a missing member.
std::string readString(const rapidjson::Value* data, const char* name) {
    return data != nullptr ? JsonUtils::getString(*data, name, "") : std::string();
}

// Sends `event` with an empty object and reports `shown` when the host says "isSuccess" "true".
void requestAdvert(const char* event, int shown, QN::AdsCallback callback, void* data) {
    rapidjson::Document empty;
    empty.SetObject();
    NativeInvoker::getInstance()->invokeNativeAsync(
        event, &empty,
        [shown, callback = std::move(callback), data](const rapidjson::Value* answer) {
            // A failed request has no "isSuccess" text and so ends as AdsResultNone. A video
            // request passes 5 as `shown`, so its callback gets 5 or 0. The callback is called
            // without a check because both callers have tested it; an empty std::function would
            // throw here.
            callback(readString(answer, "isSuccess") == "true" ? shown : QN::AdsResultNone, data);
        });
}

// Sends `event` and reads the host's verdict, which nobody of the game uses.
void requestQuietly(const char* event) {
    rapidjson::Document empty;
    empty.SetObject();
    NativeInvoker::getInstance()->invokeNativeAsync(event, &empty,
                                                    [](const rapidjson::Value* answer) {
                                                        readString(answer, "isSuccess");
                                                        readString(answer, "msg");
                                                        readString(answer, "extMsg");
                                                    });
}

}  // namespace

// Without a callback no event is sent, so no advert is requested either.
void AdsJavaStdImpl::showAds(QN::AdsCallback callback, void* data) {
    if (callback) {
        requestAdvert(QN::bridge_events::kShowAds, QN::AdsResultShown, std::move(callback), data);
    }
}

// A push advert has no event of its own: it goes out as showAds and reports the same results.
void AdsJavaStdImpl::showPush(QN::AdsCallback callback, void* data) {
    showAds(std::move(callback), data);
}

void AdsJavaStdImpl::showVideoAds(QN::AdsCallback callback, void* data, bool /*flag*/) {
    if (callback) {
        requestAdvert(QN::bridge_events::kShowVideoAds, QN::AdsResultVideoWatched,
                      std::move(callback), data);
    }
}

void AdsJavaStdImpl::showVideoInstallAds(QN::AdsCallback callback, void* data) {
    showVideoAds(std::move(callback), data, false);
}

// The callback only decides whether the event is sent; it is not called with the host's answer.
void AdsJavaStdImpl::autoUpdate(QN::AdsCallback callback) {
    if (callback) {
        requestQuietly(QN::bridge_events::kAutoUpdate);
    }
}

void AdsJavaStdImpl::checkRewards(QN::AdsCallback callback) {
    if (callback) {
        requestQuietly(QN::bridge_events::kCheckRewards);
    }
}

void AdsJavaStdImpl::downloadApk() {
    rapidjson::Document empty;
    empty.SetObject();
    // The empty lambda still counts as a callback, so the request takes an invoke id of its own.
    // With a null callback it would carry the id of an earlier request.
    NativeInvoker::getInstance()->invokeNativeAsync(QN::bridge_events::kDownloadApk, &empty,
                                                    [](const rapidjson::Value*) {});
}

// `done` runs when the answer arrives, not before this returns. A failed answer runs it too, with
// 10000 as the version code, so start-up work waiting on it still goes ahead.
void AdsJavaStdImpl::initVersionCode(std::function<void()> done) {
    NativeInvoker::getInstance()->invokeNativeAsync(
        QN::bridge_events::kGetCode, nullptr,
        [this, done = std::move(done)](const rapidjson::Value* answer) {
            versionCode_ =
                answer != nullptr ? JsonUtils::getInt(*answer, "versionCode", 10000) : 10000;
            if (done) {
                done();
            }
        });
}

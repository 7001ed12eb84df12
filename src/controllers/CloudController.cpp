/*
 * Keeps a copy of the save in the cloud and brings a newer one back. tick and uploadNow feed
 * upload, which makes an account if needed and sends only changed bytes; check downloads a newer
 * version and loads it, or leaves the choice to the player when this device changed too. busy_
 * keeps uploads and checks from overlapping, choosing_ stops both during a choice, and the device
 * settings hold the credentials and the last seen version. Answers arrive in callbacks, so each
 * first tests that the controller still exists.
 */
#include "controllers/CloudController.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>

#include "component/core/Settings.h"
#include "core/GameClock.h"
#include "core/Texts.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/UserDefault.h"
#include "models/BuildingInfo.h"
#include "models/Models.h"
#include "models/UserInfo.h"

namespace {

using Kind = QN::CloudResult::Kind;

// Device settings (UserDefault.json), never the save.
constexpr const char* kOn = "cloud_on";
constexpr const char* kAccount = "cloud_account";
constexpr const char* kDevice = "cloud_device";
constexpr const char* kSecret = "cloud_secret";
// The last cloud version this device saw and the SHA-256 of its bytes. The version is the base for
// the next upload, and the hash tells whether the local save has changed since.
constexpr const char* kSeen = "cloud_seen";
constexpr const char* kSeenSha = "cloud_seen_sha";
// Game-clock seconds of the last upload; 0 or absent means none yet.
constexpr const char* kLastUpload = "cloud_last_upload";
constexpr const char* kUrl = "cloud_url";
constexpr const char* kCa = "cloud_ca";

engine::UserDefault& settings() {
    return *engine::UserDefault::getInstance();
}

// The player's language's wording of an English printf format, filled in.
std::string say(const char* english, ...) {
    // Output longer than 511 bytes is cut, and vsnprintf still ends it with a null. A translation
    // must keep the conversions of the English format in the same order, since the arguments
    // follow the English text.
    char text[512];
    va_list arguments;
    va_start(arguments, english);
    std::vsnprintf(text, sizeof text, texts::tr(english).c_str(), arguments);
    va_end(arguments);
    return text;
}

// Rounds down to whole units: 59 gives now, 119 gives 1 minute, 7300 gives 2 hours. A negative
// age, as after the clock was set back, also reads as now.
std::string ago(long long seconds) {
    const int minutes = static_cast<int>(seconds / 60);
    const int hours = static_cast<int>(seconds / 3600);
    const int days = static_cast<int>(seconds / 86400);
    if (seconds < 60) {
        return texts::tr("now");
    }
    if (seconds < 3600) {
        return minutes == 1 ? texts::tr("1 minute ago") : say("%d minutes ago", minutes);
    }
    if (seconds < 86400) {
        return hours == 1 ? texts::tr("1 hour ago") : say("%d hours ago", hours);
    }
    return days == 1 ? texts::tr("1 day ago") : say("%d days ago", days);
}

std::string reasonOf(const QN::CloudResult& result) {
    switch (result.kind) {
        case Kind::Offline:
            return texts::tr("the cloud cannot be reached");
        case Kind::NotFound:
            return texts::tr("that code is not valid");
        case Kind::Limited:
            return texts::tr("too many tries, wait a few minutes");
        case Kind::Unauthorized:
            return texts::tr("this device is no longer linked");
        case Kind::TooLarge:
            return texts::tr("the save is too large for the cloud");
        default:
            return texts::tr("the cloud refused it");
    }
}

}  // namespace

// The flag lives as long as the controller. Callbacks keep a weak_ptr to it beside the raw this
// and return when it has expired, before they touch a member.
CloudController::CloudController() : alive_(std::make_shared<bool>(true)) {}

CloudController::~CloudController() = default;

// Reuses the client until the address or CA file in the settings changes, then replaces it. Ask
// for it at each request and do not keep the reference, which a replacement would leave dangling.
QN::CloudClient& CloudController::client() {
    const std::string url = settings().getStringForKey(kUrl, QN::settings::cloudBaseUrl());
    const std::string ca = settings().getStringForKey(kCa, "");
    if (!client_ || client_->config().baseUrl != url || client_->config().caFile != ca) {
        client_ = std::make_unique<QN::CloudClient>(QN::CloudClient::Config{url, ca});
    }
    return *client_;
}

bool CloudController::isOn() const {
    return settings().getIntegerForKey(kOn, 0) != 0;
}

void CloudController::setOn(bool on) {
    // Written before the calls below, because check and upload return at once while the cloud is
    // off.
    settings().setIntegerForKey(kOn, on ? 1 : 0);
    failures_ = 0;
    retryAt_ = 0;
    offline_ = false;
    if (on) {
        // The first upload makes the account; a linked device first looks for a newer tower.
        if (isLinked()) {
            check();
        } else {
            uploadNow();
        }
    }
}

// The order is a priority: a retry in flight after a failure has both offline_ and busy_ set, and
// shows as Offline until a successful answer resets offline_.
CloudController::Phase CloudController::phase() const {
    if (!isOn()) {
        return Phase::Off;
    }
    if (choosing_) {
        return Phase::Choosing;
    }
    if (offline_) {
        return Phase::Offline;
    }
    return busy_ ? Phase::Busy : Phase::Idle;
}

std::string CloudController::statusText() const {
    const long long last = settings().getIntegerForKey(kLastUpload, 0);
    const std::string lastText = last > 0 ? say("last upload %s", ago(gameNow() - last).c_str())
                                          : texts::tr("nothing uploaded yet");
    switch (phase()) {
        case Phase::Off:
            return texts::tr("Off");
        case Phase::Offline:
            return say("Offline, trying again; %s", lastText.c_str());
        case Phase::Choosing:
            return texts::tr("Waiting for your choice");
        case Phase::Busy:
            return say("Talking to the cloud; %s", lastText.c_str());
        case Phase::Idle:
            break;
    }
    return say("On; %s", lastText.c_str());
}

QN::CloudCredentials CloudController::credentials() const {
    return QN::CloudCredentials{settings().getStringForKey(kAccount),
                                settings().getStringForKey(kDevice),
                                settings().getStringForKey(kSecret)};
}

void CloudController::storeCredentials(const QN::CloudCredentials& who) {
    settings().setStringForKey(kAccount, who.account);
    settings().setStringForKey(kDevice, who.device);
    settings().setStringForKey(kSecret, who.secret);
}

// The seen version and hash go too, since they describe the account that is being left.
void CloudController::forgetCredentials() {
    for (const char* key : {kAccount, kDevice, kSecret, kSeen, kSeenSha}) {
        settings().deleteValueForKey(key);
    }
}

void CloudController::seen(int version, const std::string& sha) {
    settings().setIntegerForKey(kSeen, version);
    settings().setStringForKey(kSeenSha, sha);
}

void CloudController::tip(const std::string& text) const {
    if (hooks_.tip) {
        hooks_.tip(text);
    }
}

QN::CloudSummary CloudController::currentSummary() {
    QN::CloudSummary summary;
    if (Models::building != nullptr) {
        summary.level = static_cast<long long>(Models::building->getFloors().size());
    }
    if (Models::user != nullptr) {
        summary.coins = Models::user->getCoin();
        summary.diamonds = Models::user->getDiamond();
    }
    summary.time = gameNow();
    return summary;
}

std::string CloudController::describe(const QN::CloudSummary& summary, long long now) {
    return say("level %d, %s", static_cast<int>(summary.level), ago(now - summary.time).c_str());
}

std::string CloudController::choiceText(const Choice& choice, long long now) {
    return say("Cloud: %s\nThis device: %s\nWhich tower do you keep?",
               describe(choice.cloud.summary, now).c_str(), describe(choice.local, now).c_str());
}

// Returns the file's exact bytes, so that their hash can be compared with the stored one; an empty
// result means no readable save. The parsed document serves only as the test and is freed here,
// after an error as well.
std::string CloudController::localSaveBytes() {
    rapidjson::Document* document = nullptr;
    std::string bytes;
    const int error = Models::readSaveFile(document, Models::kSaveFile, bytes);
    delete document;
    // Only a save that reads as one goes to the cloud.
    return error == 0 ? bytes : std::string();
}

// Writes a copy into the writable folder under a name such as BazaariumSave.set-aside-cloud-v7-
// followed by the UTC time. Returns the name, or an empty string when writing fails. The stamp
// ends at seconds, so two copies of one kind within the same second share a name.
std::string CloudController::setAside(const std::string& bytes, const std::string& what) {
    const std::time_t now = static_cast<std::time_t>(gameNow());
    std::tm utc{};
    gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
    const std::string name = std::string("BazaariumSave.set-aside-") + what + "-" + stamp;
    const std::string path = engine::FileUtils::getInstance()->getWritablePath() + name;
    if (!engine::FileUtils::getInstance()->writeStringToFile(bytes, path)) {
        engine::log("Cloud: %s cannot be written", name.c_str());
        return "";
    }
    return name;
}

void CloudController::tick() {
    upload(false);
}

// Skips the retry pause and the upload interval that hold back tick, but being off, busy, in an
// open choice or unchanged still stops it.
void CloudController::uploadNow() {
    upload(true);
}

void CloudController::upload(bool forced) {
    if (!isOn() || busy_ || choosing_) {
        return;
    }
    const long long now = gameNow();
    if (!forced && now < retryAt_) {
        return;
    }
    // A recent upload holds back routine ones for kUploadInterval; last is 0 before the first,
    // which therefore does not wait.
    const long long last = settings().getIntegerForKey(kLastUpload, 0);
    if (!forced && last > 0 && now - last < kUploadInterval) {
        return;
    }
    const std::string bytes = localSaveBytes();
    if (bytes.empty()) {
        return;
    }
    const std::string sha = QN::CloudClient::sha256Hex(bytes);
    if (sha == settings().getStringForKey(kSeenSha)) {
        return;  // the cloud already holds these bytes
    }
    if (!isLinked()) {
        // busy_ covers the account request, so that another tick cannot make a second account. The
        // bytes captured here are the ones sent afterwards, even if the save file changes
        // meanwhile.
        busy_ = true;
        client().createAccount([this, alive = std::weak_ptr<bool>(alive_), bytes, sha](
                                   const QN::CloudResult& result, const QN::CloudCredentials& who) {
            if (alive.expired()) {
                return;
            }
            busy_ = false;
            if (!result.ok()) {
                failed(result, "making the account");
                return;
            }
            storeCredentials(who);
            seen(0, "");
            engine::log("Cloud: account made for this device");
            sendUpload(bytes, sha);
        });
        return;
    }
    sendUpload(bytes, sha);
}

void CloudController::sendUpload(const std::string& bytes, const std::string& sha) {
    // The same bytes again after an answer that never came: the same id, so no second version.
    if (sha != pendingSha_) {
        pendingSha_ = sha;
        pendingId_ = QN::CloudClient::newUploadId();
    }
    busy_ = true;
    // The base tells the cloud which version this device last saw; if another device has uploaded
    // since, the answer is Conflict.
    const int basedOn = settings().getIntegerForKey(kSeen, 0);
    client().upload(credentials(), bytes, basedOn, currentSummary(), pendingId_,
                    [this, alive = std::weak_ptr<bool>(alive_), sha](const QN::CloudResult& result,
                                                                     const int& version) {
                        if (alive.expired()) {
                            return;
                        }
                        // Must be cleared before check, which does nothing while a request is
                        // running.
                        busy_ = false;
                        if (result.kind == Kind::Conflict) {
                            // Another device uploaded since: the player decides.
                            check();
                            return;
                        }
                        if (!result.ok()) {
                            failed(result, "uploading");
                            return;
                        }
                        // These bytes have arrived, so their upload id is used up; after a failure
                        // it is kept for the repeat.
                        pendingSha_.clear();
                        seen(version, sha);
                        settings().setIntegerForKey(kLastUpload, static_cast<int>(gameNow()));
                        failures_ = 0;
                        offline_ = false;
                        engine::log("Cloud: version %d uploaded", version);
                    });
}

// Unauthorized is final: the credentials go and the cloud is turned off, with no retry. Other
// failures set a growing pause, which routine uploads respect.
void CloudController::failed(const QN::CloudResult& result, const char* what) {
    if (result.kind == Kind::Unauthorized) {
        forgetCredentials();
        settings().setIntegerForKey(kOn, 0);
        offline_ = false;
        engine::log("Cloud: this device is no longer linked (%s)", what);
        tip(texts::tr("This device was unlinked from its cloud save. Cloud save is off."));
        return;
    }
    offline_ = true;
    // failures_ is still the count before this failure, so the pauses are 1, 2, 4, 8 times
    // kFirstRetry and so on. The shift stops at 8, a factor of 256, and kLongestRetry caps the
    // result.
    const long long pause = std::min(kLongestRetry, kFirstRetry << std::min(failures_, 8));
    ++failures_;
    retryAt_ = gameNow() + pause;
    engine::log("Cloud: %s failed (%ld %s), again in %lld s", what, result.status,
                result.kind == Kind::Offline ? "no answer" : "refused", pause);
}

void CloudController::check() {
    if (!isOn() || !isLinked() || busy_ || choosing_) {
        return;
    }
    // Whether this device changed since it last saw the cloud is judged by the save as it is
    // now: the saves written while the answer travels are the game's own ticks.
    const std::string local = localSaveBytes();
    // Without a readable save there is no local tower to weigh, so the device counts as unchanged
    // and a newer cloud tower loads without a question.
    const bool changedHere =
        !local.empty() && QN::CloudClient::sha256Hex(local) != settings().getStringForKey(kSeenSha);
    busy_ = true;
    client().state(
        credentials(), [this, alive = std::weak_ptr<bool>(alive_), changedHere](
                           const QN::CloudResult& result, const QN::CloudAccountState& state) {
            if (alive.expired()) {
                return;
            }
            busy_ = false;
            if (!result.ok()) {
                failed(result, "asking for the newest version");
                return;
            }
            offline_ = false;
            failures_ = 0;
            const int seenVersion = settings().getIntegerForKey(kSeen, 0);
            // With version 5 seen, an answer of 5 leads to the routine upload and 6 to the
            // download.
            if (state.version <= seenVersion) {
                upload(false);  // nothing newer: this device's changes go up in their turn
                return;
            }
            busy_ = true;
            client().download(
                credentials(), false,
                [this, alive, changedHere](const QN::CloudResult& got, const QN::CloudSave& save) {
                    if (alive.expired()) {
                        return;
                    }
                    busy_ = false;
                    if (!got.ok()) {
                        failed(got, "downloading");
                        return;
                    }
                    if (!changedHere) {
                        loadCloud(save, say("Your tower from the cloud is loaded (%s).",
                                            describe(save.summary, gameNow()).c_str()));
                        return;
                    }
                    // The local bytes are read again, because the game may have saved during the
                    // two requests and the player chooses about the tower as it is now.
                    Choice choice{save, localSaveBytes(), currentSummary()};
                    // Set before the hook, which may answer at once. chooseDevice or chooseCloud
                    // clears it, and until then uploads and checks stand still.
                    choosing_ = true;
                    if (hooks_.choose) {
                        hooks_.choose(choice);
                    }
                });
        });
}

void CloudController::loadCloud(const QN::CloudSave& save, const std::string& tipText) {
    // The version is recorded as seen only after the load hook accepts the bytes; a refusal leaves
    // the stored version as it was and shows no tip.
    if (!hooks_.load || !hooks_.load(save.bytes)) {
        engine::log("Cloud: version %d could not be loaded", save.version);
        return;
    }
    seen(save.version, QN::CloudClient::sha256Hex(save.bytes));
    engine::log("Cloud: version %d loaded", save.version);
    tip(tipText);
}

void CloudController::chooseDevice(const Choice& choice) {
    // Has to be cleared first, since uploadNow returns while a choice is open.
    choosing_ = false;
    // The cloud's copy stays there as the version before, and here as a file.
    setAside(choice.cloud.bytes, "cloud-v" + std::to_string(choice.cloud.version));
    // Marks the cloud's version as seen, so that the upload is based on it. With cloud version 7
    // the device's save goes up on base 7, and its different hash keeps upload from skipping it.
    seen(choice.cloud.version, QN::CloudClient::sha256Hex(choice.cloud.bytes));
    uploadNow();
}

void CloudController::chooseCloud(const Choice& choice) {
    choosing_ = false;
    setAside(choice.localBytes, "device");
    // This device's copy goes up first, so the cloud keeps it as the version before the
    // chosen one; then the chosen copy goes up on top and is loaded here.
    const QN::CloudSave cloud = choice.cloud;
    const std::string cloudSha = QN::CloudClient::sha256Hex(cloud.bytes);
    // Stays set across both uploads and is cleared in loaded, so no tick can upload between them.
    busy_ = true;
    auto alive = std::weak_ptr<bool>(alive_);
    client().upload(
        credentials(), choice.localBytes, cloud.version, choice.local,
        QN::CloudClient::newUploadId(),
        [this, alive, cloud, cloudSha](const QN::CloudResult& first, const int& version) {
            if (alive.expired()) {
                return;
            }
            const int base = first.ok() ? version : cloud.version;
            auto loaded = [this, cloud, cloudSha](int at) {
                busy_ = false;
                settings().setIntegerForKey(kLastUpload, static_cast<int>(gameNow()));
                loadCloud(cloud, texts::tr("Your tower from the cloud is loaded; this device's "
                                           "game is kept beside it."));
                // loadCloud has stored the number the copy was downloaded with, which is out of
                // date once the copy went up again. If it came as version 7, the device's copy
                // became 8 and the chosen one 9, this line replaces 7 by 9; otherwise the next
                // check would take 9 for news and download it.
                seen(at, cloudSha);
            };
            if (!first.ok()) {
                failed(first, "keeping this device's copy");
                loaded(cloud.version);
                return;
            }
            client().upload(
                credentials(), cloud.bytes, base, cloud.summary, QN::CloudClient::newUploadId(),
                [this, alive, loaded, base](const QN::CloudResult& second, const int& top) {
                    if (alive.expired()) {
                        return;
                    }
                    if (!second.ok()) {
                        failed(second, "putting the chosen copy on top");
                    }
                    loaded(second.ok() ? top : base);
                });
        });
}

// Calls done with true and the code, or with false and a reason for the player. If the controller
// is gone by then, done is not called.
void CloudController::requestLinkCode(std::function<void(bool, const std::string&)> done) {
    auto ask = [this, done, alive = std::weak_ptr<bool>(alive_)] {
        client().createLinkCode(
            credentials(), [done, alive](const QN::CloudResult& result, const std::string& code) {
                if (alive.expired()) {
                    return;
                }
                done(result.ok(), result.ok() ? code : reasonOf(result));
            });
    };
    if (isLinked()) {
        ask();
        return;
    }
    // A device without an account makes one first (its tower goes up with the next upload).
    client().createAccount([this, ask, done, alive = std::weak_ptr<bool>(alive_)](
                               const QN::CloudResult& result, const QN::CloudCredentials& who) {
        if (alive.expired()) {
            return;
        }
        if (!result.ok()) {
            done(false, reasonOf(result));
            return;
        }
        // Stored before ask runs, which reads the credentials from the settings.
        storeCredentials(who);
        seen(0, "");
        settings().setIntegerForKey(kOn, 1);
        ask();
    });
}

// Redeeming the code replaces this device's credentials, and then the account's tower is fetched.
// done reports the link, not the download: it gets true once the code is accepted, even if no
// tower could be fetched.
void CloudController::enterLinkCode(const std::string& code,
                                    std::function<void(bool, const std::string&)> done) {
    client().redeemLinkCode(code, [this, done, alive = std::weak_ptr<bool>(alive_)](
                                      const QN::CloudResult& result,
                                      const QN::CloudCredentials& who) {
        if (alive.expired()) {
            return;
        }
        if (!result.ok()) {
            done(false, reasonOf(result));
            return;
        }
        storeCredentials(who);
        settings().setIntegerForKey(kOn, 1);
        failures_ = 0;
        offline_ = false;
        client().download(
            who, false, [this, done, alive](const QN::CloudResult& got, const QN::CloudSave& save) {
                if (alive.expired()) {
                    return;
                }
                if (got.kind == Kind::NotFound) {
                    seen(0, "");  // the account has no save yet: this device's goes up
                    done(true, "");
                    uploadNow();
                    return;
                }
                if (!got.ok()) {
                    // With 0 as the seen version, any higher number counts as newer for check.
                    seen(0, "");
                    done(true, "");  // linked; the newest version comes with the next check
                    return;
                }
                const std::string local = localSaveBytes();
                // Linking loads the cloud's tower without offering a choice, so the local save is
                // first copied to a file of its own.
                if (!local.empty()) {
                    setAside(local, "device");
                }
                loadCloud(save, texts::tr("Linked: your tower from the cloud is loaded."));
                done(true, "");
            });
    });
}

void CloudController::unlinkOthers(std::function<void(bool, const std::string&)> done) {
    if (!isLinked()) {
        done(false, texts::tr("this device is not linked"));
        return;
    }
    client().unlinkOthers(credentials(),
                          [this, done, alive = std::weak_ptr<bool>(alive_)](
                              const QN::CloudResult& result, const QN::CloudCredentials& who) {
                              if (alive.expired()) {
                                  return;
                              }
                              if (!result.ok()) {
                                  // Only a lost link goes through failed, which forgets the
                                  // credentials; other errors are reported without starting the
                                  // retry pause.
                                  if (result.kind == Kind::Unauthorized) {
                                      failed(result, "unlinking");
                                  }
                                  done(false, reasonOf(result));
                                  return;
                              }
                              // The answer brings new credentials for this device, and later
                              // requests read them from the settings.
                              storeCredentials(who);
                              done(true, "");
                          });
}

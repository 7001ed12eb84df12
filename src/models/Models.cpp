/*
 * Owns the game's five models and moves them between memory and an enciphered JSON save with a
 * backup. Loading goes from init() through deciphering, parsing and a check of the core members to
 * initWithDocument(), falling back from the main file to the backup and then to the default state.
 * Saving goes from save(), which skips unchanged models, to saveNow(), which builds the text,
 * enciphers it and hands it to the SaveStore. The store's main state, set while loading or just
 * before a write, tells whether the present main file is a readable save. The dirty flags are
 * cleared only after a flushed write, so a failed save is tried again by the next call.
 */
#include "models/Models.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <initializer_list>
#include <vector>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "component/core/Settings.h"
#include "component/crypto/ConfigLoader.h"
#include "component/crypto/DESCrypto.h"
#include "core/GameClock.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Json.h"
#include "engine/base/Log.h"
#include "models/AppInfo.h"
#include "models/BuildingInfo.h"
#include "models/OrderFactoryInfo.h"
#include "models/PurchaseLedger.h"
#include "models/SaveStore.h"
#include "models/UserInfo.h"

// These pointers own their models. initWithDocument() makes all five and clear() deletes them, so
// a pointer kept by a caller is dead after the next load.
AppInfo* Models::app = nullptr;
UserInfo* Models::user = nullptr;
BuildingInfo* Models::building = nullptr;
OrderFactoryInfo* Models::order = nullptr;
PurchaseLedger* Models::purchases = nullptr;

namespace {

// The first size of the memory a save is built in; it grows to the largest save.
constexpr std::size_t kSavePoolBytes = 64 * 1024;

// Counts the save() calls skipped in a row; a flushed save sets it back to 0.
int skipCounter = 0;
std::string loadNoticeText;
// The text is the switch itself: while it is not empty, nothing is written.
std::string refusalReason;
// The last failure of saveNow(), reset by its next successful write. writeSaveBytes() leaves it
// alone.
SaveStore::Result lastFailure;
std::function<void(const std::vector<std::string>&)> savedListener;

SaveStore& store() {
    static SaveStore instance(Models::kSaveFile, Models::kBackupFile);
    return instance;
}

// The store, pointed at the writable directory of the moment.
SaveStore& currentStore() {
    store().setDirectory(engine::FileUtils::getInstance()->getWritablePath());
    return store();
}

// The DES key: the first 8 bytes of the key text, zero-filled when it is shorter.
std::vector<unsigned char> desKey(const std::string& key) {
    std::vector<unsigned char> bytes(8, 0);
    for (std::size_t i = 0; i < bytes.size() && i < key.size(); ++i) {
        bytes[i] = static_cast<unsigned char>(key[i]);
    }
    return bytes;
}

const rapidjson::Value& memberOrEmpty(const rapidjson::Value& document, const char* name) {
    static const rapidjson::Value empty(rapidjson::kObjectType);
    if (!document.IsObject()) {
        return empty;
    }
    auto found = document.FindMember(name);
    return found != document.MemberEnd() ? found->value : empty;
}

}  // namespace

int Models::skipCount() {
    return skipCounter;
}

void Models::resetSkipCount() {
    skipCounter = 0;
}

std::string Models::encipherSave(const std::string& text) {
    return encipherSave(text, QN::settings::saveKey());
}

std::string Models::encipherSave(const std::string& text, const std::string& key) {
    const std::vector<unsigned char> keyBytes = desKey(key);
    // The cipher needs up to one block more than the text; the rest is headroom.
    std::vector<unsigned char> output(text.size() + 128);
    int outputSize = 0;
    DESCrypto::encode(keyBytes.data(), reinterpret_cast<const unsigned char*>(text.data()),
                      static_cast<int>(text.size()), output.data(), outputSize);
    // The size is given explicitly because cipher bytes may contain zeros, which would cut a
    // string built from the pointer alone.
    return std::string(reinterpret_cast<const char*>(output.data()),
                       static_cast<std::size_t>(outputSize));
}

bool Models::decipherSave(const std::string& bytes, std::string& text) {
    return decipherSave(bytes, text, QN::settings::saveKey());
}

// The text is emptied first, so every failure leaves it empty. True means only that the cipher
// accepted the bytes; whether they are a save is for parseSaveBytes() to find out.
bool Models::decipherSave(const std::string& bytes, std::string& text, const std::string& key) {
    text.clear();
    if (bytes.empty()) {
        return false;
    }
    const std::vector<unsigned char> keyBytes = desKey(key);
    std::vector<unsigned char> output(bytes.size() + 1, 0);
    int outputSize = 0;
    const int ok =
        DESCrypto::decode(keyBytes.data(), reinterpret_cast<const unsigned char*>(bytes.data()),
                          static_cast<int>(bytes.size()), output.data(), outputSize, true);
    // Deciphered text is never longer than its input, so for 16 bytes a size of -1 or 17 is
    // refused before it can be used as a length.
    if (ok == 0 || outputSize < 0 || static_cast<std::size_t>(outputSize) > bytes.size()) {
        return false;
    }
    text.assign(reinterpret_cast<const char*>(output.data()), static_cast<std::size_t>(outputSize));
    return true;
}

// For callers that need no reason: `document` is null after any failure, otherwise a new object
// the caller must delete.
void Models::parseLocalSave(rapidjson::Document*& document, const char* name) {
    std::string bytes;
    readSaveFile(document, name, bytes);
}

// Returns 0, the error of the read, or EILSEQ for a file that was read but is no save. `document`
// is set only with 0 and then belongs to the caller. `bytes` keeps what was read even when the
// check fails.
int Models::readSaveFile(rapidjson::Document*& document, const char* name, std::string& bytes) {
    document = nullptr;
    const int error = currentStore().read(name, bytes);
    if (error != 0) {
        // A missing file is normal on a first start, so it is not logged.
        if (error != ENOENT) {
            engine::log("Save: cannot read %s: %s", name, std::strerror(error));
        }
        return error;
    }
    auto* parsed = new rapidjson::Document();
    if (!parseSaveBytes(bytes, *parsed)) {
        delete parsed;
        return EILSEQ;
    }
    document = parsed;
    return 0;
}

// Deciphers, parses, then checks the core members, and stops at the first failure, which is
// logged. Loading, the probe in saveNow() and writeSaveBytes() share this test, so they agree on
// what counts as a save.
bool Models::parseSaveBytes(const std::string& bytes, rapidjson::Document& document) {
    std::string text;
    if (!decipherSave(bytes, text)) {
        engine::log("Save: %zu bytes that cannot be deciphered", bytes.size());
        return false;
    }
    if (!parseSaveText(text, document)) {
        return false;
    }
    if (!hasCoreMembers(document)) {
        // Flipped bytes can leave valid JSON whose names no longer read ("coim"): loading it
        // would start the player from an empty purse, so it is damaged like unreadable bytes.
        engine::log("Save: the account's coins and diamonds or the building cannot be read");
        return false;
    }
    return true;
}

bool Models::hasCoreMembers(const rapidjson::Value& document) {
    if (!document.IsObject()) {
        return false;
    }
    auto userMember = document.FindMember("user");
    auto buildingMember = document.FindMember("building");
    if (userMember == document.MemberEnd() || !userMember->value.IsObject() ||
        buildingMember == document.MemberEnd() || !buildingMember->value.IsObject()) {
        return false;
    }
    for (const char* name : {"coin", "diamond"}) {
        auto found = userMember->value.FindMember(name);
        // IsInt() refuses texts, fractions such as 12.5 and numbers beyond 32 bits such as
        // 3000000000. Zero and negative amounts pass.
        if (found == userMember->value.MemberEnd() || !found->value.IsInt()) {
            return false;
        }
    }
    return true;
}

bool Models::parseSaveText(const std::string& text, rapidjson::Document& document) {
    std::string error;
    if (!engine::json::parse(document, text, &error) || !document.IsObject()) {
        // The parser gives no message when the text is valid JSON of another kind, such as an
        // array, hence the second wording.
        engine::log("Save: not a JSON object (%s)",
                    error.empty() ? "another kind of value" : error.c_str());
        return false;
    }
    return true;
}

// Always ends with five models and returns 0, whatever the files hold. A problem with the files
// shows only in loadNotice() and the log.
int Models::init() {
    loadNoticeText.clear();
    SaveStore& files = currentStore();
    files.sweepTemporaries(gameNow());
    rapidjson::Document* document = nullptr;
    const char* loaded = nullptr;
    bool damaged = false;
    // The first file that passes the checks wins, so the backup is not even read when the main
    // file is good.
    for (const char* name : {kSaveFile, kBackupFile}) {
        std::string bytes;
        const int error = readSaveFile(document, name, bytes);
        if (document != nullptr) {
            loaded = name;
            break;
        }
        // A missing file is not damage: a first start, or a backup loaded because there was no
        // main file, gives no notice.
        if (error == ENOENT) {
            continue;
        }
        // Unreadable or damaged: keep it aside for good, so no later save can replace it.
        damaged = true;
        // setAside() runs for either file, but only a main file that could not be put aside is
        // marked Bad, since it still stands where the next save goes.
        if (files.setAside(name, gameNow()).empty() && name == kSaveFile) {
            files.setMainState(SaveStore::MainState::Bad);
        }
    }
    // `loaded` is one of the two pointers of the loop, so comparing addresses is enough.
    if (loaded == kSaveFile) {
        files.setMainState(SaveStore::MainState::Good);
    } else if (files.getMainState() != SaveStore::MainState::Bad) {
        // A Bad state found above must survive. In the other cases Unknown makes saveNow() read
        // the main file itself before its first write.
        files.setMainState(SaveStore::MainState::Unknown);
    }
    if (damaged) {
        loadNoticeText = loaded == kBackupFile
                             ? "The last save could not be read: the backup copy was loaded."
                             : "The saves could not be read: a new game was started. The "
                               "damaged files are kept.";
        engine::log("Save: %s", loadNoticeText.c_str());
    }
    if (document == nullptr) {
        const std::string text = QN::ConfigLoader::loadFileForString(kDefaultStateFile);
        document = new rapidjson::Document();
        std::string error;
        if (!engine::json::parse(*document, text, &error) || !document->IsObject()) {
            engine::log("Save: no default state (%s), starting empty", error.c_str());
            // After a failed parse the document may hold anything, so it is made an empty object
            // and the models start from their defaults.
            document->SetObject();
        }
    }
    initWithDocument(*document);
    // The document goes as soon as the models are filled, so a model must copy whatever it keeps
    // from it.
    delete document;
    return 0;
}

const std::string& Models::loadNotice() {
    return loadNoticeText;
}

// An empty reason turns saving on again.
void Models::refuseSaves(const std::string& reason) {
    refusalReason = reason;
    if (!reason.empty()) {
        engine::log("Save: saving is off: %s", reason.c_str());
    }
}

const std::string& Models::saveRefusal() {
    return refusalReason;
}

void Models::setSavedListener(std::function<void(const std::vector<std::string>&)> listener) {
    savedListener = std::move(listener);
}

void Models::setFileOps(engine::FileOps* ops) {
    store().setFileOps(ops);
}

int Models::lastSaveError() {
    return lastFailure.error;
}

// A refusal comes before an older write error, because no write is tried while it lasts.
std::string Models::lastSaveProblem() {
    if (!refusalReason.empty()) {
        return refusalReason;
    }
    return lastFailure.ok() ? std::string() : SaveStore::reason(lastFailure.error);
}

// Replaces all models, so unsaved changes in the old ones are lost. User, building and order read
// an empty object when their member is missing, while app and purchases are then left as
// constructed.
int Models::initWithDocument(const rapidjson::Value& document) {
    clear();
    app = new AppInfo();
    // Only an object has members to look up (MemberEnd() of anything else is no iterator).
    if (document.IsObject()) {
        auto found = document.FindMember("app");
        if (found != document.MemberEnd()) {
            app->initWithJson(found->value);
        }
    }
    user = new UserInfo();
    user->initWithJson(memberOrEmpty(document, "user"));
    building = new BuildingInfo();
    building->initWithJson(memberOrEmpty(document, "building"));
    order = new OrderFactoryInfo();
    order->initWithJson(memberOrEmpty(document, "order"));
    purchases = new PurchaseLedger();
    if (document.IsObject()) {
        auto found = document.FindMember("purchases");
        if (found != document.MemberEnd()) {
            purchases->initWithJson(found->value);
        }
    }
    // What was read is what the file holds (the load's own catch-up included): nothing to
    // write until something changes.
    for (BaseInfo* model :
         std::initializer_list<BaseInfo*>{app, user, building, order, purchases}) {
        model->dirty = false;
    }
    return 0;
}

std::string Models::buildSaveText() {
    // The save is built once a second: its values and its text go into memory kept from one
    // save to the next, grown to the largest save so far, instead of fresh memory each time.
    static std::vector<char> pool;
    static std::size_t poolBytes = kSavePoolBytes;
    static std::size_t textBytes = 4096;
    // The pool may grow only here, before the allocator takes its address; resizing it later would
    // pull the memory from under the document. As the pool is static, two calls must not overlap.
    if (pool.size() < poolBytes) {
        pool.resize(poolBytes);
    }
    // When the pool is full the allocator takes further memory from the heap, so a large save
    // still works. If one needs 90,000 bytes and the pool has 65,536, the rest spills over and the
    // next call starts with a pool of 90,000.
    rapidjson::MemoryPoolAllocator<> allocator(pool.data(), pool.size());
    rapidjson::Document document(rapidjson::kObjectType, &allocator);
    document.AddMember(
        "app",
        app != nullptr ? app->getJsonValue(allocator) : rapidjson::Value(rapidjson::kObjectType),
        allocator);
    document.AddMember(
        "user",
        user != nullptr ? user->getJsonValue(allocator) : rapidjson::Value(rapidjson::kObjectType),
        allocator);
    document.AddMember("building",
                       building != nullptr ? building->getJsonValue(allocator)
                                           : rapidjson::Value(rapidjson::kObjectType),
                       allocator);
    document.AddMember("order",
                       order != nullptr ? order->getJsonValue(allocator)
                                        : rapidjson::Value(rapidjson::kObjectType),
                       allocator);
    // An empty ledger is not written; the loader accepts a document without this member.
    if (purchases != nullptr && !purchases->empty()) {
        document.AddMember("purchases", purchases->getJsonValue(allocator), allocator);
    }
    rapidjson::StringBuffer buffer(nullptr, textBytes);
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    document.Accept(writer);
    // The extra byte is for the closing zero that GetString() adds.
    textBytes = std::max(textBytes, buffer.GetSize() + 1);
    poolBytes = std::max(poolBytes, allocator.Size());  // the pool grows before the next save
    return std::string(buffer.GetString(), buffer.GetSize());
}

int Models::save() {
    const bool changed = (app != nullptr && app->dirty) || (user != nullptr && user->dirty) ||
                         (building != nullptr && building->dirty) ||
                         (order != nullptr && order->dirty) ||
                         (purchases != nullptr && purchases->dirty);
    // With a limit of 3, the counter lets four unchanged calls pass (0 to 3) and the fifth writes.
    // A change is written at once. If the write fails, the counter stays above the limit and the
    // next call tries again.
    if (!changed && skipCounter <= kUnchangedSaveLimit) {
        ++skipCounter;
        return 0;
    }
    return saveNow();
}

// Returns 0 when the save was written or there is nothing to save, and 1 when saving is refused or
// the write failed.
int Models::saveNow() {
    // Without this test a call before the first load would write empty objects over the player's
    // save.
    if (app == nullptr && user == nullptr && building == nullptr && order == nullptr) {
        return 0;
    }
    if (!refusalReason.empty()) {
        return 1;
    }
    SaveStore& files = currentStore();
    if (files.getMainState() == SaveStore::MainState::Unknown) {
        // A main file this run has not read yet: keep it as the backup only if it is a save.
        std::string bytes;
        const int error = files.read(kSaveFile, bytes);
        rapidjson::Document probe;
        if (error == 0 && parseSaveBytes(bytes, probe)) {
            files.setMainState(SaveStore::MainState::Good);
        } else if (error != ENOENT) {
            // Reached when the file exists but cannot be read or is no save. With no file at all
            // the state stays Unknown.
            files.setMainState(SaveStore::MainState::Bad);
        }
    }
    const std::string text = buildSaveText();
    const std::string bytes = encipherSave(text);
    engine::log("SavePath=> %s", files.mainPath().c_str());
    const SaveStore::Result result = files.write(bytes, gameNow());
    if (!result.ok()) {
        // The models stay dirty, so the next call tries again.
        if (result.error != lastFailure.error || result.step != lastFailure.step) {
            engine::log("Save: not saved: %s failed: %s", result.step.c_str(),
                        std::strerror(result.error));
        }
        lastFailure = result;
        return 1;
    }
    if (!lastFailure.ok()) {
        engine::log("Save: saved again after the failures");
    }
    lastFailure = SaveStore::Result();
    if (!result.flushed) {
        // Saved, but not yet known to be on the disk: the models stay dirty so the next tick
        // writes and flushes again, and no purchase is told durable yet.
        return 0;
    }
    for (BaseInfo* model :
         std::initializer_list<BaseInfo*>{app, user, building, order, purchases}) {
        if (model != nullptr) {
            model->dirty = false;
        }
    }
    skipCounter = 0;
    const std::vector<std::string> durable =
        purchases != nullptr ? purchases->markDurable() : std::vector<std::string>();
    if (savedListener) {
        // The listener runs after every flushed save, with an empty list when no purchase became
        // durable.
        savedListener(durable);
    }
    return 0;
}

// Writes ready enciphered bytes as they are. The models in memory are not touched, so init() must
// follow if the game is to go on from these bytes; otherwise the next saveNow() writes the old
// state over them.
int Models::writeSaveBytes(const std::string& bytes) {
    rapidjson::Document probe;
    if (!parseSaveBytes(bytes, probe)) {
        engine::log("Save: bytes that are no save are not written");
        return 1;
    }
    if (!refusalReason.empty()) {
        return 1;
    }
    const SaveStore::Result result = currentStore().write(bytes, gameNow());
    if (!result.ok()) {
        engine::log("Save: not written: %s failed: %s", result.step.c_str(),
                    std::strerror(result.error));
        return 1;
    }
    // The bytes passed the same check as a loaded save, so the file need not be read again.
    currentStore().setMainState(SaveStore::MainState::Good);
    return 0;
}

// Deletes in the reverse order of creation and sets each pointer to null at once. Deleting null
// does nothing, so it may be called before any load or twice. Nothing is saved here.
int Models::clear() {
    delete purchases;
    purchases = nullptr;
    delete order;
    order = nullptr;
    delete building;
    building = nullptr;
    delete user;
    user = nullptr;
    delete app;
    app = nullptr;
    return 0;
}

/*
 * Supplies the message filters of the secure connection. On the way out, a body gets a sequence
 * number and client metadata and is then sealed with AES and Base64 into an envelope. On the way
 * in, the envelope is opened, and the answer to a login sets the sequence counter. The two
 * sequence filters share that counter, which a mutex guards because sending and receiving can
 * happen on different threads.
 */
#include "component/longconn/LongConnFilters.h"

#include <ctime>
#include <vector>

#include "component/core/Settings.h"
#include "component/crypto/AESCrypto.h"
#include "component/crypto/Base64.h"
#include "component/updater/VersionManager.h"
#include "component/utils/CommonUtils.h"
#include "component/utils/JsonUtils.h"
#include "engine/base/Log.h"

namespace {

// 128 bits are the 16 bytes that keyUsable() asks for; the two must change together.
constexpr int kKeyBits = 128;

rapidjson::Document* orEmptyObject(rapidjson::Document* document) {
    // Gives the filters an object to write to when a message has no body. A new document belongs
    // to the caller like the one passed in.
    if (document == nullptr) {
        document = new rapidjson::Document();
        document->SetObject();
    }
    return document;
}

// Replaces (or adds) an integer member.
void setInt(rapidjson::Document& document, const char* name, int value) {
    if (!document.IsObject()) {
        return;
    }
    auto it = document.FindMember(name);
    if (it != document.MemberEnd()) {
        it->value.SetInt(value);
    } else {
        JsonUtils::addInt(document, document, name, value);
    }
}

const unsigned char* key() {
    return reinterpret_cast<const unsigned char*>(AES_KEY_CONTENT.data());
}

// key() gives a bare pointer without a length, so this must be checked before the cipher reads
// from it.
bool keyUsable() {
    return AES_KEY_CONTENT.size() >= 16;
}

}  // namespace

rapidjson::Document* PomeloSidFilter::filter(TransType, const std::string&,
                                             rapidjson::Document* document) {
    int sequence;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Until a login answer has set the counter, messages pass unnumbered and a null body stays
        // null.
        if (!known_) {
            return document;
        }
        // Incremented before use: after setSequence(41) the next message carries 42.
        sequence = ++sequence_;
    }
    document = orEmptyObject(document);
    setInt(*document, "__s", sequence);
    return document;
}

void PomeloSidFilter::setSequence(int sequence) {
    std::lock_guard<std::mutex> lock(mutex_);
    sequence_ = sequence;
    known_ = true;
}

bool PomeloSidFilter::isKnown() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return known_;
}

rapidjson::Document* PomeloSidInitFilter::filter(TransType, const std::string& route,
                                                 rapidjson::Document* document) {
    if (route == "connector.auth.login" || route == "connector.auth.relogin") {
        // Without a body or a "seq" the counter is set to -1, so the next outgoing message carries
        // 0.
        const int sequence = document != nullptr ? JsonUtils::getInt(*document, "seq", -1) : -1;
        sequence_->setSequence(sequence);
    }
    return document;
}

rapidjson::Document* MetaDataFilter::filter(TransType, const std::string&,
                                            rapidjson::Document* document) {
    document = orEmptyObject(document);
    if (!document->IsObject()) {
        return document;
    }
    auto* versions = VersionManager::getInstance();
    setInt(*document, "__pv", 1);
    // Removed first so that a document that already has "__cv" does not end up with two. App 2,
    // resource 10 and build 7 give "2.10.7".
    document->RemoveMember("__cv");
    JsonUtils::addString(
        *document, *document, "__cv",
        QN::CommonUtils::sprintf("%d.%d.%d", versions->getAppVersion(), versions->getResVersion(),
                                 versions->getBuildVersion()));
    setInt(*document, "__ct", static_cast<int>(std::time(nullptr)));
    return document;
}

rapidjson::Document* PomeloEncryptFilter::filter(TransType, const std::string&,
                                                 rapidjson::Document* document) {
    const std::string text = document != nullptr ? JsonUtils::parseToString(*document) : "{}";
    delete document;
    auto* envelope = new rapidjson::Document();
    envelope->SetObject();
    JsonUtils::addInt(*envelope, *envelope, "v", 1);
    // Leaves room for block padding, which adds a whole block when the length is already a
    // multiple of 16: 5 bytes need 16, and 16 bytes need 32.
    std::vector<unsigned char> sealed(16 * (text.size() / 16 + 1));
    int sealedSize = 0;
    if (!keyUsable() ||
        AESCrypto::encode(key(), kKeyBits, reinterpret_cast<const unsigned char*>(text.data()),
                          static_cast<int>(text.size()), sealed.data(), sealedSize) != 1) {
        engine::log("PomeloEncryptFilter : the message key is not usable.");
        sealedSize = 0;
    }
    JsonUtils::addString(*envelope, *envelope, "d", Base64::encode(sealed.data(), sealedSize));
    return envelope;
}

rapidjson::Document* PomeloDecryptFilter::filter(TransType, const std::string&,
                                                 rapidjson::Document* document) {
    if (document == nullptr) {
        return nullptr;
    }
    // An envelope without a string "d" becomes an empty object rather than null. onResponse()
    // finds no "__state" in it and reports 401.
    if (!document->IsObject() || !document->HasMember("d") || !(*document)["d"].IsString()) {
        engine::log("%s",
                    "PomeloDecryptFilter : env json string has not a 'd' field, return a empty "
                    "message object.");
        document->SetObject();
        document->RemoveAllMembers();
        return document;
    }
    // Copied out first, since the string lives in the document deleted next.
    const std::string text((*document)["d"].GetString(), (*document)["d"].GetStringLength());
    delete document;
    // Base64 turns 4 characters into at most 3 bytes: 24 characters give a buffer of 19, one byte
    // to spare.
    std::vector<unsigned char> sealed(text.size() / 4 * 3 + 1);
    int sealedSize = 0;
    if (Base64::decode(text, sealed.data(), sealedSize) != 1) {
        engine::log("%s", "PomeloDecryptFilter : base64 decode fail.");
        return nullptr;
    }
    // The extra byte also keeps the buffer non-empty when nothing was decoded.
    std::vector<unsigned char> plain(static_cast<std::size_t>(sealedSize) + 1);
    int plainSize = 0;
    if (!keyUsable() || AESCrypto::decode(key(), kKeyBits, sealed.data(), sealedSize, plain.data(),
                                          plainSize) != 1) {
        engine::log("%s", "PomeloDecryptFilter : des-cbc decode fail.");
        return nullptr;
    }
    // The decrypted text becomes a new document that replaces the envelope. If it does not parse,
    // null is returned, and a waiting request ends with 401.
    auto* inner = new rapidjson::Document();
    if (!JsonUtils::parseFromString(*inner, std::string(reinterpret_cast<const char*>(plain.data()),
                                                        static_cast<std::size_t>(plainSize)))) {
        engine::log("%s", "PomeloDecryptFilter : raw json can not be parsed.");
        delete inner;
        return nullptr;
    }
    return inner;
}

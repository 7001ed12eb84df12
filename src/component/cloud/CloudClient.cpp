/*
 * Turns each cloud save operation into one HTTP exchange and its JSON answer into a typed value. A
 * public method builds the path and body, exchange() sends them and maps the HTTP status to a
 * CloudResult, and parsed() reads the body and calls the caller's callback. A small reader passed
 * to parsed() decides whether a 200 answer holds enough; if it does not, the result becomes
 * Refused. The callbacks capture nothing of the client object, so an answer may arrive after the
 * client is gone.
 */
#include "component/cloud/CloudClient.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "component/crypto/Base64.h"
#include "component/http/QNHttpClient.h"
#include "engine/base/Json.h"
#include "engine/base/Log.h"

namespace QN {

namespace {

using Kind = CloudResult::Kind;

constexpr const char* kHex = "0123456789abcdef";

// Two lowercase digits per byte, high half first: 0xa7 becomes "a7". The case matters, because
// download() compares checksums as plain text.
std::string hex(const unsigned char* bytes, std::size_t length) {
    std::string text;
    text.reserve(length * 2);
    for (std::size_t i = 0; i < length; ++i) {
        text += kHex[bytes[i] >> 4];
        text += kHex[bytes[i] & 15];
    }
    return text;
}

// Success is exactly 200: a 204 or a 302 falls through to Refused, while a 503 becomes Offline.
Kind kindOf(long status) {
    switch (status) {
        case 200:
            return Kind::Ok;
        case 401:
            return Kind::Unauthorized;
        case 403:
            return Kind::Forbidden;
        case 404:
            return Kind::NotFound;
        case 409:
            return Kind::Conflict;
        case 413:
            return Kind::TooLarge;
        case 429:
            return Kind::Limited;
        default:
            // The service or its store away for a while: the same as no network.
            return status >= 500 ? Kind::Offline : Kind::Refused;
    }
}

// Null stands for a missing member, a member that is not a string and a parent that is not an
// object, so readers need a single check. The pointer leads into the document and must not outlive
// it.
const char* text(const rapidjson::Value& object, const char* name) {
    if (!object.IsObject()) {
        return nullptr;
    }
    auto it = object.FindMember(name);
    return it != object.MemberEnd() && it->value.IsString() ? it->value.GetString() : nullptr;
}

// A value written as 3.0 or "3" is no 64-bit integer to rapidjson and gives the fallback too.
// Where zero would be a real answer, callers pass -1 to notice that the member is missing.
long long integer(const rapidjson::Value& object, const char* name, long long fallback = 0) {
    if (!object.IsObject()) {
        return fallback;
    }
    auto it = object.FindMember(name);
    return it != object.MemberEnd() && it->value.IsInt64() ? it->value.GetInt64() : fallback;
}

// A missing summary, or missing numbers in it, leave zeros and do not make the whole answer fail.
CloudSummary summaryOf(const rapidjson::Value& object) {
    CloudSummary summary;
    if (object.IsObject()) {
        auto it = object.FindMember("summary");
        if (it != object.MemberEnd() && it->value.IsObject()) {
            summary.level = integer(it->value, "level");
            summary.coins = integer(it->value, "coins");
            summary.diamonds = integer(it->value, "diamonds");
            summary.time = integer(it->value, "time");
        }
    }
    return summary;
}

// Reads the credentials for the three calls that hand them out. All three strings must be there,
// and valid() also demands a 64-character secret, so a truncated one is turned down here and not
// at the next request.
bool credentialsOf(const rapidjson::Value& object, CloudCredentials& who) {
    const char* account = text(object, "account");
    const char* device = text(object, "device");
    const char* secret = text(object, "secret");
    if (account == nullptr || device == nullptr || secret == nullptr) {
        return false;
    }
    who = CloudCredentials{account, device, secret};
    return who.valid();
}

// Used once the HTTP status was already 200, so the status stays 200 and only the kind tells the
// caller that the body was unusable.
CloudResult badAnswer(const char* why) {
    CloudResult result;
    result.kind = Kind::Refused;
    result.status = 200;
    result.error = why;
    return result;
}

}  // namespace

std::string CloudClient::newUploadId() {
    unsigned char bytes[16];
    if (RAND_bytes(bytes, sizeof bytes) != 1) {
        engine::log("Cloud: no random bytes for an upload id");
    }
    return hex(bytes, sizeof bytes);
}

std::string CloudClient::sha256Hex(const std::string& bytes) {
    // The buffer fits the longest digest OpenSSL has; SHA-256 fills 32 bytes of it, which gives 64
    // digits.
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
    return hex(digest, length);
}

// Takes four characters at a time as 6-bit values and splits the 24 bits into three bytes. "TWE="
// gives 19, 22, 4 and a padding zero, so the group is 5071104 and the bytes are 77 and 97, "Ma".
// On false, `bytes` may hold the part decoded so far; empty text decodes to no bytes and true.
bool CloudClient::decodeBase64(const std::string& text, std::string& bytes) {
    if (text.size() % 4 != 0) {
        return false;
    }
    auto value = [](char c) -> int {
        if (c >= 'A' && c <= 'Z')
            return c - 'A';
        if (c >= 'a' && c <= 'z')
            return c - 'a' + 26;
        if (c >= '0' && c <= '9')
            return c - '0' + 52;
        if (c == '+')
            return 62;
        if (c == '/')
            return 63;
        return -1;
    };
    bytes.clear();
    bytes.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        // Padding counts in the last group alone. An "=" anywhere else reaches value(), which
        // returns -1, and the text is rejected.
        const bool last = i + 4 == text.size();
        int pad = 0;
        if (last && text[i + 3] == '=')
            pad = text[i + 2] == '=' ? 2 : 1;
        unsigned group = 0;
        for (int k = 0; k < 4; ++k) {
            // Padded places add zero bits, so the bytes before them keep their position in the
            // group.
            const int v = k >= 4 - pad ? 0 : value(text[i + static_cast<std::size_t>(k)]);
            if (v < 0) {
                return false;
            }
            group = (group << 6) | static_cast<unsigned>(v);
        }
        bytes += static_cast<char>(group >> 16);
        // One "=" drops the third byte, two drop the second as well.
        if (pad < 2)
            bytes += static_cast<char>((group >> 8) & 255);
        if (pad < 1)
            bytes += static_cast<char>(group & 255);
    }
    return true;
}

// The one way out to the service. `done` gets the result and the raw body; without an HTTP answer
// the body is empty and the status stays 0. `who` is null for calls made before the device has
// credentials, and is read only before the request is sent.
void CloudClient::exchange(const char* method, const std::string& path, const CloudCredentials* who,
                           const std::string& body, Raw done) {
    auto* request = new QNHttpRequest();
    const std::string m = method;
    // Anything other than "GET" and "PUT" is sent as a POST.
    request->setRequestType(m == "GET"   ? QNHttpRequest::Type::GET
                            : m == "PUT" ? QNHttpRequest::Type::PUT
                                         : QNHttpRequest::Type::POST);
    request->setUrl(config_.baseUrl + path);
    std::vector<std::string> headers = {"Accept: application/json"};
    if (!body.empty() || m != "GET") {
        headers.emplace_back("Content-Type: application/json");
    }
    if (who != nullptr) {
        // Device and secret travel as one token joined by a dot; the account is named by the path
        // instead.
        headers.push_back("Authorization: Bearer " + who->device + "." + who->secret);
    }
    request->setHeaders(headers);
    // A POST without a body still sends an empty JSON object, which the service reads.
    request->setRequestData(body.empty() && m != "GET" ? std::string("{}") : body);
    request->setConnectTimeout(config_.timeoutSeconds);
    request->setTransferTimeout(config_.timeoutSeconds);
    request->setCaFile(config_.caFile);
    request->setResponseCallback([done, path](QNHttpClient*, QNHttpResponse* response) {
        CloudResult result;
        // A failed transfer and a missing status code both count as no answer, so they are handled
        // before kindOf(), which would call a status of 0 Refused.
        if (response->getFailure() != engine::HttpOutcome::Failure::None ||
            response->getResponseCode() <= 0) {
            result.kind = Kind::Offline;
            result.error = response->getErrorBuffer();
            done(result, std::string());
            return;
        }
        result.status = response->getResponseCode();
        result.kind = kindOf(result.status);
        // The error body is optional: if it does not parse, the kind from the status still stands.
        // The version is picked up here for failures only, which is how a Conflict carries the
        // newest version; on success it stays 0 and the callback's value holds the data.
        if (!result.ok()) {
            rapidjson::Document answer;
            if (engine::json::parse(answer, response->getResponseData())) {
                if (const char* why = text(answer, "error")) {
                    result.error = why;
                }
                result.version = static_cast<int>(integer(answer, "version"));
            }
        }
        done(result, response->getResponseData());
    });
    QNHttpClient::getInstance()->send(request);
    // Drops the reference held here, now that the client has the request.
    request->release();
}

namespace {

// Calls `done` exactly once on every path. A failed exchange passes its result on unchanged, and
// `read` runs only on a JSON object, so readers may call FindMember directly. When `read` fails,
// the value can be partly filled, so callers must check ok() before using it.
template <typename T, typename Read>
void parsed(const CloudResult& result, const std::string& body,
            const CloudClient::Callback<T>& done, Read read) {
    T value{};
    if (!result.ok()) {
        done(result, value);
        return;
    }
    rapidjson::Document answer;
    if (!engine::json::parse(answer, body) || !answer.IsObject()) {
        done(badAnswer("the answer is not a JSON object"), value);
        return;
    }
    if (!read(answer, value)) {
        done(badAnswer("the answer lacks what it should hold"), value);
        return;
    }
    done(result, value);
}

}  // namespace

void CloudClient::createAccount(Callback<CloudCredentials> done) {
    exchange("POST", "/v1/accounts", nullptr, "",
             [done](const CloudResult& r, const std::string& b) {
                 parsed<CloudCredentials>(r, b, done, credentialsOf);
             });
}

// To repeat an upload whose answer was lost, the caller must pass the same `uploadId` again. The
// new version arrives as the callback's value.
void CloudClient::upload(const CloudCredentials& who, const std::string& bytes, int basedOn,
                         const CloudSummary& summary, const std::string& uploadId,
                         Callback<int> done) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> json(buffer);
    json.StartObject();
    json.Key("uploadId");
    json.String(uploadId.c_str());
    json.Key("basedOn");
    json.Int(basedOn);
    json.Key("summary");
    json.StartObject();
    json.Key("level");
    json.Int64(summary.level);
    json.Key("coins");
    json.Int64(summary.coins);
    json.Key("diamonds");
    json.Int64(summary.diamonds);
    json.Key("time");
    json.Int64(summary.time);
    json.EndObject();
    // The save is arbitrary bytes, which a JSON string cannot carry as they are. The checksum
    // below is taken over the raw bytes, not over this text, just as download() checks it.
    const std::string data = Base64::encode(reinterpret_cast<const unsigned char*>(bytes.data()),
                                            static_cast<int>(bytes.size()));
    json.Key("data");
    json.String(data.c_str(), static_cast<rapidjson::SizeType>(data.size()));
    json.Key("sha256");
    json.String(sha256Hex(bytes).c_str());
    json.EndObject();
    exchange("PUT", "/v1/accounts/" + who.account + "/save", &who, buffer.GetString(),
             [done](const CloudResult& r, const std::string& b) {
                 parsed<int>(r, b, done, [](const rapidjson::Value& answer, int& version) {
                     // Versions of a stored save start above zero, so a missing version (-1) and 0
                     // both make the answer unusable.
                     version = static_cast<int>(integer(answer, "version", -1));
                     return version > 0;
                 });
             });
}

// With `previous`, asks for the version before the newest.
void CloudClient::download(const CloudCredentials& who, bool previous, Callback<CloudSave> done) {
    exchange("GET", "/v1/accounts/" + who.account + "/save" + (previous ? "?previous=1" : ""), &who,
             "", [done](const CloudResult& r, const std::string& b) {
                 parsed<CloudSave>(r, b, done, [](const rapidjson::Value& answer, CloudSave& save) {
                     // Both pointers may be null here; the final condition tests them before
                     // decoding and comparing. The order there matters too, since the checksum is
                     // computed from the bytes that decodeBase64() has just filled in.
                     const char* data = text(answer, "data");
                     const char* sum = text(answer, "sha256");
                     save.version = static_cast<int>(integer(answer, "version"));
                     save.basedOn = static_cast<int>(integer(answer, "basedOn"));
                     save.savedAt = integer(answer, "savedAt");
                     save.summary = summaryOf(answer);
                     // Only bytes that arrived whole are taken.
                     return data != nullptr && sum != nullptr && save.version > 0 &&
                            decodeBase64(data, save.bytes) && sha256Hex(save.bytes) == sum;
                 });
             });
}

void CloudClient::state(const CloudCredentials& who, Callback<CloudAccountState> done) {
    exchange("GET", "/v1/accounts/" + who.account, &who, "",
             [done](const CloudResult& r, const std::string& b) {
                 parsed<CloudAccountState>(
                     r, b, done, [](const rapidjson::Value& answer, CloudAccountState& state) {
                         // Version 0 is a good answer, an account without a save, so a missing
                         // version must read as -1 to be told apart.
                         state.version = static_cast<int>(integer(answer, "version", -1));
                         state.devices = static_cast<int>(integer(answer, "devices"));
                         // The first entry supplies the summary and the time. Without entries both
                         // keep their zero defaults.
                         auto saves = answer.FindMember("saves");
                         if (saves != answer.MemberEnd() && saves->value.IsArray() &&
                             !saves->value.Empty()) {
                             state.summary = summaryOf(saves->value[0]);
                             state.savedAt = integer(saves->value[0], "savedAt");
                         }
                         return state.version >= 0;
                     });
             });
}

void CloudClient::createLinkCode(const CloudCredentials& who, Callback<std::string> done) {
    exchange("POST", "/v1/accounts/" + who.account + "/link-code", &who, "",
             [done](const CloudResult& r, const std::string& b) {
                 parsed<std::string>(r, b, done,
                                     [](const rapidjson::Value& answer, std::string& code) {
                                         const char* c = text(answer, "code");
                                         // A missing code becomes empty text, which then fails the
                                         // length check.
                                         code = c != nullptr ? c : "";
                                         return code.size() == 8;
                                     });
             });
}

// Keeps digits only, so a code typed as "1234-5678" is sent as "12345678". This also lets the body
// be joined by hand, as nothing is left that JSON would need escaped.
void CloudClient::redeemLinkCode(const std::string& code, Callback<CloudCredentials> done) {
    std::string digits;
    for (char c : code) {
        if (c >= '0' && c <= '9') {
            digits += c;
        }
    }
    exchange("POST", "/v1/link", nullptr, "{\"code\":\"" + digits + "\"}",
             [done](const CloudResult& r, const std::string& b) {
                 parsed<CloudCredentials>(r, b, done, credentialsOf);
             });
}

// Authenticates with the old credentials and returns new ones, which the caller has to store in
// their place.
void CloudClient::unlinkOthers(const CloudCredentials& who, Callback<CloudCredentials> done) {
    exchange("POST", "/v1/accounts/" + who.account + "/unlink-others", &who, "",
             [done](const CloudResult& r, const std::string& b) {
                 parsed<CloudCredentials>(r, b, done, credentialsOf);
             });
}

}  // namespace QN

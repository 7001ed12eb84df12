/*
 * Packs a folder of resources into a numbered archive and records it in the two JSON meta files of
 * a channel. publish() checks its options, gathers the source tree, reads the current meta files,
 * and stages and hashes the archive before it touches a published file. The meta documents are
 * edited in memory meanwhile, so a refusal at any check leaves the channel's published files as
 * they were. The helpers above it report failure by a bool or an empty string, and publish() turns
 * that into the error text.
 */
#include "UpdatePublisher.h"

#include <openssl/evp.h>
#include <zip.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

namespace fs = std::filesystem;

namespace publishupdate {

namespace {

bool readText(const fs::path& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    std::ostringstream out;
    // Inserting an empty file sets the fail bit of `out`, not of `in`, so an empty file still
    // reads as an empty text and counts as success.
    out << in.rdbuf();
    text = out.str();
    return true;
}

// Writes the whole file under a temporary name, then renames it into place.
bool writeText(const fs::path& path, const std::string& text) {
    const fs::path temporary = path.string() + ".tmp";
    {
        // The inner block closes the stream before the rename, so the file that moves into place
        // is complete.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        // The flush brings out a write error such as a full disk while the old file still stands,
        // since the rename is not reached.
        if (!out.flush()) {
            return false;
        }
    }
    std::error_code ec;
    fs::rename(temporary, path, ec);
    return !ec;
}

std::string toText(const rapidjson::Document& document) {
    rapidjson::StringBuffer buffer;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
    document.Accept(writer);
    return std::string(buffer.GetString()) + "\n";
}

// The published document, or an empty object when there is none yet.
bool readJson(const fs::path& path, rapidjson::Document& document, std::string& error) {
    std::string text;
    if (!readText(path, text)) {
        document.SetObject();
        return true;
    }
    document.Parse(text.c_str(), text.size());
    // publish() goes on to call HasMember and AddMember, which need an object, so a file that
    // holds an array or a bare number is refused here.
    if (document.HasParseError() || !document.IsObject()) {
        error = path.string() + " is not a JSON object";
        return false;
    }
    return true;
}

// A missing member, a member of another type and a number beyond the range of int all give the
// fallback. That lets publish() nest calls to try one document after another.
int intMember(const rapidjson::Value& value, const char* name, int fallback) {
    if (value.IsObject() && value.HasMember(name) && value[name].IsInt()) {
        return value[name].GetInt();
    }
    return fallback;
}

}  // namespace

// Stops at the first entry that fails, yet still closes the archive, so the handle is released on
// every path once the open has succeeded.
bool writeArchive(const std::string& path,
                  const std::vector<std::pair<std::string, std::string>>& entries) {
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (zip == nullptr) {
        return false;
    }
    bool ok = true;
    for (const auto& [name, bytes] : entries) {
        // The zeroed info carries no modification time, so the file times of the source folder do
        // not reach the archive.
        zip_fileinfo info{};
        const bool directory = !name.empty() && name.back() == '/';
        if (zipOpenNewFileInZip64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                  directory ? 0 : Z_DEFLATED, Z_DEFAULT_COMPRESSION,
                                  bytes.size() >= 0xffffffffu) != ZIP_OK) {
            ok = false;
            break;
        }
        if (!bytes.empty() &&
            zipWriteInFileInZip(zip, bytes.data(), static_cast<unsigned>(bytes.size())) != ZIP_OK) {
            ok = false;
        }
        // The close comes first in the condition, so an entry whose write failed is closed too
        // before the loop ends.
        if (zipCloseFileInZip(zip) != ZIP_OK || !ok) {
            ok = false;
            break;
        }
    }
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

// Reads in blocks of 64 KiB, so a large archive is not held in memory a second time.
std::string sha256OfFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return "";
    }
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                    EVP_MD_CTX_free);
    bool ok = context != nullptr && EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) == 1;
    std::vector<char> buffer(1 << 16);
    while (ok && in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        // The last read is usually short and sets the fail bit, but gcount() still tells what
        // arrived: a file of 100000 bytes is hashed as 65536 and then 34464.
        ok = EVP_DigestUpdate(context.get(), buffer.data(),
                              static_cast<std::size_t>(in.gcount())) == 1;
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // Reaching the end sets the fail and end bits, which is normal; only bad() marks a real read
    // error.
    if (!ok || in.bad() || EVP_DigestFinal_ex(context.get(), digest, &length) != 1) {
        return "";
    }
    static const char* kHex = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        // The high half goes first, so the byte 0x3f becomes "3f".
        hex += kHex[digest[i] >> 4];
        hex += kHex[digest[i] & 0xF];
    }
    return hex;
}

bool publish(const Options& options, std::string& error) {
    std::error_code ec;
    const fs::path source(options.sourceDir);
    if (!fs::is_directory(source, ec)) {
        error = "no folder of resources at " + options.sourceDir;
        return false;
    }
    // Zero is the default in Options and also what the command line's atoi gives for text that is
    // no number, so both end here.
    if (options.resVersion <= 0) {
        error = "the resource version must be a positive number";
        return false;
    }
    const fs::path channel(options.channelDir);
    fs::create_directories(channel / "data", ec);
    fs::create_directories(channel / "meta", ec);

    // Directories before the files in them: the updater creates each directory from its entry.
    std::vector<fs::path> paths;
    for (auto it = fs::recursive_directory_iterator(source, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        // The iteration reports trouble through `ec` and stops, and the check after the loop keeps
        // a partial listing from being published as a whole one.
        if (it->is_directory() || it->is_regular_file()) {
            paths.push_back(it->path());
        }
    }
    if (ec) {
        error = "cannot read " + options.sourceDir + ": " + ec.message();
        return false;
    }
    // Paths compare part by part and a prefix sorts first, so "ui" comes before "ui/a.png". The
    // order also no longer depends on the file system.
    std::sort(paths.begin(), paths.end());
    std::vector<std::pair<std::string, std::string>> entries;
    for (const auto& path : paths) {
        // The generic form has forward slashes on any platform, and the slash added to a folder's
        // name is how writeArchive() knows it.
        std::string name = fs::relative(path, source).generic_string();
        std::string bytes;
        if (fs::is_directory(path)) {
            name += "/";
        } else if (!readText(path, bytes)) {
            error = "cannot read " + path.string();
            return false;
        }
        entries.emplace_back(name, std::move(bytes));
    }
    rapidjson::Document list;
    rapidjson::Document latest;
    if (!readJson(channel / "meta" / "list.json", list, error) ||
        !readJson(channel / "meta" / "latest.json", latest, error)) {
        return false;
    }
    const fs::path archive =
        channel / "data" / ("res-" + std::to_string(options.resVersion) + ".zip");
    bool listed = false;
    if (list.HasMember("res") && list["res"].IsArray()) {
        for (const auto& e : list["res"].GetArray()) {
            listed = listed || intMember(e, "ver", -1) == options.resVersion;
        }
    }
    // Either sign is enough. An archive left by a run that stopped before list.json was written
    // also counts as published, so repeating that run needs `force`.
    if ((listed || fs::exists(archive, ec)) && !options.force) {
        error = "resource version " + std::to_string(options.resVersion) +
                " is already published (devices that have it would keep its old content): "
                "publish a new version, or give --force to replace it";
        return false;
    }
    const fs::path staged = archive.string() + ".tmp";
    fs::remove(staged, ec);
    if (!writeArchive(staged.string(), entries)) {
        fs::remove(staged, ec);
        error = "cannot write " + archive.string();
        return false;
    }
    // Size and digest come from the staged file rather than from the entries in memory, so the
    // list describes the very bytes that the rename will publish.
    const auto size = fs::file_size(staged, ec);
    const std::string digest = sha256OfFile(staged.string());
    if (ec || digest.empty()) {
        fs::remove(staged, ec);
        error = "cannot read back " + staged.string();
        return false;
    }
    auto& a = list.GetAllocator();
    if (!list.HasMember("app") || !list["app"].IsObject()) {
        // Removing a missing member does nothing, while one of the wrong type is replaced, so
        // list["app"] is an object from here on.
        list.RemoveMember("app");
        list.AddMember("app", rapidjson::Value(rapidjson::kObjectType), a);
    }
    rapidjson::Value& app = list["app"];
    // A given version wins, then latest.json, then list.json; -1 means that none of them has one.
    const int appVersion = options.appVersion >= 0
                               ? options.appVersion
                               : intMember(latest, "app", intMember(app, "ver", -1));
    if (appVersion < 0) {
        fs::remove(staged, ec);
        error = "nothing is published for this channel yet: give the application version";
        return false;
    }
    // The higher of the two records is the floor: with 11 in latest.json and 12 in list.json,
    // version 11 is refused and 12 passes.
    const int publishedApp = std::max(intMember(latest, "app", -1), intMember(app, "ver", -1));
    if (appVersion < publishedApp) {
        fs::remove(staged, ec);
        error = "application version " + std::to_string(appVersion) + " is below the published " +
                std::to_string(publishedApp);
        return false;
    }
    // AddMember does not look for an existing name, so without the removal the object would hold
    // "ver" twice.
    app.RemoveMember("ver");
    app.AddMember("ver", appVersion, a);
    if (!options.appUrl.empty()) {
        app.RemoveMember("url");
        app.AddMember("url", rapidjson::Value(options.appUrl.c_str(), a), a);
    }
    if (!list.HasMember("res") || !list["res"].IsArray()) {
        list.RemoveMember("res");
        list.AddMember("res", rapidjson::Value(rapidjson::kArrayType), a);
    }
    // Adding a member to `list` can move the others, so this reference is taken after the last
    // addition, and `app` is not used past it.
    rapidjson::Value& res = list["res"];
    for (auto it = res.Begin(); it != res.End();) {
        // Erase returns the element after the removed one, so the iterator moves on only when
        // nothing was erased. This clears the old entry that `force` replaces.
        it = intMember(*it, "ver", -1) == options.resVersion ? res.Erase(it) : it + 1;
    }
    rapidjson::Value entry(rapidjson::kObjectType);
    entry.AddMember("ver", options.resVersion, a);
    entry.AddMember("s", static_cast<std::int64_t>(size), a);
    entry.AddMember("sha256", rapidjson::Value(digest.c_str(), a), a);
    if (!options.archiveUrl.empty()) {
        entry.AddMember("url", rapidjson::Value(options.archiveUrl.c_str(), a), a);
    }
    res.PushBack(entry, a);

    // latest.json never goes down.
    int newest = intMember(latest, "res", 0);
    // Replacing version 5 while latest.json says 7 keeps 7.
    for (const auto& e : res.GetArray()) {
        newest = std::max(newest, intMember(e, "ver", 0));
    }
    fs::rename(staged, archive, ec);
    if (ec) {
        error = "cannot write " + archive.string() + ": " + ec.message();
        return false;
    }
    // The old contents are dropped here, which is possible because `appVersion` and `newest` were
    // already taken from them.
    latest.SetObject();
    latest.AddMember("app", appVersion, latest.GetAllocator());
    latest.AddMember("res", newest, latest.GetAllocator());
    // The list first: an updater that sees the new latest.json must find the archive listed.
    if (!writeText(channel / "meta" / "list.json", toText(list)) ||
        !writeText(channel / "meta" / "latest.json", toText(latest))) {
        error = "cannot write the meta files in " + (channel / "meta").string();
        return false;
    }
    return true;
}

}  // namespace publishupdate

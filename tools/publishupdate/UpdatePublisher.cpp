/*
 * Packs a folder of resources into a versioned zip below a channel folder, then brings the two
 * JSON files in the channel's meta folder in line with it. publish drives the work in a fixed
 * order: check the options, collect and sort the paths, load the files into memory, write the
 * archive, merge into list.json and derive latest.json from the merged list. Both JSON files are
 * read before either is written, so a malformed one ends the run with the meta files untouched,
 * although the archive has been replaced by then.
 */
#include "UpdatePublisher.h"

#include <zip.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

namespace fs = std::filesystem;

namespace publishupdate {

namespace {

// When the file does not open, text keeps its old content.
bool readText(const fs::path& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    std::ostringstream out;
    out << in.rdbuf();
    text = out.str();
    return true;
}

bool writeText(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // The flush pushes the buffered bytes out before the stream state is tested, so a write error
    // gives false, as does an open that failed.
    return static_cast<bool>(out.flush());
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
    // A file that exists but is malformed stops the run; starting from an empty object would drop
    // the archives it listed.
    if (document.HasParseError() || !document.IsObject()) {
        error = path.string() + " is not a JSON object";
        return false;
    }
    return true;
}

// A missing member, one of another type or a number too large for int all give the fallback. The
// IsObject test comes first because HasMember may be called only on an object.
int intMember(const rapidjson::Value& value, const char* name, int fallback) {
    if (value.IsObject() && value.HasMember(name) && value[name].IsInt()) {
        return value[name].GetInt();
    }
    return fallback;
}

}  // namespace

bool writeArchive(const std::string& path,
                  const std::vector<std::pair<std::string, std::string>>& entries) {
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (zip == nullptr) {
        return false;
    }
    bool ok = true;
    for (const auto& [name, bytes] : entries) {
        zip_fileinfo info{};
        // The trailing slash alone makes an entry a directory: "gui/" is stored with method 0,
        // "gui/a.png" is deflated.
        const bool directory = !name.empty() && name.back() == '/';
        if (zipOpenNewFileInZip64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                  directory ? 0 : Z_DEFLATED, Z_DEFAULT_COMPRESSION,
                                  bytes.size() >= 0xffffffffu) != ZIP_OK) {
            ok = false;
            break;
        }
        // An empty file skips the write but is still opened and closed, so it keeps its entry.
        if (!bytes.empty() &&
            zipWriteInFileInZip(zip, bytes.data(), static_cast<unsigned>(bytes.size())) != ZIP_OK) {
            ok = false;
        }
        if (zipCloseFileInZip(zip) != ZIP_OK || !ok) {
            ok = false;
            break;
        }
    }
    // zipClose stands first so that && cannot skip it after a failure: it ends the archive and
    // releases the handle.
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

bool publish(const Options& options, std::string& error) {
    std::error_code ec;
    const fs::path source(options.sourceDir);
    if (!fs::is_directory(source, ec)) {
        error = "no folder of resources at " + options.sourceDir;
        return false;
    }
    // The command line converts with atoi, so "--res abc" arrives as 0 and is refused here.
    if (options.resVersion <= 0) {
        error = "the resource version must be a positive number";
        return false;
    }
    const fs::path channel(options.channelDir);
    fs::create_directories(channel / "data", ec);
    fs::create_directories(channel / "meta", ec);

    // Directories before the files in them: the updater creates each directory from its entry.
    std::vector<fs::path> paths;
    // On an error increment turns the iterator into the end iterator, so the loop just stops; ec
    // has to be read afterwards to tell that from a complete walk.
    for (auto it = fs::recursive_directory_iterator(source, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_directory() || it->is_regular_file()) {
            paths.push_back(it->path());
        }
    }
    if (ec) {
        error = "cannot read " + options.sourceDir + ": " + ec.message();
        return false;
    }
    // A directory's path is the beginning of the paths below it and so sorts first: "gui" before
    // "gui/a.png". Sorting also frees the archive from the order in which the file system lists
    // things.
    std::sort(paths.begin(), paths.end());
    std::vector<std::pair<std::string, std::string>> entries;
    for (const auto& path : paths) {
        // generic_string gives forward slashes on Windows too, as zip entry names need.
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
    const fs::path archive =
        channel / "data" / ("res-" + std::to_string(options.resVersion) + ".zip");
    fs::remove(archive, ec);
    if (!writeArchive(archive.string(), entries)) {
        error = "cannot write " + archive.string();
        return false;
    }
    // ec is read again when "s" is filled in, so no call between here and there may reuse it. A
    // size that cannot be read is listed as 0.
    const auto size = fs::file_size(archive, ec);

    rapidjson::Document list;
    rapidjson::Document latest;
    if (!readJson(channel / "meta" / "list.json", list, error) ||
        !readJson(channel / "meta" / "latest.json", latest, error)) {
        return false;
    }
    auto& a = list.GetAllocator();
    if (!list.HasMember("app") || !list["app"].IsObject()) {
        // RemoveMember does nothing for an absent name, so this handles both a missing "app" and
        // one of the wrong type without leaving the name twice.
        list.RemoveMember("app");
        list.AddMember("app", rapidjson::Value(rapidjson::kObjectType), a);
    }
    rapidjson::Value& app = list["app"];
    // The option wins, then "app" of latest.json, then "ver" in the list. With no option, 12 in
    // latest.json and 11 in the list, the result is 12.
    const int appVersion = options.appVersion >= 0
                               ? options.appVersion
                               : intMember(latest, "app", intMember(app, "ver", -1));
    if (appVersion < 0) {
        error = "nothing is published for this channel yet: give the application version";
        return false;
    }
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
    rapidjson::Value& res = list["res"];
    for (auto it = res.Begin(); it != res.End();) {
        // Erase returns the element after the removed one, so the iterator moves on by itself only
        // past entries that stay. Duplicates of this version all go.
        it = intMember(*it, "ver", -1) == options.resVersion ? res.Erase(it) : it + 1;
    }
    rapidjson::Value entry(rapidjson::kObjectType);
    entry.AddMember("ver", options.resVersion, a);
    entry.AddMember("s", static_cast<int>(ec ? 0 : size), a);
    if (!options.archiveUrl.empty()) {
        entry.AddMember("url", rapidjson::Value(options.archiveUrl.c_str(), a), a);
    }
    res.PushBack(entry, a);

    // The highest version listed counts, not the one just published: with 5 and 7 in the list,
    // publishing 5 again leaves 7 as the latest.
    int newest = 0;
    for (const auto& e : res.GetArray()) {
        newest = std::max(newest, intMember(e, "ver", 0));
    }
    // Other members of the old latest.json are dropped here, while list.json keeps those it had.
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

#include "utils/ZipFileUtils.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <vector>

#include <minizip/unzip.h>
#include <zlib.h>

#include "engine/base/Log.h"
#include "utils/FileUtilsExt.h"

namespace {

constexpr std::size_t kMaxNameLength = 512;  // names of this many bytes or more are refused
constexpr std::size_t kReadChunk = 8192;
constexpr std::size_t kStreamChunk = 16384;

// The entry name resolved below the destination ("a/./b/../c" gives "a/c"), keeping the
// trailing "/" of directory entries. False when the name is empty, absolute, or climbs above
// the destination.
bool resolveEntryName(const std::string& name, std::string* resolved) {
    if (name.empty() || name.front() == '/') {
        return false;
    }
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    while (start <= name.size()) {
        std::string::size_type slash = name.find('/', start);
        if (slash == std::string::npos) {
            slash = name.size();
        }
        std::string part = name.substr(start, slash - start);
        if (part == "..") {
            if (parts.empty()) {
                return false;
            }
            parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(std::move(part));
        }
        start = slash + 1;
    }
    bool isDirectory = name.back() == '/';
    if (parts.empty() && !isDirectory) {
        return false;
    }
    resolved->clear();
    for (const std::string& part : parts) {
        if (!resolved->empty()) {
            resolved->push_back('/');
        }
        resolved->append(part);
    }
    if (isDirectory && !resolved->empty()) {
        resolved->push_back('/');
    }
    return true;
}

// Reads the current entry's name. False (with a log line) when it cannot be read or is not
// acceptable.
bool currentEntryName(unzFile zip, std::string* resolved) {
    char name[kMaxNameLength];
    unz_file_info64 info;
    if (unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK) {
        engine::log("ZipFileUtils: cannot read an entry header");
        return false;
    }
    if (info.size_filename >= kMaxNameLength) {
        engine::log("ZipFileUtils: refusing an entry name of %lu bytes",
                    static_cast<unsigned long>(info.size_filename));
        return false;
    }
    std::string raw(name, info.size_filename);
    if (raw.find('\0') != std::string::npos || !resolveEntryName(raw, resolved)) {
        std::string shown = raw;
        for (char& c : shown) {
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
                c = '?';
            }
        }
        engine::log("ZipFileUtils: refusing entry \"%s\": absolute or outside the destination",
                    shown.c_str());
        return false;
    }
    return true;
}

// Visits every entry in order; stops with false when the visitor or the archive fails.
template <typename Visit>
bool forEachEntry(unzFile zip, Visit&& visit) {
    int status = unzGoToFirstFile(zip);
    while (status == UNZ_OK) {
        std::string resolved;
        if (!currentEntryName(zip, &resolved) || !visit(resolved)) {
            return false;
        }
        status = unzGoToNextFile(zip);
    }
    if (status != UNZ_END_OF_LIST_OF_FILE) {
        engine::log("ZipFileUtils: cannot read the archive's directory (%d)", status);
        return false;
    }
    return true;
}

bool extractCurrentFile(unzFile zip, const std::string& target) {
    if (unzOpenCurrentFile(zip) != UNZ_OK) {
        engine::log("ZipFileUtils: cannot open entry for %s", target.c_str());
        return false;
    }
    FILE* out = std::fopen(target.c_str(), "wb");
    if (out == nullptr) {
        engine::log("ZipFileUtils: cannot write %s", target.c_str());
        unzCloseCurrentFile(zip);
        return false;
    }
    std::vector<char> buffer(kReadChunk);
    bool ok = true;
    int read = 0;
    while ((read = unzReadCurrentFile(zip, buffer.data(), static_cast<unsigned>(kReadChunk))) > 0) {
        if (std::fwrite(buffer.data(), 1, static_cast<std::size_t>(read), out) !=
            static_cast<std::size_t>(read)) {
            engine::log("ZipFileUtils: short write to %s", target.c_str());
            ok = false;
            break;
        }
    }
    if (read < 0) {
        engine::log("ZipFileUtils: reading the entry for %s failed (%d)", target.c_str(), read);
        ok = false;
    }
    if (std::fclose(out) != 0) {
        ok = false;
    }
    // Reports a CRC mismatch once the whole entry has been read.
    int closed = unzCloseCurrentFile(zip);
    if (ok && closed != UNZ_OK) {
        engine::log("ZipFileUtils: entry for %s is damaged (%d)", target.c_str(), closed);
        ok = false;
    }
    return ok;
}

}  // namespace

bool ZipFileUtils::uncompressZipFile(const std::string& zipPath, const std::string& destination) {
    unzFile zip = unzOpen64(zipPath.c_str());
    if (zip == nullptr) {
        engine::log("ZipFileUtils: cannot open %s", zipPath.c_str());
        return false;
    }
    std::string root = destination;
    if (!root.empty() && root.back() != '/') {
        root.push_back('/');
    }
    // Every name is checked before the first byte is written.
    bool ok = forEachEntry(zip, [](const std::string&) { return true; }) &&
              forEachEntry(zip, [&](const std::string& name) {
                  std::string target = root + name;
                  if (name.empty() || name.back() == '/') {
                      return createDirectory(target);
                  }
                  return extractCurrentFile(zip, target);
              });
    unzClose(zip);
    return ok;
}

bool ZipFileUtils::createDirectory(const std::string& path) {
    QN::FileUtilsExt::getInstance()->createDir(path);
    return true;
}

bool ZipFileUtils::deflateData(int level, const unsigned char* input, std::size_t inputLength,
                               unsigned char* output, std::size_t* outputLength) {
    if (outputLength == nullptr || (input == nullptr && inputLength > 0) ||
        (output == nullptr && *outputLength > 0)) {
        return false;
    }
    std::size_t capacity = *outputLength;
    *outputLength = 0;
    z_stream stream;
    std::memset(&stream, 0, sizeof stream);
    if (deflateInit(&stream, level) != Z_OK) {
        engine::log("ZipFileUtils: deflate level %d refused", level);
        return false;
    }
    std::size_t consumed = 0;
    std::size_t written = 0;
    int status = Z_OK;
    unsigned char spare = 0;
    while (status != Z_STREAM_END) {
        if (stream.avail_in == 0 && consumed < inputLength) {
            std::size_t take = std::min<std::size_t>(inputLength - consumed, UINT_MAX);
            stream.next_in = const_cast<Bytef*>(input + consumed);
            stream.avail_in = static_cast<uInt>(take);
            consumed += take;
        }
        // With the buffer full, a one-byte spare tells whether the stream still has output.
        std::size_t room = std::min(kStreamChunk, capacity - written);
        bool full = room == 0;
        stream.next_out = full ? &spare : output + written;
        stream.avail_out = full ? 1 : static_cast<uInt>(room);
        int flush = consumed == inputLength ? Z_FINISH : Z_NO_FLUSH;
        status = deflate(&stream, flush);
        if (status == Z_STREAM_ERROR || (full && stream.avail_out == 0)) {
            if (full) {
                engine::log("ZipFileUtils: deflate output does not fit in %zu bytes", capacity);
            }
            deflateEnd(&stream);
            return false;
        }
        written += full ? 0 : room - stream.avail_out;
    }
    deflateEnd(&stream);
    *outputLength = written;
    return true;
}

bool ZipFileUtils::inflateData(const unsigned char* input, std::size_t inputLength,
                               unsigned char* output, std::size_t* outputLength) {
    if (outputLength == nullptr || (input == nullptr && inputLength > 0) ||
        (output == nullptr && *outputLength > 0)) {
        return false;
    }
    std::size_t capacity = *outputLength;
    *outputLength = 0;
    z_stream stream;
    std::memset(&stream, 0, sizeof stream);
    if (inflateInit(&stream) != Z_OK) {
        return false;
    }
    std::size_t consumed = 0;
    std::size_t written = 0;
    int status = Z_OK;
    unsigned char spare = 0;
    while (status != Z_STREAM_END) {
        if (stream.avail_in == 0 && consumed < inputLength) {
            std::size_t take = std::min<std::size_t>(inputLength - consumed, UINT_MAX);
            stream.next_in = const_cast<Bytef*>(input + consumed);
            stream.avail_in = static_cast<uInt>(take);
            consumed += take;
        }
        // With the buffer full, a one-byte spare tells whether the stream still has output.
        std::size_t room = std::min(kStreamChunk, capacity - written);
        bool full = room == 0;
        stream.next_out = full ? &spare : output + written;
        stream.avail_out = full ? 1 : static_cast<uInt>(room);
        status = inflate(&stream, Z_NO_FLUSH);
        // Z_BUF_ERROR here means no progress was possible: the input ended too early.
        if (status == Z_NEED_DICT || status == Z_DATA_ERROR || status == Z_MEM_ERROR ||
            status == Z_STREAM_ERROR || status == Z_BUF_ERROR || (full && stream.avail_out == 0)) {
            if (full && stream.avail_out == 0) {
                engine::log("ZipFileUtils: inflate output does not fit in %zu bytes", capacity);
            }
            inflateEnd(&stream);
            return false;
        }
        written += full ? 0 : room - stream.avail_out;
    }
    inflateEnd(&stream);
    *outputLength = written;
    return true;
}

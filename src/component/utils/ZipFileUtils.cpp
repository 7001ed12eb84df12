/*
 * Unpacks zip archives through minizip under size caps, and wraps zlib's deflate and inflate for
 * memory buffers. An extraction walks the archive twice with forEachEntry: the first pass checks
 * names and declared sizes, the second writes through an Extraction, which records the files it
 * opens and the directories it makes so that a failed run can be taken back. The buffer functions
 * are independent of this; in both, *outputLength brings the capacity in and takes the byte count
 * out, and stays 0 when the stream fails.
 */
#include "utils/ZipFileUtils.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

#include <minizip/unzip.h>
#include <zlib.h>

#include "engine/base/Log.h"
#include "utils/FileUtilsExt.h"

namespace {

constexpr std::size_t kMaxNameLength = 512;  // names of this many bytes or more are refused
constexpr std::size_t kReadChunk = 8192;
// The most output room offered to zlib per call; it is small enough for the casts to uInt to lose
// nothing.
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
    // The bound is inclusive so that a trailing "/" leads to one last pass with an empty part,
    // which is skipped. The loop ends because the last piece sets start to size + 1.
    while (start <= name.size()) {
        std::string::size_type slash = name.find('/', start);
        if (slash == std::string::npos) {
            slash = name.size();
        }
        std::string part = name.substr(start, slash - start);
        // Climbing is judged at each step, not on the final result: "a/../b" gives "b", but
        // "a/../../b" is refused at its second "..", where no part is left to drop.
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
    // "./" leaves no parts but still names a directory, so it succeeds with an empty result that
    // stands for the destination itself. "a/.." without the slash leaves no file name and is
    // refused.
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
bool currentEntryName(unzFile zip, std::string* resolved, std::uint64_t* size) {
    char name[kMaxNameLength];
    unz_file_info64 info;
    if (unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK) {
        engine::log("ZipFileUtils: cannot read an entry header");
        return false;
    }
    // size_filename is the length in the archive, even when the buffer took only part of the name.
    // This test must come before the string below reads that many bytes from the buffer.
    if (info.size_filename >= kMaxNameLength) {
        engine::log("ZipFileUtils: refusing an entry name of %lu bytes",
                    static_cast<unsigned long>(info.size_filename));
        return false;
    }
    // Building the string by length keeps an embedded zero byte visible to the search; a C string
    // would end there and hide the rest of the name.
    std::string raw(name, info.size_filename);
    if (raw.find('\0') != std::string::npos || !resolveEntryName(raw, resolved)) {
        std::string shown = raw;
        // Control characters become "?" in a copy, so the refused name stays on one line of the
        // log.
        for (char& c : shown) {
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
                c = '?';
            }
        }
        engine::log("ZipFileUtils: refusing entry \"%s\": absolute or outside the destination",
                    shown.c_str());
        return false;
    }
    *size = info.uncompressed_size;
    return true;
}

// Visits every entry in order; stops with false when the visitor or the archive fails.
template <typename Visit>
bool forEachEntry(unzFile zip, Visit&& visit) {
    // Starting from the first entry lets the same handle be walked again for the second pass.
    int status = unzGoToFirstFile(zip);
    while (status == UNZ_OK) {
        std::string resolved;
        std::uint64_t size = 0;
        // The name is resolved before the visitor runs, so visitors see only accepted names. The
        // size is the one the archive declares, not a measured one.
        if (!currentEntryName(zip, &resolved, &size) || !visit(resolved, size)) {
            return false;
        }
        status = unzGoToNextFile(zip);
    }
    // Reaching the end of the list is the one normal way out; any other status means the directory
    // could not be followed, and the walk fails.
    if (status != UNZ_END_OF_LIST_OF_FILE) {
        engine::log("ZipFileUtils: cannot read the archive's directory (%d)", status);
        return false;
    }
    return true;
}

// One extraction: what it created (to take back on failure) and what it wrote so far.
class Extraction {
  public:
    // The callback is kept by reference and must outlive this object; the root and the limits are
    // held as members.
    Extraction(unzFile zip, std::string root, const ZipFileUtils::Limits& limits,
               const std::function<void(const std::string&)>& onFileWritten)
        : zip_(zip), root_(std::move(root)), limits_(limits), onFileWritten_(onFileWritten) {}

    // Makes the destination and every directory of `name` (a resolved entry name) that is
    // missing, recording each one it makes.
    bool makeDirectories(const std::string& name) {
        if (!makeDirectory(root_)) {
            return false;
        }
        // For "a/b/c.txt" this makes "a", then "a/b", and leaves the part after the last slash
        // alone. A directory entry "a/b/" ends in a slash, so its last part is made too.
        for (std::string::size_type slash = name.find('/'); slash != std::string::npos;
             slash = name.find('/', slash + 1)) {
            if (!makeDirectory(root_ + name.substr(0, slash))) {
                return false;
            }
        }
        return true;
    }

    bool extractFile(const std::string& name) {
        if (!makeDirectories(name)) {
            return false;
        }
        const std::string target = root_ + name;
        // Works on the entry forEachEntry has made current. Opening it before the target means an
        // entry that cannot be opened leaves no empty file behind.
        if (unzOpenCurrentFile(zip_) != UNZ_OK) {
            engine::log("ZipFileUtils: cannot open entry for %s", target.c_str());
            return false;
        }
        FILE* out = std::fopen(target.c_str(), "wb");
        if (out == nullptr) {
            engine::log("ZipFileUtils: cannot write %s: %s", target.c_str(), std::strerror(errno));
            unzCloseCurrentFile(zip_);
            return false;
        }
        // Recorded before any data is written, so a file left half written by a failure below is
        // removed as well.
        created_.push_back(target);
        std::vector<char> buffer(kReadChunk);
        bool ok = true;
        int read = 0;
        std::uint64_t entryBytes = 0;
        // A positive result is a byte count, 0 is the end of the entry and a negative one is an
        // error, which is told apart after the loop.
        while ((read = unzReadCurrentFile(zip_, buffer.data(), static_cast<unsigned>(kReadChunk))) >
               0) {
            // The caps are applied again to the bytes really unpacked, and before they are
            // written. With an entry cap of 10000 and full reads, the first 8192 bytes are
            // written, the second read raises the count to 16384 and is refused.
            entryBytes += static_cast<std::uint64_t>(read);
            totalBytes_ += static_cast<std::uint64_t>(read);
            if (entryBytes > limits_.maxEntryBytes || totalBytes_ > limits_.maxTotalBytes) {
                engine::log(
                    "ZipFileUtils: refusing %s: it holds more than its archive declares "
                    "and passes the cap",
                    target.c_str());
                ok = false;
                break;
            }
            if (std::fwrite(buffer.data(), 1, static_cast<std::size_t>(read), out) !=
                static_cast<std::size_t>(read)) {
                engine::log("ZipFileUtils: short write to %s: %s", target.c_str(),
                            std::strerror(errno));
                ok = false;
                break;
            }
        }
        if (ok && read < 0) {
            engine::log("ZipFileUtils: reading the entry for %s failed (%d)", target.c_str(), read);
            ok = false;
        }
        // fclose writes out what stdio still buffers, so a full disk may show only here. It comes
        // first in the condition because the file must be closed after a failure too; ok only
        // keeps a second message out of the log.
        if (std::fclose(out) != 0 && ok) {
            engine::log("ZipFileUtils: cannot finish %s: %s", target.c_str(), std::strerror(errno));
            ok = false;
        }
        // Reports a CRC mismatch once the whole entry has been read.
        const int closed = unzCloseCurrentFile(zip_);
        if (ok && closed != UNZ_OK) {
            engine::log("ZipFileUtils: entry for %s is damaged (%d)", target.c_str(), closed);
            ok = false;
        }
        // The callback hears of a file only once it is closed and its checksum has passed. A later
        // entry can still fail the extraction, and then this file is removed again.
        if (ok && onFileWritten_) {
            onFileWritten_(target);
        }
        return ok;
    }

    // Removes what this extraction made, newest first, so directories are empty by their turn.
    void takeBack() {
        for (auto it = created_.rbegin(); it != created_.rend(); ++it) {
            struct stat info;
            // lstat looks at a symbolic link itself, so a link is unlinked and its target left
            // alone. A path that no longer exists is skipped.
            if (::lstat(it->c_str(), &info) != 0) {
                continue;
            }
            if (S_ISDIR(info.st_mode)) {
                // removeDir clears the contents too, so anything added to a directory made here
                // goes with it. The result of rmdir is ignored, since the directory may be gone by
                // then.
                QN::FileUtilsExt::getInstance()->removeDir(*it);
                ::rmdir(it->c_str());
            } else {
                ::unlink(it->c_str());
            }
        }
        created_.clear();
    }

  private:
    bool makeDirectory(std::string path) {
        // Turns "out/" into "out" for the checks and the record; the size test keeps "/" itself
        // intact.
        while (path.size() > 1 && path.back() == '/') {
            path.pop_back();
        }
        struct stat info;
        if (::stat(path.c_str(), &info) == 0) {
            // A directory that was already there is not recorded, so takeBack leaves it in place.
            if (S_ISDIR(info.st_mode)) {
                return true;
            }
            engine::log("ZipFileUtils: %s is in the way of a directory", path.c_str());
            return false;
        }
        // createDir reports no failure, so the second stat is what shows whether the directory now
        // exists.
        QN::FileUtilsExt::getInstance()->createDir(path);
        if (::stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
            engine::log("ZipFileUtils: cannot create the directory %s", path.c_str());
            return false;
        }
        created_.push_back(path);
        return true;
    }

    // Borrowed: uncompressZipFile opens and closes the archive, and its walk moves the current
    // entry.
    unzFile zip_;
    std::string root_;
    ZipFileUtils::Limits limits_;
    const std::function<void(const std::string&)>& onFileWritten_;
    // Kept in order of creation, parents before their contents; takeBack relies on this when it
    // goes backwards.
    std::vector<std::string> created_;
    // Runs across all files of the extraction, while entryBytes starts again at 0 for each one.
    std::uint64_t totalBytes_ = 0;
};

// Checks the sizes the archive's directory declares against the caps.
bool declaredSizesFit(unzFile zip, const ZipFileUtils::Limits& limits) {
    std::uint64_t total = 0;
    return forEachEntry(zip, [&](const std::string& name, std::uint64_t size) {
        // A size equal to the cap is accepted, here and for the total.
        if (size > limits.maxEntryBytes) {
            engine::log(
                "ZipFileUtils: refusing the archive: entry \"%s\" declares %llu bytes, "
                "the cap is %llu",
                name.c_str(), static_cast<unsigned long long>(size),
                static_cast<unsigned long long>(limits.maxEntryBytes));
            return false;
        }
        // The walk stops at the entry that crosses the cap: with a total cap of 100, entries of
        // 60, 30 and 20 bytes give 60, 90 and 110, so the third is refused.
        total += size;
        if (total > limits.maxTotalBytes) {
            engine::log(
                "ZipFileUtils: refusing the archive: its entries declare more than the "
                "cap of %llu bytes",
                static_cast<unsigned long long>(limits.maxTotalBytes));
            return false;
        }
        return true;
    });
}

// True for an archive with no entries: nothing but the end record (and its comment). minizip
// cannot open such a file, though it is valid.
bool isEmptyArchive(const std::string& zipPath) {
    FILE* file = std::fopen(zipPath.c_str(), "rb");
    if (file == nullptr) {
        return false;
    }
    // The end record has 22 fixed bytes before its comment; a shorter file fails the read and is
    // not taken for an empty archive.
    unsigned char record[22];
    const bool read = std::fread(record, 1, sizeof record, file) == sizeof record;
    std::fseek(file, 0, SEEK_END);
    const long size = std::ftell(file);
    std::fclose(file);
    if (!read || std::memcmp(record, "PK\x05\x06", 4) != 0) {
        return false;
    }
    // Reads a 16-bit little-endian number: bytes 05 01 give 5 + 256 = 261. As a comment length,
    // that requires a file of exactly 22 + 261 = 283 bytes.
    auto field = [&](int at) { return record[at] | (record[at + 1] << 8); };
    // Entries on this disk, entries in all, and a comment that ends the file.
    return field(8) == 0 && field(10) == 0 && size == 22 + field(20);
}

}  // namespace

bool ZipFileUtils::uncompressZipFile(const std::string& zipPath, const std::string& destination) {
    return uncompressZipFile(zipPath, destination, Limits());
}

bool ZipFileUtils::uncompressZipFile(const std::string& zipPath, const std::string& destination,
                                     const Limits& limits) {
    // The empty function means no file is reported; the temporary lives until this call returns,
    // which is as long as Extraction needs it.
    return uncompressZipFile(zipPath, destination, limits, {});
}

bool ZipFileUtils::uncompressZipFile(const std::string& zipPath, const std::string& destination,
                                     const Limits& limits,
                                     const std::function<void(const std::string&)>& onFileWritten) {
    unzFile zip = unzOpen64(zipPath.c_str());
    if (zip == nullptr) {
        // An empty archive succeeds without touching the disk, so the destination is not created
        // for it.
        if (isEmptyArchive(zipPath)) {
            return true;
        }
        engine::log("ZipFileUtils: cannot open %s", zipPath.c_str());
        return false;
    }
    std::string root = destination;
    // Targets are formed by plain joining, so without the slash "out" and "a.txt" would give
    // "outa.txt".
    if (!root.empty() && root.back() != '/') {
        root.push_back('/');
    }
    // Every name and size is checked before the first byte is written.
    Extraction extraction(zip, root, limits, onFileWritten);
    // The second walk starts only if the first one accepts the whole archive; after a refusal
    // there, takeBack finds nothing recorded.
    bool ok = declaredSizesFit(zip, limits) &&
              forEachEntry(zip, [&](const std::string& name, std::uint64_t) {
                  // An empty name stands for the destination itself, for which makeDirectories
                  // makes just the root.
                  if (name.empty() || name.back() == '/') {
                      return extraction.makeDirectories(name);
                  }
                  return extraction.extractFile(name);
              });
    unzClose(zip);
    if (!ok) {
        extraction.takeBack();
    }
    return ok;
}

bool ZipFileUtils::createDirectory(const std::string& path) {
    // The result is true whatever happens here, as createDir gives no status; a caller that
    // depends on the directory has to test the path.
    QN::FileUtilsExt::getInstance()->createDir(path);
    return true;
}

bool ZipFileUtils::deflateData(int level, const unsigned char* input, std::size_t inputLength,
                               unsigned char* output, std::size_t* outputLength) {
    // A null input is accepted with length 0, and a null output with capacity 0. A refusal here
    // leaves *outputLength as it was.
    if (outputLength == nullptr || (input == nullptr && inputLength > 0) ||
        (output == nullptr && *outputLength > 0)) {
        return false;
    }
    std::size_t capacity = *outputLength;
    *outputLength = 0;
    z_stream stream;
    // Zeroed allocator fields select zlib's own allocation, and avail_in at 0 makes the first
    // round of the loop fetch input.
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
            // avail_in is a uInt, so input longer than UINT_MAX has to be handed over in several
            // pieces.
            std::size_t take = std::min<std::size_t>(inputLength - consumed, UINT_MAX);
            stream.next_in = const_cast<Bytef*>(input + consumed);
            stream.avail_in = static_cast<uInt>(take);
            consumed += take;
        }
        // With the buffer full, a one-byte spare tells whether the stream still has output.
        std::size_t room = std::min(kStreamChunk, capacity - written);
        // A capacity of 16394 is offered as 16384, then 10, and then counts as full. If the stream
        // ends with the spare untouched, the output fitted exactly; a byte in the spare means it
        // did not.
        bool full = room == 0;
        stream.next_out = full ? &spare : output + written;
        stream.avail_out = full ? 1 : static_cast<uInt>(room);
        // consumed counts bytes handed to zlib, so Z_FINISH starts with the last piece and stays
        // set until the stream ends, as zlib requires. Empty input finishes at once and still
        // yields a valid stream.
        int flush = consumed == inputLength ? Z_FINISH : Z_NO_FLUSH;
        status = deflate(&stream, flush);
        if (status == Z_STREAM_ERROR || (full && stream.avail_out == 0)) {
            if (full) {
                engine::log("ZipFileUtils: deflate output does not fit in %zu bytes", capacity);
            }
            // Needed on each way out after deflateInit succeeded, or the stream's memory leaks.
            // The output buffer may already hold part of the result.
            deflateEnd(&stream);
            return false;
        }
        // A round that used the spare adds nothing, because no byte went into the caller's buffer.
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
    // Expects the zlib format that deflateData writes, with its header and checksum; raw deflate
    // data or a gzip file fails.
    if (inflateInit(&stream) != Z_OK) {
        return false;
    }
    std::size_t consumed = 0;
    std::size_t written = 0;
    int status = Z_OK;
    unsigned char spare = 0;
    // The end comes from the stream itself, so input bytes after it are ignored. Empty input never
    // gets there: the first call can make no progress and the function returns false.
    while (status != Z_STREAM_END) {
        if (stream.avail_in == 0 && consumed < inputLength) {
            std::size_t take = std::min<std::size_t>(inputLength - consumed, UINT_MAX);
            stream.next_in = const_cast<Bytef*>(input + consumed);
            stream.avail_in = static_cast<uInt>(take);
            consumed += take;
        }
        // With the buffer full, a one-byte spare tells whether the stream still has output.
        std::size_t room = std::min(kStreamChunk, capacity - written);
        // Output that exactly fills the buffer may leave the stream's end and checksum still to be
        // read, and the spare gives inflate room to do so. With a capacity of 5, a 5-byte result
        // passes, while the sixth byte of a longer one lands in the spare and fails the call.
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
            // Frees the stream's state on failure too; bytes already written to output stay there,
            // but *outputLength remains 0.
            inflateEnd(&stream);
            return false;
        }
        written += full ? 0 : room - stream.avail_out;
    }
    inflateEnd(&stream);
    *outputLength = written;
    return true;
}

#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

// Zip extraction (minizip) and whole-buffer zlib streams. Failures are reported only through
// the boolean results (plus a log line).
class ZipFileUtils {
  public:
    // Caps on what one archive may write; an archive that would pass either is refused.
    struct Limits {
        std::uint64_t maxEntryBytes = 64ull << 20;   // one entry, uncompressed
        std::uint64_t maxTotalBytes = 256ull << 20;  // all entries together, uncompressed
    };

    // Extracts every entry of the archive, in order, to `destination` followed by the entry
    // name ("/" is put between them when `destination` does not end with one). Entries named
    // "dir/" become directories; the directories of a file are created when the archive has no
    // entry of their own. Files are written in 8192-byte chunks. An archive without entries is
    // a valid, empty result.
    //
    // The whole archive is refused, before anything is written, when any entry name is
    // absolute, climbs out of the destination (also after resolving "." and ".."), holds a NUL
    // byte, or is 512 bytes or longer, or when the sizes its directory declares pass `limits`.
    // Names with "." or ".." components are written at their resolved place inside the
    // destination. The sizes are counted again while writing, so an entry that holds more than
    // it declares is stopped at the cap.
    //
    // False when the archive cannot be opened or read, an entry is refused, a directory cannot
    // be created, a file cannot be opened or written, an entry fails to read (CRC included) or
    // a cap is passed. On false, every file and directory the call created is removed again.
    static bool uncompressZipFile(const std::string& zipPath, const std::string& destination);
    static bool uncompressZipFile(const std::string& zipPath, const std::string& destination,
                                  const Limits& limits);
    // The same, calling `onFileWritten` with each file's path once it is written whole.
    static bool uncompressZipFile(const std::string& zipPath, const std::string& destination,
                                  const Limits& limits,
                                  const std::function<void(const std::string&)>& onFileWritten);

    static bool createDirectory(const std::string& path);

    // zlib streams over whole buffers, in 16384-byte output chunks. `*outputLength` holds the
    // capacity of `output` on entry and the number of bytes written on return; running out of
    // room is a failure, never an overflow.
    // deflateData: false on a stream error (an invalid level included).
    static bool deflateData(int level, const unsigned char* input, std::size_t inputLength,
                            unsigned char* output, std::size_t* outputLength);
    // inflateData: false on a dictionary request, a data or memory error, or input that ends
    // before the stream does.
    static bool inflateData(const unsigned char* input, std::size_t inputLength,
                            unsigned char* output, std::size_t* outputLength);
};

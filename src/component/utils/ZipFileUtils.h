#pragma once

#include <cstddef>
#include <string>

// Zip extraction (minizip) and whole-buffer zlib streams. Failures are reported only through
// the boolean results (plus a log line).
class ZipFileUtils {
  public:
    // Extracts every entry of the archive, in order, to `destination` followed by the entry
    // name ("/" is put between them when `destination` does not end with one). Entries named
    // "dir/" become directories; files are written in 8192-byte chunks, and their directory
    // must exist by then (archives list directories before their files).
    //
    // The whole archive is refused, before anything is written, when any entry name is
    // absolute, climbs out of the destination (also after resolving "." and ".."), holds a NUL
    // byte, or is 512 bytes or longer. Names with "." or ".." components are written at their
    // resolved place inside the destination.
    //
    // False when the archive cannot be opened or read, an entry is refused, a directory cannot
    // be created, a file cannot be opened or written, or an entry fails to read (CRC included).
    static bool uncompressZipFile(const std::string& zipPath, const std::string& destination);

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

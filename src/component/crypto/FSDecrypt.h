#pragma once

#include <string>

// Reader and writer of DES data files: the plain concatenation of DES blocks in ECB mode over
// the plaintext padded with zero bytes to a whole block (no header, length or check value). The
// key is the first 8 bytes of the key text (zero bytes stand in for a shorter text). Every array
// returned is allocated with new[] and released by the caller with delete[].
class FSDecrypt {
  public:
    // The whole file, followed by one extra zero byte that length does not count. nullptr and
    // length 0, with a log line, when the file cannot be opened or read.
    static unsigned char* getFileData(const std::string& path, unsigned long& length);

    // Deciphers every 8-byte block and appends its plaintext up to its first zero byte (all 8
    // bytes when it holds none); the result ends with a zero byte that plainLength does not count.
    // A last partial block (length not a multiple of 8) is deciphered as if padded with zeros.
    static unsigned char* decryptData(const unsigned char* data, unsigned long length,
                                      const std::string& key, unsigned long& plainLength);

    // An array of length + 8 bytes holding 8 * ceil(length / 8) enciphered bytes (cipherLength).
    static unsigned char* encryptData(const unsigned char* data, unsigned long length,
                                      const std::string& key, unsigned long& cipherLength);

    // The deciphered text of a data file (empty when it cannot be read).
    static std::string getOOXXDataWithFileName(const std::string& path, const std::string& key);
    static std::string getOOXXDataWithSrcData(const unsigned char* data, unsigned long length,
                                              const std::string& key);
};

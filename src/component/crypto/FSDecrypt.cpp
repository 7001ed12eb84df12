/*
 * Reads whole files and passes their bytes through kmtDES2 one 8-byte block at a time, using key
 * slot 0. The text functions chain the steps: getFileData loads the bytes, decryptData turns them
 * into plaintext, and the result is copied into a string before the arrays are released. Each call
 * builds its own engine, so calls share no cipher state.
 */
#include "component/crypto/FSDecrypt.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "component/crypto/kmtDES2.h"
#include "engine/base/Log.h"

namespace {

std::unique_ptr<kmtDES2> makeEngine(const std::string& key) {
    char keyBytes[8] = {0};
    // At most 8 bytes are copied, so a longer key text is cut and a shorter one keeps the zero
    // bytes set above.
    std::memcpy(keyBytes, key.data(), std::min<std::size_t>(key.size(), 8));
    auto des = std::make_unique<kmtDES2>();  // 16 KiB of buffers: keep it off the stack
    des->InitializeKey(keyBytes, 0);
    return des;
}

}  // namespace

unsigned char* FSDecrypt::getFileData(const std::string& path, unsigned long& length) {
    length = 0;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        engine::log("FSDecrypt::getFileData: cannot open %s", path.c_str());
        return nullptr;
    }
    // Stays -1 when seeking to the end fails, so that case and a failing ftell share the error
    // path below.
    long size = -1;
    if (std::fseek(file, 0, SEEK_END) == 0) {
        size = std::ftell(file);
    }
    if (size < 0 || std::fseek(file, 0, SEEK_SET) != 0) {
        engine::log("FSDecrypt::getFileData: cannot size %s", path.c_str());
        std::fclose(file);
        return nullptr;
    }
    auto* bytes = new unsigned char[static_cast<std::size_t>(size) + 1];
    const std::size_t read = std::fread(bytes, 1, static_cast<std::size_t>(size), file);
    std::fclose(file);
    // The count really read is used, not the measured size, so a short read still gives a
    // correctly ended array.
    bytes[read] = 0;
    length = read;
    return bytes;
}

unsigned char* FSDecrypt::decryptData(const unsigned char* data, unsigned long length,
                                      const std::string& key, unsigned long& plainLength) {
    plainLength = 0;
    auto des = makeEngine(key);
    // A last partial block still deciphers to 8 bytes: room for whole blocks.
    auto* out = new unsigned char[(length + 7) / 8 * 8 + 1];
    for (unsigned long offset = 0; offset < length; offset += 8) {
        char block[8] = {0};
        std::memcpy(block, data + offset, std::min<unsigned long>(8, length - offset));
        des->DecryptData(block, 0);
        const char* plain = des->GetPlaintext();  // 8 bytes and a zero byte
        // Stopping at the first zero byte drops the padding that encryptData adds, but also
        // whatever follows a zero inside any block, so binary data does not survive the round
        // trip.
        const std::size_t kept = std::strlen(plain);
        std::memcpy(out + plainLength, plain, kept);
        plainLength += kept;
    }
    out[plainLength] = 0;
    return out;
}

unsigned char* FSDecrypt::encryptData(const unsigned char* data, unsigned long length,
                                      const std::string& key, unsigned long& cipherLength) {
    cipherLength = 0;
    auto des = makeEngine(key);
    auto* out = new unsigned char[length + 8];
    // A length of 13 takes two turns: 8 bytes, then 5 bytes with 3 zeros, giving a cipherLength of
    // 16.
    for (unsigned long offset = 0; offset < length; offset += 8) {
        char block[8] = {0};
        std::memcpy(block, data + offset, std::min<unsigned long>(8, length - offset));
        des->EncryptData(block, 0);
        std::memcpy(out + offset, des->GetCiphertextInBytes(), 8);
        cipherLength += 8;
    }
    return out;
}

std::string FSDecrypt::getOOXXDataWithFileName(const std::string& path, const std::string& key) {
    unsigned long length = 0;
    unsigned char* file = getFileData(path, length);
    if (file == nullptr) {
        return {};
    }
    std::string text = getOOXXDataWithSrcData(file, length, key);
    delete[] file;
    return text;
}

std::string FSDecrypt::getOOXXDataWithSrcData(const unsigned char* data, unsigned long length,
                                              const std::string& key) {
    unsigned long plainLength = 0;
    unsigned char* plain = decryptData(data, length, key, plainLength);
    // decryptData ends its array with a zero byte and keeps none before it, so this copy takes the
    // entire plaintext.
    std::string text(reinterpret_cast<const char*>(plain));  // up to the first zero byte
    delete[] plain;
    return text;
}

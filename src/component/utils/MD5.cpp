/*
 * Computes an MD5 digest in steps with OpenSSL. update feeds bytes in; the first call of digest or
 * toString finishes the hash, keeps the 16 bytes and frees the context, after which update has no
 * effect. A null context before that marks a failed setup, and the digest is then all zeros.
 */
#include "utils/MD5.h"

#include <openssl/evp.h>

#include "engine/base/Log.h"

void MD5::ContextFree::operator()(evp_md_ctx_st* context) const {
    EVP_MD_CTX_free(context);
}

MD5::MD5() : context_(EVP_MD_CTX_new()) {
    if (context_ == nullptr || EVP_DigestInit_ex(context_.get(), EVP_md5(), nullptr) != 1) {
        engine::log("MD5: the digest could not be set up");
        context_.reset();
    }
}

// The hash stays open after construction, so later updates append to this text.
MD5::MD5(const std::string& text) : MD5() {
    update(text);
}

MD5::MD5(const void* bytes, std::size_t length) : MD5() {
    update(bytes, length);
}

MD5::~MD5() = default;
MD5::MD5(MD5&&) noexcept = default;
MD5& MD5::operator=(MD5&&) noexcept = default;

void MD5::update(const void* bytes, std::size_t length) {
    if (finished_ || length == 0 || context_ == nullptr) {
        return;
    }
    EVP_DigestUpdate(context_.get(), bytes, length);
}

const std::array<std::uint8_t, 16>& MD5::digest() {
    if (!finished_) {
        // Set before the attempt, so a failure is remembered too and later calls return the same
        // bytes.
        finished_ = true;
        unsigned int size = 0;
        if (context_ == nullptr || EVP_DigestFinal_ex(context_.get(), digest_.data(), &size) != 1) {
            engine::log("MD5: the digest could not be finished");
            digest_.fill(0);
        }
        context_.reset();
    }
    return digest_;
}

std::string MD5::toString() {
    static const char kHex[] = "0123456789abcdef";
    std::string text;
    text.reserve(32);
    for (std::uint8_t byte : digest()) {
        text.push_back(kHex[byte >> 4]);
        text.push_back(kHex[byte & 0x0f]);
    }
    return text;
}

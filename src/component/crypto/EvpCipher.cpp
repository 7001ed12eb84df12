/*
 * Runs a buffer through a libcrypto CBC cipher in one pass. A caller picks a cipher with aesCbc or
 * desCbc and hands it to cbc, which turns a null cipher into -1, so a failed lookup needs no check
 * in between. Ciphers are fetched once and shared, while each thread keeps its own cipher context.
 */
#include "component/crypto/EvpCipher.h"

#include <openssl/provider.h>

#include <memory>

namespace QN::evp {

namespace {

struct ContextFree {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};

// Fetched ciphers and their library context live until the process ends, like every other
// component singleton.
const EVP_CIPHER* fetchLegacy(const char* name) {
    // Loading any provider into a context by name stops libcrypto from falling back to the default
    // one, so both are loaded here.
    OSSL_LIB_CTX* context = OSSL_LIB_CTX_new();
    if (context == nullptr || OSSL_PROVIDER_load(context, "legacy") == nullptr ||
        OSSL_PROVIDER_load(context, "default") == nullptr) {
        return nullptr;
    }
    return EVP_CIPHER_fetch(context, name, nullptr);
}

}  // namespace

const EVP_CIPHER* aesCbc(int keyBits) {
    static const EVP_CIPHER* aes128 = EVP_CIPHER_fetch(nullptr, "AES-128-CBC", nullptr);
    static const EVP_CIPHER* aes192 = EVP_CIPHER_fetch(nullptr, "AES-192-CBC", nullptr);
    static const EVP_CIPHER* aes256 = EVP_CIPHER_fetch(nullptr, "AES-256-CBC", nullptr);
    switch (keyBits) {
        case 128:
            return aes128;
        case 192:
            return aes192;
        case 256:
            return aes256;
        default:
            return nullptr;
    }
}

const EVP_CIPHER* desCbc() {
    static const EVP_CIPHER* des = fetchLegacy("DES-CBC");
    return des;
}

int cbc(const EVP_CIPHER* cipher, const unsigned char* key, const unsigned char* iv, bool encrypt,
        bool pad, const unsigned char* input, int inputSize, unsigned char* output) {
    thread_local std::unique_ptr<EVP_CIPHER_CTX, ContextFree> held(EVP_CIPHER_CTX_new());
    EVP_CIPHER_CTX* ctx = held.get();
    if (cipher == nullptr || ctx == nullptr ||
        EVP_CipherInit_ex2(ctx, cipher, key, iv, encrypt ? 1 : 0, nullptr) != 1) {
        return -1;
    }
    // The context is reused by later calls on this thread, so padding is set on every pass and not
    // inherited from the last one.
    EVP_CIPHER_CTX_set_padding(ctx, pad ? 1 : 0);
    int written = 0;
    int last = 0;
    // An empty input skips the update, yet the final step still writes one full padding block when
    // enciphering with pad.
    if ((inputSize > 0 && EVP_CipherUpdate(ctx, output, &written, input, inputSize) != 1) ||
        EVP_CipherFinal_ex(ctx, output + written, &last) != 1) {
        return -1;
    }
    return written + last;
}

}  // namespace QN::evp

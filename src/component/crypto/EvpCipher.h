#pragma once

#include <openssl/evp.h>

// One whole-buffer CBC pass through libcrypto's EVP interface, shared by AESCrypto and DESCrypto.
namespace QN::evp {

// The AES-CBC cipher for a key of `keyBits` (128, 192 or 256), or null for any other length.
const EVP_CIPHER* aesCbc(int keyBits);

// Single DES in CBC mode. OpenSSL 3 keeps DES in its legacy provider, so it is fetched once from
// a library context of our own holding that provider, which leaves the process-wide default
// context as it was. Null when the legacy provider cannot be loaded.
const EVP_CIPHER* desCbc();

// Runs `input` through `cipher` with `key` and `iv` in one call. With `pad`, PKCS#7 padding is
// added on enciphering; without it the input must be whole blocks and nothing is added or
// removed. Returns the number of bytes written to `output`, or -1 when libcrypto refuses.
int cbc(const EVP_CIPHER* cipher, const unsigned char* key, const unsigned char* iv, bool encrypt,
        bool pad, const unsigned char* input, int inputSize, unsigned char* output);

}  // namespace QN::evp

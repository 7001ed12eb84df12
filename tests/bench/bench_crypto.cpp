// DES and AES over 64 KiB through our cipher classes and through OpenSSL's EVP interface used
// directly on the same bytes with the same key, vector and padding, so each pair gives the cost
// of our wrapping over the plainest use of the library. The data-file engine (kmtDES2, our own
// DES, one byte per bit) is shown against EVP's DES in ECB mode, the same blocks; it has no
// target, being a portable engine the data files keep for their format.
#include <openssl/evp.h>
#include <openssl/provider.h>
#include "BenchSupport.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "component/crypto/AESCrypto.h"
#include "component/crypto/DESCrypto.h"
#include "component/crypto/FSDecrypt.h"

namespace {

// A multiple of both block sizes, so standard padding adds one whole block: DES output is 65536 +
// 8 = 65544 bytes and AES output 65536 + 16 = 65552. The extra room in the output buffers below is
// for that block.
constexpr int kSize = 64 * 1024;
// In evpRun() the cipher decides how much of this is read: DES takes the first 8 bytes and AES-128
// the first 16.
const unsigned char kKey[] = "0123456789abcdef0123456789abcdef";

// Filled once from a fixed seed, so both sides of a pair work on identical bytes in each run. The
// top byte of the state is used because the low bits of such a generator repeat after short
// periods.
const std::vector<unsigned char>& input() {
    static const std::vector<unsigned char> bytes = [] {
        std::vector<unsigned char> b(kSize);
        unsigned seed = 12345;
        for (auto& c : b) {
            seed = seed * 1664525u + 1013904223u;
            c = static_cast<unsigned char>(seed >> 24);
        }
        return b;
    }();
    return bytes;
}

// DES lives in OpenSSL 3's legacy provider.
void loadProviders() {
    // The static makes the load happen once, however many DES benchmarks call this. Loading a
    // provider explicitly stops OpenSSL from loading the default one by itself, so it is requested
    // here too.
    static const bool loaded = [] {
        return OSSL_PROVIDER_load(nullptr, "legacy") != nullptr &&
               OSSL_PROVIDER_load(nullptr, "default") != nullptr;
    }();
    if (!loaded) {
        // Without the providers the DES ciphers could not be set up, so the whole program ends
        // here.
        std::abort();
    }
}

// The whole input through one EVP cipher context with standard padding; returns the length.
int evpRun(const EVP_CIPHER* cipher, const unsigned char* iv, bool encrypt, const unsigned char* in,
           int inSize, unsigned char* out) {
    // The context is created and freed within each call, so its cost is part of the measured time.
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int total = 0;
    int n = 0;
    EVP_CipherInit_ex(ctx, cipher, nullptr, kKey, iv, encrypt ? 1 : 0);
    EVP_CipherUpdate(ctx, out, &n, in, inSize);
    total = n;
    // Enciphering, this writes the padding block: for DES, 65536 bytes from the update plus 8 make
    // 65544. Deciphering, the update holds back the last block until its padding is checked here;
    // 65536 bytes are out by then and this adds 0.
    EVP_CipherFinal_ex(ctx, out + total, &n);
    total += n;
    EVP_CIPHER_CTX_free(ctx);
    return total;
}

// Counts the plain size when deciphering too, so the throughput of both directions is on the same
// scale.
void setBytes(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kSize);
}

void BM_DESCrypto_Encode(benchmark::State& state) {
    // Allocated before the loop, so the time covers the cipher call and not this buffer.
    std::vector<unsigned char> out(kSize + 8);
    for (auto _ : state) {
        int size = 0;
        DESCrypto::encode(kKey, input().data(), kSize, out.data(), size);
        benchmark::DoNotOptimize(out.data());
    }
    setBytes(state);
}
BENCHMARK(BM_DESCrypto_Encode)->Apply(bench::quick);

void BM_EVP_DesCbc_Encode(benchmark::State& state) {
    // Must come before the first use of the DES cipher, and stays outside the timed loop.
    loadProviders();
    // CBC takes a vector of one block, 8 bytes for DES.
    const unsigned char iv[8] = {0};
    std::vector<unsigned char> out(kSize + 8);
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            evpRun(EVP_des_cbc(), iv, true, input().data(), kSize, out.data()));
    }
    setBytes(state);
}
BENCHMARK(BM_EVP_DesCbc_Encode)->Apply(bench::quick);

void BM_DESCrypto_Decode(benchmark::State& state) {
    std::vector<unsigned char> cipher(kSize + 8);
    int cipherSize = 0;
    // Enciphers once before the loop, so the timing covers deciphering alone. The loop passes on
    // the cipherSize set here, not the size of the buffer.
    DESCrypto::encode(kKey, input().data(), kSize, cipher.data(), cipherSize);
    std::vector<unsigned char> out(cipher.size());
    for (auto _ : state) {
        int size = 0;
        DESCrypto::decode(kKey, cipher.data(), cipherSize, out.data(), size, true);
        benchmark::DoNotOptimize(out.data());
    }
    setBytes(state);
}
BENCHMARK(BM_DESCrypto_Decode)->Apply(bench::quick);

void BM_EVP_DesCbc_Decode(benchmark::State& state) {
    loadProviders();
    const unsigned char iv[8] = {0};
    std::vector<unsigned char> cipher(kSize + 8);
    const int cipherSize = evpRun(EVP_des_cbc(), iv, true, input().data(), kSize, cipher.data());
    // EVP may ask for room of the input length plus one block while deciphering, although the
    // final result is shorter than the input.
    std::vector<unsigned char> out(cipher.size() + 8);
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            evpRun(EVP_des_cbc(), iv, false, cipher.data(), cipherSize, out.data()));
    }
    setBytes(state);
}
BENCHMARK(BM_EVP_DesCbc_Decode)->Apply(bench::quick);

void BM_AESCrypto_Encode(benchmark::State& state) {
    std::vector<unsigned char> out(kSize + 16);
    for (auto _ : state) {
        int size = 0;
        // The 128 is the key length in bits, matching the EVP_aes_128_cbc() peer.
        AESCrypto::encode(kKey, 128, input().data(), kSize, out.data(), size);
        benchmark::DoNotOptimize(out.data());
    }
    setBytes(state);
}
BENCHMARK(BM_AESCrypto_Encode)->Apply(bench::quick);

void BM_EVP_Aes128Cbc_Encode(benchmark::State& state) {
    std::vector<unsigned char> out(kSize + 16);
    for (auto _ : state) {
        // kKey serves twice here, its first 16 bytes being both the key and the vector.
        benchmark::DoNotOptimize(
            evpRun(EVP_aes_128_cbc(), kKey, true, input().data(), kSize, out.data()));
    }
    setBytes(state);
}
BENCHMARK(BM_EVP_Aes128Cbc_Encode)->Apply(bench::quick);

void BM_AESCrypto_Decode(benchmark::State& state) {
    std::vector<unsigned char> cipher(kSize + 16);
    int cipherSize = 0;
    // The deciphering loop needs valid padded input, which this single untimed call prepares.
    AESCrypto::encode(kKey, 128, input().data(), kSize, cipher.data(), cipherSize);
    std::vector<unsigned char> out(cipher.size());
    for (auto _ : state) {
        int size = 0;
        AESCrypto::decode(kKey, 128, cipher.data(), cipherSize, out.data(), size);
        benchmark::DoNotOptimize(out.data());
    }
    setBytes(state);
}
BENCHMARK(BM_AESCrypto_Decode)->Apply(bench::quick);

void BM_EVP_Aes128Cbc_Decode(benchmark::State& state) {
    std::vector<unsigned char> cipher(kSize + 16);
    const int cipherSize =
        evpRun(EVP_aes_128_cbc(), kKey, true, input().data(), kSize, cipher.data());
    std::vector<unsigned char> out(cipher.size() + 16);
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            evpRun(EVP_aes_128_cbc(), kKey, false, cipher.data(), cipherSize, out.data()));
    }
    setBytes(state);
}
BENCHMARK(BM_EVP_Aes128Cbc_Decode)->Apply(bench::quick);

void BM_FSDecrypt_Encrypt(benchmark::State& state) {
    // Exactly 8 bytes, the size of a DES key, copied once outside the loop.
    const std::string key(reinterpret_cast<const char*>(kKey), 8);
    for (auto _ : state) {
        unsigned long size = 0;
        unsigned char* out = FSDecrypt::encryptData(input().data(), kSize, key, size);
        benchmark::DoNotOptimize(out);
        // encryptData() hands over an array that the caller must free, so its release is part of
        // each timed pass.
        delete[] out;
    }
    setBytes(state);
}
BENCHMARK(BM_FSDecrypt_Encrypt)->Apply(bench::quick);

void BM_EVP_DesEcb_Encrypt(benchmark::State& state) {
    loadProviders();
    std::vector<unsigned char> out(kSize + 8);
    for (auto _ : state) {
        // ECB chains no blocks and takes no vector, hence the nullptr.
        benchmark::DoNotOptimize(
            evpRun(EVP_des_ecb(), nullptr, true, input().data(), kSize, out.data()));
    }
    setBytes(state);
}
BENCHMARK(BM_EVP_DesEcb_Encrypt)->Apply(bench::quick);

// Initialising this constant registers the five table lines before main() runs. The names must
// match the benchmark functions exactly, or the line reads "not run". A target of 1.1 allows ten
// percent over plain EVP, so 1.08 is within; the 0 in the last line means no target.
[[maybe_unused]] const bool kRatios =
    bench::compare("AES-128 encipher (AESCrypto / EVP aes-128-cbc)", "BM_AESCrypto_Encode",
                   "BM_EVP_Aes128Cbc_Encode", 1.1) &&
    bench::compare("AES-128 decipher (AESCrypto / EVP aes-128-cbc)", "BM_AESCrypto_Decode",
                   "BM_EVP_Aes128Cbc_Decode", 1.1) &&
    bench::compare("DES encipher (DESCrypto / EVP des-cbc)", "BM_DESCrypto_Encode",
                   "BM_EVP_DesCbc_Encode", 1.1) &&
    bench::compare("DES decipher (DESCrypto / EVP des-cbc)", "BM_DESCrypto_Decode",
                   "BM_EVP_DesCbc_Decode", 1.1) &&
    bench::compare("data-file DES (FSDecrypt on kmtDES2 / EVP des-ecb)", "BM_FSDecrypt_Encrypt",
                   "BM_EVP_DesEcb_Encrypt", 0);

}  // namespace

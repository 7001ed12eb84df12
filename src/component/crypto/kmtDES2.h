#pragma once

// Ours, not OpenSSL's: its bit-per-byte state, two key slots and any-length buffers have no library
// equal.

// A self-contained DES engine (the block cipher of FIPS 46-3, nothing else). It holds the round
// subkeys of two key slots and the results of the last operation; every bit of its working
// state occupies one byte (0 or 1), bits taken most significant first within each byte.
//
// Results live in the object: a getter's pointer stays valid until the next operation on the
// same object. One object belongs to one thread at a time.
class kmtDES2 {
  public:
    static constexpr int kAnyLengthBufferSize = 8192;
    // EncryptAnyLength writes 8 * (length / 8 + 1) bytes and a zero byte.
    static constexpr int kMaxEncryptAnyLength = kAnyLengthBufferSize - 9;
    // DecryptAnyLength writes length bytes and a zero byte.
    static constexpr int kMaxDecryptAnyLength = kAnyLengthBufferSize - 1;

    kmtDES2();
    ~kmtDES2();

    // Derives the 16 subkeys of slot 0 or 1 from the first 8 bytes of key (always read).
    void InitializeKey(const char* key, int slot);

    // One 8-byte block with the subkeys of slot; fills the ciphertext (plaintext) fields.
    void EncryptData(const char* block, int slot);
    void DecryptData(const char* block, int slot);

    // Any length up to kMaxEncryptAnyLength: every whole block, then one last block of the
    // remaining bytes and zero bytes (8 zero bytes when nothing remains); exactly 8 bytes give one
    // block. Longer input is refused with a log line and leaves the buffer empty.
    void EncryptAnyLength(const char* data, int length, int slot);
    // Any length up to kMaxDecryptAnyLength. The input is read in whole 8-byte blocks, so data
    // must extend to a whole last block; length bytes of plaintext and a zero byte are kept.
    void DecryptAnyLength(const char* data, int length, int slot);

    const char* GetCiphertextInBinary();  // 64 characters "0"/"1" and a zero byte
    const char* GetCiphertextInHex();     // 16 upper-case hexadecimal digits and a zero byte
    const char* GetCiphertextInBytes();   // 8 bytes
    const char* GetPlaintext();           // 8 bytes and a zero byte
    const char* GetCiphertextAnyLength();
    const char* GetPlaintextAnyLength();

  private:
    void CreateSubKey(const char* key56, int slot);
    void InitialPermuteData(const char* in64, char* out64);
    void ExpansionR(const char* right32, char* out48);
    void XOR(char* into, const char* with, int count);
    void CompressFuncS(const char* in48, char* out32);
    void PermutationP(const char* in32, char* out32);
    void FunctionF(char* left32, const char* right32, const char* subKey48);
    void Bytes2Bits(const char* bytes, char* bits, int bitCount);
    void Bits2Bytes(const char* bits, char* bytes, int bitCount);
    void Int2Bits(unsigned value, char* bits4);
    void Bits2Hex(char* hex, const char* bits, int bitCount);
    void Hex2Bits(const char* hex, char* bits, int bitCount);

    void crypt(const char* block, int slot, bool decrypt, char* outBits, char* outBytes);
    static bool validSlot(int slot, const char* operation);

    char subKeys_[2][16][48];
    char ciphertextBits_[64];
    char plaintextBits_[64];
    char ciphertextBytes_[8];
    char plaintextBytes_[8];
    char ciphertextBinary_[65];
    char ciphertextHex_[17];
    char plaintextText_[9];
    char ciphertextAnyLength_[kAnyLengthBufferSize];
    char plaintextAnyLength_[kAnyLengthBufferSize];
};

/*
 * Enciphers and deciphers 8-byte blocks with DES, keeping each bit in a char of its own that holds
 * 0 or 1, so every permutation is a table lookup. InitializeKey expands a key into 16 subkeys for
 * one of two slots and must come before any cipher call on that slot. EncryptData and DecryptData
 * both go through crypt and leave their results in member buffers, which the getters expose. The
 * AnyLength methods repeat those calls block by block, so they overwrite the single-block results
 * too. Since the buffers belong to the object, threads must not share one without a lock.
 */
#include "component/crypto/kmtDES2.h"

#include <cstring>

#include "component/utils/Hex.h"
#include "engine/base/Log.h"

namespace {

// Tables of the standard, 1-based bit positions.
constexpr unsigned char kIP[64] = {58, 50, 42, 34, 26, 18, 10, 2, 60, 52, 44, 36, 28, 20, 12, 4,
                                   62, 54, 46, 38, 30, 22, 14, 6, 64, 56, 48, 40, 32, 24, 16, 8,
                                   57, 49, 41, 33, 25, 17, 9,  1, 59, 51, 43, 35, 27, 19, 11, 3,
                                   61, 53, 45, 37, 29, 21, 13, 5, 63, 55, 47, 39, 31, 23, 15, 7};

// Undoes kIP: kIP moves bit 58 to position 1, and entry 58 here is 1, which moves it back. A
// change to one table needs the matching change in the other.
constexpr unsigned char kIPInverse[64] = {
    40, 8,  48, 16, 56, 24, 64, 32, 39, 7,  47, 15, 55, 23, 63, 31, 38, 6,  46, 14, 54, 22,
    62, 30, 37, 5,  45, 13, 53, 21, 61, 29, 36, 4,  44, 12, 52, 20, 60, 28, 35, 3,  43, 11,
    51, 19, 59, 27, 34, 2,  42, 10, 50, 18, 58, 26, 33, 1,  41, 9,  49, 17, 57, 25};

// Widens 32 bits to 48 by using the edge bits of each group of four twice, so neighbouring S-boxes
// share input bits.
constexpr unsigned char kE[48] = {32, 1,  2,  3,  4,  5,  4,  5,  6,  7,  8,  9,  8,  9,  10, 11,
                                  12, 13, 12, 13, 14, 15, 16, 17, 16, 17, 18, 19, 20, 21, 20, 21,
                                  22, 23, 24, 25, 24, 25, 26, 27, 28, 29, 28, 29, 30, 31, 32, 1};

constexpr unsigned char kP[32] = {16, 7, 20, 21, 29, 12, 28, 17, 1,  15, 23, 26, 5,  18, 31, 10,
                                  2,  8, 24, 14, 32, 27, 3,  9,  19, 13, 30, 6,  22, 11, 4,  25};

// Positions 8, 16 and so on up to 64 are absent: these are the lowest bits of the key bytes, the
// parity bits, so they have no effect on the subkeys.
constexpr unsigned char kPC1[56] = {57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18,
                                    10, 2,  59, 51, 43, 35, 27, 19, 11, 3,  60, 52, 44, 36,
                                    63, 55, 47, 39, 31, 23, 15, 7,  62, 54, 46, 38, 30, 22,
                                    14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4};

// The first 24 entries draw on positions 1 to 28 and the last 24 on 29 to 56, so each half of a
// subkey comes from one rotating half of the key.
constexpr unsigned char kPC2[48] = {14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10, 23, 19, 12, 4,
                                    26, 8,  16, 7,  27, 20, 13, 2,  41, 52, 31, 37, 47, 55, 30, 40,
                                    51, 45, 33, 48, 44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32};

// The shifts add up to 28, so both key halves are back at their starting position after the last
// round.
constexpr unsigned char kShifts[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};

// Indexed by box, row and column; every entry fits in the four bits that Int2Bits writes.
constexpr unsigned char kS[8][4][16] = {{{14, 4, 13, 1, 2, 15, 11, 8, 3, 10, 6, 12, 5, 9, 0, 7},
                                         {0, 15, 7, 4, 14, 2, 13, 1, 10, 6, 12, 11, 9, 5, 3, 8},
                                         {4, 1, 14, 8, 13, 6, 2, 11, 15, 12, 9, 7, 3, 10, 5, 0},
                                         {15, 12, 8, 2, 4, 9, 1, 7, 5, 11, 3, 14, 10, 0, 6, 13}},
                                        {{15, 1, 8, 14, 6, 11, 3, 4, 9, 7, 2, 13, 12, 0, 5, 10},
                                         {3, 13, 4, 7, 15, 2, 8, 14, 12, 0, 1, 10, 6, 9, 11, 5},
                                         {0, 14, 7, 11, 10, 4, 13, 1, 5, 8, 12, 6, 9, 3, 2, 15},
                                         {13, 8, 10, 1, 3, 15, 4, 2, 11, 6, 7, 12, 0, 5, 14, 9}},
                                        {{10, 0, 9, 14, 6, 3, 15, 5, 1, 13, 12, 7, 11, 4, 2, 8},
                                         {13, 7, 0, 9, 3, 4, 6, 10, 2, 8, 5, 14, 12, 11, 15, 1},
                                         {13, 6, 4, 9, 8, 15, 3, 0, 11, 1, 2, 12, 5, 10, 14, 7},
                                         {1, 10, 13, 0, 6, 9, 8, 7, 4, 15, 14, 3, 11, 5, 2, 12}},
                                        {{7, 13, 14, 3, 0, 6, 9, 10, 1, 2, 8, 5, 11, 12, 4, 15},
                                         {13, 8, 11, 5, 6, 15, 0, 3, 4, 7, 2, 12, 1, 10, 14, 9},
                                         {10, 6, 9, 0, 12, 11, 7, 13, 15, 1, 3, 14, 5, 2, 8, 4},
                                         {3, 15, 0, 6, 10, 1, 13, 8, 9, 4, 5, 11, 12, 7, 2, 14}},
                                        {{2, 12, 4, 1, 7, 10, 11, 6, 8, 5, 3, 15, 13, 0, 14, 9},
                                         {14, 11, 2, 12, 4, 7, 13, 1, 5, 0, 15, 10, 3, 9, 8, 6},
                                         {4, 2, 1, 11, 10, 13, 7, 8, 15, 9, 12, 5, 6, 3, 0, 14},
                                         {11, 8, 12, 7, 1, 14, 2, 13, 6, 15, 0, 9, 10, 4, 5, 3}},
                                        {{12, 1, 10, 15, 9, 2, 6, 8, 0, 13, 3, 4, 14, 7, 5, 11},
                                         {10, 15, 4, 2, 7, 12, 9, 5, 6, 1, 13, 14, 0, 11, 3, 8},
                                         {9, 14, 15, 5, 2, 8, 12, 3, 7, 0, 4, 10, 1, 13, 11, 6},
                                         {4, 3, 2, 12, 9, 5, 15, 10, 11, 14, 1, 7, 6, 0, 8, 13}},
                                        {{4, 11, 2, 14, 15, 0, 8, 13, 3, 12, 9, 7, 5, 10, 6, 1},
                                         {13, 0, 11, 7, 4, 9, 1, 10, 14, 3, 5, 12, 2, 15, 8, 6},
                                         {1, 4, 11, 13, 12, 3, 7, 14, 10, 15, 6, 8, 0, 5, 9, 2},
                                         {6, 11, 13, 8, 1, 4, 10, 7, 9, 5, 0, 15, 14, 2, 3, 12}},
                                        {{13, 2, 8, 4, 6, 15, 11, 1, 10, 9, 3, 14, 5, 0, 12, 7},
                                         {1, 15, 13, 8, 10, 3, 7, 4, 12, 5, 6, 11, 0, 14, 9, 2},
                                         {7, 11, 4, 1, 9, 12, 14, 2, 0, 6, 10, 13, 15, 3, 5, 8},
                                         {2, 1, 14, 7, 4, 10, 8, 13, 15, 12, 9, 0, 3, 5, 6, 11}}};

// The table gives, for each output position, the input position to take, counted from 1. The
// arrays must not overlap, since an input bit could be overwritten before it is read.
void permute(const char* in, char* out, const unsigned char* table, int count) {
    for (int i = 0; i < count; ++i) {
        out[i] = in[table[i] - 1];
    }
}

// Rotates by 1 or 2 places only, as the saved head has room for two bits. The middle part moves
// onto itself, which is why it needs memmove.
void rotateLeft(char* half28, int by) {
    char head[2];
    std::memcpy(head, half28, static_cast<std::size_t>(by));
    std::memmove(half28, half28 + by, static_cast<std::size_t>(28 - by));
    std::memcpy(half28 + 28 - by, head, static_cast<std::size_t>(by));
}

constexpr char kHexDigits[] = "0123456789ABCDEF";

}  // namespace

// Clearing the buffers makes the getters return defined contents even before the first cipher
// call.
kmtDES2::kmtDES2() {
    std::memset(subKeys_, 0, sizeof subKeys_);
    std::memset(ciphertextBits_, 0, sizeof ciphertextBits_);
    std::memset(plaintextBits_, 0, sizeof plaintextBits_);
    std::memset(ciphertextBytes_, 0, sizeof ciphertextBytes_);
    std::memset(plaintextBytes_, 0, sizeof plaintextBytes_);
    std::memset(ciphertextBinary_, 0, sizeof ciphertextBinary_);
    std::memset(ciphertextHex_, 0, sizeof ciphertextHex_);
    std::memset(plaintextText_, 0, sizeof plaintextText_);
    std::memset(ciphertextAnyLength_, 0, sizeof ciphertextAnyLength_);
    std::memset(plaintextAnyLength_, 0, sizeof plaintextAnyLength_);
}

kmtDES2::~kmtDES2() = default;

// Guards the first index of subKeys_. Callers stop on false, so a bad slot leaves a log line and
// no access outside the array.
bool kmtDES2::validSlot(int slot, const char* operation) {
    if (slot == 0 || slot == 1) {
        return true;
    }
    engine::log("kmtDES2::%s: key slot %d does not exist (0 or 1)", operation, slot);
    return false;
}

// Reads exactly 8 bytes of key, so a shorter text must be padded by the caller. A refused slot
// leaves the subkeys already stored untouched.
void kmtDES2::InitializeKey(const char* key, int slot) {
    if (!validSlot(slot, "InitializeKey")) {
        return;
    }
    char keyBits[64];
    Bytes2Bits(key, keyBits, 64);
    char key56[56];
    permute(keyBits, key56, kPC1, 56);
    CreateSubKey(key56, slot);
}

void kmtDES2::CreateSubKey(const char* key56, int slot) {
    char cd[56];
    std::memcpy(cd, key56, sizeof cd);
    for (int round = 0; round < 16; ++round) {
        // The rotations build up from round to round on the local copy, so each subkey depends on
        // all shifts so far and the rounds must run in order.
        rotateLeft(cd, kShifts[round]);
        rotateLeft(cd + 28, kShifts[round]);
        permute(cd, subKeys_[slot][round], kPC2, 48);
    }
}

void kmtDES2::InitialPermuteData(const char* in64, char* out64) {
    permute(in64, out64, kIP, 64);
}

void kmtDES2::ExpansionR(const char* right32, char* out48) {
    permute(right32, out48, kE, 48);
}

void kmtDES2::XOR(char* into, const char* with, int count) {
    for (int i = 0; i < count; ++i) {
        // Both inputs hold only 0 or 1, so the result does too, which the index sums in
        // CompressFuncS rely on.
        into[i] = static_cast<char>(into[i] ^ with[i]);
    }
}

void kmtDES2::CompressFuncS(const char* in48, char* out32) {
    for (int box = 0; box < 8; ++box) {
        const char* six = in48 + box * 6;
        // The outer two bits give the row and the inner four the column. For 011011 in box 0 the
        // row is 1 and the column 13, the entry is 5, and the bits written are 0101.
        const int row = six[0] * 2 + six[5];
        const int column = six[1] * 8 + six[2] * 4 + six[3] * 2 + six[4];
        Int2Bits(kS[box][row][column], out32 + box * 4);
    }
}

void kmtDES2::PermutationP(const char* in32, char* out32) {
    permute(in32, out32, kP, 32);
}

// Mixes a scrambled copy of the right half into the left one and leaves the right half unchanged.
// That is what lets deciphering rebuild the same value and cancel it by a second XOR.
void kmtDES2::FunctionF(char* left32, const char* right32, const char* subKey48) {
    char expanded[48];
    ExpansionR(right32, expanded);
    XOR(expanded, subKey48, 48);
    char substituted[32];
    CompressFuncS(expanded, substituted);
    char permuted[32];
    PermutationP(substituted, permuted);
    XOR(left32, permuted, 32);
}

void kmtDES2::Bytes2Bits(const char* bytes, char* bits, int bitCount) {
    for (int i = 0; i < bitCount; ++i) {
        // Bits are taken from the highest down, so 0x41 becomes 0,1,0,0,0,0,0,1. The permutation
        // tables count positions in this order.
        const auto byte = static_cast<unsigned char>(bytes[i / 8]);
        bits[i] = static_cast<char>((byte >> (7 - i % 8)) & 1);
    }
}

void kmtDES2::Bits2Bytes(const char* bits, char* bytes, int bitCount) {
    // The loop only sets bits, so old contents must be cleared first; the size is rounded up to
    // cover a last partial byte.
    std::memset(bytes, 0, static_cast<std::size_t>((bitCount + 7) / 8));
    for (int i = 0; i < bitCount; ++i) {
        if (bits[i] != 0) {
            bytes[i / 8] = static_cast<char>(bytes[i / 8] | (1 << (7 - i % 8)));
        }
    }
}

void kmtDES2::Int2Bits(unsigned value, char* bits4) {
    for (int i = 0; i < 4; ++i) {
        // The highest bit goes first, so 13 becomes 1,1,0,1; bits above the lowest four are
        // ignored.
        bits4[i] = static_cast<char>((value >> (3 - i)) & 1);
    }
}

// The output needs bitCount / 4 + 1 chars, the extra one for the ending zero. The bits 1,0,1,0 add
// up to 10 and print as A.
void kmtDES2::Bits2Hex(char* hex, const char* bits, int bitCount) {
    for (int i = 0; i < bitCount / 4; ++i) {
        const int value =
            bits[i * 4] * 8 + bits[i * 4 + 1] * 4 + bits[i * 4 + 2] * 2 + bits[i * 4 + 3];
        hex[i] = kHexDigits[value];
    }
    hex[bitCount / 4] = '\0';
}

void kmtDES2::Hex2Bits(const char* hex, char* bits, int bitCount) {
    for (int i = 0; i < bitCount / 4; ++i) {
        const int value = hexDigitValue(hex[i]);
        // A character that is not a hexadecimal digit counts as 0 without any report.
        Int2Bits(value < 0 ? 0u : static_cast<unsigned>(value), bits + i * 4);
    }
}

// Expects a checked slot, as the slot goes straight into the subkey array. The result is delivered
// twice, as 64 single bits and as 8 packed bytes, so the two views always agree.
void kmtDES2::crypt(const char* block, int slot, bool decrypt, char* outBits, char* outBytes) {
    char bits[64];
    Bytes2Bits(block, bits, 64);
    char lr[64];
    InitialPermuteData(bits, lr);
    char* left = lr;
    char* right = lr + 32;
    for (int round = 0; round < 16; ++round) {
        // Deciphering is the same network with the subkeys taken from last to first; nothing else
        // differs between the directions.
        const char* subKey = subKeys_[slot][decrypt ? 15 - round : round];
        FunctionF(left, right, subKey);
        // Only the pointers change places, so no half is copied between rounds.
        char* swap = left;
        left = right;
        right = swap;
    }
    // After the last round the halves are joined right before left.
    char joined[64];
    // The loop also swaps after round 16, and taking right first undoes that extra swap. Without
    // it, deciphering would not reverse enciphering.
    std::memcpy(joined, right, 32);
    std::memcpy(joined + 32, left, 32);
    permute(joined, outBits, kIPInverse, 64);
    Bits2Bytes(outBits, outBytes, 64);
}

void kmtDES2::EncryptData(const char* block, int slot) {
    // With a bad slot the previous ciphertext stays in place, so the getters go on returning the
    // older block.
    if (validSlot(slot, "EncryptData")) {
        crypt(block, slot, false, ciphertextBits_, ciphertextBytes_);
    }
}

void kmtDES2::DecryptData(const char* block, int slot) {
    if (validSlot(slot, "DecryptData")) {
        crypt(block, slot, true, plaintextBits_, plaintextBytes_);
    }
}

void kmtDES2::EncryptAnyLength(const char* data, int length, int slot) {
    // Emptied before the checks, so a refused call leaves an empty text and not the result of an
    // earlier one.
    ciphertextAnyLength_[0] = '\0';
    if (length < 0 || length > kMaxEncryptAnyLength) {
        engine::log("kmtDES2::EncryptAnyLength: %d bytes refused (at most %d)", length,
                    kMaxEncryptAnyLength);
        return;
    }
    if (!validSlot(slot, "EncryptAnyLength")) {
        return;
    }
    // Exactly 8 bytes give one block. Other lengths always get a closing block: 13 bytes give 16,
    // 16 bytes give 24 with a last block of enciphered zeros, and 0 bytes give 8.
    if (length == 8) {
        EncryptData(data, slot);
        std::memcpy(ciphertextAnyLength_, ciphertextBytes_, 8);
        ciphertextAnyLength_[8] = '\0';
        return;
    }
    const int whole = length / 8;
    for (int i = 0; i < whole; ++i) {
        EncryptData(data + i * 8, slot);
        std::memcpy(ciphertextAnyLength_ + i * 8, ciphertextBytes_, 8);
    }
    char last[8] = {0};
    std::memcpy(last, data + whole * 8, static_cast<std::size_t>(length % 8));
    EncryptData(last, slot);
    std::memcpy(ciphertextAnyLength_ + whole * 8, ciphertextBytes_, 8);
    // Ciphertext may itself contain zero bytes, so this end mark does not tell its length; a
    // caller has to work that out from the input length.
    ciphertextAnyLength_[whole * 8 + 8] = '\0';
}

void kmtDES2::DecryptAnyLength(const char* data, int length, int slot) {
    // Cleared first for the same reason as in EncryptAnyLength; a length of 0 then returns with
    // this empty text and no log line.
    plaintextAnyLength_[0] = '\0';
    if (length < 0 || length > kMaxDecryptAnyLength) {
        engine::log("kmtDES2::DecryptAnyLength: %d bytes refused (at most %d)", length,
                    kMaxDecryptAnyLength);
        return;
    }
    if (!validSlot(slot, "DecryptAnyLength") || length == 0) {
        return;
    }
    if (length <= 8) {
        DecryptData(data, slot);
        std::memcpy(plaintextAnyLength_, plaintextBytes_, static_cast<std::size_t>(length));
        plaintextAnyLength_[length] = '\0';
        return;
    }
    // The result is as long as the input, so zero bytes added as padding by EncryptAnyLength stay
    // in it. Read as a C string, the text ends at the first of them.
    const int whole = length / 8;
    for (int i = 0; i < whole; ++i) {
        DecryptData(data + i * 8, slot);
        std::memcpy(plaintextAnyLength_ + i * 8, plaintextBytes_, 8);
    }
    if (length % 8 != 0) {
        DecryptData(data + whole * 8, slot);
        std::memcpy(plaintextAnyLength_ + whole * 8, plaintextBytes_,
                    static_cast<std::size_t>(length % 8));
    }
    plaintextAnyLength_[length] = '\0';
}

// Built anew from the stored bits on each call. The pointer refers to a buffer in the object, so
// it is valid only as long as the object and its contents change with a later call.
const char* kmtDES2::GetCiphertextInBinary() {
    for (int i = 0; i < 64; ++i) {
        ciphertextBinary_[i] = ciphertextBits_[i] != 0 ? '1' : '0';
    }
    ciphertextBinary_[64] = '\0';
    return ciphertextBinary_;
}

const char* kmtDES2::GetCiphertextInHex() {
    // 64 bits make 16 digits and an ending zero.
    Bits2Hex(ciphertextHex_, ciphertextBits_, 64);
    return ciphertextHex_;
}

const char* kmtDES2::GetCiphertextInBytes() {
    // The block must be read by its count of 8, as a zero byte can occur anywhere in it.
    return ciphertextBytes_;
}

const char* kmtDES2::GetPlaintext() {
    // Copied to a separate buffer so that a zero can follow the 8 bytes. A full block then has a
    // string length of 8, and FSDecrypt::decryptData measures its blocks by that length.
    std::memcpy(plaintextText_, plaintextBytes_, 8);
    plaintextText_[8] = '\0';
    return plaintextText_;
}

const char* kmtDES2::GetCiphertextAnyLength() {
    return ciphertextAnyLength_;
}

// Shows the last DecryptAnyLength result; DecryptData alone does not change it.
const char* kmtDES2::GetPlaintextAnyLength() {
    return plaintextAnyLength_;
}

#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

// MD5 message digest (RFC 1321). Feed bytes with update(), then read digest() or toString();
// the first read finishes the computation and later updates are ignored.
class MD5 {
  public:
    MD5();
    explicit MD5(const std::string& text);
    MD5(const void* bytes, std::size_t length);

    void update(const void* bytes, std::size_t length);
    void update(const std::string& text) { update(text.data(), text.size()); }

    const std::array<std::uint8_t, 16>& digest();
    // 32 lower-case hexadecimal digits.
    std::string toString();

  private:
    void transform(const std::uint8_t block[64]);
    void finish();

    std::array<std::uint32_t, 4> state_;
    std::uint64_t byteCount_ = 0;
    std::array<std::uint8_t, 64> buffer_{};
    std::array<std::uint8_t, 16> digest_{};
    bool finished_ = false;
};

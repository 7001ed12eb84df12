#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

struct evp_md_ctx_st;

// MD5 message digest (RFC 1321), computed by OpenSSL's digest interface. Feed bytes with
// update(), then read digest() or toString(); the first read finishes the computation and later
// updates are ignored.
class MD5 {
  public:
    MD5();
    explicit MD5(const std::string& text);
    MD5(const void* bytes, std::size_t length);
    ~MD5();
    MD5(MD5&&) noexcept;
    MD5& operator=(MD5&&) noexcept;

    void update(const void* bytes, std::size_t length);
    void update(const std::string& text) { update(text.data(), text.size()); }

    const std::array<std::uint8_t, 16>& digest();
    // 32 lower-case hexadecimal digits.
    std::string toString();

  private:
    struct ContextFree {
        void operator()(evp_md_ctx_st* context) const;
    };
    std::unique_ptr<evp_md_ctx_st, ContextFree> context_;
    std::array<std::uint8_t, 16> digest_{};
    bool finished_ = false;
};

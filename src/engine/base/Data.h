/*
 * Keeps bytes in a vector, so copying a Data copies its bytes and equality compares contents.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// An owned byte buffer: the bytes and their length.
class Data {
  public:
    Data() = default;
    Data(const void* bytes, std::size_t size) { copy(bytes, size); }
    explicit Data(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}

    void copy(const void* bytes, std::size_t size);
    void clear() { bytes_.clear(); }

    // Null when empty, so the pointer alone can be tested; a later copy() or clear() may
    // invalidate it.
    const std::uint8_t* getBytes() const { return bytes_.empty() ? nullptr : bytes_.data(); }
    std::uint8_t* getBytes() { return bytes_.empty() ? nullptr : bytes_.data(); }
    std::size_t getSize() const { return bytes_.size(); }
    bool isNull() const { return bytes_.empty(); }
    // Zero bytes inside the buffer are kept, because the iterators give the length.
    std::string toString() const { return std::string(bytes_.begin(), bytes_.end()); }

    const std::vector<std::uint8_t>& bytes() const { return bytes_; }

    bool operator==(const Data&) const = default;

  private:
    std::vector<std::uint8_t> bytes_;
};

}  // namespace engine

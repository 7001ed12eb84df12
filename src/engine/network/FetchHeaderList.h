#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/network/HttpTransport.h"

namespace engine {

// Request header lines ("Name: value") as the browser's fetch takes them: name, value, name,
// value, ..., null. The words live as long as the list; it is not copied.
class FetchHeaderList {
  public:
    explicit FetchHeaderList(const std::vector<std::string>& lines) {
        for (const auto& line : lines) {
            std::string name;
            std::string value;
            if (splitHeaderLine(line, name, value)) {
                words_.push_back(std::move(name));
                words_.push_back(std::move(value));
            }
        }
        for (const auto& word : words_) {
            pointers_.push_back(word.c_str());
        }
        pointers_.push_back(nullptr);
    }
    FetchHeaderList(const FetchHeaderList&) = delete;
    FetchHeaderList& operator=(const FetchHeaderList&) = delete;

    const char* const* data() const { return pointers_.data(); }

  private:
    std::vector<std::string> words_;
    std::vector<const char*> pointers_;
};

}  // namespace engine

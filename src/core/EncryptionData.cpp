#include "core/EncryptionData.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/Utils.h"

namespace {

// The decimal text of a value as a C++ stream writes it: "%d", and "%g" with six significant
// digits for floats.
int writeText(char* buffer, std::size_t size, int value) {
    return std::snprintf(buffer, size, "%d", value);
}

int writeText(char* buffer, std::size_t size, float value) {
    return std::snprintf(buffer, size, "%.*g", 6, static_cast<double>(value));
}

void readText(const std::string& text, int& value) {
    value = static_cast<int>(std::strtol(text.c_str(), nullptr, 10));
}

// A stream reads no "inf" or "nan": those come back as 0.
void readText(const std::string& text, float& value) {
    value = std::strtof(text.c_str(), nullptr);
    if (!std::isfinite(value)) {
        value = 0.0f;
    }
}

}  // namespace

template <class T>
void EncryptionData<T>::setValue(T const& value) {
    char word[32];
    const int length = writeText(word, sizeof word, value);
    const engine::Data plain(word, length > 0 ? static_cast<std::size_t>(length) : 0);
    data_ = Utils::encrypt(plain, "");
}

template <class T>
T EncryptionData<T>::getValue() const {
    T value{};
    readText(Utils::decrypt(data_, ""), value);
    return value;
}

template class EncryptionData<int>;
template class EncryptionData<float>;

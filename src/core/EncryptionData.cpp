#include "core/EncryptionData.h"

#include <cctype>
#include <cstring>
#include <iomanip>
#include <sstream>
#include <string>

#include "core/Utils.h"
#include "engine/base/Log.h"

template <class T>
void EncryptionData<T>::setValue(T const& value) {
    std::ostringstream written;
    written << value;
    std::istringstream reader(written.str());
    char word[128] = {};
    // setw bounds the read to the buffer, terminator included.
    reader >> std::setw(sizeof word) >> word;
    if (reader && !reader.eof() && reader.peek() != std::char_traits<char>::eof() &&
        !std::isspace(reader.peek())) {
        engine::log("EncryptionData: value text cut at %zu characters", sizeof word - 1);
    }
    const engine::Data plain(word, std::strlen(word));
    data_ = Utils::encrypt(plain, "");
}

template <class T>
T EncryptionData<T>::getValue() const {
    std::istringstream reader(Utils::decrypt(data_, ""));
    T value{};
    reader >> value;
    return value;
}

template class EncryptionData<int>;
template class EncryptionData<float>;

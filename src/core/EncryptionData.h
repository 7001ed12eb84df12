#pragma once

#include "engine/base/Data.h"

// A number kept out of memory in its binary form: only its decimal text is held, in a separate
// buffer, and every read parses it again. Floats keep six significant digits per store.
// Instantiated for int and float.
template <class T>
class EncryptionData {
  public:
    void setValue(T const& value);
    T getValue() const;

  private:
    engine::Data data_;
};

extern template class EncryptionData<int>;
extern template class EncryptionData<float>;

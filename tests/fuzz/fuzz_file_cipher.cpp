// The data-file cipher helpers on arbitrary bytes: DES data files, the hex block cipher, and
// the AES data files as the tables are read.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "component/crypto/ConfigLoader.h"
#include "component/crypto/FSDecrypt.h"
#include "component/crypto/XXXX.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::quiet();
    const std::string text(reinterpret_cast<const char*>(data), size);
    unsigned long plainLength = 0;
    delete[] FSDecrypt::decryptData(data, size, "fuzz-key", plainLength);
    FSDecrypt::getOOXXDataWithSrcData(data, size, text.substr(0, 8));
    XXXX::OOXX(text);
    XXXX::XXOO(text);
    const std::string path = fuzzsupport::writeScratch("config_fuzz.json", data, size);
    QN::ConfigLoader::loadFileForString(path);
    return 0;
}

// Zip extraction of arbitrary bytes into a scratch directory, which is removed afterwards.
#include <unistd.h>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "utils/FileUtilsExt.h"
#include "utils/ZipFileUtils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string archive = fuzzsupport::scratch() + "input.zip";
    const std::string destination = fuzzsupport::scratch() + "out/";
    FILE* file = std::fopen(archive.c_str(), "wb");
    if (file == nullptr) {
        return 0;
    }
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    QN::FileUtilsExt* fs = QN::FileUtilsExt::getInstance();
    fs->createDir(destination);
    ZipFileUtils::uncompressZipFile(archive, destination);

    // Anything written outside the destination would show up next to the archive.
    for (const FileInfo& info : fs->getFileList(fuzzsupport::scratch())) {
        if (info.fullPath != archive &&
            info.fullPath.compare(0, destination.size(), destination) != 0) {
            std::fprintf(stderr, "escaped the destination: %s\n", info.fullPath.c_str());
            std::abort();
        }
    }
    fs->removeDir(destination);
    fs->removeFile(archive);
    return 0;
}

/*
 * The command line of the save inspector: it takes an optional key out of the arguments, picks one
 * of three commands by name and argument count, and hands the file's bytes to the library. Exit
 * status 0 means success, 1 a file that was read but refused or would load with losses, and 2
 * wrong usage, a file that cannot be read or written, or a check that could not be carried out.
 */
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "SaveInspector.h"
#include "component/core/Settings.h"

namespace {

void usage() {
    std::fprintf(stderr,
                 "usage: bz_saveinspector decipher <save file> [--key K]\n"
                 "       bz_saveinspector encipher <json file> <save file> [--key K]\n"
                 "       bz_saveinspector check <save file> <tables folder> [--key K]\n"
                 "The key defaults to the game's save key setting. The tables folder is the\n"
                 "content sources (content/configures) or a built resource tree's configures.\n");
}

// Prints its own message on failure, so callers just return 2.
bool readFile(const std::string& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    bytes = text.str();
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string key = QN::settings::saveKey();
    for (std::size_t i = 0; i < args.size(); ++i) {
        // The option and its value are removed wherever they stand, so the size tests below count
        // the command and its paths alone: "check --key K a b" becomes "check a b".
        if (args[i] == "--key" && i + 1 < args.size()) {
            key = args[i + 1];
            args.erase(args.begin() + static_cast<long>(i),
                       args.begin() + static_cast<long>(i) + 2);
            break;
        }
    }
    if (args.empty()) {
        usage();
        return 2;
    }
    // A reference into args, which must not change from here on.
    const std::string& command = args[0];
    std::string bytes;
    std::string error;
    if (command == "decipher" && args.size() == 2) {
        std::string pretty;
        if (!readFile(args[1], bytes)) {
            return 2;
        }
        if (!save_inspector::decipherToPretty(bytes, key, pretty, error)) {
            std::fprintf(stderr, "%s: %s\n", args[1].c_str(), error.c_str());
            return 1;
        }
        std::fwrite(pretty.data(), 1, pretty.size(), stdout);
        return 0;
    }
    if (command == "encipher" && args.size() == 3) {
        std::string json;
        if (!readFile(args[1], json)) {
            return 2;
        }
        if (!save_inspector::encipherJson(json, key, bytes, error)) {
            std::fprintf(stderr, "%s: %s\n", args[1].c_str(), error.c_str());
            return 1;
        }
        // Opened after the enciphering has succeeded, because trunc empties an existing save at
        // once; refused JSON leaves the old file as it was.
        std::ofstream out(args[2], std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            std::fprintf(stderr, "cannot write %s\n", args[2].c_str());
            return 2;
        }
        return 0;
    }
    if (command == "check" && args.size() == 3) {
        if (!readFile(args[1], bytes)) {
            return 2;
        }
        std::vector<std::string> findings;
        // The result doubles as the exit status. For 2 no summary follows, since the findings
        // already give the reason.
        const int result = save_inspector::checkSave(bytes, key, args[2], findings);
        for (const auto& line : findings) {
            std::printf("%s\n", line.c_str());
        }
        if (result == 0) {
            std::printf("%s loads whole\n", args[1].c_str());
        } else if (result == 1) {
            std::printf("%zu element(s) would be skipped or replaced on load\n", findings.size());
        }
        return result;
    }
    usage();
    return 2;
}

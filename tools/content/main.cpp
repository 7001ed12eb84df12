/*
 * Dispatches one of three content commands by its name and exact argument count, and turns the
 * outcome into an exit status: 0 for success, 1 for a command that ran and failed, 2 for a wrong
 * call. The check command has two stages, and simulated play starts only when the table check has
 * found nothing.
 */
#include <cstdio>
#include <string>

#include "ContentCheck.h"
#include "Simulation.h"

namespace {

int usage() {
    std::fprintf(
        stderr,
        "usage: bz_content build <content dir> <resource dir>\n"
        "       bz_content decipher <file>\n"
        "       bz_content check <content dir>   (the tables, then 30 days of simulated play)\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        return usage();
    }
    const std::string command = argv[1];
    // argc counts the program name, so two operands make 4. A known command with another count
    // falls through to usage() at the end.
    if (command == "build" && argc == 4) {
        return content::buildContent(argv[2], argv[3]) == 0 ? 0 : 1;
    }
    if (command == "decipher" && argc == 3) {
        std::string text;
        if (!content::decipherFile(argv[2], text)) {
            std::fprintf(stderr, "cannot decipher %s\n", argv[2]);
            return 1;
        }
        // Writing by length adds no newline, and a zero byte in the text does not cut it short.
        std::fwrite(text.data(), 1, text.size(), stdout);
        return 0;
    }
    if (command == "check" && argc == 3) {
        auto faults = content::checkContent(argv[2]);
        if (faults.empty()) {
            // The tables are sound; now 30 days of play must flow without a dead end.
            faults = sim::checkFlow(argv[2]);
        }
        for (const auto& fault : faults) {
            std::printf("%s\n", fault.c_str());
        }
        if (!faults.empty()) {
            std::printf("content check failed: %zu fault(s)\n", faults.size());
            return 1;
        }
        std::printf("content check passed\n");
        return 0;
    }
    return usage();
}

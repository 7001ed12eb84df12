/*
 * Static helpers for files, for short display texts and for random draws. The file helpers turn a
 * type and a name into a path through getFilePath and take an empty path as a reason to do
 * nothing. The text helpers step through UTF-8 by the length each lead byte announces, so
 * characters are not split in well-formed text. Draws go through gameRandom.
 */
#include "core/Utils.h"

#include <algorithm>
#include <cstdio>

#include "core/GameRandom.h"
#include "engine/base/FileUtils.h"

std::string Utils::getFilePath(FilePathTypes type, const std::string& name) {
    switch (type) {
        case FilePathResource:
            return name;
        case FilePathWritable:
            return engine::FileUtils::getInstance()->getWritablePath() + name;
    }
    // Reached only by a type value outside the two cases; the empty path makes the callers stop.
    return std::string();
}

engine::Data Utils::readResource(FilePathTypes type, const std::string& name) {
    const std::string path = getFilePath(type, name);
    if (path.empty()) {
        return engine::Data();
    }
    return engine::FileUtils::getInstance()->getDataFromFile(path);
}

void Utils::saveResource(FilePathTypes type, const std::string& name, const engine::Data& data) {
    const std::string path = getFilePath(type, name);
    engine::log("SavePath=> %s", path.c_str());
    if (path.empty()) {
        return;
    }
    // Opening with "wb" empties an existing file, so saving empty data leaves a file of zero
    // bytes. A file that cannot be opened is skipped without telling the caller.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return;
    }
    if (data.getSize() > 0) {
        std::fwrite(data.getBytes(), 1, data.getSize(), file);
    }
    std::fclose(file);
}

bool Utils::isFileExist(FilePathTypes type, const std::string& name) {
    const std::string path = getFilePath(type, name);
    return !path.empty() && engine::FileUtils::getInstance()->isFileExist(path);
}

void Utils::renameResource(FilePathTypes type, const std::string& from, const std::string& to) {
    if (!isFileExist(type, from)) {
        return;
    }
    const std::string toPath = getFilePath(type, to);
    if (toPath.empty()) {
        return;
    }
    // An existing target is replaced on POSIX systems, while on Windows the rename fails and the
    // old file stays.
    std::rename(getFilePath(type, from).c_str(), toPath.c_str());
}

engine::Data Utils::encrypt(const engine::Data& data, const char* /*key*/, EncryptTypes /*type*/) {
    return data;
}

std::string Utils::decrypt(const engine::Data& data, const char* /*key*/, EncryptTypes /*type*/) {
    return data.toString();
}

// Shows the two largest units that fit, the second padded to two digits: 125 seconds with "dhms"
// gives "2m05s", and 3725 gives "1h02m" with the seconds cut off. Days are not split out, so 90000
// gives "25h00m". Zero and negative times give "00m 00s", with a space.
std::string Utils::timeSplit(long secs, const std::string& units) {
    // The unit letters are whole UTF-8 characters ("dhms", "天时分秒").
    const std::vector<std::string> letters = splitUTF8String(units);
    auto letter = [&letters](std::size_t at) { return at < letters.size() ? letters[at] : ""; };
    if (secs <= 0) {
        return "00" + letter(2) + " 00" + letter(3);
    }
    const long long value = secs;
    long long major = 0;
    long long minor = 0;
    std::size_t majorUnit = 0;
    if (value < 3600) {
        major = value / 60;
        minor = value % 60;
        majorUnit = 2;
    } else {
        major = value / 3600;
        minor = (value % 3600) / 60;
        majorUnit = 1;
    }
    // Same text as "%lld%c%02lld%c"; a unit text too short to hold a letter leaves it out
    // instead of reading past its end.
    if (letters.size() <= majorUnit + 1) {
        engine::log("timeSplit: unit text \"%s\" lacks letters", units.c_str());
    }
    char digits[32];
    std::string text;
    std::snprintf(digits, sizeof digits, "%lld", major);
    text += digits;
    text += letter(majorUnit);
    std::snprintf(digits, sizeof digits, "%02lld", minor);
    text += digits;
    text += letter(majorUnit + 1);
    return text;
}

std::string Utils::currencySplit(long long value) {
    std::string text = std::to_string(value);
    // Commas go between digits only: the sign of a negative amount is not part of a group.
    const std::size_t first = (!text.empty() && text[0] == '-') ? 1 : 0;
    std::size_t count = 0;
    // Walks from the right, so an insertion moves only digits already counted and i stays valid.
    // For "1234567" commas go in at 4 and then at 1, giving "1,234,567". Stopping above first + 1
    // keeps a comma from landing before the leading digit, as in "-123".
    for (std::size_t i = text.size(); i > first + 1; --i) {
        ++count;
        if (count % 3 == 0) {
            text.insert(i - 1, 1, ',');
        }
    }
    return text;
}

// Counts the leading one bits: 0xE4 is 11100100, so the character takes 3 bytes. ASCII and a stray
// continuation byte both give 1; the result is never 0, which keeps the loops of the callers
// moving.
std::size_t Utils::utf8CharLength(unsigned char lead) {
    std::size_t ones = 0;
    for (unsigned bit = 0x80; bit != 0 && (lead & bit) != 0; bit >>= 1) {
        ++ones;
    }
    return ones == 0 ? 1 : ones;
}

std::vector<std::string> Utils::splitUTF8String(const std::string& text) {
    std::vector<std::string> characters;
    std::size_t position = 0;
    while (position < text.size()) {
        const std::size_t length = utf8CharLength(static_cast<unsigned char>(text[position]));
        // substr clips a character cut off at the end of the text, and the position then passes
        // the end and stops the loop.
        characters.push_back(text.substr(position, length));
        position += length;
    }
    return characters;
}

// count is in characters, not bytes: 2 of "天时分" keeps 6 bytes. A count beyond the text returns all
// of it.
std::string Utils::subUTF8String(const std::string& text, unsigned const& count) {
    std::size_t position = 0;
    for (unsigned taken = 0; taken < count && position < text.size(); ++taken) {
        position += utf8CharLength(static_cast<unsigned char>(text[position]));
    }
    return text.substr(0, position < text.size() ? position : text.size());
}

unsigned Utils::getRandomNumber(unsigned min, unsigned max) {
    return gameRandom(min, max);
}

int Utils::drawBetween(int lo, int hi) {
    // Raising lo to 0 and then requiring hi >= lo makes both casts to unsigned keep their values.
    // A range such as -5 to -1 returns 0 without taking a draw.
    lo = std::max(lo, 0);
    if (hi < lo) {
        return lo;
    }
    return static_cast<int>(getRandomNumber(static_cast<unsigned>(lo), static_cast<unsigned>(hi)));
}

/*
 * Splits HTTP header lines into trimmed name and value pairs for the client's response and the
 * transport's outcome, looks a header up by name, and tests an address for an http or https
 * scheme.
 */
#include <strings.h>

#include <utility>

#include "engine/network/HttpClient.h"
#include "engine/network/HttpTransport.h"

namespace engine {

namespace {

std::string trim(const std::string& text) {
    const auto begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string::npos) {
        return {};
    }
    const auto end = text.find_last_not_of(" \t\r\n");
    return text.substr(begin, end - begin + 1);
}

}  // namespace

bool splitHeaderLine(const std::string& line, std::string& name, std::string& value) {
    // Only the first colon separates, so "Host: a:80" gives "Host" and "a:80".
    const auto colon = line.find(':');
    if (colon == std::string::npos) {
        return false;
    }
    name = trim(line.substr(0, colon));
    value = trim(line.substr(colon + 1));
    return true;
}

void HttpResponse::readHeaderLine(const std::string& line) {
    if (line.rfind("HTTP/", 0) == 0) {
        headers.clear();
        return;
    }
    std::string name;
    std::string value;
    if (splitHeaderLine(line, name, value)) {
        headers.emplace_back(std::move(name), std::move(value));
    }
}

void HttpOutcome::readHeaderLine(const std::string& line) {
    if (line.rfind("HTTP/", 0) == 0) {
        headers.clear();
        headerBlock.clear();
    }
    // The block keeps every line, including the status line and the blank line at the end, which
    // yield no name and value pair.
    headerBlock += line;
    std::string name;
    std::string value;
    // The status line is excluded explicitly, since its reason text could contain a colon and pass
    // for a header.
    if (line.rfind("HTTP/", 0) != 0 && splitHeaderLine(line, name, value)) {
        headers.emplace_back(std::move(name), std::move(value));
    }
}

bool isHttpUrl(const std::string& url) {
    return strncasecmp(url.c_str(), "http://", 7) == 0 ||
           strncasecmp(url.c_str(), "https://", 8) == 0;
}

std::string HttpResponse::header(const std::string& name) const {
    for (const auto& [key, value] : headers) {
        if (strcasecmp(key.c_str(), name.c_str()) == 0) {
            return value;
        }
    }
    return {};
}

}  // namespace engine

// What the HTTP client and its users make of an answer: header lines as the transfer delivers
// them, then the body as the commander service's answer and as JSON. The input is header lines,
// an empty line, and the body.
#include <cstddef>
#include <cstdint>
#include <string>

#include <rapidjson/document.h>

#include "FuzzSupport.h"
#include "component/commander/CommanderClient.h"
#include "component/utils/JsonUtils.h"
#include "engine/network/HttpClient.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::quiet();
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find("\r\n\r\n");
    const std::string head = input.substr(0, split);
    const std::string body = split == std::string::npos ? std::string() : input.substr(split + 4);
    engine::HttpResponse response;
    std::size_t start = 0;
    while (start <= head.size()) {
        std::size_t end = head.find("\r\n", start);
        if (end == std::string::npos) {
            end = head.size();
        }
        response.readHeaderLine(head.substr(start, end - start + 2));
        start = end + 2;
    }
    response.header("Content-Type");
    response.body = body;
    rapidjson::Document answer;
    CommanderClient::decode(response.body, answer);
    rapidjson::Document document;
    if (JsonUtils::parseFromString(document, response.body)) {
        JsonUtils::getString(document, "name", "");
        JsonUtils::getInt(document, "state", 0);
    }
    return 0;
}

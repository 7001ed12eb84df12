// The long connection's envelope decipherment over hostile server bodies: the input as a whole
// JSON body, as the text of "d", and Base64-encoded as "d" (which reaches the AES and JSON
// steps). Whatever comes back must be a readable document or none.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "component/crypto/Base64.h"
#include "component/longconn/LongConnFilters.h"
#include "component/utils/JsonUtils.h"

namespace {

void run(rapidjson::Document* document) {
    PomeloDecryptFilter filter;
    rapidjson::Document* result = filter.filter(TRANS_RESPONSE, "connector.entry.echo", document);
    if (result != nullptr) {
        (void)JsonUtils::parseToString(*result);
        delete result;
    }
}

rapidjson::Document* envelope(const std::string& d) {
    auto* document = new rapidjson::Document();
    document->SetObject();
    JsonUtils::addInt(*document, *document, "v", 1);
    JsonUtils::addString(*document, *document, "d", d);
    return document;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::quiet();
    const std::string text(reinterpret_cast<const char*>(data), size);
    auto* whole = new rapidjson::Document();
    if (JsonUtils::parseFromString(*whole, text)) {
        run(whole);
    } else {
        delete whole;
    }
    run(envelope(text));
    run(envelope(Base64::encode(data, static_cast<int>(size))));
    return 0;
}

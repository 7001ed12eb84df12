/*
 * Parses JSON in one pass with a limit on nesting. The reader sends its events to a DepthLimit,
 * which counts open arrays and objects and forwards the events to the document being built. When
 * the handler refuses an event the reader stops with an error, and parse() then asks the handler
 * whether depth was the cause, to choose the message.
 */
#include "engine/base/Json.h"

#include <cstdint>

#include <rapidjson/encodedstream.h>
#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

namespace engine::json {

namespace {

// Hands the reader's events on to the document and refuses the first array or object that
// would go deeper than the limit, so the depth is checked within the one pass of the parse.
class DepthLimit {
  public:
    DepthLimit(rapidjson::Document& document, unsigned limit)
        : document_(document), limit_(limit) {}

    bool Null() { return document_.Null(); }
    bool Bool(bool b) { return document_.Bool(b); }
    bool Int(int i) { return document_.Int(i); }
    bool Uint(unsigned u) { return document_.Uint(u); }
    bool Int64(int64_t i) { return document_.Int64(i); }
    bool Uint64(uint64_t u) { return document_.Uint64(u); }
    bool Double(double d) { return document_.Double(d); }
    bool RawNumber(const char* text, rapidjson::SizeType length, bool copy) {
        return document_.RawNumber(text, length, copy);
    }
    bool String(const char* text, rapidjson::SizeType length, bool copy) {
        return document_.String(text, length, copy);
    }
    bool Key(const char* text, rapidjson::SizeType length, bool copy) {
        return document_.Key(text, length, copy);
    }
    // The depth test runs first, so the document never receives the start of a container that is
    // refused.
    bool StartObject() { return enter() && document_.StartObject(); }
    bool EndObject(rapidjson::SizeType members) {
        --depth_;
        return document_.EndObject(members);
    }
    bool StartArray() { return enter() && document_.StartArray(); }
    bool EndArray(rapidjson::SizeType elements) {
        --depth_;
        return document_.EndArray(elements);
    }

    // A refused container has already been counted and gets no end event, so the depth stays one
    // above the limit. With a limit of 2, "[[[" stops at depth 3; a syntax error elsewhere leaves
    // the depth at 2 or less.
    bool tooDeep() const { return depth_ > limit_; }

  private:
    bool enter() { return ++depth_ <= limit_; }

    rapidjson::Document& document_;
    unsigned limit_;
    unsigned depth_ = 0;
};

}  // namespace

bool parse(rapidjson::Document& document, const char* text, std::size_t size, std::string* error,
           unsigned maxDepth) {
    // Null text is parsed as empty text and so fails with the reader's own error for an empty
    // document.
    if (text == nullptr) {
        text = "";
        size = 0;
    }
    rapidjson::ParseResult result;
    bool tooDeep = false;
    auto events = [&](rapidjson::Document& target) {
        DepthLimit handler(target, maxDepth);
        rapidjson::MemoryStream bytes(text, size);
        // This wrapper skips a UTF-8 byte order mark at the start of the text.
        rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> stream(bytes);
        rapidjson::Reader reader;
        result = reader.Parse<rapidjson::kParseIterativeFlag>(stream, handler);
        tooDeep = handler.tooDeep();
        return !result.IsError();
    };
    // Populate() calls the lambda at once, with the document as the handler's target, and takes
    // over the built value only when the lambda returns true.
    document.Populate(events);
    if (result.IsError()) {
        // A failed Populate() leaves the document's earlier value in place, so it is cleared here.
        document.SetNull();
        if (error != nullptr) {
            *error = tooDeep ? "nested deeper than " + std::to_string(maxDepth) + " levels"
                             : std::string(rapidjson::GetParseError_En(result.Code())) +
                                   " at offset " + std::to_string(result.Offset());
        }
        return false;
    }
    return true;
}

bool parse(rapidjson::Document& document, const std::string& text, std::string* error,
           unsigned maxDepth) {
    return parse(document, text.data(), text.size(), error, maxDepth);
}

}  // namespace engine::json

#pragma once

// Encoding is OpenSSL's; decoding is ours, because it is tolerant (any character outside the
// alphabet counts as 0) where OpenSSL's refuses.

#include <string>

// Base64 with the standard alphabet and "=" padding, no line breaks.
class Base64 {
  public:
    // Empty for an empty (or null, or negative-length) input.
    static std::string encode(const unsigned char* bytes, int length);

    // Refuses (returns 0, with a log line) a text whose length is not a multiple of 4. Otherwise
    // writes 3 bytes per 4 characters followed by one zero byte, so output must hold
    // text.size() / 4 * 3 + 1 bytes; outputSize = 3 per group minus the "=" in the text (never
    // below 0). A character outside the alphabet, "=" included, counts as 0. Returns 1.
    static int decode(const std::string& text, unsigned char* output, int& outputSize);
};

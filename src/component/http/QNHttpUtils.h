#pragma once

#include <rapidjson/document.h>

class QNHttpResponse;

class QNHttpUtils {
  public:
    // False for a missing or failed response; otherwise whether its body parses as JSON into
    // `document`.
    static bool parseResponseToJsonDoc(const QNHttpResponse* response,
                                       rapidjson::Document& document);
};

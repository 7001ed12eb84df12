/*
 * Turns the body of a succeeded HTTP response into a JSON document, refusing null and failed
 * responses before any parsing.
 */
#include "component/http/QNHttpUtils.h"

#include "component/http/QNHttpRequest.h"
#include "component/utils/JsonUtils.h"

bool QNHttpUtils::parseResponseToJsonDoc(const QNHttpResponse* response,
                                         rapidjson::Document& document) {
    if (response == nullptr || !response->isSucceed()) {
        return false;
    }
    return JsonUtils::parseFromString(document, response->getResponseData());
}

#include "engine/network/CurlSetup.h"

#include "engine/base/Log.h"
#include "engine/base/SharedLibrary.h"

namespace engine::curlsetup {

namespace {

// The soname of the libcurl the headers describe (its ABI has been 4 since 2006).
constexpr const char* kLibrary = "libcurl.so.4";

SharedLibrary& shared() {
    static SharedLibrary library(kLibrary);
    return library;
}

}  // namespace

const Curl* library() {
    static const Curl* loaded = []() -> const Curl* {
        static Curl curl{};
        SharedLibrary& lib = shared();
        const bool bound = lib.bind(curl.global_init, "curl_global_init") &&
                           lib.bind(curl.easy_init, "curl_easy_init") &&
                           lib.bind(curl.easy_setopt, "curl_easy_setopt") &&
                           lib.bind(curl.easy_perform, "curl_easy_perform") &&
                           lib.bind(curl.easy_getinfo, "curl_easy_getinfo") &&
                           lib.bind(curl.easy_strerror, "curl_easy_strerror") &&
                           lib.bind(curl.easy_cleanup, "curl_easy_cleanup") &&
                           lib.bind(curl.slist_append, "curl_slist_append") &&
                           lib.bind(curl.slist_free_all, "curl_slist_free_all") &&
                           lib.bind(curl.mime_init, "curl_mime_init") &&
                           lib.bind(curl.mime_addpart, "curl_mime_addpart") &&
                           lib.bind(curl.mime_name, "curl_mime_name") &&
                           lib.bind(curl.mime_data, "curl_mime_data") &&
                           lib.bind(curl.mime_filename, "curl_mime_filename") &&
                           lib.bind(curl.mime_type, "curl_mime_type") &&
                           lib.bind(curl.mime_free, "curl_mime_free");
        if (!bound) {
            log("HTTP: %s cannot be used: %s", kLibrary, lib.error().c_str());
            return nullptr;
        }
        curl.global_init(CURL_GLOBAL_DEFAULT);
        return &curl;
    }();
    return loaded;
}

const std::string& loadError() {
    return shared().error();
}

bool applyCommonOptions(const Curl& curl, CURL* handle) {
    return curl.easy_setopt(handle, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
           curl.easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK &&
           curl.easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") == CURLE_OK &&
           curl.easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK &&
           curl.easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK;
}

}  // namespace engine::curlsetup

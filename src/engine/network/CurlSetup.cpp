#include "engine/network/CurlSetup.h"

#include <dlfcn.h>
#include <openssl/crypto.h>

#include "engine/base/Log.h"

namespace engine::curlsetup {

namespace {

// The soname of the libcurl the headers describe (its ABI has been 4 since 2006).
constexpr const char* kLibrary = "libcurl.so.4";

std::string& why() {
    static std::string text;
    return text;
}

}  // namespace

const Curl* library() {
    // A static initialiser runs once even if two threads arrive together, and a failed load is not
    // retried.
    static const Curl* loaded = []() -> const Curl* {
        static Curl curl;
        if (!BZ_BIND_FUNCTIONS(BZ_CURL_FUNCTIONS, curl_, kLibrary, curl, why())) {
            log("HTTP: %s cannot be used: %s", kLibrary, why().c_str());
            return nullptr;
        }
        curl.global_init(CURL_GLOBAL_DEFAULT);
        return &curl;
    }();
    return loaded;
}

const std::string& loadError() {
    // Forces the load attempt first, so that a failure has already left its text.
    library();
    return why();
}

void prepareTransferThreads() {
    // libcrypto is in the process already (the component library links it for its ciphers); it
    // is looked up rather than linked so the engine needs no TLS library of its own.
    static const bool done = [] {
        const auto init = reinterpret_cast<decltype(&OPENSSL_init_crypto)>(
            dlsym(RTLD_DEFAULT, "OPENSSL_init_crypto"));
        return init != nullptr && init(OPENSSL_INIT_LOAD_CONFIG, nullptr) == 1;
    }();
    (void)done;
}

bool applyCommonOptions(const Curl& curl, CURL* handle) {
    return curl.easy_setopt(handle, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
           curl.easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK &&
           curl.easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") == CURLE_OK &&
           curl.easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK &&
           curl.easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK;
}

}  // namespace engine::curlsetup

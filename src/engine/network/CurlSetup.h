#pragma once

#include <curl/curl.h>

#include <string>

// What every libcurl transfer of the system shares, the engine's HTTP client and the component
// library's alike.
namespace engine::curlsetup {

// libcurl's functions the system uses. libcurl is opened at the first transfer, not with the
// program: it and the libraries it needs (TLS, Kerberos, LDAP, SSH, ...) would cost every start
// several milliseconds of relocations before the first frame.
struct Curl {
    decltype(&curl_global_init) global_init;
    decltype(&curl_easy_init) easy_init;
    decltype(&curl_easy_setopt) easy_setopt;
    decltype(&curl_easy_perform) easy_perform;
    decltype(&curl_easy_getinfo) easy_getinfo;
    decltype(&curl_easy_strerror) easy_strerror;
    decltype(&curl_easy_cleanup) easy_cleanup;
    decltype(&curl_slist_append) slist_append;
    decltype(&curl_slist_free_all) slist_free_all;
    decltype(&curl_mime_init) mime_init;
    decltype(&curl_mime_addpart) mime_addpart;
    decltype(&curl_mime_name) mime_name;
    decltype(&curl_mime_data) mime_data;
    decltype(&curl_mime_filename) mime_filename;
    decltype(&curl_mime_type) mime_type;
    decltype(&curl_mime_free) mime_free;
};

// libcurl, opened and initialised (curl_global_init) once, whichever client transfers first;
// null when it cannot be opened (loadError() says why).
const Curl* library();
const std::string& loadError();

// The options every transfer takes: no signals, http and https only (redirects too), peer
// certificate and host name verified. False when libcurl refuses one.
bool applyCommonOptions(const Curl& curl, CURL* handle);

}  // namespace engine::curlsetup

#pragma once

#include <curl/curl.h>

#include <string>

#include "engine/base/SharedLibrary.h"

// What every libcurl transfer of the system shares, the engine's HTTP client and the component
// library's alike.
namespace engine::curlsetup {

// libcurl's functions the system uses. libcurl is opened at the first transfer, not with the
// program: it and the libraries it needs (TLS, Kerberos, LDAP, SSH, ...) would cost every start
// several milliseconds of relocations before the first frame.
#define BZ_CURL_FUNCTIONS(X, P) \
    X(P, global_init)           \
    X(P, easy_init)             \
    X(P, easy_setopt)           \
    X(P, easy_perform)          \
    X(P, easy_getinfo)          \
    X(P, easy_strerror)         \
    X(P, easy_cleanup)          \
    X(P, slist_append)          \
    X(P, slist_free_all)        \
    X(P, mime_init)             \
    X(P, mime_addpart)          \
    X(P, mime_name)             \
    X(P, mime_data)             \
    X(P, mime_filename)         \
    X(P, mime_type)             \
    X(P, mime_free)

struct Curl {
    BZ_CURL_FUNCTIONS(BZ_FUNCTION_SLOT, curl_)
};

// libcurl, opened and initialised (curl_global_init) once, whichever client transfers first;
// null when it cannot be opened (loadError() says why).
const Curl* library();
const std::string& loadError();

// Called on the thread that starts a transfer worker, before the worker exists. libcurl's TLS
// library (OpenSSL) reads its configuration once per process, on whichever thread first asks;
// the state it makes there for that thread is never freed when that thread ends, so the reading
// is done here, on a thread that lives as long as the program, rather than on a worker that may
// end. Costs well under a millisecond, where opening libcurl itself (left to the worker's first
// transfer) would cost several.
void prepareTransferThreads();

// The options every transfer takes: no signals, http and https only (redirects too), peer
// certificate and host name verified. False when libcurl refuses one.
bool applyCommonOptions(const Curl& curl, CURL* handle);

}  // namespace engine::curlsetup

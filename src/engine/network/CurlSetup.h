#pragma once

#include <curl/curl.h>

// What every libcurl transfer of the system shares, the engine's HTTP client and the component
// library's alike.
namespace engine::curlsetup {

// libcurl's process-wide initialisation, once, whichever client transfers first.
void initialiseOnce();

// The options every transfer takes: no signals, http and https only (redirects too), peer
// certificate and host name verified. False when libcurl refuses one.
bool applyCommonOptions(CURL* curl);

}  // namespace engine::curlsetup

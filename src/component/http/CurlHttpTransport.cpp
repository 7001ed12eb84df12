/*
 * Runs one HTTP request to its end on the calling thread through a libcurl easy handle. perform
 * sets up a CURLRaii and calls init, configureMethod and check_curl_raii in that order; the first
 * failure ends the attempt and leaves a text in the response. Body and header bytes are appended
 * to the response's strings while the transfer runs. libcurl keeps bare pointers to the request
 * body, those strings, the progress function and the error buffer, so they must outlive the
 * transfer.
 */
#include <curl/curl.h>

#include <string>

#include "component/http/QNHttpRequest.h"
#include "component/http/QNHttpTransport.h"
#include "engine/network/CurlSetup.h"

namespace {

// Called as often as data arrives, with bytes that have no terminating zero. Returning any other
// number than was offered makes libcurl abort the transfer.
std::size_t appendTo(char* data, std::size_t size, std::size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

// The two unnamed arguments are the upload counts. total is 0 while the size of the download is
// unknown.
int onProgress(void* user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t) {
    (*static_cast<const QNHttpTransport::Progress*>(user))(static_cast<double>(total),
                                                           static_cast<double>(now));
    // A nonzero result would abort the transfer.
    return 0;
}

// One easy handle, its header list and its multipart form, freed together.
class CURLRaii {
  public:
    explicit CURLRaii(const engine::curlsetup::Curl& lib) : lib_(lib), curl_(lib.easy_init()) {}
    // The form and the header list are freed only here because libcurl reads them during the
    // transfer without copying them.
    ~CURLRaii() {
        if (form_ != nullptr) {
            lib_.mime_free(form_);
        }
        lib_.slist_free_all(headers_);
        if (curl_ != nullptr) {
            lib_.easy_cleanup(curl_);
        }
    }
    CURLRaii(const CURLRaii&) = delete;
    CURLRaii& operator=(const CURLRaii&) = delete;

    // libcurl's setter is variadic and converts nothing, so T must be exactly the type the option
    // expects: hence 0L, 1L and the casts to long and curl_off_t.
    template <typename T>
    bool setOption(CURLoption option, T value) {
        return lib_.easy_setopt(curl_, option, value) == CURLE_OK;
    }

    // Sets up the handle for one transfer into `response`.
    bool init(const QNHttpRequest& request, QNHttpResponse& response,
              const QNHttpTransport::Limits& limits, const QNHttpTransport::Progress& progress,
              char* errorBuffer) {
        if (curl_ == nullptr) {
            return false;
        }
        for (const auto& line : request.getHeaders()) {
            headers_ = lib_.slist_append(headers_, line.c_str());
        }
        // Shared with the engine's client: no signals, http and https only, peers verified.
        bool ok = engine::curlsetup::applyCommonOptions(lib_, curl_) &&
                  setOption(CURLOPT_ERRORBUFFER, errorBuffer);
        // This limit covers the whole transfer, connecting included: with both limits at 5, a
        // connection made after 3 seconds leaves 2 for the rest.
        ok = ok && setOption(CURLOPT_TIMEOUT, static_cast<long>(limits.transferTimeoutSeconds));
        ok = ok &&
             setOption(CURLOPT_CONNECTTIMEOUT, static_cast<long>(limits.connectTimeoutSeconds));
        if (headers_ != nullptr) {
            ok = ok && setOption(CURLOPT_HTTPHEADER, headers_);
        }
        ok = ok && setOption(CURLOPT_URL, request.getUrl().c_str());
        ok = ok && setOption(CURLOPT_WRITEFUNCTION, appendTo) &&
             setOption(CURLOPT_WRITEDATA, &response.getResponseData());
        // The callback gets the header lines of every answer, so after a followed redirect the
        // string holds the redirect's headers and then the final ones.
        ok = ok && setOption(CURLOPT_HEADERFUNCTION, appendTo) &&
             setOption(CURLOPT_HEADERDATA, &response.getResponseHeader());
        if (progress) {
            ok = ok && setOption(CURLOPT_NOPROGRESS, 0L) &&
                 setOption(CURLOPT_XFERINFOFUNCTION, onProgress) &&
                 setOption(CURLOPT_XFERINFODATA, &progress);
        }
        return ok;
    }

    // Chooses the method and body; init must have succeeded first. GET and DELETE turn on redirect
    // following here, POST and PUT do not, and UNKNOWN fails the setup.
    bool configureMethod(const QNHttpRequest& request) {
        const std::string& body = request.getRequestData();
        switch (request.getRequestType()) {
            case QNHttpRequest::Type::GET:
                return setOption(CURLOPT_FOLLOWLOCATION, 1L);
            case QNHttpRequest::Type::POST:
                if (!request.getFormFields().empty()) {
                    return buildForm(request);
                }
                // The body is not copied but read from the request. Its explicit size lets zero
                // bytes through: a body of "a", a zero byte and "b" goes out as 3 bytes, not 1.
                return setOption(CURLOPT_POST, 1L) && setOption(CURLOPT_POSTFIELDS, body.data()) &&
                       setOption(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
            case QNHttpRequest::Type::PUT:
                // POSTFIELDS alone would make this a POST; CUSTOMREQUEST replaces just the method
                // word.
                return setOption(CURLOPT_CUSTOMREQUEST, "PUT") &&
                       setOption(CURLOPT_POSTFIELDS, body.data()) &&
                       setOption(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
            case QNHttpRequest::Type::DELETE:
                return setOption(CURLOPT_CUSTOMREQUEST, "DELETE") &&
                       setOption(CURLOPT_FOLLOWLOCATION, 1L);
            case QNHttpRequest::Type::UNKNOWN:
                break;
        }
        return false;
    }

    // Performs the transfer; true when libcurl reports no error. The status code is stored
    // either way (0 from libcurl when nothing came is kept as -1).
    bool check_curl_raii(QNHttpResponse& response) {
        const CURLcode code = lib_.easy_perform(curl_);
        // The status may be there even after a failure: a body cut off by the time-out can leave
        // 200 stored while the result is false.
        long status = 0;
        lib_.easy_getinfo(curl_, CURLINFO_RESPONSE_CODE, &status);
        if (status != 0) {
            response.setResponseCode(status);
        }
        return code == CURLE_OK;
    }

  private:
    bool buildForm(const QNHttpRequest& request) {
        // Stored in the member before it is filled, so the destructor also frees a form left half
        // built by an early return.
        form_ = lib_.mime_init(curl_);
        if (form_ == nullptr) {
            return false;
        }
        for (const auto& [name, field] : request.getFormFields()) {
            curl_mimepart* part = lib_.mime_addpart(form_);
            if (part == nullptr || lib_.mime_name(part, name.c_str()) != CURLE_OK ||
                lib_.mime_data(part, field.second.data(), field.second.size()) != CURLE_OK) {
                return false;
            }
            const CURLcode kind =
                field.first ? lib_.mime_filename(part, "data") : lib_.mime_type(part, "text/html");
            if (kind != CURLE_OK) {
                return false;
            }
        }
        return setOption(CURLOPT_MIMEPOST, form_);
    }

    const engine::curlsetup::Curl& lib_;
    CURL* curl_;
    curl_slist* headers_ = nullptr;
    curl_mime* form_ = nullptr;
};

}  // namespace

bool CurlHttpTransport::perform(const QNHttpRequest& request, QNHttpResponse& response,
                                const Limits& limits, const Progress& progress) {
    const engine::curlsetup::Curl* lib = engine::curlsetup::library();
    if (lib == nullptr) {
        const std::string why = "libcurl cannot be loaded: " + engine::curlsetup::loadError();
        response.setErrorBuffer(why.c_str());
        return false;
    }
    // Only the worker uses libcurl, one transfer at a time, so one buffer serves them all.
    static char errorBuffer[256];
    // The static buffer may still hold the previous transfer's text, which would hide the fallback
    // message below.
    errorBuffer[0] = '\0';
    CURLRaii curl(*lib);
    if (!curl.init(request, response, limits, progress, errorBuffer) ||
        !curl.configureMethod(request)) {
        response.setErrorBuffer(errorBuffer[0] != '\0' ? errorBuffer
                                                       : "cannot set up the transfer");
        return false;
    }
    if (!curl.check_curl_raii(response)) {
        response.setErrorBuffer(errorBuffer);
        return false;
    }
    return true;
}

// FetchHttpTransport.cpp defines this function too, so a build links one of the two. The client
// calls it when no transport is set.
std::shared_ptr<QNHttpTransport> makeDefaultHttpTransport() {
    return std::make_shared<CurlHttpTransport>();
}

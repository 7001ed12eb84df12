// The HTTP transport of the desktop and Android builds: one libcurl easy handle per exchange,
// on the calling (worker) thread.
#include <curl/curl.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "engine/base/FileOps.h"
#include "engine/network/CurlSetup.h"
#include "engine/network/HttpTransport.h"

namespace engine {

namespace {

// What libcurl's callbacks share during one exchange.
struct Flow {
    // The four pointers borrow perform()'s arguments, which outlive the exchange because perform()
    // returns after the transfer is over. The callbacks dereference them without a null test, so
    // they must be set before easy_perform runs.
    const HttpExchange* exchange = nullptr;
    HttpOutcome* outcome = nullptr;
    const HttpTransport::Progress* progress = nullptr;
    const HttpTransport::Cancelled* cancelled = nullptr;
    int file = -1;                                              // the body file, when there is one
    HttpOutcome::Failure stopped = HttpOutcome::Failure::None;  // why a callback stopped it
    // The errno value behind a DiskFull or WriteFailed in `stopped`; perform() turns it into
    // words.
    int writeError = 0;
};

// libcurl hands over the body in pieces and takes a return value other than the piece's size as a
// failed write. That CURLcode doesn't tell why, so the reason is left in flow->stopped for
// perform() to read.
std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* flow = static_cast<Flow*>(user);
    const std::size_t bytes = size * count;
    HttpOutcome& outcome = *flow->outcome;
    // An answer that announced no length is caught here. With a cap of 100 and 90 bytes kept, a
    // piece of 20 gives 110 and is dropped whole; a piece of 10 gives exactly 100 and passes.
    if (outcome.bodyBytes + bytes > flow->exchange->maxBodyBytes) {
        flow->stopped = HttpOutcome::Failure::TooLarge;
        return 0;  // makes libcurl stop with a write error
    }
    if (flow->file >= 0) {
        const int error = FileOps::system().write(flow->file, data, bytes);
        if (error != 0) {
            flow->writeError = error;
            flow->stopped = error == ENOSPC || error == EDQUOT ? HttpOutcome::Failure::DiskFull
                                                               : HttpOutcome::Failure::WriteFailed;
            return 0;
        }
    } else {
        outcome.body.append(data, bytes);
    }
    // Counted for file and memory alike, since outcome.body stays empty when the body goes to a
    // file.
    outcome.bodyBytes += bytes;
    return bytes;
}

// libcurl calls this once per complete header line, the status line included. With redirects
// followed, the lines of each answer in the chain pass through here, so readHeaderLine() can meet
// several status lines in one exchange. The data has no terminating zero, hence the explicit
// length.
std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto* flow = static_cast<Flow*>(user);
    const std::size_t bytes = size * count;
    flow->outcome->readHeaderLine(std::string(data, bytes));
    return bytes;
}

// libcurl calls this regularly even while no data moves, so a cancel is noticed during a stall
// too. `total` is 0 while the length is unknown; the two unnamed arguments are the upload's
// counts.
int onProgress(void* user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t) {
    auto* flow = static_cast<Flow*>(user);
    if (*flow->cancelled && (*flow->cancelled)()) {
        // perform() has no branch for this value: the abort reaches it as
        // CURLE_ABORTED_BY_CALLBACK, which failureOf() maps to Cancelled.
        flow->stopped = HttpOutcome::Failure::Cancelled;
        return 1;  // non-zero aborts the exchange
    }
    if (*flow->progress) {
        (*flow->progress)(static_cast<std::uint64_t>(total), static_cast<std::uint64_t>(now));
    }
    return 0;
}

// For codes other than CURLE_OK, after perform() has dealt with what onBody() stopped. A write
// error caused by the size cap or the disk would otherwise fall to the default and be reported as
// NoAnswer.
HttpOutcome::Failure failureOf(CURLcode code) {
    switch (code) {
        case CURLE_OPERATION_TIMEDOUT:
            return HttpOutcome::Failure::TimedOut;
        case CURLE_TOO_MANY_REDIRECTS:
            return HttpOutcome::Failure::TooManyRedirects;
        case CURLE_FILESIZE_EXCEEDED:
            return HttpOutcome::Failure::TooLarge;
        // Reached when a redirect leads to a scheme outside the http and https that
        // applyCommonOptions() allows.
        case CURLE_UNSUPPORTED_PROTOCOL:
            return HttpOutcome::Failure::Refused;
        case CURLE_ABORTED_BY_CALLBACK:
            return HttpOutcome::Failure::Cancelled;
        default:
            return HttpOutcome::Failure::NoAnswer;
    }
}

// One easy handle with its header list and form, freed together.
class Handle {
  public:
    // easy_init may give null; setUp() tests for it, so the constructor doesn't have to report
    // failure.
    explicit Handle(const curlsetup::Curl& lib) : lib_(lib), curl_(lib.easy_init()) {}
    // libcurl keeps pointers to the header list and the form instead of copying them, so they are
    // freed here, after the transfer, and not at the end of setUp(). slist_free_all accepts null,
    // so a request without headers needs no test.
    ~Handle() {
        if (form_ != nullptr) {
            lib_.mime_free(form_);
        }
        lib_.slist_free_all(headers_);
        if (curl_ != nullptr) {
            lib_.easy_cleanup(curl_);
        }
    }
    // A copy would free the same handle, list and form twice.
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    CURL* get() const { return curl_; }

    // easy_setopt is variadic and reads its value by the option's kind, so T must already be the
    // exact type: long, curl_off_t or a pointer. That is why callers write 1L and cast sizes; a
    // plain int would be read wrongly where long is wider.
    template <typename T>
    bool set(CURLoption option, T value) {
        return lib_.easy_setopt(curl_, option, value) == CURLE_OK;
    }

    // Must succeed before easy_perform. `ok` chains the steps, so after the first refused option
    // the later ones are skipped and the result is false. The exchange, flow and errorBuffer must
    // stay in place until the transfer ends, as libcurl keeps pointers into them.
    bool setUp(const HttpExchange& exchange, Flow& flow, char* errorBuffer) {
        if (curl_ == nullptr) {
            return false;
        }
        for (const auto& line : exchange.headers) {
            headers_ = lib_.slist_append(headers_, line.c_str());
        }
        bool ok = curlsetup::applyCommonOptions(lib_, curl_) &&
                  set(CURLOPT_ERRORBUFFER, errorBuffer) && set(CURLOPT_URL, exchange.url.c_str());
        ok = ok && set(CURLOPT_FOLLOWLOCATION, exchange.followRedirects ? 1L : 0L) &&
             set(CURLOPT_MAXREDIRS, static_cast<long>(HttpExchange::kMaxRedirects));
        // The total limit includes the time spent connecting. For libcurl a total of 0 means no
        // limit.
        ok = ok && set(CURLOPT_CONNECTTIMEOUT_MS, exchange.connectTimeoutMs) &&
             set(CURLOPT_TIMEOUT_MS, exchange.totalTimeoutMs);
        // With stallSeconds 30 and stallBytesPerSecond 10, a transfer slower than 10 bytes a
        // second for 30 seconds ends as TimedOut. Zero seconds leaves the check off.
        if (exchange.stallSeconds > 0) {
            ok = ok && set(CURLOPT_LOW_SPEED_TIME, exchange.stallSeconds) &&
                 set(CURLOPT_LOW_SPEED_LIMIT, exchange.stallBytesPerSecond);
        }
        // An announced length over the cap is refused before any of the body comes.
        ok = ok && set(CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(exchange.maxBodyBytes));
        if (!exchange.caFile.empty()) {
            ok = ok && set(CURLOPT_CAINFO, exchange.caFile.c_str());
        }
        if (exchange.acceptEncoding) {
            ok = ok && set(CURLOPT_ACCEPT_ENCODING, "");
        }
        if (headers_ != nullptr) {
            ok = ok && set(CURLOPT_HTTPHEADER, headers_);
        }
        // NOPROGRESS must be 0: libcurl sets it by default and would then never call onProgress(),
        // losing cancellation as well as progress.
        ok = ok && set(CURLOPT_WRITEFUNCTION, onBody) && set(CURLOPT_WRITEDATA, &flow) &&
             set(CURLOPT_HEADERFUNCTION, onHeader) && set(CURLOPT_HEADERDATA, &flow) &&
             set(CURLOPT_NOPROGRESS, 0L) && set(CURLOPT_XFERINFOFUNCTION, onProgress) &&
             set(CURLOPT_XFERINFODATA, &flow);
        return ok && setMethod(exchange);
    }

  private:
    // A form wins over a body. CUSTOMREQUEST changes just the method word, so a PUT is set up as a
    // POST and then renamed, while a DELETE without a body is only renamed and sends no content.
    bool setMethod(const HttpExchange& exchange) {
        if (!exchange.form.empty()) {
            return setForm(exchange) && (exchange.method == "POST" ||
                                         set(CURLOPT_CUSTOMREQUEST, exchange.method.c_str()));
        }
        if (exchange.method == "GET") {
            return set(CURLOPT_HTTPGET, 1L);
        }
        bool ok = true;
        if (exchange.method != "DELETE" || !exchange.body.empty()) {
            // The body is not copied, so exchange.body must not change until easy_perform returns.
            // The explicit size lets it hold zero bytes.
            ok = set(CURLOPT_POST, 1L) && set(CURLOPT_POSTFIELDS, exchange.body.data()) &&
                 set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(exchange.body.size()));
        }
        if (exchange.method != "POST") {
            ok = ok && set(CURLOPT_CUSTOMREQUEST, exchange.method.c_str());
        }
        return ok;
    }

    // form_ is stored before any part is added, so the destructor frees a half-built form after an
    // early return. mime_data copies each field's bytes by length. A file name makes a binary
    // field a file part.
    bool setForm(const HttpExchange& exchange) {
        form_ = lib_.mime_init(curl_);
        if (form_ == nullptr) {
            return false;
        }
        for (const auto& field : exchange.form) {
            curl_mimepart* part = lib_.mime_addpart(form_);
            if (part == nullptr || lib_.mime_name(part, field.name.c_str()) != CURLE_OK ||
                lib_.mime_data(part, field.bytes.data(), field.bytes.size()) != CURLE_OK) {
                return false;
            }
            const CURLcode kind =
                field.binary ? lib_.mime_filename(part, "data") : lib_.mime_type(part, "text/html");
            if (kind != CURLE_OK) {
                return false;
            }
        }
        return set(CURLOPT_MIMEPOST, form_);
    }

    const curlsetup::Curl& lib_;
    CURL* curl_;
    curl_slist* headers_ = nullptr;
    curl_mime* form_ = nullptr;
};

// Has no data members: each perform() keeps its state in its own Flow and Handle, so exchanges on
// different threads share none of it.
class CurlTransport : public HttpTransport {
  public:
    bool blocks() const override { return true; }

    void perform(const HttpExchange& exchange, HttpOutcome& outcome, const Progress& progress,
                 const Cancelled& cancelled) override {
        // Tested before libcurl is opened, so a refused address doesn't cost the load.
        if (!isHttpUrl(exchange.url)) {
            outcome.fail(HttpOutcome::Failure::Refused,
                         "only http and https addresses are fetched");
            return;
        }
        // Opened here, on the worker, at the first exchange.
        const curlsetup::Curl* lib = curlsetup::library();
        // library() remembers a failed open, so later exchanges end here too without another try.
        if (lib == nullptr) {
            outcome.fail(HttpOutcome::Failure::NoAnswer,
                         "libcurl cannot be loaded: " + curlsetup::loadError());
            return;
        }
        Flow flow;
        flow.exchange = &exchange;
        flow.outcome = &outcome;
        flow.progress = &progress;
        flow.cancelled = &cancelled;
        FileOps& files = FileOps::system();
        // Created before the request is sent, so a full disk is reported without any traffic.
        if (!exchange.bodyFile.empty()) {
            const int error = files.createFile(exchange.bodyFile, flow.file);
            if (error != 0) {
                outcome.fail(error == ENOSPC || error == EDQUOT ? HttpOutcome::Failure::DiskFull
                                                                : HttpOutcome::Failure::WriteFailed,
                             "cannot create " + exchange.bodyFile + ": " + std::strerror(error));
                return;
            }
        }
        // Declared before `handle`, and so destroyed after it: libcurl may write to the buffer
        // until easy_cleanup.
        char errorBuffer[CURL_ERROR_SIZE] = {};
        Handle handle(*lib);
        // A failure here doesn't return, because the body file created above must still be closed
        // and removed below.
        if (!handle.setUp(exchange, flow, errorBuffer)) {
            outcome.fail(HttpOutcome::Failure::NoAnswer,
                         errorBuffer[0] != '\0' ? errorBuffer : "cannot set up the transfer");
        } else {
            const CURLcode code = lib->easy_perform(handle.get());
            long status = 0;
            lib->easy_getinfo(handle.get(), CURLINFO_RESPONSE_CODE, &status);
            outcome.status = status;
            // Two ways lead here: onBody() counted past the cap, or libcurl refused the announced
            // length.
            if (flow.stopped == HttpOutcome::Failure::TooLarge || code == CURLE_FILESIZE_EXCEEDED) {
                outcome.fail(
                    HttpOutcome::Failure::TooLarge,
                    "answer longer than " + std::to_string(exchange.maxBodyBytes) + " bytes");
                std::string().swap(outcome.body);  // a part of a body is no body
            } else if (flow.stopped == HttpOutcome::Failure::DiskFull ||
                       flow.stopped == HttpOutcome::Failure::WriteFailed) {
                outcome.fail(flow.stopped, "cannot write " + exchange.bodyFile + ": " +
                                               std::strerror(flow.writeError));
            } else if (code != CURLE_OK) {
                // An HTTP error such as 404 doesn't come here: libcurl returns CURLE_OK for it,
                // and it counts as an answer with its status and body.
                outcome.fail(failureOf(code),
                             errorBuffer[0] != '\0' ? errorBuffer : lib->easy_strerror(code));
            }
        }
        if (flow.file >= 0) {
            // Closing can bring up a write error that was held back. It is recorded only if
            // nothing failed earlier, so the first reason stands.
            const int error = files.close(flow.file);
            if (error != 0 && outcome.answered()) {
                outcome.fail(error == ENOSPC || error == EDQUOT ? HttpOutcome::Failure::DiskFull
                                                                : HttpOutcome::Failure::WriteFailed,
                             "cannot write " + exchange.bodyFile + ": " + std::strerror(error));
            }
            // Asked again because the close may just have failed the outcome; a partial file must
            // not stay behind.
            if (!outcome.answered()) {
                files.remove(exchange.bodyFile);
            }
        }
    }
};

}  // namespace

// Made at the first call and shared by all callers. The browser build defines the same function,
// so a program links one of the two.
std::shared_ptr<HttpTransport> defaultHttpTransport() {
    static const std::shared_ptr<HttpTransport> transport = std::make_shared<CurlTransport>();
    return transport;
}

}  // namespace engine

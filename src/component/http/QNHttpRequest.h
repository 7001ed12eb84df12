#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/network/HttpTransport.h"

class QNHttpClient;
class QNHttpResponse;

// A member function of the response target: (client, response).
using SEL_QNHttpResponse = void (engine::Ref::*)(QNHttpClient*, QNHttpResponse*);
// A member function of the progress target: (total bytes, bytes so far) of the download.
using SEL_QNHttpProgress = void (engine::Ref::*)(double, double);

#define qnhttpresponse_selector(SELECTOR) static_cast<SEL_QNHttpResponse>(&SELECTOR)
#define qnhttpprogress_selector(SELECTOR) static_cast<SEL_QNHttpProgress>(&SELECTOR)

// One request of the component library's HTTP client. The client keeps it alive (one reference)
// from send until its response has been delivered.
class QNHttpRequest : public engine::Ref {
  public:
    enum class Type { GET = 0, POST = 1, PUT = 2, DELETE = 3, UNKNOWN = 4 };
    // The most body bytes a response takes unless the request says otherwise.
    static constexpr std::uint64_t kDefaultMaxBodyBytes = 16ull << 20;
    // Form field value: (binary, bytes). A binary field goes as an in-memory file named "data".
    using FormField = std::pair<bool, std::string>;
    using ResponseCallback = std::function<void(QNHttpClient*, QNHttpResponse*)>;

    QNHttpRequest() = default;
    ~QNHttpRequest() override;

    void setRequestType(Type type) { type_ = type; }
    Type getRequestType() const { return type_; }
    void setUrl(const std::string& url) { url_ = url; }
    const std::string& getUrl() const { return url_; }
    // Sent by POST without form fields, and by PUT.
    void setRequestData(const std::string& body) { body_ = body; }
    const std::string& getRequestData() const { return body_; }
    void setTag(const std::string& tag) { tag_ = tag; }
    const std::string& getTag() const { return tag_; }

    // The target is retained until the request goes away.
    void setResponseCallback(engine::Ref* target, SEL_QNHttpResponse selector);
    engine::Ref* getTarget() const { return target_; }
    SEL_QNHttpResponse getSelector() const { return selector_; }
    void setProgressCallback(engine::Ref* target, SEL_QNHttpProgress selector);
    engine::Ref* getProgressTarget() const { return progressTarget_; }
    SEL_QNHttpProgress getProgressSelector() const { return progressSelector_; }

    // The caller's own context; not owned.
    void setUserData(void* data) { userData_ = data; }
    void* getUserData() const { return userData_; }

    // Whole header lines, "Name: value".
    void setHeaders(const std::vector<std::string>& headers) { headers_ = headers; }
    const std::vector<std::string>& getHeaders() const { return headers_; }

    // Form fields turn a POST into a multipart form; fields go in name order.
    void addFormField(const std::string& name, const std::string& value, bool binary = false) {
        formFields_[name] = FormField(binary, value);
    }
    const std::map<std::string, FormField>& getFormFields() const { return formFields_; }

    // An alternative to target and selector; it wins when both are set.
    void setResponseCallback(ResponseCallback callback) { callback_ = std::move(callback); }
    const ResponseCallback& getResponseCallback() const { return callback_; }

    // Limits of this request alone, in seconds (0 leaves that limit out). By default the
    // connection must stand within 5 s and the whole transfer end within 5 s; a download
    // rather takes a stall limit: it fails only when nothing moved for that long.
    void setConnectTimeout(int seconds) { connectTimeout_ = seconds; }
    int getConnectTimeout() const { return connectTimeout_; }
    void setTransferTimeout(int seconds) { transferTimeout_ = seconds; }
    int getTransferTimeout() const { return transferTimeout_; }
    void setStallTimeout(int seconds) { stallTimeout_ = seconds; }
    int getStallTimeout() const { return stallTimeout_; }
    // A longer body stops the transfer and fails the response (kDefaultMaxBodyBytes unless
    // set).
    void setMaxBodyBytes(std::uint64_t bytes) { maxBodyBytes_ = bytes; }
    std::uint64_t getMaxBodyBytes() const { return maxBodyBytes_; }
    // The trusted certificates of an HTTPS peer (a PEM file); empty: the system's store.
    void setCaFile(const std::string& path) { caFile_ = path; }
    const std::string& getCaFile() const { return caFile_; }
    // When set, the body is written to this file as it arrives instead of being kept in the
    // response (memory stays flat whatever the size); the file is removed when the transfer
    // fails.
    void setResponseFile(const std::string& path) { responseFile_ = path; }
    const std::string& getResponseFile() const { return responseFile_; }

    bool hasResponseReceiver() const {
        return callback_ || (target_ != nullptr && selector_ != nullptr);
    }

  private:
    Type type_ = Type::UNKNOWN;
    std::string url_;
    std::string body_;
    std::string tag_;
    engine::Ref* target_ = nullptr;
    SEL_QNHttpResponse selector_ = nullptr;
    engine::Ref* progressTarget_ = nullptr;
    SEL_QNHttpProgress progressSelector_ = nullptr;
    void* userData_ = nullptr;
    std::vector<std::string> headers_;
    std::map<std::string, FormField> formFields_;
    ResponseCallback callback_;
    int connectTimeout_ = 5;
    int transferTimeout_ = 5;
    int stallTimeout_ = 0;
    std::uint64_t maxBodyBytes_ = kDefaultMaxBodyBytes;
    std::string caFile_;
    std::string responseFile_;
};

// The outcome of one request. Success means the transfer worked and the status was exactly 200.
class QNHttpResponse : public engine::Ref {
  public:
    // Takes a reference on the request, or adopts one the caller already holds (the client's
    // worker does, so that reference counts change only on the GL thread).
    explicit QNHttpResponse(QNHttpRequest* request, bool adoptReference = false);
    ~QNHttpResponse() override;

    QNHttpRequest* getHttpRequest() const { return request_; }
    bool isSucceed() const { return succeeded_; }
    void setSucceed(bool succeeded) { succeeded_ = succeeded; }
    std::string& getResponseData() { return body_; }
    const std::string& getResponseData() const { return body_; }
    std::string& getResponseHeader() { return header_; }
    const std::string& getResponseHeader() const { return header_; }
    long getResponseCode() const { return code_; }
    void setResponseCode(long code) { code_ = code; }
    const std::string& getErrorBuffer() const { return error_; }
    void setErrorBuffer(const std::string& text) { error_ = text; }
    // Why the transfer failed (None when an answer arrived, whatever its status).
    engine::HttpOutcome::Failure getFailure() const { return failure_; }
    void setFailure(engine::HttpOutcome::Failure failure) { failure_ = failure; }
    // The body bytes that arrived (also those written to the response file).
    std::uint64_t getBodyBytes() const { return bodyBytes_; }
    void setBodyBytes(std::uint64_t bytes) { bodyBytes_ = bytes; }

  private:
    QNHttpRequest* request_;
    bool succeeded_ = false;
    std::string body_;
    std::string header_;
    long code_ = -1;
    std::string error_;
    engine::HttpOutcome::Failure failure_ = engine::HttpOutcome::Failure::None;
    std::uint64_t bodyBytes_ = 0;
};

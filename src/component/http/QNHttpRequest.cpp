/*
 * Keeps the reference counts that tie a request to its callback targets and a response to its
 * request.
 */
#include "component/http/QNHttpRequest.h"

namespace {

// Keeps one reference on the object in `slot`.
void hold(engine::Ref*& slot, engine::Ref* object) {
    // Retaining first keeps the object alive when the slot already holds its last reference and it
    // is set again.
    if (object != nullptr) {
        object->retain();
    }
    if (slot != nullptr) {
        slot->release();
    }
    slot = object;
}

}  // namespace

void QNHttpRequest::setResponseCallback(engine::Ref* target, SEL_QNHttpResponse selector) {
    hold(target_, target);
    selector_ = selector;
}

void QNHttpRequest::setProgressCallback(engine::Ref* target, SEL_QNHttpProgress selector) {
    hold(progressTarget_, target);
    progressSelector_ = selector;
}

QNHttpRequest::~QNHttpRequest() {
    hold(target_, nullptr);
    hold(progressTarget_, nullptr);
}

QNHttpResponse::QNHttpResponse(QNHttpRequest* request, bool adoptReference) : request_(request) {
    // An adopted reference is not counted again, but the destructor releases it all the same.
    if (request_ != nullptr && !adoptReference) {
        request_->retain();
    }
}

QNHttpResponse::~QNHttpResponse() {
    if (request_ != nullptr) {
        request_->release();
    }
}

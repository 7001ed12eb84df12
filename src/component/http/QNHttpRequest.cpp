#include "component/http/QNHttpRequest.h"

QNHttpRequest::~QNHttpRequest() {
    if (target_ != nullptr) {
        target_->release();
    }
    if (progressTarget_ != nullptr) {
        progressTarget_->release();
    }
}

void QNHttpRequest::setResponseCallback(engine::Ref* target, SEL_QNHttpResponse selector) {
    if (target != nullptr) {
        target->retain();
    }
    if (target_ != nullptr) {
        target_->release();
    }
    target_ = target;
    selector_ = selector;
}

void QNHttpRequest::setProgressCallback(engine::Ref* target, SEL_QNHttpProgress selector) {
    if (target != nullptr) {
        target->retain();
    }
    if (progressTarget_ != nullptr) {
        progressTarget_->release();
    }
    progressTarget_ = target;
    progressSelector_ = selector;
}

QNHttpResponse::QNHttpResponse(QNHttpRequest* request, bool adoptReference) : request_(request) {
    if (request_ != nullptr && !adoptReference) {
        request_->retain();
    }
}

QNHttpResponse::~QNHttpResponse() {
    if (request_ != nullptr) {
        request_->release();
    }
}

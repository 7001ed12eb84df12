#pragma once

// A C++ stand-in for the Java host on the bridge: records every message the native side sends
// and answers synchronous requests from a table. Shared by the component tests that talk to the
// host.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include "../FreshComponents.h"
#include "component/bridge/NativeInvoker.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"

class RecordingTransport : public BridgeTransport {
  public:
    struct Log {
        std::vector<std::string> async, sync, answers;
        std::map<std::string, std::string> syncAnswers;  // event name -> answer; absent = null
    };

    explicit RecordingTransport(std::shared_ptr<Log> log) : log_(std::move(log)) {}

    void sendAsync(const std::string& message) override { log_->async.push_back(message); }
    void sendAnswer(const std::string& message) override { log_->answers.push_back(message); }
    std::string sendSync(const std::string& message, bool* isNull) override {
        log_->sync.push_back(message);
        rapidjson::Document document;
        document.Parse(message.c_str());
        std::string name = document.IsObject() && document.HasMember("eventName")
                               ? document["eventName"].GetString()
                               : "";
        auto it = log_->syncAnswers.find(name);
        *isNull = it == log_->syncAnswers.end();
        return *isNull ? std::string() : it->second;
    }

  private:
    std::shared_ptr<Log> log_;
};

// A fresh bridge on a fresh director and fresh component singletons, with the recording
// transport plugged in and log lines captured.
class BridgeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Director::getInstance()->reset();
        NativeInvoker::getInstance()->reset();
        testsupport::resetComponents();
        NativeInvoker::getInstance()->setTransport(std::make_unique<RecordingTransport>(host));
        engine::setLogSink([this](const std::string& line) { logLines.push_back(line); });
    }
    void TearDown() override {
        engine::setLogSink({});
        NativeInvoker::getInstance()->setTransport(
            std::make_unique<RecordingTransport>(std::make_shared<RecordingTransport::Log>()));
    }

    // Delivers a host message the way the JNI entry does, then runs one frame.
    void answerFromHost(const std::string& message) {
        NativeInvoker::getInstance()->receiveJavaAnswer(message);
        engine::Director::getInstance()->step();
    }
    void requestFromHost(const std::string& message) {
        NativeInvoker::getInstance()->receiveJavaAsyncRequest(message);
        engine::Director::getInstance()->step();
    }
    static std::string answer(int invokeId, const std::string& data, int state = 0) {
        return "{\"eventName\":\"e\",\"state\":" + std::to_string(state) + ",\"data\":" + data +
               ",\"invokeId\":" + std::to_string(invokeId) + "}";
    }
    static rapidjson::Document parse(const std::string& text) {
        rapidjson::Document document;
        document.Parse(text.c_str(), text.size());
        return document;
    }
    bool logged(const std::string& part) const {
        for (const auto& line : logLines) {
            if (line.find(part) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    std::shared_ptr<RecordingTransport::Log> host = std::make_shared<RecordingTransport::Log>();
    std::vector<std::string> logLines;
};

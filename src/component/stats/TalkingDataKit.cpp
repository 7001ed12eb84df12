/*
 * Turns each kit call into one line of a log file. A kit method chains its parameters into an
 * Arguments builder, whose done() closes the array and returns its text; record then wraps that
 * text with the time and the call's name and appends the line under a mutex. The order of the
 * chain is the order in the log, so changing it changes what a reader of the log finds at each
 * position. setAccount is the one call that also creates an object.
 */
#include "component/stats/TalkingDataKit.h"

#include <cstdio>
#include <ctime>
#include <mutex>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"

namespace {

// Builds the JSON array of one call's arguments.
class Arguments {
  public:
    // The array opened here is closed by done(), so a builder serves one call and done() must come
    // last.
    Arguments() { writer_.StartArray(); }
    Arguments& text(const std::string& value) {
        // The explicit size keeps bytes after an embedded NUL, which c_str() alone would cut off.
        writer_.String(value.c_str(), static_cast<rapidjson::SizeType>(value.size()));
        return *this;
    }
    Arguments& integer(long long value) {
        writer_.Int64(value);
        return *this;
    }
    Arguments& number(double value) {
        // The first test catches NaN, which differs from itself. Finite values beyond 1e308 are
        // written as null too, although a double reaches about 1.797e308.
        if (value != value || value > 1e308 || value < -1e308) {
            writer_.Null();  // JSON has no NaN or infinity
        } else {
            writer_.Double(value);
        }
        return *this;
    }
    Arguments& map(const EventParamMap* params) {
        // A missing map is logged as null and an empty one as {}, so the log tells the two apart.
        if (params == nullptr) {
            writer_.Null();
            return *this;
        }
        writer_.StartObject();
        // std::map iterates in key order, so equal parameters give the same text whatever order
        // they were added in.
        for (const auto& [key, value] : *params) {
            writer_.Key(key.c_str(), static_cast<rapidjson::SizeType>(key.size()));
            writer_.String(value.c_str(), static_cast<rapidjson::SizeType>(value.size()));
        }
        writer_.EndObject();
        return *this;
    }
    std::string done() {
        writer_.EndArray();
        return buffer_.GetString();
    }

  private:
    // Declared before writer_ because members are built in declaration order and the writer is
    // bound to this buffer.
    rapidjson::StringBuffer buffer_;
    rapidjson::Writer<rapidjson::StringBuffer> writer_{buffer_};
};

// Held across open, write and close, so lines from different threads cannot mix.
std::mutex g_logMutex;

}  // namespace

namespace analytics {

std::string logPath() {
    return engine::FileUtils::getInstance()->getWritablePath() + "analytics.log";
}

void record(const std::string& call, const std::string& arguments) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    writer.Key("time");
    writer.Int64(static_cast<long long>(std::time(nullptr)));
    writer.Key("call");
    writer.String(call.c_str(), static_cast<rapidjson::SizeType>(call.size()));
    writer.Key("arguments");
    // The text is inserted without quotes or a full check, so it must already be a complete JSON
    // array such as ["a",3]; otherwise the whole line is unreadable as JSON.
    writer.RawValue(arguments.c_str(), arguments.size(), rapidjson::kArrayType);
    writer.EndObject();

    // The line is finished before the lock is taken, which keeps the lock to the file work. Its
    // time is taken earlier as well, so two threads can append lines slightly out of time order.
    std::lock_guard<std::mutex> lock(g_logMutex);
    std::string path = logPath();
    // Mode "a" creates a missing file and keeps existing lines.
    std::FILE* file = std::fopen(path.c_str(), "a");
    if (file == nullptr) {
        // The line is lost in this case, and the kit method's caller is not told.
        engine::log("analytics: cannot append to %s", path.c_str());
        return;
    }
    // The writer escapes newlines inside strings, so a call stays on one physical line.
    std::fprintf(file, "%s\n", buffer.GetString());
    std::fclose(file);
}

}  // namespace analytics

void TDGAJniHelper::setJavaVM(JavaVM* vm) {
    // Just the presence of the VM is logged, as 1 or 0, not its address.
    analytics::record("TDGAJniHelper::setJavaVM", Arguments().integer(vm != nullptr).done());
}

void TDCCTalkingDataGA::onEvent(const std::string& eventId, const EventParamMap* params) {
    analytics::record("TDCCTalkingDataGA::onEvent", Arguments().text(eventId).map(params).done());
}

TDCCAccount* TDCCAccount::setAccount(const std::string& accountId) {
    analytics::record("TDCCAccount::setAccount", Arguments().text(accountId).done());
    // Each call creates another object, even for an id used before, and nothing here frees it, so
    // the caller should keep the pointer.
    return new TDCCAccount(accountId);
}

// The account's setters log their value without the account id, so the log shows whose value it is
// just through an earlier setAccount line.
void TDCCAccount::setAccountType(int type) {
    analytics::record("TDCCAccount::setAccountType", Arguments().integer(type).done());
}

void TDCCAccount::setAge(int age) {
    analytics::record("TDCCAccount::setAge", Arguments().integer(age).done());
}

void TDCCAccount::setGender(int gender) {
    analytics::record("TDCCAccount::setGender", Arguments().integer(gender).done());
}

void TDCCAccount::setLevel(int level) {
    analytics::record("TDCCAccount::setLevel", Arguments().integer(level).done());
}

void TDCCAccount::setGameServer(const std::string& server) {
    analytics::record("TDCCAccount::setGameServer", Arguments().text(server).done());
}

void TDCCItem::onPurchase(const std::string& item, int count, double unitPrice) {
    // Two swords at 1.5 each are logged with the arguments ["sword",2,1.5].
    analytics::record("TDCCItem::onPurchase",
                      Arguments().text(item).integer(count).number(unitPrice).done());
}

// Four strings and two doubles are told apart by position alone, so swapped arguments compile and
// end up silently in the wrong place.
void TDCCVirtualCurrency::onChargeRequest(const std::string& orderId, const std::string& iapId,
                                          double currencyAmount, const std::string& currencyType,
                                          double virtualCurrencyAmount,
                                          const std::string& paymentType) {
    analytics::record("TDCCVirtualCurrency::onChargeRequest", Arguments()
                                                                  .text(orderId)
                                                                  .text(iapId)
                                                                  .number(currencyAmount)
                                                                  .text(currencyType)
                                                                  .number(virtualCurrencyAmount)
                                                                  .text(paymentType)
                                                                  .done());
}

void TDCCVirtualCurrency::onChargeSuccess(const std::string& orderId) {
    analytics::record("TDCCVirtualCurrency::onChargeSuccess", Arguments().text(orderId).done());
}

void TDCCVirtualCurrency::onReward(double amount, const std::string& reason) {
    analytics::record("TDCCVirtualCurrency::onReward",
                      Arguments().number(amount).text(reason).done());
}

void TDCCMission::onBegin(const std::string& mission) {
    analytics::record("TDCCMission::onBegin", Arguments().text(mission).done());
}

void TDCCMission::onCompleted(const std::string& mission) {
    analytics::record("TDCCMission::onCompleted", Arguments().text(mission).done());
}

void TDCCMission::onFailed(const std::string& mission, const std::string& cause) {
    // An empty cause is logged as "", so the array keeps its two elements.
    analytics::record("TDCCMission::onFailed", Arguments().text(mission).text(cause).done());
}

/*
 * Sends JSON commands to the commander service and keeps the game's login there. WeakClient owns a
 * CommanderClient, logs in through it and stores the returned user id; requestServer() adds that
 * id to later commands. CommanderClient::request() serialises and posts a command, and decode()
 * reduces the answer to a status and a document. The order is initWithBaseUrl(), a successful
 * login, then commands.
 */
#include "component/commander/CommanderClient.h"

#include "component/core/IDGenerator.h"
#include "component/core/Settings.h"
#include "component/market/MarketChannelConfMgr.h"
#include "component/pay/Pay.h"
#include "component/utils/JsonUtils.h"
#include "engine/base/Log.h"
#include "engine/network/HttpClient.h"

std::unique_ptr<CommanderClient> CommanderClient::create(const std::string& url) {
    return std::unique_ptr<CommanderClient>(new CommanderClient(url));
}

// A 401 made here always comes with a null document, while a 401 sent by the service in "__state"
// keeps its document. Other members of the answer are not checked.
int CommanderClient::decode(const std::string& body, rapidjson::Document& answer) {
    if (!JsonUtils::parseFromString(answer, body) || !answer.IsObject()) {
        answer.SetNull();
        return 401;
    }
    auto state = answer.FindMember("__state");
    if (state == answer.MemberEnd()) {
        engine::log("commander: not found %s field.", "__state");
        answer.SetNull();
        return 401;
    }
    if (!state->value.IsInt()) {
        engine::log("commander: the %s field is not an integer.", "__state");
        answer.SetNull();
        return 401;
    }
    return state->value.GetInt();
}

void CommanderClient::request(const std::string& action, rapidjson::Document& command,
                              Callback callback) {
    // A command that is not yet an object is replaced by an empty one, because members can be
    // added only to an object.
    if (!command.IsObject()) {
        command.SetObject();
    }
    JsonUtils::addString(command, command, "__action", action);
    engine::HttpRequest httpRequest;
    httpRequest.method = engine::HttpRequest::Method::Post;
    httpRequest.url = url_;
    httpRequest.body = "cmd=" + JsonUtils::parseToString(command);
    engine::HttpClient::getInstance()->send(
        std::move(httpRequest), [callback = std::move(callback)](const engine::HttpResponse& r) {
            engine::log("commander client: %s", r.body.c_str());
            // The document lives only as long as this handler, so a callback must copy what it
            // wants to keep.
            rapidjson::Document answer;
            int status = decode(r.body, answer);
            if (callback) {
                callback(status, answer.IsNull() ? nullptr : &answer);
            }
        });
}

// Never deleted, so the login answer can use `this` whenever it arrives.
WeakClient* WeakClient::getInstance() {
    static WeakClient* instance = new WeakClient();
    return instance;
}

void WeakClient::resetForTest() {
    client_.reset();
    version_ = "unknown";
    userId_ = 0;
}

std::string WeakClient::defaultUrl() {
    const std::string& base = QN::settings::commanderBaseUrl();
    // An empty base must stay empty and not become "/action": initWithBaseUrl() takes an empty
    // address as the sign to switch the service off.
    return base.empty() ? std::string() : base + "/action";
}

// Without a client, login() and requestServer() return at once, so callers need not know whether
// the service is on. The version is kept either way.
void WeakClient::initWithBaseUrl(const std::string& url, const std::string& version) {
    if (url.empty()) {
        client_.reset();
        version_ = version;
        engine::log("commander client: off (this build names no commander service)");
        return;
    }
    client_ = CommanderClient::create(url);
    // Must be set before login(), which sends it.
    version_ = version;
    login();
}

void WeakClient::login() {
    if (!client_) {
        return;
    }
    rapidjson::Document command;
    command.SetObject();
    JsonUtils::addString(command, command, "deviceId", QN::IDGenerator::getDeviceUUID());
    JsonUtils::addString(command, command, "market",
                         QN::MarketChannelConfMgr::getInstance()->getMarketChannelName());
    JsonUtils::addString(command, command, "version", version_);
    JsonUtils::addString(command, command, "os", "android");
    client_->request("user.userLogin", command,
                     [this](int status, const rapidjson::Document* answer) {
                         if (status == 200 && answer != nullptr) {
                             // A missing "uid" gives 0, which means not logged in. Any other
                             // status leaves the id as it was.
                             userId_ = JsonUtils::getInt(*answer, "uid", 0);
                         }
                     });
}

void WeakClient::requestServer(const std::string& action, rapidjson::Document& command,
                               CommanderClient::Callback callback) {
    // The command is dropped, not queued, and the callback is not called, so callers must not wait
    // for it.
    if (userId_ == 0 || !client_) {
        return;
    }
    if (!command.IsObject()) {
        command.SetObject();
    }
    JsonUtils::addInt(command, command, "uid", userId_);
    client_->request(action, command, std::move(callback));
}

// Goes through requestServer(), so it is sent only after a login. No callback is passed; request()
// allows that.
void WeakClient::onPaySuccess(int payPointId, float price, int /*unused*/) {
    rapidjson::Document command;
    command.SetObject();
    JsonUtils::addInt(command, command, "payFor", payPointId);
    JsonUtils::addDouble(command, command, "price", static_cast<double>(price));
    JsonUtils::addString(command, command, "channel", QN::Pay::getInstance()->getChannelName());
    JsonUtils::addString(command, command, "market",
                         QN::MarketChannelConfMgr::getInstance()->getMarketChannelName());
    requestServer("pay.paySuccess", command, nullptr);
}

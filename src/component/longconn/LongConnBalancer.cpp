#include "component/longconn/LongConn.h"
#include "component/utils/JsonUtils.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"

namespace {

// The dispatcher's connection is done with once its callback returns: it is closed at once, so
// its network thread says nothing more (a server closing it later would otherwise post to the
// main thread after the game, or a test, has ended), and deleted on the main thread.
void dropLater(LongConn* connection) {
    connection->disconnect();
    engine::Director::getInstance()->getScheduler()->performFunctionInMainThread(
        [connection] { delete connection; });
}

}  // namespace

void LongConnBalancer::connectByDispatcher(const HostPort& dispatcher,
                                           LongConnectionListener* listener,
                                           LongConn::ConnectCallback callback) {
    LongConn* balancer = LongConnFactory::createSecurityLongConn();
    balancer->connect(dispatcher, [balancer, listener, callback](bool connected, NetworkSession*) {
        if (!connected) {
            engine::log("connect to dispatcher failed.");
            dropLater(balancer);
            if (callback) {
                callback(false, nullptr);
            }
            return;
        }
        balancer->request(LongConnRequest::create(
            "dispatcher.balancer.getConnector", nullptr,
            [balancer, listener, callback](int status, const std::string&,
                                           rapidjson::Document* answer) {
                if (status != 200) {
                    engine::log("request to connector failed.");
                    dropLater(balancer);
                    if (callback) {
                        callback(false, nullptr);
                    }
                    return;
                }
                HostPort connector;
                if (answer != nullptr) {
                    connector.host = JsonUtils::getString(*answer, "host", "");
                    connector.port = JsonUtils::getInt(*answer, "port", 0);
                }
                if (connector.host.empty() || connector.port == 0) {
                    engine::log("dispatcher result is wrong.");
                    dropLater(balancer);
                    if (callback) {
                        callback(false, nullptr);
                    }
                    return;
                }
                dropLater(balancer);
                engine::log("choose connector %s:%d", connector.host.c_str(), connector.port);
                LongConn* connection = LongConnFactory::createSecurityLongConn();
                connection->setListener(listener);
                connection->connect(connector, callback);
            }));
    });
}

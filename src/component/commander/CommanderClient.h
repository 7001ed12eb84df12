#pragma once

#include <functional>
#include <memory>
#include <string>

#include <rapidjson/document.h>

// Sends one JSON command per plain HTTP POST to the commander service: the body is "cmd="
// followed by the compact JSON of the command, whose last member "__action" names it.
class CommanderClient {
  public:
    // The command's status (200 = success, 401 for any answer that is not a JSON object with a
    // "__state") and the parsed answer (null with 401). Runs on the main thread.
    using Callback = std::function<void(int status, const rapidjson::Document* answer)>;

    static std::unique_ptr<CommanderClient> create(const std::string& url);

    // Adds "__action" to the document (which must be an object) and sends it.
    void request(const std::string& action, rapidjson::Document& command, Callback callback);

    // The answer's status as request() reports it; fills `answer` (null on a 401 of ours).
    static int decode(const std::string& body, rapidjson::Document& answer);

    const std::string& getUrl() const { return url_; }

  private:
    explicit CommanderClient(std::string url) : url_(std::move(url)) {}
    std::string url_;
};

// The game's account with the commander service: logs the device in at start and reports
// successful payments.
class WeakClient {
  public:
    static WeakClient* getInstance();

    // The service's address from the build settings: plain HTTP, port 5201, path "/action".
    static std::string defaultUrl();

    // Creates the client, keeps the version and logs in at once.
    void initWithBaseUrl(const std::string& url, const std::string& version);
    void login();
    // Sends a command for the logged-in user ("uid" is added); nothing while not logged in.
    void requestServer(const std::string& action, rapidjson::Document& command,
                       CommanderClient::Callback callback);
    void onPaySuccess(int payPointId, float price, int unused);

    int getUserId() const { return userId_; }
    const std::string& getVersion() const { return version_; }
    CommanderClient* getClient() const { return client_.get(); }

    // Tests: no client, no user, as at start.
    void resetForTest();

  private:
    WeakClient() = default;
    std::unique_ptr<CommanderClient> client_;
    std::string version_ = "unknown";
    int userId_ = 0;
};

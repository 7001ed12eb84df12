#pragma once

#include <functional>
#include <string>

// The cloud save service's API: accounts of devices, the account's save (the newest version and
// the one before), one-time link codes and unlinking. Every exchange goes through the component
// library's HTTP client, so the desktop (libcurl, verifying the service against the configured
// CA) and the browser (fetch) take the same path; answers arrive on the main thread.
namespace QN {

// A device's access to its account. The secret is this device's alone; it lives in the device
// settings, never in the save, and is never logged.
struct CloudCredentials {
    std::string account;
    std::string device;
    std::string secret;
    bool valid() const { return !account.empty() && !device.empty() && secret.size() == 64; }
};

// What the chooser shows of a save.
struct CloudSummary {
    long long level = 0;  // floors built
    long long coins = 0;
    long long diamonds = 0;
    long long time = 0;  // when the save was written, seconds since the epoch
};

struct CloudResult {
    enum class Kind {
        Ok,
        Offline,       // no answer: no network, the service away, a time-out
        Conflict,      // the upload was based on an older version (`version` holds the newest)
        Unauthorized,  // this device's secret is no longer valid (unlinked)
        Forbidden,     // another account's data
        TooLarge,
        NotFound,  // no save yet, or no such link code
        Limited,   // too many attempts: later
        Refused,   // anything else the service refused, or an answer that made no sense
    };
    Kind kind = Kind::Offline;
    long status = 0;
    int version = 0;
    std::string error;  // a short reason for the log (never a secret)
    bool ok() const { return kind == Kind::Ok; }
};

struct CloudSave {
    int version = 0;
    int basedOn = 0;
    CloudSummary summary;
    long long savedAt = 0;
    std::string bytes;  // exactly as the uploading device's disk held them
};

struct CloudAccountState {
    int version = 0;  // the newest version, 0 without a save
    CloudSummary summary;
    long long savedAt = 0;
    int devices = 0;
};

class CloudClient {
  public:
    struct Config {
        std::string baseUrl;  // https://host[:port], no trailing "/"
        std::string caFile;   // trusted certificates (PEM); empty: the system's
        int timeoutSeconds = 15;
    };

    template <typename T>
    using Callback = std::function<void(const CloudResult&, const T&)>;

    explicit CloudClient(Config config) : config_(std::move(config)) {}

    const Config& config() const { return config_; }

    void createAccount(Callback<CloudCredentials> done);
    // A new version of the save based on `basedOn`; the same `uploadId` sent again (after an
    // answer was lost) makes no second version. The result's version is the one it made.
    void upload(const CloudCredentials& who, const std::string& bytes, int basedOn,
                const CloudSummary& summary, const std::string& uploadId, Callback<int> done);
    void download(const CloudCredentials& who, bool previous, Callback<CloudSave> done);
    void state(const CloudCredentials& who, Callback<CloudAccountState> done);
    void createLinkCode(const CloudCredentials& who, Callback<std::string> done);
    void redeemLinkCode(const std::string& code, Callback<CloudCredentials> done);
    // Every other device loses its access; the answer holds this device's new credentials.
    void unlinkOthers(const CloudCredentials& who, Callback<CloudCredentials> done);

    // 32 random hexadecimal digits for an upload's id.
    static std::string newUploadId();
    static std::string sha256Hex(const std::string& bytes);
    // Strict base64 (standard alphabet, "=" padding): false for anything else.
    static bool decodeBase64(const std::string& text, std::string& bytes);

  private:
    using Raw = std::function<void(const CloudResult&, const std::string& body)>;
    void exchange(const char* method, const std::string& path, const CloudCredentials* who,
                  const std::string& body, Raw done);

    Config config_;
};

}  // namespace QN

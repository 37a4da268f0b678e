#pragma once
// The in-process remote configuration. What a successful fetch serves is read, when the fetch
// completes, from a JSON file in the data folder (an object of key -> boolean, number or text), so
// a user can change the configuration; without the file nothing is served and reads keep the
// defaults. A malformed file, or an entry of another kind, is a logged error and serves nothing
// (resp. drops that entry). Test controls choose how fetches answer.
#include "platform/services/AnswerQueue.h"
#include "platform/services/IRemoteConfig.h"

#include <map>
#include <optional>

namespace platform::services {

enum class FetchOutcome : int32_t {
    Success = 0,  // answers with the served values
    Failure = 1,  // answers with a failure and its reason
    Pending = 2,  // answers, but the status stays pending
    Never = 3,    // never answers
};

struct RemoteConfigSettings {
    std::string fileName = "remote_config.json";  // in the data folder
    FetchOutcome fetchOutcome = FetchOutcome::Success;
    FetchFailureReason failureReason = FetchFailureReason::Error;
};

class InProcessRemoteConfig final : public IRemoteConfig {
public:
    explicit InProcessRemoteConfig(RemoteConfigSettings settings = {});
    ~InProcessRemoteConfig() override;

    void SetDefaults(std::vector<std::pair<std::string, ConfigValue>> defaults) override;
    void Fetch(FetchDone done) override;
    FetchStatus LastFetchStatus() const override { return m_lastStatus; }
    FetchFailureReason LastFetchFailureReason() const override { return m_lastReason; }
    bool Activate() override;

    bool GetBoolean(std::string_view key) const override;
    int64_t GetLong(std::string_view key) const override;
    double GetDouble(std::string_view key) const override;
    std::string GetString(std::string_view key) const override;

    // Test controls and records. The outcome applies to fetches that complete from now on.
    void SetFetchOutcome(FetchOutcome outcome, FetchFailureReason reason = FetchFailureReason::Error);
    // The defaults as registered, in order (a repeated key once, at its first place).
    const std::vector<std::pair<std::string, ConfigValue>>& Defaults() const { return m_defaultsInOrder; }
    std::optional<ConfigValue> ActiveValue(std::string_view key) const;
    int FetchCount() const { return m_fetchCount; }

private:
    using ValueMap = std::map<std::string, ConfigValue, std::less<>>;

    void CompleteFetch(const FetchDone& done);
    ValueMap ReadServedValues() const;
    // The activated value, else the default; nullptr for neither.
    const ConfigValue* Find(std::string_view key) const;
    const ConfigValue* FindDefault(std::string_view key) const;
    template <class T>
    T Read(std::string_view key, const char* typeName) const;

    RemoteConfigSettings m_settings;
    std::vector<std::pair<std::string, ConfigValue>> m_defaultsInOrder;
    ValueMap m_defaults;
    std::optional<ValueMap> m_fetched;  // from the last successful fetch, until activated
    ValueMap m_active;
    FetchStatus m_lastStatus = FetchStatus::Pending;
    FetchFailureReason m_lastReason = FetchFailureReason::None;
    int m_fetchCount = 0;
    AnswerQueue m_answers;
};

}  // namespace platform::services

#pragma once
// What the cloud scripts keep of one account in tables that no client call writes: the rewards
// that may be multiplied once, one-time claims with their time, and how far each main mission's
// reward ladder has been collected, the events missions count and where each mission's count
// stood at its last payment. Used inside the request's open transaction.
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace platform::backend {

class SqliteDatabase;

class ScriptRecords {
public:
    struct Reward {
        std::string Currency;
        int32_t Amount = 0;
        bool Multiplied = false;
    };

    ScriptRecords(SqliteDatabase& db, int64_t accountId, std::chrono::system_clock::time_point now);

    std::optional<Reward> GetReward(const std::string& key);
    // Replaces the reward kept under the key; the new one has not been multiplied.
    void RecordReward(const std::string& key, const std::string& currency, int32_t amount);
    void MarkMultiplied(const std::string& key);

    // When the claim was last made; none when never.
    std::optional<std::chrono::system_clock::time_point> ClaimedAt(const std::string& claim);
    // Makes the claim now (a repeated claim moves its time).
    void Claim(const std::string& claim);

    // The lowest step of a main mission that may still be collected; 0 when none was.
    int32_t NextMissionStep(const std::string& mission);
    void SetNextMissionStep(const std::string& mission, int32_t step);

    // Events the missions count (see MissionCounters for their names); a missing one is 0.
    void CountEvent(const std::string& event, int64_t count = 1);
    std::map<std::string, int64_t> EventCounts();
    // A mission's count when its last step was paid; 0 when none was.
    int64_t MissionCountedFrom(const std::string& mission);
    void SetMissionCountedFrom(const std::string& mission, int64_t count);

private:
    SqliteDatabase& m_db;
    int64_t m_accountId;
    int64_t m_nowMs;
};

}  // namespace platform::backend

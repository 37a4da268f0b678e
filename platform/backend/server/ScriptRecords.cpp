/*
 * Reads and writes the script bookkeeping of one account, one SQL statement per method, with the
 * account id bound first or as the first key column. The time is taken once at construction, so
 * all rewards and claims recorded through one object carry the same moment. Writes insert a row or
 * update the one under the same key, and reads give none or 0 when there is no row. No method
 * opens a transaction, so changes that belong together rely on the caller's.
 */
#include "platform/backend/server/ScriptRecords.h"

#include "platform/backend/server/SqliteDatabase.h"
#include "platform/backend/server/UnixTime.h"

namespace platform::backend {

ScriptRecords::ScriptRecords(SqliteDatabase& db, int64_t accountId, std::chrono::system_clock::time_point now)
    : m_db(db), m_accountId(accountId), m_nowMs(ToUnixMs(now)) {}

std::optional<ScriptRecords::Reward> ScriptRecords::GetReward(const std::string& key) {
    SqliteStatement& s =
        m_db.Prepare("SELECT currency, amount, multiplied FROM reward_history WHERE account_id = ? AND history_key = ?");
    s.Bind(m_accountId).Bind(key);
    if (!s.Step()) return std::nullopt;
    return Reward{s.Text(0), s.Int32(1), s.Int64(2) != 0};
}

// After recording 50, marking it multiplied and recording 80 under the same key, GetReward returns
// 80 with Multiplied false. The conflict branch must clear the flag, or the new reward would
// inherit the old mark.
void ScriptRecords::RecordReward(const std::string& key, const std::string& currency, int32_t amount) {
    m_db.Prepare(
            "INSERT INTO reward_history (account_id, history_key, currency, amount, multiplied, recorded_at) "
            "VALUES (?, ?, ?, ?, 0, ?) ON CONFLICT (account_id, history_key) DO UPDATE SET currency = excluded.currency, "
            "amount = excluded.amount, multiplied = 0, recorded_at = excluded.recorded_at")
        .Bind(m_accountId)
        .Bind(key)
        .Bind(currency)
        .Bind(amount)
        .Bind(m_nowMs)
        .Run();
}

// Does not look at the earlier flag, and changes nothing when the key has no reward; GetReward
// tells both beforehand.
void ScriptRecords::MarkMultiplied(const std::string& key) {
    m_db.Prepare("UPDATE reward_history SET multiplied = 1 WHERE account_id = ? AND history_key = ?")
        .Bind(m_accountId)
        .Bind(key)
        .Run();
}

std::optional<std::chrono::system_clock::time_point> ScriptRecords::ClaimedAt(const std::string& claim) {
    SqliteStatement& s = m_db.Prepare("SELECT claimed_at FROM reward_claims WHERE account_id = ? AND claim = ?");
    s.Bind(m_accountId).Bind(claim);
    if (!s.Step()) return std::nullopt;
    return FromUnixMs(s.Int64(0));
}

void ScriptRecords::Claim(const std::string& claim) {
    m_db.Prepare(
            "INSERT INTO reward_claims (account_id, claim, claimed_at) VALUES (?, ?, ?) "
            "ON CONFLICT (account_id, claim) DO UPDATE SET claimed_at = excluded.claimed_at")
        .Bind(m_accountId)
        .Bind(claim)
        .Bind(m_nowMs)
        .Run();
}

// A missing row and a stored 0 read the same, so a ladder needs no row before its first step.
int32_t ScriptRecords::NextMissionStep(const std::string& mission) {
    SqliteStatement& s = m_db.Prepare("SELECT next_step FROM mission_ladders WHERE account_id = ? AND mission = ?");
    s.Bind(m_accountId).Bind(mission);
    return s.Step() ? s.Int32(0) : 0;
}

// Stores the step as given, even a lower one, which lets a ladder go back to 0.
void ScriptRecords::SetNextMissionStep(const std::string& mission, int32_t step) {
    m_db.Prepare(
            "INSERT INTO mission_ladders (account_id, mission, next_step) VALUES (?, ?, ?) "
            "ON CONFLICT (account_id, mission) DO UPDATE SET next_step = excluded.next_step")
        .Bind(m_accountId)
        .Bind(mission)
        .Bind(step)
        .Run();
}

// The bare count is the stored value and excluded.count the new one: 3 stored and 2 passed leave
// 5.
void ScriptRecords::CountEvent(const std::string& event, int64_t count) {
    m_db.Prepare(
            "INSERT INTO mission_events (account_id, event, count) VALUES (?, ?, ?) "
            "ON CONFLICT (account_id, event) DO UPDATE SET count = count + excluded.count")
        .Bind(m_accountId)
        .Bind(event)
        .Bind(count)
        .Run();
}

// Events never counted have no key in the map, so look them up with a default of 0.
std::map<std::string, int64_t> ScriptRecords::EventCounts() {
    SqliteStatement& s = m_db.Prepare("SELECT event, count FROM mission_events WHERE account_id = ?");
    s.Bind(m_accountId);
    std::map<std::string, int64_t> counts;
    while (s.Step()) counts[s.Text(0)] = s.Int64(1);
    return counts;
}

int64_t ScriptRecords::MissionCountedFrom(const std::string& mission) {
    SqliteStatement& s =
        m_db.Prepare("SELECT counted_from FROM mission_baselines WHERE account_id = ? AND mission = ?");
    s.Bind(m_accountId).Bind(mission);
    return s.Step() ? s.Int64(0) : 0;
}

// Replaces the stored count, unlike CountEvent, which adds to it.
void ScriptRecords::SetMissionCountedFrom(const std::string& mission, int64_t count) {
    m_db.Prepare(
            "INSERT INTO mission_baselines (account_id, mission, counted_from) VALUES (?, ?, ?) "
            "ON CONFLICT (account_id, mission) DO UPDATE SET counted_from = excluded.counted_from")
        .Bind(m_accountId)
        .Bind(mission)
        .Bind(count)
        .Run();
}

}  // namespace platform::backend

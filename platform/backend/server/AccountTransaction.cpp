/*
 * Runs the SQL for one account on a database handle that the caller owns, with one fixed time for
 * the whole request. Currency calls go through ReadCurrency, which adds the recharge earned so
 * far, and changes are saved by WriteCurrency. Item changes look the instance up under this
 * account first, and statistics carry a period number that tells whether a stored value still
 * counts. Nothing here begins or commits a transaction; refusals are returned before the method
 * has changed a row.
 */
#include "platform/backend/server/AccountTransaction.h"

#include "platform/backend/server/HexId.h"
#include "platform/backend/server/LeaderboardDefinition.h"
#include "platform/backend/server/SqliteDatabase.h"
#include "platform/backend/server/UnixTime.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <limits>
#include <set>

namespace platform::backend {
namespace {

// Held as 64-bit values so that sums are compared before they are narrowed to int32.
constexpr int64_t kIntMax = std::numeric_limits<int32_t>::max();
constexpr int64_t kIntMin = std::numeric_limits<int32_t>::min();

// Writes the map as a JSON object of texts, the form ParseCustomData reads back. An empty map
// gives an empty object. dump throws when a text is not valid UTF-8.
std::string CustomDataText(const std::map<std::string, std::string>& data) { return nlohmann::json(data).dump(); }

// Parses without exceptions: broken text gives a discarded value, which is not an object, so the
// result is an empty map. Members that are not texts are dropped, and UpdateItemCustomData then
// writes the item back without them.
std::map<std::string, std::string> ParseCustomData(const std::string& text) {
    std::map<std::string, std::string> out;
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (!j.is_object()) return out;
    for (const auto& [key, value] : j.items()) {
        if (value.is_string()) out[key] = value.get<std::string>();
    }
    return out;
}

}  // namespace

// The database, the rules and the random generator are kept as references and must outlive this
// object. The time is taken once, so rows written by one request share the same m_nowMs.
AccountTransaction::AccountTransaction(SqliteDatabase& db, int64_t accountId, std::string playerId,
                                       const BackendContent::NewAccount& rules,
                                       std::chrono::system_clock::time_point now, std::mt19937_64& random)
    : m_db(db),
      m_accountId(accountId),
      m_playerId(std::move(playerId)),
      m_rules(rules),
      m_now(now),
      m_nowMs(ToUnixMs(now)),
      m_random(random) {}

std::string AccountTransaction::NewId() { return RandomHexId(m_random); }

// --- account -------------------------------------------------------------------

std::chrono::system_clock::time_point AccountTransaction::Created() {
    // An account row that does not exist gives the default time point, not an error.
    SqliteStatement& s = m_db.Prepare("SELECT created_at FROM accounts WHERE id = ?");
    s.Bind(m_accountId);
    return s.Step() ? FromUnixMs(s.Int64(0)) : std::chrono::system_clock::time_point{};
}

std::string AccountTransaction::DisplayName() {
    SqliteStatement& s = m_db.Prepare("SELECT display_name FROM accounts WHERE id = ?");
    s.Bind(m_accountId);
    return s.Step() ? s.Text(0) : std::string();
}

BackendResult<void> AccountTransaction::SetDisplayName(const std::string& name) {
    // The account's own row is left out, so setting the same name again, or only changing its
    // letter case, is not refused. The SQL names no collation, so the comparison follows the one
    // declared for the column.
    SqliteStatement& taken = m_db.Prepare("SELECT 1 FROM accounts WHERE display_name = ? AND id <> ?");
    taken.Bind(name).Bind(m_accountId);
    if (taken.Step()) return BackendError(BackendErrorCode::NameNotAvailable, "Name not available");
    m_db.Prepare("UPDATE accounts SET display_name = ? WHERE id = ?").Bind(name).Bind(m_accountId).Run();
    return {};
}

// --- device links --------------------------------------------------------------

BackendResult<void> AccountTransaction::LinkDevice(const std::string& deviceId, const std::string& model,
                                                   const std::string& os, bool force) {
    // The lookup is by device alone, not by account, because the answer depends on who holds the
    // link now.
    SqliteStatement& owner = m_db.Prepare("SELECT account_id FROM device_links WHERE device_id = ?");
    owner.Bind(deviceId);
    if (owner.Step()) {
        const int64_t ownerId = owner.Int64(0);
        if (!force) {
            if (ownerId == m_accountId) {
                return BackendError(BackendErrorCode::DeviceAlreadyLinked, "The device is already linked to this account");
            }
            return BackendError(BackendErrorCode::LinkedDeviceAlreadyClaimed,
                                "The device is already linked to another account");
        }
        // Reached only with force. The existing row is rewritten in place, which covers both
        // cases: a link of this account gets a fresh model, system and time, and a link of another
        // account moves here and is lost there.
        m_db.Prepare("UPDATE device_links SET account_id = ?, device_model = ?, os = ?, linked_at = ? WHERE device_id = ?")
            .Bind(m_accountId)
            .Bind(model)
            .Bind(os)
            .Bind(m_nowMs)
            .Bind(deviceId)
            .Run();
        return {};
    }
    // No row for this device yet, so force makes no difference.
    m_db.Prepare("INSERT INTO device_links (device_id, account_id, device_model, os, linked_at) VALUES (?, ?, ?, ?, ?)")
        .Bind(deviceId)
        .Bind(m_accountId)
        .Bind(model)
        .Bind(os)
        .Bind(m_nowMs)
        .Run();
    return {};
}

BackendResult<void> AccountTransaction::UnlinkDevice(const std::string& deviceId) {
    // The account is part of the condition, so another account's link is left alone and counts as
    // not linked. Changes must be read straight after this statement, before another write
    // replaces the count.
    m_db.Prepare("DELETE FROM device_links WHERE device_id = ? AND account_id = ?").Bind(deviceId).Bind(m_accountId).Run();
    if (m_db.Changes() == 0) return BackendError(BackendErrorCode::DeviceNotLinked, "The device is not linked to this account");
    return {};
}

// --- currencies ----------------------------------------------------------------

AccountTransaction::Stored AccountTransaction::ReadCurrency(const BackendContent::CurrencyRule& rule) {
    // Gives the balance as of m_nowMs without saving it; the recharge is worked out again on each
    // read until ChangeCurrency stores it.
    SqliteStatement& s = m_db.Prepare("SELECT balance, recharge_from FROM currencies WHERE account_id = ? AND code = ?");
    s.Bind(m_accountId).Bind(rule.Code);
    // Without a row the balance is 0 and the recharge clock starts now, so no earlier time is
    // credited.
    if (!s.Step()) return Stored{0, m_nowMs};
    return Recharged(rule, Stored{s.Int64(0), s.Int64(1)});
}

// Adds one unit for each full period since rechargeFromMs and moves that start forward by the
// periods used. With RechargeMax 10, RechargeSeconds 60, a stored balance of 3 and 150 seconds
// gone, units is 2, the balance becomes 5 and the start moves by 120 seconds, so the remaining 30
// seconds still count towards the next unit.
AccountTransaction::Stored AccountTransaction::Recharged(const BackendContent::CurrencyRule& rule, Stored stored) const {
    // A balance above the maximum, for example after a grant, is returned as it is and not cut
    // down.
    if (!rule.Recharges() || stored.balance >= rule.RechargeMax) return stored;
    // Widened before the multiplication, since large second counts times 1000 do not fit in int32.
    // The division below needs a RechargeSeconds above zero, which ParseNewAccount demands
    // whenever RechargeMax is above zero.
    const int64_t periodMs = static_cast<int64_t>(rule.RechargeSeconds) * 1000;
    const int64_t elapsed = std::max<int64_t>(0, m_nowMs - stored.rechargeFromMs);  // a clock set back adds nothing
    const int64_t units = elapsed / periodMs;
    // The start stays untouched here; moving it to now would throw away the part of the period
    // already waited.
    if (units == 0) return stored;
    Stored out;
    // Capped at the maximum: a balance of 9 with 5 units due and a maximum of 10 gives 10, not 14.
    // Once full, leftover time is dropped and the start is set to now.
    out.balance = std::min<int64_t>(rule.RechargeMax, stored.balance + units);
    out.rechargeFromMs = out.balance >= rule.RechargeMax ? m_nowMs : stored.rechargeFromMs + units * periodMs;
    return out;
}

// Inserts the row at the first write of a currency and overwrites it later. Balance and start
// belong together: saving a recharged balance with the old start would credit the same periods
// twice.
void AccountTransaction::WriteCurrency(const std::string& code, Stored value) {
    m_db.Prepare(
            "INSERT INTO currencies (account_id, code, balance, recharge_from) VALUES (?, ?, ?, ?) "
            "ON CONFLICT (account_id, code) DO UPDATE SET balance = excluded.balance, recharge_from = excluded.recharge_from")
        .Bind(m_accountId)
        .Bind(code)
        .Bind(value.balance)
        .Bind(value.rechargeFromMs)
        .Run();
}

std::map<std::string, int32_t> AccountTransaction::GetVirtualCurrencies() {
    std::map<std::string, int32_t> out;
    // Goes through the rules, not the rows, so a currency without a row shows as 0 and a row whose
    // code is no longer in the rules is not listed. The cast fits because ChangeCurrency stores no
    // balance above int32.
    for (const auto& rule : m_rules.Currencies) out[rule.Code] = static_cast<int32_t>(ReadCurrency(rule).balance);
    return out;
}

std::map<std::string, VirtualCurrencyRechargeTime> AccountTransaction::GetRechargeTimes() {
    std::map<std::string, VirtualCurrencyRechargeTime> out;
    for (const auto& rule : m_rules.Currencies) {
        if (!rule.Recharges()) continue;
        const Stored value = ReadCurrency(rule);
        VirtualCurrencyRechargeTime t;
        t.RechargeMax = rule.RechargeMax;
        // The value for a full balance, where SecondsToRecharge also stays 0; a balance below the
        // maximum replaces both.
        t.RechargeTime = m_now;
        if (value.balance < rule.RechargeMax) {
            // ReadCurrency has already moved the start past the finished periods, so one period
            // after it is when the next unit is due.
            const int64_t dueMs = value.rechargeFromMs + static_cast<int64_t>(rule.RechargeSeconds) * 1000;
            t.RechargeTime = FromUnixMs(dueMs);
            // Rounds up to whole seconds, so a wait of 1 ms shows as 1 and 30,000 ms as 30.
            // Rounding down would show 0, the value of a full balance, while a unit is still due.
            t.SecondsToRecharge = static_cast<int32_t>((std::max<int64_t>(0, dueMs - m_nowMs) + 999) / 1000);
        }
        out[rule.Code] = t;
    }
    return out;
}

// Shared path of adding and subtracting. The change is applied to the recharged balance, so units
// earned since the last write can be spent at once and are saved along with it. The code must be
// in the rules, and a refused change writes nothing.
BackendResult<int32_t> AccountTransaction::ChangeCurrency(const std::string& code, int64_t delta) {
    const BackendContent::CurrencyRule* rule = m_rules.FindCurrency(code);
    if (!rule) return BackendError(BackendErrorCode::InvalidParams, "Unknown virtual currency: " + code);
    const Stored before = ReadCurrency(*rule);
    Stored after = before;
    after.balance = before.balance + delta;
    if (after.balance < 0) return BackendError(BackendErrorCode::InsufficientFunds, "Insufficient funds");
    // The upper limit is int32, not RechargeMax, so additions may lift a recharging currency above
    // its maximum.
    if (after.balance > kIntMax) return BackendError(BackendErrorCode::InvalidParams, "The balance would overflow");
    // A full balance does not recharge; the clock for the next unit starts when it drops below the maximum.
    if (rule->Recharges() && before.balance >= rule->RechargeMax && after.balance < rule->RechargeMax) {
        // While full, Recharged returns the stored row with its old start. Keeping that start when
        // 10 of 10 drops to 7 would count the time spent full as recharge and refill the balance
        // on the next read.
        after.rechargeFromMs = m_nowMs;
    }
    WriteCurrency(code, after);
    return static_cast<int32_t>(after.balance);
}

// An amount of 0 passes; it still goes through ChangeCurrency and stores the recharge earned so
// far.
BackendResult<int32_t> AccountTransaction::AddVirtualCurrency(const std::string& code, int32_t amount) {
    if (amount < 0) return BackendError(BackendErrorCode::InvalidParams, "The amount must not be negative");
    return ChangeCurrency(code, amount);
}

BackendResult<int32_t> AccountTransaction::SubtractVirtualCurrency(const std::string& code, int32_t amount) {
    // Without this test, subtracting -5 would add 5.
    if (amount < 0) return BackendError(BackendErrorCode::InvalidParams, "The amount must not be negative");
    return ChangeCurrency(code, -static_cast<int64_t>(amount));
}

// --- inventory -----------------------------------------------------------------

namespace {

// ReadItem picks the columns by position, so a change of order here must be made there too. The
// trailing space separates the WHERE that callers append.
constexpr const char* kItemColumns =
    "SELECT instance_id, item_id, item_class, catalog_version, custom_data, remaining_uses, purchased_at FROM inventory ";

// Needs a statement whose last Step returned a row.
ItemInstance ReadItem(const SqliteStatement& s) {
    ItemInstance item;
    item.ItemInstanceId = s.Text(0);
    item.ItemId = s.Text(1);
    item.ItemClass = s.Text(2);
    item.CatalogVersion = s.Text(3);
    item.CustomData = ParseCustomData(s.Text(4));
    // NULL means the item has no use count and cannot be consumed; the optional then stays empty,
    // which differs from 0.
    if (!s.IsNull(5)) item.RemainingUses = s.Int32(5);
    item.PurchaseDate = FromUnixMs(s.Int64(6));
    return item;
}

}  // namespace

std::vector<ItemInstance> AccountTransaction::GetInventory() {
    // Instance ids are random and give no order, so the rowid stands in for the order of
    // insertion.
    SqliteStatement& s = m_db.Prepare(std::string(kItemColumns) + "WHERE account_id = ? ORDER BY rowid");
    s.Bind(m_accountId);
    std::vector<ItemInstance> out;
    while (s.Step()) out.push_back(ReadItem(s));
    return out;
}

// Another account's item gives the same empty answer as an unknown id. ConsumeItem and
// UpdateItemCustomData rely on this check, because their later statements select by instance id
// alone.
std::optional<ItemInstance> AccountTransaction::FindItem(const std::string& instanceId) {
    SqliteStatement& s = m_db.Prepare(std::string(kItemColumns) + "WHERE instance_id = ? AND account_id = ?");
    s.Bind(instanceId).Bind(m_accountId);
    if (!s.Step()) return std::nullopt;
    return ReadItem(s);
}

BackendResult<ItemInstance> AccountTransaction::GrantItem(const NewItem& item) {
    if (item.ItemId.empty()) return BackendError(BackendErrorCode::InvalidParams, "The item id is missing");
    // A count of 0 is accepted, and no count at all makes an item that ConsumeItem refuses.
    if (item.RemainingUses && *item.RemainingUses < 0) {
        return BackendError(BackendErrorCode::InvalidParams, "Remaining uses must not be negative");
    }
    ItemInstance out;
    out.ItemId = item.ItemId;
    out.ItemClass = item.ItemClass;
    out.CatalogVersion = item.CatalogVersion.empty() ? m_rules.CatalogVersion : item.CatalogVersion;
    out.CustomData = item.CustomData;
    out.RemainingUses = item.RemainingUses;
    // Taken from the stored milliseconds and not from m_now, so the returned item has the same
    // date as a later read of its row.
    out.PurchaseDate = FromUnixMs(m_nowMs);
    // Draws ids until one is unused. Attempts run from 0 to 8, so nine ids are tried before the
    // grant fails with an internal error.
    for (int attempt = 0;; ++attempt) {
        out.ItemInstanceId = NewId();
        SqliteStatement& exists = m_db.Prepare("SELECT 1 FROM inventory WHERE instance_id = ?");
        exists.Bind(out.ItemInstanceId);
        if (!exists.Step()) break;
        if (attempt == 8) return BackendError(BackendErrorCode::InternalServerError, "Internal server error");
    }
    m_db.Prepare(
            "INSERT INTO inventory (instance_id, account_id, item_id, item_class, catalog_version, custom_data, "
            "remaining_uses, purchased_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)")
        .Bind(out.ItemInstanceId)
        .Bind(m_accountId)
        .Bind(out.ItemId)
        .Bind(out.ItemClass)
        .Bind(out.CatalogVersion)
        .Bind(CustomDataText(out.CustomData))
        .Bind(out.RemainingUses)
        .Bind(m_nowMs)
        .Run();
    return out;
}

// With 3 uses left, a count of 2 leaves 1, a count of 3 deletes the row, and a count of 4 is
// refused without using up the 3.
BackendResult<std::optional<ItemInstance>> AccountTransaction::ConsumeItem(const std::string& instanceId, int32_t count) {
    if (count <= 0) return BackendError(BackendErrorCode::InvalidParams, "The count must be positive");
    std::optional<ItemInstance> item = FindItem(instanceId);
    if (!item) return BackendError(BackendErrorCode::ItemNotFound, "Item not found");
    if (!item->RemainingUses) return BackendError(BackendErrorCode::InvalidParams, "The item is not consumable");
    if (*item->RemainingUses < count) return BackendError(BackendErrorCode::InsufficientFunds, "Not enough uses left");
    const int32_t left = *item->RemainingUses - count;
    if (left == 0) {
        m_db.Prepare("DELETE FROM inventory WHERE instance_id = ?").Bind(instanceId).Run();
        // Success with an empty optional; callers must tell this apart from an error result.
        return std::optional<ItemInstance>();
    }
    m_db.Prepare("UPDATE inventory SET remaining_uses = ? WHERE instance_id = ?").Bind(left).Bind(instanceId).Run();
    item->RemainingUses = left;
    return item;
}

// Removes the whole item whatever its uses. The DELETE checks the owner itself, so no FindItem is
// needed, and zero changed rows means unknown or not this account's.
BackendResult<void> AccountTransaction::RevokeItem(const std::string& instanceId) {
    m_db.Prepare("DELETE FROM inventory WHERE instance_id = ? AND account_id = ?").Bind(instanceId).Bind(m_accountId).Run();
    if (m_db.Changes() == 0) return BackendError(BackendErrorCode::ItemNotFound, "Item not found");
    return {};
}

BackendResult<ItemInstance> AccountTransaction::UpdateItemCustomData(const std::string& instanceId,
                                                                    const std::map<std::string, std::string>& data) {
    std::optional<ItemInstance> item = FindItem(instanceId);
    if (!item) return BackendError(BackendErrorCode::ItemNotFound, "Item not found");
    // Merges in memory and then rewrites the whole text. Given keys replace old ones, other keys
    // stay, and no key can be removed this way; an empty value is stored as an empty text.
    for (const auto& [key, value] : data) item->CustomData[key] = value;
    m_db.Prepare("UPDATE inventory SET custom_data = ? WHERE instance_id = ?")
        .Bind(CustomDataText(item->CustomData))
        .Bind(instanceId)
        .Run();
    return *item;
}

// --- statistics ----------------------------------------------------------------

std::vector<StatisticValue> AccountTransaction::GetStatistics() {
    SqliteStatement& s = m_db.Prepare("SELECT name, value, period FROM statistics WHERE account_id = ? ORDER BY name");
    s.Bind(m_accountId);
    std::vector<StatisticValue> out;
    while (s.Step()) {
        StatisticValue v{s.Text(0), s.Int32(1)};
        const LeaderboardDefinition* board = LeaderboardDefinition::Find(v.StatisticName);
        // A row from another period is only shown as 0; it stays in the table until AddToStatistic
        // replaces it. A statistic without a board definition is returned as stored.
        if (board && s.Int64(2) != board->PeriodAt(m_now)) v.Value = 0;
        out.push_back(std::move(v));
    }
    return out;
}

// Works in two passes: the first computes the new values and checks their range, the second writes
// them. An overflow in one board therefore leaves the statistic and its other boards unchanged.
BackendResult<int32_t> AccountTransaction::AddToStatistic(const std::string& name, int32_t delta) {
    if (name.empty()) return BackendError(BackendErrorCode::InvalidParams, "The statistic name is missing");
    if (LeaderboardDefinition::IsDerived(name)) {
        return BackendError(BackendErrorCode::InvalidParams, "The statistic " + name + " follows its source and cannot be written");
    }
    // The statistic and every periodic board it feeds, each with the value it holds now.
    struct Change {
        std::string name;
        int64_t period;
        int64_t value;
    };
    // The statistic itself comes first, under the fixed period 0; the return value at the end
    // relies on that position.
    std::vector<Change> changes{{name, 0, 0}};
    LeaderboardDefinition::ForEachFedBy(name, [&](const LeaderboardDefinition& board) {
        changes.push_back({board.Name, board.PeriodAt(m_now), 0});
    });
    for (auto& change : changes) {
        SqliteStatement& s = m_db.Prepare("SELECT value, period FROM statistics WHERE account_id = ? AND name = ?");
        s.Bind(m_accountId).Bind(change.name);
        // A missing row or one from another period counts as 0. Adding 5 in period 7 to a row
        // holding 40 gives 45 if the row is from period 7, and 5 if it is from period 6.
        const int64_t old = s.Step() && s.Int64(1) == change.period ? s.Int64(0) : 0;
        change.value = old + delta;
        if (change.value > kIntMax || change.value < kIntMin) {
            return BackendError(BackendErrorCode::InvalidParams, "The statistic " + change.name + " would overflow");
        }
    }
    for (const auto& change : changes) {
        // The period is overwritten together with the value, which is what starts a board afresh
        // in a new period.
        m_db.Prepare(
                "INSERT INTO statistics (account_id, name, value, period) VALUES (?, ?, ?, ?) "
                "ON CONFLICT (account_id, name) DO UPDATE SET value = excluded.value, period = excluded.period")
            .Bind(m_accountId)
            .Bind(change.name)
            .Bind(change.value)
            .Bind(change.period)
            .Run();
    }
    return static_cast<int32_t>(changes.front().value);
}

BackendResult<void> AccountTransaction::SetStatistic(const std::string& name, int32_t value) {
    if (name.empty()) return BackendError(BackendErrorCode::InvalidParams, "The statistic name is missing");
    if (LeaderboardDefinition::IsDerived(name)) {
        return BackendError(BackendErrorCode::InvalidParams, "The statistic " + name + " follows its source and cannot be written");
    }
    // Writes the named statistic only; the boards it feeds keep their values, unlike in
    // AddToStatistic.
    m_db.Prepare(
            "INSERT INTO statistics (account_id, name, value, period) VALUES (?, ?, ?, 0) "
            "ON CONFLICT (account_id, name) DO UPDATE SET value = excluded.value")
        .Bind(m_accountId)
        .Bind(name)
        .Bind(value)
        .Run();
    return {};
}

// --- user data -----------------------------------------------------------------

std::map<std::string, UserDataRecord> AccountTransaction::GetUserData(const std::vector<std::string>& keys,
                                                                      bool publicOnly) {
    SqliteStatement& s = m_db.Prepare("SELECT key, value, public, updated_at FROM user_data WHERE account_id = ?");
    s.Bind(m_accountId);
    // The set makes repeated keys harmless and the lookup quick. Keys without a row are simply
    // missing from the result.
    const std::set<std::string> wanted(keys.begin(), keys.end());
    std::map<std::string, UserDataRecord> out;
    while (s.Step()) {
        const bool isPublic = s.Int64(2) != 0;
        // A private key is skipped without an error, so the reader cannot tell it from one that
        // does not exist.
        if (publicOnly && !isPublic) continue;
        std::string key = s.Text(0);
        if (!wanted.empty() && !wanted.count(key)) continue;
        out[std::move(key)] = UserDataRecord{s.Text(1), FromUnixMs(s.Int64(3)),
                                             isPublic ? UserDataPermission::Public : UserDataPermission::Private};
    }
    return out;
}

uint32_t AccountTransaction::DataVersion() {
    SqliteStatement& s = m_db.Prepare("SELECT data_version FROM accounts WHERE id = ?");
    s.Bind(m_accountId);
    return s.Step() ? static_cast<uint32_t>(s.Int64(0)) : 0;
}

uint32_t AccountTransaction::UpdateUserData(const std::map<std::string, std::string>& data,
                                            const std::vector<std::string>& remove, UserDataPermission permission) {
    // Overwriting a key also replaces its permission and time, so a public key written again as
    // Private stops being public.
    for (const auto& [key, value] : data) {
        m_db.Prepare(
                "INSERT INTO user_data (account_id, key, value, public, updated_at) VALUES (?, ?, ?, ?, ?) "
                "ON CONFLICT (account_id, key) DO UPDATE SET value = excluded.value, public = excluded.public, "
                "updated_at = excluded.updated_at")
            .Bind(m_accountId)
            .Bind(key)
            .Bind(value)
            .Bind(permission == UserDataPermission::Public)
            .Bind(m_nowMs)
            .Run();
    }
    // Removal runs after the writes, so a key named in both lists ends up removed. Removing an
    // unknown key does nothing.
    for (const auto& key : remove) {
        m_db.Prepare("DELETE FROM user_data WHERE account_id = ? AND key = ?").Bind(m_accountId).Bind(key).Run();
    }
    // Counted once per call, however many keys changed and even when both lists are empty.
    m_db.Prepare("UPDATE accounts SET data_version = data_version + 1 WHERE id = ?").Bind(m_accountId).Run();
    return DataVersion();
}

}  // namespace platform::backend

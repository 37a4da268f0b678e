#pragma once
// Reads and changes of one account inside an open database transaction. The server makes one per
// request, with the account of the caller's session, and commits only when the whole request
// succeeded, so a request is applied completely or not at all. Balances never go below zero: a
// change that would is refused with InsufficientFunds (and the schema refuses it as well).
// Server-side code (cloud scripts, purchases) receives one through LocalBackend::RunAccountTransaction.
#include "platform/backend/BackendResult.h"
#include "platform/backend/ItemInstance.h"
#include "platform/backend/StatisticValue.h"
#include "platform/backend/UserDataPermission.h"
#include "platform/backend/UserDataRecord.h"
#include "platform/backend/VirtualCurrencyRechargeTime.h"
#include "platform/backend/server/BackendContent.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace platform::backend {

class SqliteDatabase;

class AccountTransaction {
public:
    struct NewItem {
        std::string ItemId;
        std::string ItemClass;
        std::string CatalogVersion;  // empty: the provisioning file's catalog version
        std::map<std::string, std::string> CustomData;
        std::optional<int32_t> RemainingUses;
    };

    AccountTransaction(SqliteDatabase& db, int64_t accountId, std::string playerId,
                       const BackendContent::NewAccount& rules, std::chrono::system_clock::time_point now,
                       std::mt19937_64& random);

    const std::string& PlayerId() const { return m_playerId; }
    std::chrono::system_clock::time_point Now() const { return m_now; }

    // Account.
    std::chrono::system_clock::time_point Created();
    std::string DisplayName();  // empty while none is set
    // NameNotAvailable when another account has it, compared without letter case.
    BackendResult<void> SetDisplayName(const std::string& name);

    // Device links. A device belongs to one account; an account may have several.
    // Already this account's: DeviceAlreadyLinked unless force. Another account's:
    // LinkedDeviceAlreadyClaimed unless force, which moves it here.
    BackendResult<void> LinkDevice(const std::string& deviceId, const std::string& model, const std::string& os,
                                   bool force);
    // DeviceNotLinked when the device is not this account's.
    BackendResult<void> UnlinkDevice(const std::string& deviceId);

    // Currencies: every currency of the rules, with recharge applied up to the current time.
    std::map<std::string, int32_t> GetVirtualCurrencies();
    std::map<std::string, VirtualCurrencyRechargeTime> GetRechargeTimes();
    // The new balance. InvalidParams for an unknown code, a negative amount or a balance past int32.
    BackendResult<int32_t> AddVirtualCurrency(const std::string& code, int32_t amount);
    // The new balance; InsufficientFunds when the balance is smaller than the amount.
    BackendResult<int32_t> SubtractVirtualCurrency(const std::string& code, int32_t amount);

    // Inventory, in the order the items were granted.
    std::vector<ItemInstance> GetInventory();
    BackendResult<ItemInstance> GrantItem(const NewItem& item);
    // Uses up count uses; the item is removed when none remain (the answer is then none).
    // ItemNotFound for another account's or an unknown instance, InsufficientFunds for too few uses.
    BackendResult<std::optional<ItemInstance>> ConsumeItem(const std::string& instanceId, int32_t count);
    BackendResult<void> RevokeItem(const std::string& instanceId);
    // Merges the keys into the item's custom data.
    BackendResult<ItemInstance> UpdateItemCustomData(const std::string& instanceId,
                                                     const std::map<std::string, std::string>& data);

    // Statistics. A periodic board's statistic reads as 0 once its period is over.
    std::vector<StatisticValue> GetStatistics();
    // Adds to a statistic (created at 0) and to the periodic boards it feeds; the new value.
    // InvalidParams for a periodic board's own statistic or a value past int32.
    BackendResult<int32_t> AddToStatistic(const std::string& name, int32_t delta);
    BackendResult<void> SetStatistic(const std::string& name, int32_t value);

    // User data. Keys empty: every key. publicOnly: only the keys written with Public permission.
    std::map<std::string, UserDataRecord> GetUserData(const std::vector<std::string>& keys, bool publicOnly);
    uint32_t DataVersion();
    // Writes and removes keys, counts one data version; the new version.
    uint32_t UpdateUserData(const std::map<std::string, std::string>& data, const std::vector<std::string>& remove,
                            UserDataPermission permission);

private:
    struct Stored {
        int64_t balance = 0;
        int64_t rechargeFromMs = 0;
    };
    Stored ReadCurrency(const BackendContent::CurrencyRule& rule);
    Stored Recharged(const BackendContent::CurrencyRule& rule, Stored stored) const;
    void WriteCurrency(const std::string& code, Stored value);
    BackendResult<int32_t> ChangeCurrency(const std::string& code, int64_t delta);
    std::optional<ItemInstance> FindItem(const std::string& instanceId);
    std::string NewId();

    SqliteDatabase& m_db;
    int64_t m_accountId;
    std::string m_playerId;
    const BackendContent::NewAccount& m_rules;
    std::chrono::system_clock::time_point m_now;
    int64_t m_nowMs;
    std::mt19937_64& m_random;
};

}  // namespace platform::backend

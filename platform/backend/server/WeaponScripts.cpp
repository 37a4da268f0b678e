/*
 * Handles two script requests on a weapon the caller owns: setting its skin and raising its level.
 * Both find the weapon in the inventory by class and id, check the request, and then store the
 * result as text in that instance's custom data, under "Skin" or "Level". Checks come before
 * changes, so a refusal through context.Refuse leaves the account as it was. Failures of the
 * account calls themselves go back as backend errors instead of script result codes.
 */
#include "platform/backend/server/WeaponScripts.h"

#include "platform/backend/server/CatalogReader.h"
#include "platform/backend/server/MissionCounters.h"

#include <limits>
#include <optional>
#include <string>

namespace platform::backend {
namespace {

using nlohmann::json;

// Returns a copy of the first match in inventory order, so with duplicates of a weapon that one is
// the instance changed.
std::optional<ItemInstance> OwnedItem(AccountTransaction& account, const std::string& itemClass, const std::string& itemId) {
    for (ItemInstance& item : account.GetInventory()) {
        if (item.ItemClass == itemClass && item.ItemId == itemId) return item;
    }
    return std::nullopt;
}

// An account without a "Level" statistic counts as level 1.
int32_t PlayerLevel(AccountTransaction& account) {
    for (const auto& statistic : account.GetStatistics()) {
        if (statistic.StatisticName == "Level") return statistic.Value;
    }
    return 1;
}

// A missing key gives nullopt, which callers treat differently: no price means refusal, no level
// requirement means no limit.
std::optional<int64_t> CatalogNumber(const json& data, const std::string& key) {
    const auto it = data.find(key);
    if (it == data.end()) return std::nullopt;
    return CatalogReader::WholeNumber(*it);
}

}  // namespace

BackendResult<json> WeaponScripts::RequestEquipSkin(CloudScriptContext& context) {
    const int32_t weaponId = context.Arguments().Int("WeaponId");
    const int32_t skinId = context.Arguments().Int("SkinId");
    AccountTransaction& account = context.Caller().Account;
    const std::optional<ItemInstance> weapon = OwnedItem(account, "Weapon", std::to_string(weaponId));
    if (!weapon) return context.Refuse(ScriptResultCode::WeaponNotFound);
    if (skinId < 0) return context.Refuse(ScriptResultCode::PlayerDontHaveSkin);
    // Skin items are named by weapon and index: skin 3 of weapon 7 is "7_3", so a skin owned for
    // another weapon does not match. Index 0 skips the lookup.
    if (skinId != 0 && !OwnedItem(account, "WeaponSkin", std::to_string(weaponId) + "_" + std::to_string(skinId))) {
        return context.Refuse(ScriptResultCode::PlayerDontHaveSkin);
    }
    auto updated = account.UpdateItemCustomData(weapon->ItemInstanceId, {{"Skin", std::to_string(skinId)}});
    if (!updated) return updated.Error();
    return json(ToText(ScriptResultCode::Success));
}

BackendResult<json> WeaponScripts::RequestUpgradeWeapon(CloudScriptContext& context) {
    const ScriptArguments& args = context.Arguments();
    const int32_t weaponId = args.Int("WeaponId");
    const std::string currency = args.Text("CurrencyType");
    const std::string catalogVersion = args.Text("CatalogVersion");
    auto catalog = context.Catalog();
    if (!catalog) return catalog.Error();
    // The version must match exactly; unlike in a store purchase, an empty one is refused.
    if (catalogVersion != catalog.Value()->CatalogVersion) return context.Refuse(ScriptResultCode::InvalidCatalogItem);
    const std::string itemId = std::to_string(weaponId);
    const CatalogItem* item = CatalogReader::Find(*catalog.Value(), itemId);
    AccountTransaction& account = context.Caller().Account;
    const std::optional<ItemInstance> weapon = OwnedItem(account, "Weapon", itemId);
    if (!item || item->ItemClass != "Weapon" || !weapon) return context.Refuse(ScriptResultCode::WeaponNotFound);

    const json data = CatalogReader::CustomData(*item);
    // A weapon without a stored level is at level 1. A stored value that is no whole number or is
    // below 1 is refused, not reset, so the upgrade cannot overwrite it.
    int64_t level = 1;
    if (const auto stored = weapon->CustomData.find("Level"); stored != weapon->CustomData.end()) {
        const auto parsed = CatalogReader::WholeNumber(std::string_view(stored->second));
        if (!parsed || *parsed < 1) return context.Refuse(ScriptResultCode::UnknownError);
        level = *parsed;
    }
    const int64_t next = level + 1;
    // The total is the highest level reachable: with a total of 5, level 4 may go to 5, but level
    // 5 would need 6 and is refused.
    const std::optional<int64_t> total = CatalogNumber(data, "Total_Level_Count");
    if (!total || next > *total) return context.Refuse(ScriptResultCode::TotalLevelCountIsNotEnough);

    // Catalog keys name the target level, not the current one: going from 4 to 5 reads "L5_SC" or
    // "L5_HC" for the price and "L5_R_PlayerLevel" for the requirement.
    const std::string prefix = "L" + std::to_string(next);
    // Checked before the currency becomes part of a catalog key, so request text cannot select
    // some other entry.
    if (currency != "SC" && currency != "HC") return context.Refuse(ScriptResultCode::TagetLevelPriceNotFound);
    const std::optional<int64_t> price = CatalogNumber(data, prefix + "_" + currency);
    // -1 marks a level that is not sold for the currency.
    if (!price || *price < 0 || *price > std::numeric_limits<int32_t>::max()) {
        return context.Refuse(ScriptResultCode::TagetLevelPriceNotFound);
    }
    const std::optional<int64_t> required = CatalogNumber(data, prefix + "_R_PlayerLevel");
    if (required && PlayerLevel(account) < *required) return context.Refuse(ScriptResultCode::InsufficentLevel);
    // Tested ahead of the payment so that a low balance answers with a script result code; a
    // failed subtraction would return a backend error.
    if (account.GetVirtualCurrencies()[currency] < *price) return context.Refuse(ScriptResultCode::InsufficentCurrency);

    // The first change to the account. The upgrade is counted last, after both the payment and the
    // new level have succeeded.
    if (auto paid = account.SubtractVirtualCurrency(currency, static_cast<int32_t>(*price)); !paid) return paid.Error();
    auto updated = account.UpdateItemCustomData(weapon->ItemInstanceId, {{"Level", std::to_string(next)}});
    if (!updated) return updated.Error();
    MissionCounters::CountWeaponUpgrade(context.Caller().Records);
    return json(ToText(ScriptResultCode::Success));
}

}  // namespace platform::backend

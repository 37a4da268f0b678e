#pragma once
// Stateless functions between backend results and the player records: currency codes, store
// categories, filling a record's weapons, skins and chests from a backend inventory or another
// player's script result, random bot inventories, catalog level keys and values, requirements,
// weapon unique ids and instance copies.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "backend/CatalogWeaponData.h"
#include "backend/CustomDataTable.h"
#include "backend/Requirements.h"
#include "core/GameEnums.h"
#include "platform/backend/ItemInstance.h"

class NetworkPlayer;

namespace PlayerService::Data {
class PlayerBackendData;
class PlayerWeaponData;
}

namespace PlayerService::Helper {

class PlayerInventoryHelper {
public:
    PlayerInventoryHelper() = delete;

    // "HC", "SC" or "ST"; "SC" for any other value.
    static std::string ToKey(CurrencyTypes currencyType);
    // HardCurrency for "HC", SpinTicket for "ST", SoftCurrency for anything else.
    static CurrencyTypes ToCurrency(std::string_view code);
    // "CurrencyExchange" 1, "Gold" 2, "Case" 3, anything else 1.
    static StoreCategory ToStoreItemType(std::string_view tag);
    // The backend's prices by currency. A second price for one currency is logged ("Double
    // currency type was entered") and left out; a price under its own code ("HC", "SC", "ST")
    // wins over one that only falls back to soft currency.
    static std::map<CurrencyTypes, int32_t> GetCurrencies(const std::map<std::string, uint32_t>& prices);

    // The room member with a backend id; none when it is not known.
    using NetworkPlayerFinder = std::function<std::shared_ptr<NetworkPlayer>(const std::string& backendId)>;
    // The in-match network layer installs its member lookup for the calling thread's game; while
    // none is installed (no match), owners of filled weapons get room player id -1.
    static void SetNetworkPlayerFinder(NetworkPlayerFinder finder);

    // Fill a record's tables from an inventory. Each throws, as the weapon instance does, for a
    // weapon id that is not a decimal byte or not in the catalog.
    //
    // The local player's inventory: empties Weapons and WeaponSkins (chests and
    // PlayerWeaponDataList stay), then adds the weapons (wielder and room player id 1, owned by
    // one shared profile of the record's name and id, with their "Level" and "Skin"), skins by
    // their catalog entry (an unknown one is logged), chests with their remaining uses; other
    // classes are skipped.
    static void FillInventory(Data::PlayerBackendData& record, const std::vector<platform::backend::ItemInstance>& items);
    // Another player's inventory as JSON item objects: empties Weapons, then adds only items of
    // class "Weapon", wielded and owned by the member's room player id (-1 when the member is not
    // known).
    static void FillInventory(Data::PlayerBackendData& record, const nlohmann::json& items);
    // A new record from another player's script result ({"PlayFabId", "InfoResultPayload": {
    // "PlayerProfile", "PlayerStatistics", "UserInventory"}}): level, experience, kills and deaths
    // from the statistics, the profile's display name, rounds 0, Elo 1200 and the weapons. None,
    // with the problem logged, for a result that is not of that shape (a payload without
    // "PlayerStatistics", for one) or whose weapons cannot be filled.
    static std::shared_ptr<Data::PlayerBackendData> GetPlayerBackendData(const nlohmann::json& result);

    // A bot's inventory: every catalog weapon once, in catalog order, each drawing from the
    // world's random numbers first its skin (a draw of 0 to 5; from 3 on, a skin index below the
    // weapon's skin count less one) and then its level (BotLevel of a draw of 0 to 99); instance
    // id 0, owned by the member of the record's id (room player id -1 when not known).
    static void FillInventorRandom(Data::PlayerBackendData& record);
    // The same with the given room player id as owner and wielder, and every level 1 (no draw).
    static void FillInventorRandom(Data::PlayerBackendData& record, int16_t roomPlayerId);
    // The level split of bot weapons: 0 to 49 level 1, to 69 level 2, to 79 level 3, to 89 level
    // 4, above level 5.
    static uint8_t BotLevel(int32_t draw);

    // The requirements the local player does not meet (only PlayerLevel entries count, against
    // the level in BackendLocalLayer). Without the local layer the level is unknown: it is logged
    // and every level requirement counts as unmet.
    static std::map<Requirements, int32_t> GetLackRequirements(const std::map<Requirements, int32_t>& requirements);

    // "L" + level text + suffix: level 3's damage is under "L3_Damage".
    static std::string LevelKey(std::string_view suffix, std::string_view levelText);
    // The text form of the value under the key; a missing key is the warning
    // "There is no data for : <key>" and "0".
    static std::string GetValue(const Data::CustomDataTable& customData, const std::string& key);
    static std::string GetValue(const Data::CustomDataTexts& customData, const std::string& key);
    // The level's record, or level 1's when the weapon has no such level; none when it has no
    // levels at all.
    static std::shared_ptr<Data::CatalogWeaponData::LevelData> GetLevel(const Data::CatalogWeaponData& catalogWeapon,
                                                                         int32_t level);

    // Room player id + instance id x 10^5 + weapon id x 10^9, in 64 bits.
    static int64_t CalculateUniqueId(int16_t playerId, int16_t instanceId, uint8_t weaponId);
    // From the instance's owner (-1 without one), instance id and weapon id.
    static int64_t CalculateUniqueId(const Data::PlayerWeaponData& instance);

    // A copy with the next instance id of the source.
    static std::shared_ptr<Data::PlayerWeaponData> CreateInstance(const std::shared_ptr<Data::PlayerWeaponData>& instance);
    // A copy with the given instance id.
    static std::shared_ptr<Data::PlayerWeaponData> CreateCopy(const std::shared_ptr<Data::PlayerWeaponData>& instance,
                                                              int16_t instanceId);

    // The text split at every separator, each part a decimal byte. Throws std::invalid_argument
    // for a part that is not one.
    static std::vector<uint8_t> SplitToByte(std::string_view text, char separator);
    // The same with 32-bit integers.
    static std::vector<int32_t> SplitToInt(std::string_view text, char separator);

private:
    static int16_t RoomPlayerIdOf(const std::string& backendId);
    static void FillRandom(Data::PlayerBackendData& record, int16_t roomPlayerId, bool drawLevels);
};

}  // namespace PlayerService::Helper

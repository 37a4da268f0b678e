/*
 * Turns backend answers into player records and holds the conversions around them, such as
 * currency codes, level keys and split number lists. One FillInventory reads typed items; the
 * other reads JSON and is called by GetPlayerBackendData once it has set up another member's
 * record. FillRandom draws a bot's weapons from the catalog instead. In each case the record's
 * name and id have to be set first, because they are copied into the single owner object that the
 * new weapons share. Room player ids come from a finder that has to be set before they are looked
 * up.
 */
#include "backend/PlayerInventoryHelper.h"

#include <exception>
#include <limits>
#include <stdexcept>

#include "backend/BackendDataManager.h"
#include "backend/BackendLocalLayer.h"
#include "backend/CatalogSkinData.h"
#include "backend/ChestData.h"
#include "backend/DecimalText.h"
#include "backend/Keys.h"
#include "backend/OwnerProfile.h"
#include "backend/PlayerBackendData.h"
#include "backend/PlayerWeaponData.h"
#include "core/Utility.h"
#include "network/NetworkPlayer.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/WorldLocal.h"

namespace PlayerService::Helper {

using Data::Keys;

namespace {

// Set per world by the room code; none outside a room.
struct Finder {
    PlayerInventoryHelper::NetworkPlayerFinder t_networkPlayerFinder;
};

// Returned by reference, so that SetNetworkPlayerFinder writes the same slot that RoomPlayerIdOf
// reads.
PlayerInventoryHelper::NetworkPlayerFinder& NetworkPlayerFinderOfWorld() {
    return engine::WorldLocal<Finder>::Get().t_networkPlayerFinder;
}

// GetPlayerBackendData gives this Elo to each record it builds, as it reads none from the answer.
constexpr int32_t kOtherPlayerElo = 1200;

// The text form of a JSON value: a string as it stands, anything else as its JSON text.
std::string TextOf(const nlohmann::json& value) { return value.is_string() ? value.get<std::string>() : value.dump(); }

// The result refers into the given object, which has to outlive it. The exceptions name the key,
// so the log line written by GetPlayerBackendData shows what was wrong.
const nlohmann::json& Member(const nlohmann::json& object, const char* key) {
    if (!object.is_object()) throw std::invalid_argument(std::string("an object with \"") + key + "\" was expected");
    const auto it = object.find(key);
    if (it == object.end()) throw std::invalid_argument(std::string("\"") + key + "\" is missing");
    return *it;
}

}  // namespace

std::string PlayerInventoryHelper::ToKey(CurrencyTypes currencyType) {
    switch (currencyType) {
        case CurrencyTypes::HardCurrency: return Keys::Currency::HardCurrency;
        case CurrencyTypes::SoftCurrency: return Keys::Currency::SoftCurrency;
        case CurrencyTypes::SpinTicket: return Keys::Currency::SpinTicket;
    }
    // Reached by a value that matches none of the cases; soft currency is also what ToCurrency
    // falls back to.
    return Keys::Currency::SoftCurrency;
}

// Codes have to match exactly, including case. An unknown or empty code counts as soft currency,
// which is why GetCurrencies has to tell real codes from unknown ones itself.
CurrencyTypes PlayerInventoryHelper::ToCurrency(std::string_view code) {
    if (code == Keys::Currency::HardCurrency) return CurrencyTypes::HardCurrency;
    if (code == Keys::Currency::SpinTicket) return CurrencyTypes::SpinTicket;
    return CurrencyTypes::SoftCurrency;
}

// Tags other than these two, an empty one included, count as a currency exchange.
StoreCategory PlayerInventoryHelper::ToStoreItemType(std::string_view tag) {
    if (tag == "Gold") return StoreCategory::Gold;
    if (tag == "Case") return StoreCategory::Case;
    return StoreCategory::CurrencyExchange;
}

std::map<CurrencyTypes, int32_t> PlayerInventoryHelper::GetCurrencies(const std::map<std::string, uint32_t>& prices) {
    std::map<CurrencyTypes, int32_t> result;
    const auto isOwnCode = [](const std::string& code) {
        return code == Keys::Currency::HardCurrency || code == Keys::Currency::SoftCurrency ||
               code == Keys::Currency::SpinTicket;
    };
    // The table comes sorted by code, so "RC" would come before "SC"; the exact codes go first so
    // that a currency the game does not know never displaces a real soft-currency price.
    for (const bool ownCodes : {true, false}) {
        for (const auto& [code, price] : prices) {
            if (isOwnCode(code) != ownCodes) continue;
            const CurrencyTypes currency = ToCurrency(code);
            // With prices RC 5 and SC 100, the first pass stores 100 as soft currency. In the
            // second pass RC maps to soft currency too, finds the place taken, and is logged and
            // dropped.
            if (result.contains(currency)) {
                engine::LogError("Double currency type was entered");
                continue;
            }
            // Prices are unsigned, so one above 2147483647 is held at that value; a plain cast
            // would turn it negative.
            result.emplace(currency, static_cast<int32_t>(std::min<uint32_t>(price, std::numeric_limits<int32_t>::max())));
        }
    }
    return result;
}

void PlayerInventoryHelper::SetNetworkPlayerFinder(NetworkPlayerFinder finder) {
    NetworkPlayerFinderOfWorld() = std::move(finder);
}

// Gives -1 when there is no finder, no such player or an id outside 0 to 32767. OwnerProfile takes
// -1 as unknown, so an owner made with it can still get its id later. The range is checked before
// the cast, which would turn 32768 into -32768.
int16_t PlayerInventoryHelper::RoomPlayerIdOf(const std::string& backendId) {
    const NetworkPlayerFinder& finder = NetworkPlayerFinderOfWorld();
    if (!finder) return -1;
    const std::shared_ptr<NetworkPlayer> player = finder(backendId);
    if (!player) return -1;
    if (player->PlayerID() < 0 || player->PlayerID() > std::numeric_limits<int16_t>::max()) {
        engine::LogError("Room player id " + std::to_string(player->PlayerID()) + " of " + backendId + " is beyond 16 bits; read as none");
        return -1;
    }
    return static_cast<int16_t>(player->PlayerID());
}

void PlayerInventoryHelper::FillInventory(Data::PlayerBackendData& record, const std::vector<platform::backend::ItemInstance>& items) {
    using ItemClass = Keys::ItemClass;
    // Only the weapon and skin tables are emptied. Chests and PlayerWeaponDataList keep what they
    // hold, so filling the same record again appends to that list.
    record.ClearWeapons();
    record.ClearWeaponSkins();
    // The owner starts with room player id 1 rather than -1, so UpdateOwnerPlayerId will not
    // change it afterwards.
    const auto owner = std::make_shared<Data::OwnerProfile>(record.DisplayName(), record.ID(), int16_t{1});
    Data::BackendDataManager* manager = Data::BackendDataManager::Instance();
    for (const platform::backend::ItemInstance& item : items) {
        if (item.ItemClass.empty()) continue;
        if (item.ItemClass == ItemClass::Weapon) {
            record.AddWeaponToInventory(item.ItemId, Data::PlayerWeaponData::FromInventory(item.ItemId, 1, owner, &item.CustomData));
        } else if (item.ItemClass == ItemClass::WeaponSkin) {
            // Without a manager the skin is null, which AddSkinToInventory logs and does not
            // store.
            record.AddSkinToInventory(manager ? manager->FindSkin(item.ItemId) : nullptr);
        } else if (item.ItemClass == ItemClass::Chest) {
            record.AddChestToInventory(std::make_shared<Data::ChestData>(item.ItemId, item.RemainingUses));
        }
    }
}

// Reads weapons only; skins and chests in the list are passed over. The room player id is looked
// up once, so the owner and the instances are made with the same one.
void PlayerInventoryHelper::FillInventory(Data::PlayerBackendData& record, const nlohmann::json& items) {
    using ItemClass = Keys::ItemClass;
    if (!items.is_array()) throw std::invalid_argument("the inventory is not a list");
    const int16_t roomPlayerId = RoomPlayerIdOf(record.ID());
    const auto owner = std::make_shared<Data::OwnerProfile>(record.DisplayName(), record.ID(), roomPlayerId);
    record.ClearWeapons();
    for (const nlohmann::json& item : items) {
        if (!item.is_object()) continue;
        const auto itemClass = item.find(ItemClass::ClassName);
        // Entries of another class, or without a class given as text, are skipped. A weapon
        // without an item id is different: Member throws and ends the fill, with the weapons
        // before it already added.
        if (itemClass == item.end() || !itemClass->is_string() || itemClass->get<std::string>() != ItemClass::Weapon) continue;
        const std::string weaponId = TextOf(Member(item, ItemClass::ItemId));
        Data::CustomDataTable customData;
        const auto data = item.find(ItemClass::CustomData);
        const bool hasData = data != item.end() && data->is_object();
        if (hasData) {
            for (const auto& [key, value] : data->items()) customData[key] = value;
        }
        // A null table tells FromInventory that the item carried no custom data, whereas an empty
        // JSON object is passed on as an empty table.
        record.AddWeaponToInventory(
            weaponId, Data::PlayerWeaponData::FromInventory(weaponId, roomPlayerId, owner, hasData ? &customData : nullptr));
    }
}

// Gives a complete record or null. A missing section, an unreadable experience, kill or death
// count, or a bad weapon entry throws inside the try; the error is logged and the half-built
// record is dropped.
std::shared_ptr<Data::PlayerBackendData> PlayerInventoryHelper::GetPlayerBackendData(const nlohmann::json& result) {
    // Declared outside the try so that the log line can name the player. It is still empty when
    // reading the id is what failed.
    std::string id;
    try {
        id = TextOf(Member(result, Keys::PlayFabId));
        const nlohmann::json& payload = Member(result, Keys::InfoResultPayload);
        const nlohmann::json& profile = Member(payload, Keys::PlayerProfile);
        const nlohmann::json& statistics = Member(payload, Keys::PlayerStatistics);
        if (!statistics.is_array()) throw std::invalid_argument("\"PlayerStatistics\" is not a list");
        auto record = std::make_shared<Data::PlayerBackendData>(id);
        uint8_t level = 0;
        int32_t experience = 0;
        int32_t kills = 0;
        int32_t deaths = 0;
        for (const nlohmann::json& entry : statistics) {
            if (!entry.is_object() || !entry.contains(Keys::StatisticName)) continue;
            const std::string name = TextOf(entry[Keys::StatisticName]);
            const auto value = entry.find(Keys::Value);
            if (value == entry.end()) continue;
            if (name == Keys::Statistic::Level) {
                // The level has a catch of its own, so a value such as 300, too large for a byte,
                // costs only the level and not the whole record.
                try {
                    level = DecimalText::ToByte(TextOf(*value), Keys::Statistic::Level);
                } catch (const std::invalid_argument&) {
                    level = 0;  // an unreadable level stays 0
                }
            } else if (name == Keys::Statistic::Experience) {
                experience = DecimalText::ToInt32(TextOf(*value), Keys::Statistic::Experience);
            } else if (name == Keys::Statistic::Kill) {
                kills = DecimalText::ToInt32(TextOf(*value), Keys::Statistic::Kill);
            } else if (name == Keys::Statistic::Death) {
                deaths = DecimalText::ToInt32(TextOf(*value), Keys::Statistic::Death);
            }
        }
        // The profile section has to be present but may be null or lack a name, and the name is
        // then empty. For a profile that is no object, its end iterator stands for "not found".
        const auto displayName = profile.is_object() ? profile.find(Keys::PlayerProfileData::DisplayName) : profile.end();
        const std::string name = displayName != profile.end() && displayName->is_string() ? displayName->get<std::string>() : "";
        // Has to come before FillInventory, which copies the name, already cut to its maximum
        // length, and the id into the weapons' owner.
        record->InitializePlayerInfo(id, "", "", name, "", level, experience, kills, deaths, 0, kOtherPlayerElo, false);
        FillInventory(*record, Member(payload, Keys::UserInventory));
        return record;
    } catch (const std::exception& e) {
        engine::LogError("The backend data of player \"" + id + "\" cannot be read: " + e.what());
        return nullptr;
    }
}

// Each test relies on the ones before it, so the limits have to stay in rising order: 49 gives
// level 1, 50 gives 2, 70 gives 3, 80 gives 4, and 90 or more gives 5.
uint8_t PlayerInventoryHelper::BotLevel(int32_t draw) {
    if (draw <= 49) return 1;
    if (draw <= 69) return 2;
    if (draw <= 79) return 3;
    if (draw <= 89) return 4;
    return 5;
}

// Finds the room player id through the record's id and draws a level for each weapon. The overload
// below takes the id from its caller and leaves the weapons at level 1.
void PlayerInventoryHelper::FillInventorRandom(Data::PlayerBackendData& record) {
    FillRandom(record, RoomPlayerIdOf(record.ID()), true);
}

void PlayerInventoryHelper::FillInventorRandom(Data::PlayerBackendData& record, int16_t roomPlayerId) {
    FillRandom(record, roomPlayerId, false);
}

// Gives the record one instance of each catalog weapon. Nothing is cleared first: a weapon already
// in the table is replaced there, while the list keeps the old instance beside the new one.
void PlayerInventoryHelper::FillRandom(Data::PlayerBackendData& record, int16_t roomPlayerId, bool drawLevels) {
    Data::BackendDataManager* manager = Data::BackendDataManager::Instance();
    if (!manager) {
        engine::LogError("A bot inventory needs the weapon catalog, and there is no backend data manager");
        return;
    }
    engine::Random& random = *engine::Random::Current();
    const auto owner = std::make_shared<Data::OwnerProfile>(record.DisplayName(), record.ID(), roomPlayerId);
    const auto& skins = manager->SkinCatalogItems();
    for (const auto& [weaponId, catalogWeapon] : manager->WeaponCatalogItems()) {
        const auto weaponSkins = skins.find(weaponId);
        const int32_t skinCount = weaponSkins == skins.end() ? 0 : static_cast<int32_t>(weaponSkins->second.size());
        // Range draws nothing and gives 0 when the weapon has one skin or none.
        const uint8_t skin = random.Range(0, 6) >= 3 ? static_cast<uint8_t>(random.Range(0, skinCount - 1)) : uint8_t{0};
        // Skin and level draws use the same generator, so adding, removing or moving a draw
        // changes what the weapons after it get from the same random state.
        const uint8_t level = drawLevels ? BotLevel(random.Range(0, 100)) : uint8_t{1};
        record.AddWeaponToInventory(std::to_string(weaponId),
                                    Data::PlayerWeaponData::Create(weaponId, 0, roomPlayerId, level, skin, owner));
    }
}

// Returns the unmet requirements with the values they ask for. Only the player level is compared,
// so other kinds do not appear in the result. A level equal to the required one is enough: level 5
// meets 5, while 4 does not.
std::map<Requirements, int32_t> PlayerInventoryHelper::GetLackRequirements(
    const std::map<Requirements, int32_t>& requirements) {
    const Local::BackendLocalLayer* layer = Local::BackendLocalLayer::TryInstance();
    if (!layer) engine::LogError("The requirements are checked without the local player's data: no level is met");
    // Without the local layer the lowest 32-bit value stands in for the level, so a requirement of
    // even level 0 counts as unmet.
    const int32_t playerLevel = layer ? layer->Level : std::numeric_limits<int32_t>::min();
    std::map<Requirements, int32_t> lacking;
    for (const auto& [requirement, value] : requirements) {
        if (requirement == Requirements::PlayerLevel && playerLevel < value) lacking.emplace(requirement, value);
    }
    return lacking;
}

// The suffix is the first parameter but the last part of the key: for level text "3" the key is
// the prefix, then 3, then the suffix.
std::string PlayerInventoryHelper::LevelKey(std::string_view suffix, std::string_view levelText) {
    std::string key = Keys::CatalogCustomData::LevelPrefix;
    key += levelText;
    key += suffix;
    return key;
}

// A missing key gives "0", so a caller that parses a number gets zero instead of an error. Stored
// strings come back without quotes, the number 12 as "12", and a JSON null as the text "null".
std::string PlayerInventoryHelper::GetValue(const Data::CustomDataTable& customData, const std::string& key) {
    const auto it = customData.find(key);
    if (it == customData.end()) {
        engine::LogWarning("There is no data for : " + key);
        return "0";
    }
    return it->second.is_string() ? it->second.get<std::string>() : it->second.dump();
}

// Works on values that are already text and returns them unchanged. The result alone does not tell
// a missing key from a stored "0"; only the warning does.
std::string PlayerInventoryHelper::GetValue(const Data::CustomDataTexts& customData, const std::string& key) {
    const auto it = customData.find(key);
    if (it == customData.end()) {
        engine::LogWarning("There is no data for : " + key);
        return "0";
    }
    return it->second;
}

// A level the catalog lacks falls back to level 1. The result is null when level 1 is missing as
// well, so callers have to check it.
std::shared_ptr<Data::CatalogWeaponData::LevelData> PlayerInventoryHelper::GetLevel(
    const Data::CatalogWeaponData& catalogWeapon, int32_t level) {
    auto it = catalogWeapon.Levels.find(level);
    if (it == catalogWeapon.Levels.end()) it = catalogWeapon.Levels.find(1);
    return it == catalogWeapon.Levels.end() ? nullptr : it->second;
}

int64_t PlayerInventoryHelper::CalculateUniqueId(int16_t playerId, int16_t instanceId, uint8_t weaponId) {
    return Utility::MergeLongValues({MergeLongValue(playerId, 10000), MergeLongValue(instanceId, 1000),
                                     MergeLongValue(weaponId, 100)});
}

int64_t PlayerInventoryHelper::CalculateUniqueId(const Data::PlayerWeaponData& instance) {
    // An instance without an owner counts as player -1, just like an owner whose room id is
    // unknown. A unique id taken before UpdateOwnerPlayerId fills in the room id is therefore
    // built from a different player id than one taken after.
    const int16_t playerId = instance.OwnerProfile() ? instance.OwnerProfile()->PlayerId : int16_t{-1};
    return CalculateUniqueId(playerId, instance.InstanceId(), instance.WeaponId());
}

std::shared_ptr<Data::PlayerWeaponData> PlayerInventoryHelper::CreateInstance(
    const std::shared_ptr<Data::PlayerWeaponData>& instance) {
    return Data::PlayerWeaponData::Copy(instance);
}

std::shared_ptr<Data::PlayerWeaponData> PlayerInventoryHelper::CreateCopy(
    const std::shared_ptr<Data::PlayerWeaponData>& instance, int16_t instanceId) {
    return Data::PlayerWeaponData::CopyWithInstanceId(instance, instanceId);
}

// Text without the separator gives a single part. One part that is no number from 0 to 255 throws,
// so a caller gets the whole list or nothing.
std::vector<uint8_t> PlayerInventoryHelper::SplitToByte(std::string_view text, char separator) {
    std::vector<uint8_t> parts;
    size_t start = 0;
    while (true) {
        const size_t end = text.find(separator, start);
        // For "12,7" split at the comma, the first part is substr(0, 2) and the next starts at 3.
        // There end is npos, and substr limits the oversized count to the text that remains. After
        // a trailing separator start equals the text's length, which substr still accepts, giving
        // an empty part.
        parts.push_back(DecimalText::ToByte(text.substr(start, end - start), "A part of \"" + std::string(text) + "\""));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return parts;
}

// Walks the text as SplitToByte does but reads 32-bit integers, so a part such as 300 is accepted
// here.
std::vector<int32_t> PlayerInventoryHelper::SplitToInt(std::string_view text, char separator) {
    std::vector<int32_t> parts;
    size_t start = 0;
    while (true) {
        const size_t end = text.find(separator, start);
        parts.push_back(DecimalText::ToInt32(text.substr(start, end - start), "A part of \"" + std::string(text) + "\""));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return parts;
}

}  // namespace PlayerService::Helper

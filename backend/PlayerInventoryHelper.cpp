#include "backend/PlayerInventoryHelper.h"

#include <limits>

#include "backend/DecimalText.h"
#include "backend/Keys.h"
#include "backend/OwnerProfile.h"
#include "backend/PlayerWeaponData.h"
#include "core/Utility.h"
#include "platform/engine/Log.h"

namespace PlayerService::Helper {

using Data::Keys;

std::string PlayerInventoryHelper::ToKey(CurrencyTypes currencyType) {
    switch (currencyType) {
        case CurrencyTypes::HardCurrency: return Keys::Currency::HardCurrency;
        case CurrencyTypes::SoftCurrency: return Keys::Currency::SoftCurrency;
        case CurrencyTypes::SpinTicket: return Keys::Currency::SpinTicket;
    }
    return Keys::Currency::SoftCurrency;
}

CurrencyTypes PlayerInventoryHelper::ToCurrency(std::string_view code) {
    if (code == Keys::Currency::HardCurrency) return CurrencyTypes::HardCurrency;
    if (code == Keys::Currency::SpinTicket) return CurrencyTypes::SpinTicket;
    return CurrencyTypes::SoftCurrency;
}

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
            if (result.contains(currency)) {
                engine::LogError("Double currency type was entered");
                continue;
            }
            result.emplace(currency, static_cast<int32_t>(std::min<uint32_t>(price, std::numeric_limits<int32_t>::max())));
        }
    }
    return result;
}

std::string PlayerInventoryHelper::LevelKey(std::string_view suffix, std::string_view levelText) {
    std::string key = Keys::CatalogCustomData::LevelPrefix;
    key += levelText;
    key += suffix;
    return key;
}

std::string PlayerInventoryHelper::GetValue(const Data::CustomDataTable& customData, const std::string& key) {
    const auto it = customData.find(key);
    if (it == customData.end()) {
        engine::LogWarning("There is no data for : " + key);
        return "0";
    }
    return it->second.is_string() ? it->second.get<std::string>() : it->second.dump();
}

std::string PlayerInventoryHelper::GetValue(const Data::CustomDataTexts& customData, const std::string& key) {
    const auto it = customData.find(key);
    if (it == customData.end()) {
        engine::LogWarning("There is no data for : " + key);
        return "0";
    }
    return it->second;
}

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

std::vector<uint8_t> PlayerInventoryHelper::SplitToByte(std::string_view text, char separator) {
    std::vector<uint8_t> parts;
    size_t start = 0;
    while (true) {
        const size_t end = text.find(separator, start);
        parts.push_back(DecimalText::ToByte(text.substr(start, end - start), "A part of \"" + std::string(text) + "\""));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return parts;
}

}  // namespace PlayerService::Helper

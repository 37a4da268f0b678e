#pragma once
// The result codes that the weapon, skin and chest scripts answer with, as text "0" to "9". A
// script that answers with a code other than Success has changed nothing.
#include <cstdint>
#include <string>

namespace platform::backend {

enum class ScriptResultCode : int32_t {
    InsufficentLevel = 0,
    TagetLevelPriceNotFound = 1,
    WeaponNotFound = 2,
    PlayerDontHaveSkin = 3,
    UnknownError = 4,
    Success = 5,
    InsufficentCurrency = 6,
    TotalLevelCountIsNotEnough = 7,
    PlayerDontHaveChestButAttemptedToOpen = 8,
    InvalidCatalogItem = 9,
};

inline std::string ToText(ScriptResultCode code) { return std::to_string(static_cast<int32_t>(code)); }

}  // namespace platform::backend

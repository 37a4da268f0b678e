#pragma once
// One item of a player's inventory.
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace platform::backend {

struct ItemInstance {
    std::string ItemId;
    std::string ItemInstanceId;  // 16 hex characters, unique over the backend
    std::string ItemClass;
    std::string CatalogVersion;
    std::map<std::string, std::string> CustomData;
    std::optional<int32_t> RemainingUses;  // none for items that are not used up
    std::chrono::system_clock::time_point PurchaseDate;
};

}  // namespace platform::backend

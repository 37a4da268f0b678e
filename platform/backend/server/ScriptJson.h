#pragma once
// The JSON forms the scripts and purchases answer with and store for repeated requests: item
// instances and times (ISO 8601 UTC with milliseconds, "2024-06-12T12:00:00.000Z").
#include "platform/backend/ItemInstance.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace platform::backend {

class ScriptJson {
public:
    ScriptJson() = delete;

    static std::string TimeText(std::chrono::system_clock::time_point t);
    static std::optional<std::chrono::system_clock::time_point> ParseTime(std::string_view text);
    // Keys "ItemId", "ItemInstanceId", "ItemClass", "CatalogVersion", "CustomData" (texts),
    // "RemainingUses" (only when the item has uses) and "PurchaseDate".
    static nlohmann::json ItemToJson(const ItemInstance& item);
    // The reverse; throws nlohmann::json::exception or std::runtime_error for another shape.
    static ItemInstance ItemFromJson(const nlohmann::json& json);
};

}  // namespace platform::backend

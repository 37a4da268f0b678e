#pragma once
// A chest item the player holds.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace PlayerService::Data {

class ChestData {
public:
    ChestData(std::string itemId, std::optional<int32_t> remainingUses)
        : ItemId(std::move(itemId)), RemainingUses(remainingUses) {}

    std::string ItemId;                    // catalog item id, e.g. "StandardChest"
    std::optional<int32_t> RemainingUses;  // how many of the chest are held; none when the backend gives none
};

}  // namespace PlayerService::Data

#pragma once
// The outcome of a chest unlock: the chest item id asked for and either the items it granted or
// an error text (the result code "8" when the player has no such chest, otherwise what went
// wrong). Carried by the chest-opened message.
#include <optional>
#include <string>
#include <vector>

#include "backend/UnlockedItem.h"

class UnlockChestResult {
public:
    UnlockChestResult() = default;
    explicit UnlockChestResult(std::vector<UnlockedItem> unlockedItems);
    explicit UnlockChestResult(std::string error);

    std::string ChestName;
    std::optional<std::vector<UnlockedItem>> UnlockedItems;  // none on error
    std::optional<std::string> Error;                        // none on success
};

/*
 * Each constructor fills one of the two optionals and leaves the other, and ChestName, empty.
 */
#include "backend/UnlockChestResult.h"

#include <utility>

UnlockChestResult::UnlockChestResult(std::vector<UnlockedItem> unlockedItems) : UnlockedItems(std::move(unlockedItems)) {}

UnlockChestResult::UnlockChestResult(std::string error) : Error(std::move(error)) {}

#pragma once
// Chests are held as one stack per chest item id: a single inventory item whose remaining uses
// count the chests, so the game reads one chest record with the count.
#include "platform/backend/BackendResult.h"
#include "platform/backend/ItemInstance.h"
#include "platform/backend/server/AccountTransaction.h"

#include <cstdint>
#include <string>

namespace platform::backend {

class ChestStacks {
public:
    ChestStacks() = delete;

    // Adds count (at least 1) chests to the stack, made when missing; a stack split over several
    // items is merged first. The stack as it is afterwards.
    static BackendResult<ItemInstance> Add(AccountTransaction& account, const std::string& itemId,
                                           const std::string& itemClass, int32_t count);
    // Uses up one chest of the stack; false (nothing changed) when none is held.
    static BackendResult<bool> TakeOne(AccountTransaction& account, const std::string& itemId);
};

}  // namespace platform::backend

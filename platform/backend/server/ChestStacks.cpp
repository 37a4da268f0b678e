/*
 * Keeps the chests of one item id as a single inventory item whose remaining uses are the count.
 * Adding rebuilds the stack from all its pieces, while taking uses up one from the first piece
 * that has any.
 */
#include "platform/backend/server/ChestStacks.h"

#include <limits>

namespace platform::backend {

BackendResult<ItemInstance> ChestStacks::Add(AccountTransaction& account, const std::string& itemId,
                                             const std::string& itemClass, int32_t count) {
    if (count < 1) return BackendError(BackendErrorCode::InvalidParams, "The chest count must be positive");
    // Summed in 64 bits so that the range check below sees the true total, where an int32_t could
    // already have overflowed.
    int64_t total = count;
    std::map<std::string, std::string> customData;
    bool first = true;
    for (const ItemInstance& item : account.GetInventory()) {
        if (item.ItemId != itemId) continue;
        // Adding 2 to pieces of 3 and 1 revokes both and grants one item of 6. A piece without a
        // use count adds 0.
        total += item.RemainingUses.value_or(0);
        // The merged stack keeps the custom data of the first piece only.
        if (first) customData = item.CustomData;
        first = false;
        if (auto revoked = account.RevokeItem(item.ItemInstanceId); !revoked) return revoked.Error();
    }
    // The old pieces are already revoked here, so a caller that gets this error must not commit
    // the transaction.
    if (total > std::numeric_limits<int32_t>::max()) {
        return BackendError(BackendErrorCode::InvalidParams, "The chest count would overflow");
    }
    return account.GrantItem({itemId, itemClass, {}, customData, static_cast<int32_t>(total)});
}

BackendResult<bool> ChestStacks::TakeOne(AccountTransaction& account, const std::string& itemId) {
    for (const ItemInstance& item : account.GetInventory()) {
        // Used-up pieces are passed over, so a later piece of a split stack can still supply the
        // chest.
        if (item.ItemId != itemId || item.RemainingUses.value_or(0) < 1) continue;
        auto consumed = account.ConsumeItem(item.ItemInstanceId, 1);
        if (!consumed) return consumed.Error();
        return true;
    }
    return false;
}

}  // namespace platform::backend

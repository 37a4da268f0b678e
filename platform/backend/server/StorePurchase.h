#pragma once
// Purchases with virtual currency. The server prices the item from its own catalog: a request
// whose currency or price differs from the catalog's is refused, as is an item that is not for
// sale. An item at price 0 is a gift that an account gets once. A bundle is unpacked: its
// content items and currencies are granted and the bundle itself is only listed in the answer.
// Chests stack (see ChestStacks).
#include "platform/backend/BackendResult.h"
#include "platform/backend/PurchaseItemRequest.h"
#include "platform/backend/server/AccountTransaction.h"
#include "platform/backend/server/BackendContent.h"
#include "platform/backend/server/ScriptRecords.h"

#include <nlohmann/json.hpp>

namespace platform::backend {

class StorePurchase {
public:
    StorePurchase() = delete;

    // Pays and grants; the items granted (ScriptJson's item form): the bundle first when the item
    // is one, then each content item once, as it is afterwards. InvalidParams for a request the
    // catalog does not price so, ItemNotFound for an item it does not have, InsufficientFunds for
    // too small a balance; nothing is changed then.
    static BackendResult<nlohmann::json> Buy(AccountTransaction& account, ScriptRecords& records,
                                             const BackendContent::Catalog& catalog, const PurchaseItemRequest& request);
};

}  // namespace platform::backend

/*
 * Checks a purchase request against the catalog, takes the payment, then grants the item or the
 * contents of a bundle and answers the instances as JSON. The checks on version, item, currency
 * and price come before the first change. After that, gift claims and counters go through the
 * records, and balances and items through the account. Buy undoes nothing itself when a later step
 * fails, so the caller has to discard both sets of changes on an error.
 */
#include "platform/backend/server/StorePurchase.h"

#include "platform/backend/server/CatalogReader.h"
#include "platform/backend/server/ChestStacks.h"
#include "platform/backend/server/MissionCounters.h"
#include "platform/backend/server/ScriptJson.h"
#include "platform/engine/Log.h"

#include <map>
#include <string>
#include <vector>

namespace platform::backend {
namespace {

using nlohmann::json;

BackendError Refused(const std::string& message) {
    engine::LogError("Backend PurchaseItem refused: " + message);
    return BackendError(BackendErrorCode::InvalidParams, message);
}

// Also guarantees that Consumable is set, which the stacking branch of Grant relies on.
bool Stacks(const CatalogItem& item) { return item.ItemClass == "Chest" && item.Consumable && !item.Bundle; }

// Grants count of one catalog item; the instances as they are afterwards.
BackendResult<std::vector<ItemInstance>> Grant(AccountTransaction& account, const CatalogItem& item, int32_t count) {
    if (Stacks(item)) {
        // One call covers the whole count: 3 chests with a UsageCount of 2 add 6 uses, and the
        // answer holds a single instance, the stack.
        auto stack = ChestStacks::Add(account, item.ItemId, item.ItemClass, count * item.Consumable->UsageCount);
        if (!stack) return stack.Error();
        return std::vector<ItemInstance>{stack.Value()};
    }
    // Other items become count separate instances. Uses stay unset for an item that is not
    // consumable.
    std::vector<ItemInstance> out;
    for (int32_t i = 0; i < count; ++i) {
        std::optional<int32_t> uses;
        if (item.Consumable) uses = item.Consumable->UsageCount;
        auto granted = account.GrantItem({item.ItemId, item.ItemClass, item.CatalogVersion, {}, uses});
        if (!granted) return granted.Error();
        out.push_back(granted.Value());
    }
    return out;
}

}  // namespace

BackendResult<json> StorePurchase::Buy(AccountTransaction& account, ScriptRecords& records,
                                       const BackendContent::Catalog& catalog, const PurchaseItemRequest& request) {
    // An empty version in the request accepts the catalog in use.
    if (!request.CatalogVersion.empty() && request.CatalogVersion != catalog.CatalogVersion) {
        return Refused("Unknown catalog version");
    }
    const CatalogItem* item = CatalogReader::Find(catalog, request.ItemId);
    if (!item) return BackendError(BackendErrorCode::ItemNotFound, "The item is not in the catalog");
    const auto price = item->VirtualCurrencyPrices.find(request.VirtualCurrency);
    if (price == item->VirtualCurrencyPrices.end()) return Refused("The item is not sold for that currency");
    // The sign is tested first, since the cast would turn -1 into 4294967295, which could equal an
    // unsigned catalog price.
    if (request.Price < 0 || static_cast<uint32_t>(request.Price) != price->second) {
        return Refused("The price does not match the catalog");
    }
    // Keeps the cast to int32_t in the payment below in range: at most 2147483647.
    if (price->second > static_cast<uint32_t>(std::numeric_limits<int32_t>::max())) return Refused("The price is too high");

    if (price->second == 0) {
        // A gift: without this, a free item could be taken again and again.
        const std::string claim = "Gift/" + item->ItemId;
        if (records.ClaimedAt(claim)) return Refused("The gift was already taken");
        // The claim is recorded per item id, so different gifts do not block one another.
        records.Claim(claim);
    }
    if (auto paid = account.SubtractVirtualCurrency(request.VirtualCurrency, static_cast<int32_t>(price->second)); !paid) {
        return paid.Error();
    }
    // Counted once the payment went through; a gift with price 0 reaches this too and counts as a
    // purchase.
    MissionCounters::CountStorePurchase(records);

    json granted = json::array();
    if (!item->Bundle) {
        auto items = Grant(account, *item, 1);
        if (!items) return items.Error();
        for (const ItemInstance& instance : items.Value()) granted.push_back(ScriptJson::ItemToJson(instance));
        return granted;
    }
    // The bundle is unpacked: it is listed, but only its content stays.
    auto bundle = account.GrantItem({item->ItemId, item->ItemClass, item->CatalogVersion, {}, std::nullopt});
    if (!bundle) return bundle.Error();
    if (auto revoked = account.RevokeItem(bundle.Value().ItemInstanceId); !revoked) return revoked.Error();
    granted.push_back(ScriptJson::ItemToJson(bundle.Value()));

    // Groups repeated ids while keeping the order in which they first appear: A, B, A gives counts
    // A = 2 and B = 1, and order A, B. A chest listed twice is thus added to its stack in one step
    // and appears once in the answer.
    std::map<std::string, int32_t> counts;
    std::vector<std::string> order;
    for (const std::string& id : item->Bundle->BundledItems) {
        if (counts[id]++ == 0) order.push_back(id);
    }
    for (const std::string& id : order) {
        const CatalogItem* content = CatalogReader::Find(catalog, id);
        if (!content) {
            engine::LogError("Backend catalog: the bundle " + item->ItemId + " holds the unknown item " + id);
            return BackendError(BackendErrorCode::InternalServerError, "Internal server error");
        }
        // Contents are not unpacked further: a bundle inside a bundle is granted as an ordinary
        // item.
        auto items = Grant(account, *content, counts[id]);
        if (!items) return items.Error();
        for (const ItemInstance& instance : items.Value()) granted.push_back(ScriptJson::ItemToJson(instance));
    }
    for (const auto& [code, amount] : item->Bundle->BundledVirtualCurrencies) {
        // Amounts are unsigned in the catalog; one above 2147483647 would not survive the cast
        // below. It is a catalog fault, so the answer is an internal error and not a refusal.
        if (amount > static_cast<uint32_t>(std::numeric_limits<int32_t>::max())) {
            return BackendError(BackendErrorCode::InternalServerError, "Internal server error");
        }
        // Currencies change the balance but are not listed in the answer.
        if (auto added = account.AddVirtualCurrency(code, static_cast<int32_t>(amount)); !added) return added.Error();
    }
    return granted;
}

}  // namespace platform::backend

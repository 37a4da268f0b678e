/*
 * Opens chests and hands out the rewarded free chest, working on the caller's account and records
 * through the script context. Opening a chest first checks the request and builds the pool of
 * droppable skins, then takes one chest from the stack, and only then draws. Each draw narrows the
 * pool to candidates, picks a rarity by weight and then a skin, and ends in a grant or a
 * compensation payment. The set of owned skins is carried from draw to draw, so a later draw sees
 * what an earlier one granted.
 */
#include "platform/backend/server/ChestScripts.h"

#include "platform/backend/server/CatalogReader.h"
#include "platform/backend/server/ChestStacks.h"
#include "platform/backend/server/MissionCounters.h"

#include <algorithm>
#include <chrono>
#include <set>
#include <string>
#include <vector>

namespace platform::backend {
namespace {

using nlohmann::json;

constexpr const char* kTutorialChestClaim = "TutorialChest";
constexpr const char* kRewardedFreeChestClaim = "RewardedFreeChest";
constexpr std::chrono::seconds kDefaultDailyChestPeriod{24 * 60 * 60};

struct Skin {
    std::string itemId;
    std::string rarity;
};

// The droppable skins of the catalog by rarity, in catalog order: every skin whose rarity tag has
// a weight, except the default skins.
std::map<std::string, std::vector<Skin>> DropPool(const BackendContent::Catalog& catalog,
                                                   const ScriptContent::ChestDrops& drops) {
    std::map<std::string, std::vector<Skin>> pool;
    for (const CatalogItem& item : catalog.Items) {
        if (item.ItemClass != "WeaponSkin") continue;
        const json data = CatalogReader::CustomData(item);
        // The index may be a JSON number or decimal text. An item without a readable one is left
        // out just like index 0.
        const auto index = data.contains("Id") ? CatalogReader::WholeNumber(data["Id"]) : std::nullopt;
        if (!index || *index == 0) continue;
        for (const auto& [rarity, weight] : drops.Weights) {
            if (weight > 0 && std::find(item.Tags.begin(), item.Tags.end(), rarity) != item.Tags.end()) {
                pool[rarity].push_back({item.ItemId, rarity});
                // A skin tagged with several weighted rarities counts once, under the first match
                // in the order of Weights; otherwise it could be drawn through more than one
                // rarity.
                break;
            }
        }
    }
    return pool;
}

// A rarity by weight among those with candidates, then a skin of it uniformly.
const Skin& Draw(const std::map<std::string, std::vector<const Skin*>>& candidates,
                 const ScriptContent::ChestDrops& drops, std::mt19937_64& random) {
    // Needs at least one candidate of positive weight, since a total of 0 would make the range
    // below invalid. Rarities without candidates add nothing, so their share falls to the others
    // in proportion.
    int64_t total = 0;
    for (const auto& [rarity, weight] : drops.Weights) {
        const auto it = candidates.find(rarity);
        if (it != candidates.end() && !it->second.empty()) total += weight;
    }
    // With weights 70, 25 and 5 and no candidates for the second, total is 75 and pick runs from 0
    // to 74. A pick of 72 is not below 70, becomes 2, passes over the second rarity and lands in
    // the third.
    int64_t pick = std::uniform_int_distribution<int64_t>(0, total - 1)(random);
    for (const auto& [rarity, weight] : drops.Weights) {
        const auto it = candidates.find(rarity);
        if (it == candidates.end() || it->second.empty()) continue;
        if (pick < weight) {
            const auto& skins = it->second;
            return *skins[std::uniform_int_distribution<size_t>(0, skins.size() - 1)(random)];
        }
        pick -= weight;
    }
    return *candidates.begin()->second.front();  // not reached: the weights add up to total
}

// The candidates of every rarity with a positive weight, leaving out the owned skins when asked.
std::map<std::string, std::vector<const Skin*>> Candidates(const std::map<std::string, std::vector<Skin>>& pool,
                                                            const std::set<std::string>& owned, bool onlyNew) {
    std::map<std::string, std::vector<const Skin*>> out;
    for (const auto& [rarity, skins] : pool) {
        for (const Skin& skin : skins) {
            // The pointers lead into pool, which must outlive the result and stay unchanged while
            // it is in use.
            if (!onlyNew || !owned.count(skin.itemId)) out[rarity].push_back(&skin);
        }
    }
    std::erase_if(out, [](const auto& entry) { return entry.second.empty(); });
    return out;
}

}  // namespace

BackendResult<json> ChestScripts::RequestUnlockChest(CloudScriptContext& context) {
    const ScriptArguments& args = context.Arguments();
    const std::string chestId = args.Text("ChestId");
    const bool tutorialChest = args.Bool("IsTutorialChest");
    const std::string catalogVersion = args.Text("CatalogVersion");
    auto catalog = context.Catalog();
    if (!catalog) return catalog.Error();
    auto tables = context.Scripts().GetDropTables();
    if (!tables) return tables.Error();
    const ScriptContent::DropTables& drops = *tables.Value();
    // A client that still holds another catalog version is refused before anything is changed.
    if (catalogVersion != catalog.Value()->CatalogVersion) return context.Refuse(ScriptResultCode::InvalidCatalogItem);
    const CatalogItem* item = CatalogReader::Find(*catalog.Value(), chestId);
    const auto table = drops.Chests.find(chestId);
    if (!item || item->ItemClass != "Chest" || table == drops.Chests.end()) {
        return context.Refuse(ScriptResultCode::InvalidCatalogItem);
    }
    const std::map<std::string, std::vector<Skin>> pool = DropPool(*catalog.Value(), table->second);
    // This also keeps Draw's precondition: with a non-empty pool, the unrestricted candidates used
    // as the fallback below are never empty.
    if (pool.empty()) return context.Fault("the catalog has no skin that the drop table of " + chestId + " can draw");

    CloudScriptContext::Player caller = context.Caller();
    // Two outcomes stop the script here: an error from the account, and a plain false when no
    // chest is held, which is answered as a refusal.
    auto taken = ChestStacks::TakeOne(caller.Account, chestId);
    if (!taken) return taken.Error();
    if (!taken.Value()) return context.Refuse(ScriptResultCode::PlayerDontHaveChestButAttemptedToOpen);

    std::set<std::string> owned;
    for (const ItemInstance& held : caller.Account.GetInventory()) {
        if (held.ItemClass == "WeaponSkin") owned.insert(held.ItemId);
    }
    // Only the first tutorial chest is special: the flag cannot buy new skins twice.
    const bool onlyNew = tutorialChest && !caller.Records.ClaimedAt(kTutorialChestClaim);
    // Recorded before the draws. If one of them fails, the returned error rolls the claim back
    // together with the chest taken.
    if (onlyNew) caller.Records.Claim(kTutorialChestClaim);

    json unlocked = json::array();
    for (int32_t i = 0; i < table->second.Items; ++i) {
        auto candidates = Candidates(pool, owned, onlyNew);
        // When nothing new is left, the draw falls back to the whole pool. With a pool of two
        // skins, none owned, and three items to draw, a first tutorial chest grants both skins and
        // then draws a duplicate.
        if (candidates.empty()) candidates = Candidates(pool, owned, false);
        // The reference stays valid after candidates is gone, because it refers to a skin inside
        // pool.
        const Skin& skin = Draw(candidates, table->second, context.Random());
        const bool duplicate = owned.count(skin.itemId) > 0;
        if (duplicate) {
            const auto amount = drops.CompensationAmounts.find(skin.rarity);
            // A rarity with no positive amount pays nothing, but the skin is still reported as a
            // duplicate.
            if (amount != drops.CompensationAmounts.end() && amount->second > 0) {
                auto paid = caller.Account.AddVirtualCurrency(drops.CompensationCurrency, amount->second);
                if (!paid) return paid.Error();
            }
        } else {
            // Skins are granted without a use count, unlike chests, whose remaining uses are their
            // number.
            auto granted = caller.Account.GrantItem({skin.itemId, "WeaponSkin", {}, {}, std::nullopt});
            if (!granted) return granted.Error();
            // Without this, a second draw of the same skin from this chest would grant it again
            // instead of paying compensation.
            owned.insert(skin.itemId);
        }
        unlocked.push_back({{"itemId", skin.itemId}, {"userHasSkin", duplicate}});
    }
    // Counted once per chest, however many items it held.
    MissionCounters::CountChestOpened(caller.Records);
    return unlocked;
}

BackendResult<json> ChestScripts::RequestRewardedFreeChest(CloudScriptContext& context) {
    const BackendContent::CurrencyRule* spinTicket = context.Rules().FindCurrency("ST");
    // The free chest follows the recharge time of "ST", so changing that currency rule also
    // changes this wait. If "ST" is missing or does not recharge, the wait is 24 hours.
    const std::chrono::seconds period = spinTicket && spinTicket->Recharges()
                                            ? std::chrono::seconds(spinTicket->RechargeSeconds)
                                            : kDefaultDailyChestPeriod;
    CloudScriptContext::Player caller = context.Caller();
    const auto last = caller.Records.ClaimedAt(kRewardedFreeChestClaim);
    // The wait ends exactly at last + period: with 86400 seconds, a claim at noon allows the next
    // one at noon the following day, but not a second earlier. Too early is a normal answer, not a
    // refusal.
    if (last && context.Now() < *last + period) return json(false);
    if (auto granted = caller.Account.AddVirtualCurrency("RC", 1); !granted) return granted.Error();
    // Claimed only after the grant succeeded; this time starts the next wait.
    caller.Records.Claim(kRewardedFreeChestClaim);
    return json(true);
}

}  // namespace platform::backend

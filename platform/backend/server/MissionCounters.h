#pragma once
// What the missions the server can see count, kept per account in the event counters of
// ScriptRecords: chest openings, weapon upgrades and store purchases as their requests succeed,
// and the kills and results of the matches the server accepted (fed by the match ledger and the
// bot matches it takes). The level mission reads the "Level" statistic instead. The social
// ladder's steps (a link opened, the share sheet) happen on the device alone: no count.
#include "platform/backend/server/AccountTransaction.h"
#include "platform/backend/server/BackendContent.h"
#include "platform/backend/server/ScriptContent.h"
#include "platform/backend/server/ScriptRecords.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform::backend {

class MissionCounters {
public:
    struct Kill {
        int32_t WeaponId = 0;  // 0: not known (a bot match reports none); it meets no weapon condition
        bool Headshot = false;
    };
    // One player's part of one finished match.
    struct MatchResult {
        std::string Mode;          // the mode type's name: "TDM", "FFA", "DEFUSE"; "AI" for a bot match
        bool PrivateRoom = false;  // a private room's match counts nothing
        bool Won = false;
        std::vector<Kill> Kills;   // the player's kills of other players
    };

    MissionCounters() = delete;

    // Called once per player and match, inside the transaction that accepts the match.
    static void RecordMatchResult(ScriptRecords& records, const MatchResult& match);
    // Called by each request that did the thing, in its own transaction.
    static void CountChestOpened(ScriptRecords& records);
    static void CountWeaponUpgrade(ScriptRecords& records);
    static void CountStorePurchase(ScriptRecords& records);

    // The mission's count in the units of its targets, over the account's whole history; none for
    // a mission the server cannot see.
    static std::optional<int64_t> Count(ScriptRecords& records, AccountTransaction& account,
                                        const BackendContent::Catalog& catalog, const ScriptContent::Mission& mission);
    // False for the level mission, whose targets are levels: every other count starts again from
    // where it stood when the mission was last paid.
    static bool CountsSincePayment(const ScriptContent::Mission& mission);
};

}  // namespace platform::backend

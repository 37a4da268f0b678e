/*
 * Turns what players do into named event counts and reads those counts back as mission progress.
 * The writers and Count share one naming scheme, a fixed event name or a prefix followed by a
 * weapon id or mode, so both sides must change together. A mission's conditions are applied when
 * the counts are read, not when they are stored, and the level mission bypasses the counters
 * altogether.
 */
#include "platform/backend/server/MissionCounters.h"

#include "platform/backend/server/CatalogReader.h"

#include <algorithm>
#include <functional>

namespace platform::backend {
namespace {

// These names are keys of counts already stored per account: after renaming one, its missions
// would no longer find the old counts.
constexpr const char* kChestOpened = "ChestOpened";
constexpr const char* kWeaponUpgraded = "WeaponUpgraded";
constexpr const char* kStorePurchase = "StorePurchase";
// Followed by the weapon id; a headshot counts under both.
constexpr const char* kKill = "Kill/";
constexpr const char* kHeadshot = "Headshot/";
// Followed by the mode's name.
constexpr const char* kPlayed = "Played/";
constexpr const char* kWon = "Won/";
// A bot match counts as team deathmatch for a mission of that mode.
constexpr const char* kBotMode = "AI";

// The sum of the counters named prefix + a suffix that the test accepts.
int64_t Sum(const std::map<std::string, int64_t>& counts, const std::string& prefix,
            const std::function<bool(const std::string&)>& accepts) {
    int64_t sum = 0;
    // The map is sorted, so names with the same prefix stand together and the loop can stop at the
    // first other name. With "Kill/12" at 3 and "Kill/7" at 2, a test that accepts both gives 5.
    for (auto it = counts.lower_bound(prefix); it != counts.end() && it->first.starts_with(prefix); ++it) {
        if (accepts(it->first.substr(prefix.size()))) sum += it->second;
    }
    return sum;
}

bool IsWeaponOfType(const BackendContent::Catalog& catalog, const std::string& weaponId, const std::string& type) {
    const CatalogItem* item = CatalogReader::Find(catalog, weaponId);
    // An id the catalog does not hold is of no type, so its kills never meet a weapon type
    // condition.
    return item && item->ItemClass == "Weapon" && std::find(item->Tags.begin(), item->Tags.end(), type) != item->Tags.end();
}

int32_t Level(AccountTransaction& account) {
    for (const auto& statistic : account.GetStatistics()) {
        if (statistic.StatisticName == "Level") return statistic.Value;
    }
    // An account without the statistic stands at level 1.
    return 1;
}

}  // namespace

void MissionCounters::RecordMatchResult(ScriptRecords& records, const MatchResult& match) {
    if (match.PrivateRoom) return;
    records.CountEvent(kPlayed + match.Mode);
    if (match.Won) records.CountEvent(kWon + match.Mode);
    // Kills are gathered first so that an event name is written once per match: three kills with
    // weapon 12, one of them a headshot, add 3 to "Kill/12" and 1 to "Headshot/12".
    std::map<std::string, int64_t> kills;
    for (const Kill& kill : match.Kills) {
        const std::string weapon = std::to_string(kill.WeaponId);
        ++kills[kKill + weapon];
        if (kill.Headshot) ++kills[kHeadshot + weapon];
    }
    for (const auto& [event, count] : kills) records.CountEvent(event, count);
}

void MissionCounters::CountChestOpened(ScriptRecords& records) { records.CountEvent(kChestOpened); }

void MissionCounters::CountWeaponUpgrade(ScriptRecords& records) { records.CountEvent(kWeaponUpgraded); }

void MissionCounters::CountStorePurchase(ScriptRecords& records) { records.CountEvent(kStorePurchase); }

std::optional<int64_t> MissionCounters::Count(ScriptRecords& records, AccountTransaction& account,
                                              const BackendContent::Catalog& catalog,
                                              const ScriptContent::Mission& mission) {
    if (!mission.IsCounted()) return std::nullopt;
    const std::string& kind = mission.Kind;
    if (kind == "ReachLevelMainMission") return Level(account);
    const std::map<std::string, int64_t> counts = records.EventCounts();
    const auto single = [&](const char* event) {
        const auto it = counts.find(event);
        return it == counts.end() ? int64_t{0} : it->second;
    };
    if (kind == "OpenChestMainMission") return single(kChestOpened);
    if (kind == "UpgradeWeaponMainMission") return single(kWeaponUpgraded);
    if (kind == "MakePaymentMainMission") return single(kStorePurchase);
    if (kind == "KillEnemiesDailyMission" || kind == "KillEnemiesMainMission") {
        // One prefix is enough, since a headshot is stored under both; adding the two would count
        // it twice.
        return Sum(counts, mission.OnlyHeadshots ? kHeadshot : kKill, [&](const std::string& weapon) {
            if (!mission.WeaponType.empty() && !IsWeaponOfType(catalog, weapon, mission.WeaponType)) return false;
            if (mission.Weapons.empty()) return true;
            return std::any_of(mission.Weapons.begin(), mission.Weapons.end(),
                               [&](int32_t id) { return std::to_string(id) == weapon; });
        });
    }
    // ParseConditions sets no OnlyWins for the main mission, so the kind itself has to select the
    // won matches.
    const bool onlyWins = mission.OnlyWins || kind == "WinBattlesMainMission";
    return Sum(counts, onlyWins ? kWon : kPlayed, [&](const std::string& mode) {
        // With "Played/TDM" at 4 and "Played/AI" at 2, a TDM mission counts 6 and an FFA mission
        // takes neither.
        return mission.GameMode.empty() || mode == mission.GameMode || (mission.GameMode == "TDM" && mode == kBotMode);
    });
}

bool MissionCounters::CountsSincePayment(const ScriptContent::Mission& mission) {
    // A level is compared as it stands: were level 5 subtracted after a payment, a target of 6
    // would need level 11.
    return mission.Kind != "ReachLevelMainMission";
}

}  // namespace platform::backend

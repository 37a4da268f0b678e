/*
 * Keeps the server's cloud scripts in one constant table and looks them up by exact name. Find
 * walks the table and returns a pointer into it, which stays valid for the whole run, and All
 * exposes the same rows as a span. The caller has to read a row's flags before it calls Run.
 */
#include "platform/backend/server/CloudScriptRegistry.h"

#include "platform/backend/server/ChestScripts.h"
#include "platform/backend/server/MatchScripts.h"
#include "platform/backend/server/MissionScripts.h"
#include "platform/backend/server/PlayerDataScripts.h"
#include "platform/backend/server/WeaponScripts.h"

namespace platform::backend {
namespace {

using Reach = CloudScriptContext::Reach;

// A row with DeveloperOnly set has a null Run, so the flag must be tested before the call. The
// three rows with Reach::MatchResults make LocalBackend::ExecuteCloudScript ask for a match grant
// first.
constexpr CloudScriptRegistry::Entry kScripts[] = {
    {"RequestRewardCounts", &MatchScripts::RequestRewardCounts, Reach::Caller, false},
    {"RequestUpdatePlayerStatistics", &MatchScripts::RequestUpdatePlayerStatistics, Reach::MatchResults, false},
    {"RequestUpdateMatchRewardExperience", &MatchScripts::RequestUpdateMatchRewardExperience, Reach::MatchResults, false},
    {"RequestUpdateMatchRewardSoftCurrency", &MatchScripts::RequestUpdateMatchRewardSoftCurrency, Reach::MatchResults,
     false},
    {"RequestMultiplyReward", &MatchScripts::RequestMultiplyReward, Reach::Caller, false},
    {"RequestEquipSkin", &WeaponScripts::RequestEquipSkin, Reach::Caller, false},
    {"RequestUpgradeWeapon", &WeaponScripts::RequestUpgradeWeapon, Reach::Caller, false},
    {"RequestUnlockChest", &ChestScripts::RequestUnlockChest, Reach::Caller, false},
    {"RequestRewardedFreeChest", &ChestScripts::RequestRewardedFreeChest, Reach::Caller, false},
    {"RequestCollectMissionReward", &MissionScripts::RequestCollectMissionReward, Reach::Caller, false},
    {"RequestPlayfabData", &PlayerDataScripts::RequestPlayfabData, Reach::PlayerReads, false},
    {"RequestAllPlayfabData", &PlayerDataScripts::RequestAllPlayfabData, Reach::PlayerReads, false},
    {"RequestUpgradeLevel", nullptr, Reach::Caller, true},
    {"RequestAddCoinGold", nullptr, Reach::Caller, true},
    {"RequestResetUpgradeWeapons", nullptr, Reach::Caller, true},
};

}  // namespace

const CloudScriptRegistry::Entry* CloudScriptRegistry::Find(std::string_view name) {
    for (const Entry& entry : kScripts) {
        // Comparing a string_view with a C string compares the text, not the pointers.
        if (name == entry.Name) return &entry;
    }
    return nullptr;
}

std::span<const CloudScriptRegistry::Entry> CloudScriptRegistry::All() { return kScripts; }

}  // namespace platform::backend

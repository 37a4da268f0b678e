#pragma once
// What the cloud scripts read besides the catalog and the title data, from the backend's content
// folder: the level table ("level_table.json"), the chest drop tables with the duplicate
// compensation ("chest_drops.json") and the missions with their rewards ("mission_rewards.json").
// Each file is read and checked on first use and kept; a missing or malformed file is logged with
// its path and problem, answered as InternalServerError, and read again on the next request. Not
// thread-safe: the server's lock guards it.
#include "platform/backend/BackendResult.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace platform::backend {

class ScriptContent {
public:
    // One entry per level: the currencies paid on reaching level k are at k - 1; the experience
    // needed to leave level k is at k + 1.
    struct LevelTable {
        static constexpr int32_t kMaxLevel = 49;  // a player never goes past it
        std::vector<int32_t> HardCurrency;
        std::vector<int32_t> SoftCurrency;
        std::vector<int32_t> Experience;
    };
    struct ChestDrops {
        int32_t Items = 1;                                     // skins drawn per chest
        std::vector<std::pair<std::string, int32_t>> Weights;  // rarity tag to weight, in file order
    };
    struct DropTables {
        std::string CompensationCurrency;                    // paid for a skin already owned
        std::map<std::string, int32_t> CompensationAmounts;  // by rarity tag; a missing tag pays 0
        std::map<std::string, ChestDrops> Chests;            // by chest item id
    };
    struct MissionReward {
        std::string RewardId;  // a currency code or a chest item id
        std::vector<int32_t> RewardValues;  // by mission step
    };
    // A mission the game ships. A daily mission sits at one position of its day, which is the step
    // it is claimed at; a main mission is a ladder of steps claimed in order, started over after
    // its last step when it is repeatable. Every kind but the social ladder counts what the server
    // sees and has a target per step; the conditions narrow what its kind counts.
    struct Mission {
        std::string Id;
        std::string Kind;         // the game's mission class, e.g. "OpenChestMainMission"
        std::string Type;         // the type name the game sends: "Daily" or a main mission's
        int32_t Step = 0;         // daily: its position in its day
        int32_t Steps = 1;        // main: the ladder's length
        bool Repeatable = false;  // main
        std::vector<int32_t> Targets;  // the count each step needs (a daily mission's one); empty: unseen
        bool OnlyHeadshots = false;    // kills
        std::string WeaponType;        // kills: a weapon tag of the catalog; empty: any weapon
        std::vector<int32_t> Weapons;  // kills: one of these weapon ids; empty: any weapon
        std::string GameMode;          // matches: the mode played; empty: any
        bool OnlyWins = false;         // matches
        bool IsDaily() const { return Type == "Daily"; }
        bool IsCounted() const { return !Targets.empty(); }
    };
    struct MissionStep {
        size_t MissionIndex = 0;  // into MissionTable::Missions
        int32_t Step = 0;
    };
    struct MissionTable {
        std::map<std::string, MissionReward> Rewards;  // by mission type name
        std::vector<Mission> Missions;
        // Every "MissionId" text a claim may carry (a mission's id or one of its step ids, "_" and
        // the step), with the mission and step it claims.
        std::map<std::string, MissionStep> Claims;
    };

    explicit ScriptContent(std::filesystem::path folder);

    BackendResult<std::shared_ptr<const LevelTable>> GetLevelTable();
    BackendResult<std::shared_ptr<const DropTables>> GetDropTables();
    BackendResult<std::shared_ptr<const MissionTable>> GetMissionTable();

private:
    template <class T, class Parse>
    BackendResult<std::shared_ptr<const T>> Load(std::shared_ptr<const T>& cache, const char* file, const char* what,
                                                 Parse parse);

    std::filesystem::path m_folder;
    std::shared_ptr<const LevelTable> m_levels;
    std::shared_ptr<const DropTables> m_drops;
    std::shared_ptr<const MissionTable> m_missions;
};

}  // namespace platform::backend

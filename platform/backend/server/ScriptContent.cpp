/*
 * Loads the level, chest drop and mission tables from JSON files and checks them before handing
 * them out. A getter passes its cache, file name and parser to Load, which returns the cached
 * table or reads the file; the parsers report a problem by throwing through Bad, and Load turns
 * that into a log line and a BackendError. A table is cached only after its parser returns, so the
 * scripts can rely on the rules checked here. In the mission table the rewards are parsed first,
 * because a mission is checked against its reward row.
 */
#include "platform/backend/server/ScriptContent.h"

#include "platform/engine/Assets.h"
#include "platform/engine/Log.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <initializer_list>
#include <limits>
#include <stdexcept>

namespace platform::backend {
namespace {

using nlohmann::json;

// The parsers' one exit for invalid content. It never returns, so the code after a failed check
// may rely on what was checked.
[[noreturn]] void Bad(const std::string& problem) { throw std::runtime_error(problem); }

// Both limits are included, and they have to fit int32 for the final cast to be exact. A number
// written with a fraction is refused, even 5.0.
int32_t Count(const json& j, const std::string& where, int64_t low, int64_t high) {
    if (!j.is_number_integer()) Bad(where + " must be a whole number");
    // A value above the int64 range would turn negative when read as signed, so unsigned numbers
    // are compared as unsigned first. The cast of high needs high to be 0 or more.
    if (j.is_number_unsigned() && j.get<uint64_t>() > static_cast<uint64_t>(high)) {
        Bad(where + " must be from " + std::to_string(low) + " to " + std::to_string(high));
    }
    const int64_t value = j.get<int64_t>();
    if (value < low || value > high) Bad(where + " must be from " + std::to_string(low) + " to " + std::to_string(high));
    return static_cast<int32_t>(value);
}

constexpr int64_t kIntMax = std::numeric_limits<int32_t>::max();

const json& Member(const json& j, const char* key, const std::string& where) {
    const auto it = j.find(key);
    if (it == j.end()) Bad(where + ": \"" + key + "\" is missing");
    return *it;
}

// The index goes into the message, so a bad third entry of SoftCurrency is reported as
// SoftCurrency[2]. An entry may be 0, but the array may not be empty: ParseMission relies on a
// reward row having at least one value.
std::vector<int32_t> Amounts(const json& j, const std::string& where) {
    if (!j.is_array() || j.empty()) Bad(where + " must be a non-empty array of whole numbers");
    std::vector<int32_t> out;
    for (size_t i = 0; i < j.size(); ++i) out.push_back(Count(j[i], where + "[" + std::to_string(i) + "]", 0, kIntMax));
    return out;
}

ScriptContent::LevelTable ParseLevels(const json& j) {
    if (!j.is_object()) Bad("the file must hold an object");
    ScriptContent::LevelTable table;
    table.HardCurrency = Amounts(Member(j, "HardCurrency", "top level"), "HardCurrency");
    table.SoftCurrency = Amounts(Member(j, "SoftCurrency", "top level"), "SoftCurrency");
    table.Experience = Amounts(Member(j, "Experience", "top level"), "Experience");
    const size_t levels = table.Experience.size();
    if (table.HardCurrency.size() != levels || table.SoftCurrency.size() != levels) {
        Bad("the three arrays must have one entry per level each");
    }
    // Leaving the last level but one reads the entry of the last level.
    if (levels < static_cast<size_t>(ScriptContent::LevelTable::kMaxLevel) + 1) {
        Bad("the table needs at least " + std::to_string(ScriptContent::LevelTable::kMaxLevel + 1) + " levels");
    }
    // The index is the level itself. Entries 0 and 1 are exempt and may be 0.
    for (size_t level = 2; level < levels; ++level) {
        if (table.Experience[level] <= 0) Bad("Experience[" + std::to_string(level) + "] must be above 0");
    }
    return table;
}

ScriptContent::DropTables ParseDrops(const json& j) {
    if (!j.is_object()) Bad("the file must hold an object");
    ScriptContent::DropTables tables;
    const json& compensation = Member(j, "DuplicateCompensation", "top level");
    if (!compensation.is_object()) Bad("\"DuplicateCompensation\" must be an object");
    const json& currency = Member(compensation, "Currency", "DuplicateCompensation");
    if (!currency.is_string() || currency.get<std::string>().empty()) Bad("DuplicateCompensation/Currency must be a code");
    tables.CompensationCurrency = currency.get<std::string>();
    const json& amounts = Member(compensation, "Amounts", "DuplicateCompensation");
    if (!amounts.is_object()) Bad("DuplicateCompensation/Amounts must be an object of rarity to amount");
    for (const auto& [rarity, amount] : amounts.items()) {
        tables.CompensationAmounts[rarity] = Count(amount, "DuplicateCompensation/Amounts/" + rarity, 0, kIntMax);
    }
    const json& chests = Member(j, "Chests", "top level");
    if (!chests.is_object() || chests.empty()) Bad("\"Chests\" must be an object of chest item id to drop table");
    for (const auto& [chestId, table] : chests.items()) {
        const std::string where = "Chests/" + chestId;
        if (!table.is_object()) Bad(where + " must be an object");
        ScriptContent::ChestDrops drops;
        drops.Items = Count(Member(table, "Items", where), where + "/Items", 1, 10);
        const json& weights = Member(table, "Rarities", where);
        if (!weights.is_object() || weights.empty()) Bad(where + "/Rarities must be an object of rarity to weight");
        // Summed in 64 bits: at the highest weight of 1000000, an int32 sum would overflow from
        // 2148 rarities on.
        int64_t total = 0;
        for (const auto& [rarity, weight] : weights.items()) {
            const int32_t w = Count(weight, where + "/Rarities/" + rarity, 0, 1000000);
            total += w;
            drops.Weights.emplace_back(rarity, w);
        }
        // No fixed sum is required: weights of 7 and 3 are accepted as well as 70 and 30, and a
        // single weight may be 0 while another is not.
        if (total == 0) Bad(where + "/Rarities: at least one weight must be above 0");
        tables.Chests[chestId] = std::move(drops);
    }
    return tables;
}

// The game's mission classes and the type each claims as.
struct MissionKind {
    const char* Kind;
    const char* Type;
};
// The type follows from the kind and then selects the reward row, so the content cannot pair a
// kind with another type. A new counted kind also needs its branch in MissionCounters::Count,
// whose last branch treats the kinds left over as matches played.
constexpr MissionKind kMissionKinds[] = {
    {"KillEnemiesDailyMission", "Daily"},   {"PlayGameModeDailyMission", "Daily"},
    {"KillEnemiesMainMission", "Weapon"},   {"WinBattlesMainMission", "Battle"},
    {"UpgradeWeaponMainMission", "Upgrade"}, {"OpenChestMainMission", "Chest"},
    {"ReachLevelMainMission", "Level"},     {"SocialMainMission", "Social"},
    {"MakePaymentMainMission", "Payment"},
};

// Claim ids are built from mission ids and read back in log lines: plain characters only.
std::string MissionIdText(const json& j, const std::string& where) {
    if (!j.is_string()) Bad(where + " must be a text");
    const std::string id = j.get<std::string>();
    // A claim is the id, "_" and the step, and ScriptArguments refuses texts above 128 bytes. With
    // 100 characters, the underscore and a step of up to 10 digits, a claim stays within 111.
    if (id.empty() || id.size() > 100) Bad(where + " must be 1 to 100 characters");
    for (const char c : id) {
        // isalnum is undefined for negative values other than EOF, which a plain char can hold for
        // bytes above 127; the cast prevents that.
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-' && c != '.') {
            Bad(where + " may hold letters, digits, '_', '-' and '.' only");
        }
    }
    return id;
}

void OnlyMembers(const json& j, std::initializer_list<const char*> allowed, const std::string& where) {
    for (const auto& [key, value] : j.items()) {
        // Without this check a misspelt "OnlyHeadshot" would be ignored and the mission would
        // count every kill.
        bool known = false;
        for (const char* name : allowed) known = known || key == name;
        if (!known) Bad(where + ": \"" + key + "\" is not a member of this kind of mission");
    }
}

bool Flag(const json& j, const char* key, const std::string& at) {
    const auto it = j.find(key);
    if (it == j.end()) return false;
    if (!it->is_boolean()) Bad(at + "/" + key + " must be true or false");
    return it->get<bool>();
}

// A member that must be one of the names given.
std::string Name(const json& j, const char* key, const std::string& at, std::initializer_list<const char*> names) {
    const auto it = j.find(key);
    // An absent member gives an empty text, which MissionCounters::Count reads as no condition.
    if (it == j.end()) return {};
    if (it->is_string()) {
        for (const char* name : names) {
            if (it->get<std::string>() == name) return name;
        }
    }
    // Reached for a text not in the list and for a value of another kind alike; Bad ends the
    // function, so no return is needed.
    std::string list;
    for (const char* name : names) list += std::string(list.empty() ? "" : ", ") + name;
    Bad(at + "/" + key + " must be one of " + list);
}

// The conditions a counted kind may carry, besides its target.
void ParseConditions(const json& j, ScriptContent::Mission& mission, const std::string& at) {
    // Only these three kinds carry conditions; for others the fields keep their defaults. The
    // member lists in ParseMission and these branches have to change together, or a condition is
    // refused or silently dropped.
    if (mission.Kind == "KillEnemiesDailyMission") {
        mission.OnlyHeadshots = Flag(j, "OnlyHeadshots", at);
        mission.WeaponType = Name(j, "WeaponType", at,
                                  {"Pistol", "Shotgun", "Submachine", "Rifle", "Machinegun", "SniperRifle", "Melee"});
    } else if (mission.Kind == "PlayGameModeDailyMission") {
        mission.OnlyWins = Flag(j, "OnlyWins", at);
        mission.GameMode = Name(j, "GameMode", at, {"TDM", "FFA", "DEFUSE"});
    } else if (mission.Kind == "KillEnemiesMainMission") {
        if (const auto weapons = j.find("Weapons"); weapons != j.end()) {
            if (!weapons->is_array() || weapons->empty()) Bad(at + "/Weapons must be a non-empty array of weapon ids");
            for (size_t k = 0; k < weapons->size(); ++k) {
                // Ids start at 1 because 0 marks an unknown weapon, which must not match a list.
                mission.Weapons.push_back(Count((*weapons)[k], at + "/Weapons[" + std::to_string(k) + "]", 1, kIntMax));
            }
        }
    }
}

// The order matters: the kind gives the type, the type gives the reward row, and the row's length
// bounds the steps. Step ids go back through stepIds, which stays empty when the mission names
// none, because they are needed only while the claims are built.
ScriptContent::Mission ParseMission(const json& j, const std::string& where,
                                    const std::map<std::string, ScriptContent::MissionReward>& rewards,
                                    std::vector<std::string>& stepIds) {
    if (!j.is_object()) Bad(where + " must be an object");
    ScriptContent::Mission mission;
    mission.Id = MissionIdText(Member(j, "Id", where), where + "/Id");
    const std::string at = "Missions/" + mission.Id;
    const json& kind = Member(j, "Kind", at);
    if (!kind.is_string()) Bad(at + "/Kind must be a text");
    mission.Kind = kind.get<std::string>();
    for (const MissionKind& known : kMissionKinds) {
        if (mission.Kind == known.Kind) mission.Type = known.Type;
    }
    if (mission.Type.empty()) Bad(at + "/Kind \"" + mission.Kind + "\" is not a mission kind");
    const auto row = rewards.find(mission.Type);
    if (row == rewards.end()) Bad(at + ": the reward table has no row \"" + mission.Type + "\"");
    const int64_t rowLength = static_cast<int64_t>(row->second.RewardValues.size());
    // A target of 0 would pay a claim on its own.
    const auto target = [&](const json& value, const std::string& name) { return Count(value, name, 1, kIntMax); };
    if (mission.IsDaily()) {
        if (mission.Kind == "KillEnemiesDailyMission") {
            OnlyMembers(j, {"Id", "Kind", "Step", "Target", "OnlyHeadshots", "WeaponType"}, at);
        } else {
            OnlyMembers(j, {"Id", "Kind", "Step", "Target", "OnlyWins", "GameMode"}, at);
        }
        // The step is an index into the reward row: with three values it is 0, 1 or 2. Amounts
        // refuses empty rows, so the upper limit is never below 0.
        mission.Step = Count(Member(j, "Step", at), at + "/Step", 0, rowLength - 1);
        mission.Targets.push_back(target(Member(j, "Target", at), at + "/Target"));
        ParseConditions(j, mission, at);
        // A daily mission has one fixed step and a single target, which the claim script reads as
        // Targets[0] whatever the step.
        return mission;
    }
    // This kind has no count, so its Targets stays empty and a "Targets" member in the file is
    // refused. The claim script reads Targets only when it has a count.
    const bool unseen = mission.Kind == "SocialMainMission";
    if (unseen) {
        OnlyMembers(j, {"Id", "Kind", "Steps", "Repeatable", "StepIds"}, at);
    } else if (mission.Kind == "KillEnemiesMainMission") {
        OnlyMembers(j, {"Id", "Kind", "Steps", "Repeatable", "StepIds", "Targets", "Weapons"}, at);
    } else {
        OnlyMembers(j, {"Id", "Kind", "Steps", "Repeatable", "StepIds", "Targets"}, at);
    }
    // This is a number of steps, not an index, so its limit is the row length itself: three values
    // allow 1 to 3 steps. A ladder may be shorter than its row.
    mission.Steps = Count(Member(j, "Steps", at), at + "/Steps", 1, rowLength);
    mission.Repeatable = Flag(j, "Repeatable", at);
    if (!unseen) {
        const json& targets = Member(j, "Targets", at);
        // The claim script indexes Targets by step, so a shorter array would be read past its end.
        if (!targets.is_array() || targets.size() != static_cast<size_t>(mission.Steps)) {
            Bad(at + "/Targets must hold one target per step");
        }
        for (size_t k = 0; k < targets.size(); ++k) {
            mission.Targets.push_back(target(targets[k], at + "/Targets[" + std::to_string(k) + "]"));
        }
        ParseConditions(j, mission, at);
    }
    if (const auto ids = j.find("StepIds"); ids != j.end()) {
        if (!ids->is_array() || ids->size() != static_cast<size_t>(mission.Steps)) {
            Bad(at + "/StepIds must hold one id per step");
        }
        for (size_t k = 0; k < ids->size(); ++k) {
            stepIds.push_back(MissionIdText((*ids)[k], at + "/StepIds[" + std::to_string(k) + "]"));
        }
    }
    return mission;
}

ScriptContent::MissionTable ParseMissions(const json& j) {
    if (!j.is_object()) Bad("the file must hold an object");
    OnlyMembers(j, {"Rewards", "Missions"}, "top level");
    ScriptContent::MissionTable table;
    const json& rewards = Member(j, "Rewards", "top level");
    if (!rewards.is_object() || rewards.empty()) Bad("\"Rewards\" must be an object of mission type to reward");
    for (const auto& [type, reward] : rewards.items()) {
        const std::string where = "Rewards/" + type;
        if (!reward.is_object()) Bad(where + " must be an object");
        const json& id = Member(reward, "RewardId", where);
        if (!id.is_string() || id.get<std::string>().empty()) Bad(where + "/RewardId must be a currency code or chest id");
        table.Rewards[type] = {id.get<std::string>(), Amounts(Member(reward, "RewardValues", where), where + "/RewardValues")};
    }
    const json& missions = Member(j, "Missions", "top level");
    if (!missions.is_array() || missions.empty()) Bad("\"Missions\" must be a non-empty array of missions");
    const auto addClaim = [&](const std::string& claim, size_t index, int32_t step) {
        // emplace leaves an existing entry alone and reports false, so a claim leads to exactly
        // one mission and step.
        if (!table.Claims.emplace(claim, ScriptContent::MissionStep{index, step}).second) {
            Bad("Missions: the claim \"" + claim + "\" belongs to two missions");
        }
    };
    // A pass appends one mission or throws, so i is also the mission's position in table.Missions,
    // which the claims store as their index.
    for (size_t i = 0; i < missions.size(); ++i) {
        std::vector<std::string> stepIds;
        ScriptContent::Mission mission =
            ParseMission(missions[i], "Missions[" + std::to_string(i) + "]", table.Rewards, stepIds);
        // Unique claims do not cover this: two daily missions "kills" at steps 0 and 1 would claim
        // as "kills_0" and "kills_1", yet share the payment record "Daily/kills".
        for (const auto& other : table.Missions) {
            if (other.Id == mission.Id) Bad("Missions: the id \"" + mission.Id + "\" is used twice");
        }
        if (mission.IsDaily()) {
            addClaim(mission.Id + "_" + std::to_string(mission.Step), i, mission.Step);
        } else {
            for (int32_t step = 0; step < mission.Steps; ++step) {
                addClaim(mission.Id + "_" + std::to_string(step), i, step);
                // A step can also be claimed under its own id: for a mission "pass" with the step
                // ids "a" and "b", step 1 answers to "pass_1" and "b_1". A step id equal to the
                // mission's would repeat the claim just added, and addClaim would refuse it.
                if (!stepIds.empty() && stepIds[static_cast<size_t>(step)] != mission.Id) {
                    addClaim(stepIds[static_cast<size_t>(step)] + "_" + std::to_string(step), i, step);
                }
            }
        }
        // The move empties the local mission, so it has to follow the last use of its id.
        table.Missions.push_back(std::move(mission));
    }
    return table;
}

}  // namespace

// Nothing is read here; a missing folder or a bad table shows at the first request for it.
ScriptContent::ScriptContent(std::filesystem::path folder) : m_folder(std::move(folder)) {}

template <class T, class Parse>
BackendResult<std::shared_ptr<const T>> ScriptContent::Load(std::shared_ptr<const T>& cache, const char* file,
                                                            const char* what, Parse parse) {
    // After a success the file is not read again, so an edit to it needs a new ScriptContent.
    // Callers share the one const table.
    if (cache) return cache;
    std::string problem;
    try {
        const engine::Assets folder(m_folder);
        // If reading or parsing throws, the assignment never happens: cache stays empty and the
        // next call tries the file again.
        cache = std::make_shared<const T>(parse(folder.ReadJson(file)));
        return cache;
    } catch (const engine::AssetError& e) {
        problem = e.Problem();
    } catch (const std::exception& e) {
        problem = engine::Assets::DescribeException(e);
    }
    engine::LogError("Backend " + std::string(what) + " file " + (m_folder / file).string() + ": " + problem);
    // The fault lies in the server's content, not in the request, hence InternalServerError and
    // not InvalidParams.
    return BackendError(BackendErrorCode::InternalServerError, "The " + std::string(what) + " is not available", problem);
}

// The three getters keep separate caches, so a broken file fails only the requests that need its
// table.
BackendResult<std::shared_ptr<const ScriptContent::LevelTable>> ScriptContent::GetLevelTable() {
    return Load(m_levels, "level_table.json", "level table", ParseLevels);
}

BackendResult<std::shared_ptr<const ScriptContent::DropTables>> ScriptContent::GetDropTables() {
    return Load(m_drops, "chest_drops.json", "chest drop table", ParseDrops);
}

BackendResult<std::shared_ptr<const ScriptContent::MissionTable>> ScriptContent::GetMissionTable() {
    return Load(m_missions, "mission_rewards.json", "mission table", ParseMissions);
}

}  // namespace platform::backend

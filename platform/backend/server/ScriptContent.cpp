#include "platform/backend/server/ScriptContent.h"

#include "platform/engine/Assets.h"
#include "platform/engine/Log.h"

#include <nlohmann/json.hpp>

#include <limits>
#include <stdexcept>

namespace platform::backend {
namespace {

using nlohmann::json;

[[noreturn]] void Bad(const std::string& problem) { throw std::runtime_error(problem); }

int32_t Count(const json& j, const std::string& where, int64_t low, int64_t high) {
    if (!j.is_number_integer()) Bad(where + " must be a whole number");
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
        int64_t total = 0;
        for (const auto& [rarity, weight] : weights.items()) {
            const int32_t w = Count(weight, where + "/Rarities/" + rarity, 0, 1000000);
            total += w;
            drops.Weights.emplace_back(rarity, w);
        }
        if (total == 0) Bad(where + "/Rarities: at least one weight must be above 0");
        tables.Chests[chestId] = std::move(drops);
    }
    return tables;
}

ScriptContent::MissionRewards ParseMissions(const json& j) {
    if (!j.is_object() || j.empty()) Bad("the file must hold an object of mission type to reward");
    ScriptContent::MissionRewards rewards;
    for (const auto& [type, reward] : j.items()) {
        if (!reward.is_object()) Bad(type + " must be an object");
        const json& id = Member(reward, "RewardId", type);
        if (!id.is_string() || id.get<std::string>().empty()) Bad(type + "/RewardId must be a currency code or chest id");
        rewards[type] = {id.get<std::string>(), Amounts(Member(reward, "RewardValues", type), type + "/RewardValues")};
    }
    return rewards;
}

}  // namespace

ScriptContent::ScriptContent(std::filesystem::path folder) : m_folder(std::move(folder)) {}

template <class T, class Parse>
BackendResult<std::shared_ptr<const T>> ScriptContent::Load(std::shared_ptr<const T>& cache, const char* file,
                                                            const char* what, Parse parse) {
    if (cache) return cache;
    std::string problem;
    try {
        const engine::Assets folder(m_folder);
        cache = std::make_shared<const T>(parse(folder.ReadJson(file)));
        return cache;
    } catch (const engine::AssetError& e) {
        problem = e.Problem();
    } catch (const std::exception& e) {
        problem = engine::Assets::DescribeException(e);
    }
    engine::LogError("Backend " + std::string(what) + " file " + (m_folder / file).string() + ": " + problem);
    return BackendError(BackendErrorCode::InternalServerError, "The " + std::string(what) + " is not available", problem);
}

BackendResult<std::shared_ptr<const ScriptContent::LevelTable>> ScriptContent::GetLevelTable() {
    return Load(m_levels, "level_table.json", "level table", ParseLevels);
}

BackendResult<std::shared_ptr<const ScriptContent::DropTables>> ScriptContent::GetDropTables() {
    return Load(m_drops, "chest_drops.json", "chest drop table", ParseDrops);
}

BackendResult<std::shared_ptr<const ScriptContent::MissionRewards>> ScriptContent::GetMissionRewards() {
    return Load(m_missions, "mission_rewards.json", "mission reward table", ParseMissions);
}

}  // namespace platform::backend

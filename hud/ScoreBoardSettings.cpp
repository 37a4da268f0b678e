/*
 * Reads the scoreboard's JSON asset into a default-built settings object and refuses an empty row
 * template or a row count outside 1 to 64, so a returned object has passed both checks.
 */
#include "hud/ScoreBoardSettings.h"

#include <exception>
#include <stdexcept>

#include "platform/engine/Assets.h"

ScoreBoardSettings ScoreBoardSettings::Load() {
    ScoreBoardSettings settings;
    const std::string prefix = std::string("Asset ") + kAsset + ": ";
    JsonHelper::FromAsset(kAsset, settings);
    if (settings.Template.empty()) throw std::runtime_error(prefix + "Template: expected the name of a row prefab");
    if (settings.MaxPlayerCount < 1 || settings.MaxPlayerCount > kMaxRows)
        throw std::runtime_error(prefix + "MaxPlayerCount: expected a count from 1 to " + std::to_string(kMaxRows));
    return settings;
}

/*
 * Picks loading-screen pictures by scene name from a list that Load reads out of JSON. Load gives
 * up on the whole asset at the first malformed entry, so a loaded list has at least one map and
 * each map at least one background. The getters still check for empty lists, since an object built
 * without Load starts with none. The background, minimap and map name getters also store their
 * answer in the matching Last field.
 */
#include "menu/LoadingPanelSpriteList.h"

#include <nlohmann/json.hpp>

#include "core/GameSettings.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/World.h"

// The list must not be empty, which both callers check first. Names are compared exactly, and the
// first of two entries with the same name wins. The reference points into LoadingMapPreviews and
// is valid only while that list stays unchanged.
const LoadingMapPreview& LoadingPanelSpriteList::Preview(std::string_view mapName) const {
    for (const LoadingMapPreview& preview : LoadingMapPreviews) {
        if (preview.MapName == mapName) return preview;
    }
    // The draw is used directly as an index, so this relies on Range leaving out its upper bound:
    // with 3 maps it has to give 0, 1 or 2.
    return LoadingMapPreviews[static_cast<size_t>(engine::World::Get().GetRandom().Range(0, static_cast<int32_t>(LoadingMapPreviews.size())))];
}

std::string LoadingPanelSpriteList::GetRandomSpriteImageOf(std::string_view mapName) {
    if (LoadingMapPreviews.empty()) return {};
    const LoadingMapPreview& preview = Preview(mapName);
    if (preview.MapSprites.empty()) return {};
    LastBackgroundSprite =
        preview.MapSprites[static_cast<size_t>(engine::World::Get().GetRandom().Range(0, static_cast<int32_t>(preview.MapSprites.size())))];
    return LastBackgroundSprite;
}

std::string LoadingPanelSpriteList::GetCurrentMinimap(std::string_view mapName) {
    if (LoadingMapPreviews.empty()) return {};
    // The result may be empty even for a known map, since the asset can leave the minimap out.
    LastMinimapSprite = Preview(mapName).MinimapSprite;
    return LastMinimapSprite;
}

std::string LoadingPanelSpriteList::GetMapName() {
    // Without a map being played, both the answer and the stored name become empty.
    LastMapName = GameSettings::PlayingMapName().value_or(std::string());
    return LastMapName;
}

// A fixed choice, the first background of the first map: it makes no random draw and changes none
// of the Last fields.
std::string LoadingPanelSpriteList::GetStaticSprite() const {
    if (LoadingMapPreviews.empty() || LoadingMapPreviews[0].MapSprites.empty()) return {};
    return LoadingMapPreviews[0].MapSprites[0];
}

std::optional<LoadingPanelSpriteList> LoadingPanelSpriteList::Load(const nlohmann::json& json, std::string_view file) {
    const std::string where = "Asset " + std::string(file) + ": ";
    const auto list = json.is_object() ? json.find("LoadingMapPreviews") : json.end();
    // The order of these tests matters: list is dereferenced only once it is known to have been
    // found in an object.
    if (!json.is_object() || list == json.end() || !list->is_array() || list->empty()) {
        engine::LogError(where + "LoadingMapPreviews: expected a list of at least one map");
        return std::nullopt;
    }
    LoadingPanelSpriteList out;
    for (size_t i = 0; i < list->size(); ++i) {
        const std::string field = "LoadingMapPreviews[" + std::to_string(i) + "]";
        const nlohmann::json& entry = (*list)[i];
        LoadingMapPreview preview;
        const auto name = entry.is_object() ? entry.find("MapName") : entry.end();
        if (!entry.is_object() || name == entry.end() || !name->is_string()) {
            engine::LogError(where + field + ".MapName: expected a scene name");
            return std::nullopt;
        }
        preview.MapName = name->get<std::string>();
        const auto sprites = entry.find("MapSprites");
        if (sprites == entry.end() || !sprites->is_array() || sprites->empty()) {
            engine::LogError(where + field + ".MapSprites: expected at least one background");
            return std::nullopt;
        }
        for (const auto& sprite : *sprites) {
            if (!sprite.is_string()) {
                engine::LogError(where + field + ".MapSprites: expected sprite names");
                return std::nullopt;
            }
            preview.MapSprites.push_back(sprite.get<std::string>());
        }
        // The only optional field. Leaving it out keeps the name empty, but a value that is
        // present and not a string, such as null, rejects the asset.
        if (const auto minimap = entry.find("MinimapSprite"); minimap != entry.end()) {
            if (!minimap->is_string()) {
                engine::LogError(where + field + ".MinimapSprite: expected a sprite name");
                return std::nullopt;
            }
            preview.MinimapSprite = minimap->get<std::string>();
        }
        out.LoadingMapPreviews.push_back(std::move(preview));
    }
    return out;
}

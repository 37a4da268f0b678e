#pragma once
// The map pictures of the loading screens: per map (a scene name) its backgrounds and minimap,
// and the last picks. At least one map, each with at least one background.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

struct LoadingMapPreview {
    std::string MapName;
    std::vector<std::string> MapSprites;  // sprite names
    std::string MinimapSprite;
};

class LoadingPanelSpriteList {
public:
    static constexpr const char* kAssetPath = "menu/LoadingPanelSpriteList.json";

    std::vector<LoadingMapPreview> LoadingMapPreviews;
    std::string LastBackgroundSprite;
    std::string LastMinimapSprite;
    std::string LastMapName;

    // A random background of the map of that name (of a random map when none has it).
    std::string GetRandomSpriteImageOf(std::string_view mapName);
    std::string GetCurrentMinimap(std::string_view mapName);
    // The map being played.
    std::string GetMapName();
    std::string GetStaticSprite() const;

    // Reads {"LoadingMapPreviews": [{"MapName", "MapSprites", "MinimapSprite"}]}; none, with an
    // error naming file and field, when a field is malformed, the list is empty or a map has no
    // background.
    static std::optional<LoadingPanelSpriteList> Load(const nlohmann::json& json, std::string_view file);

private:
    const LoadingMapPreview& Preview(std::string_view mapName) const;
};

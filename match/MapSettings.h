#pragma once
// One map of the catalogue: its scene, names, previews, minimap borders and room player limits.
//
// Authored as assets/mapsettings/<Name>.json; a mode's "Maps" names these files.
#include <cstdint>
#include <string>
#include <vector>

#include "core/JsonHelper.h"

class MapSettings {
public:
    static constexpr const char* kTypeName = "MapSettings";
    // The most players a room holds: the avatar pool and the scoreboard are this big.
    static constexpr int32_t kMaxRoomPlayers = 10;

    std::string MinimapSprite;
    float MiniMapZoomSize = 1.0f;
    float LeftWorldBorder = 0.0f;
    float RightWorldBorder = 0.0f;
    float UpWorldBorder = 0.0f;
    float DownWorldBorder = 0.0f;
    std::string Scene;  // the match scene's name; the room carries it as "C1"
    std::string Name;
    std::string Description;  // a localisation term
    int32_t DefaultLimit = 0;
    int32_t MaxLimit = 0;
    int32_t MinLimit = 0;
    std::vector<std::string> Previews;

    int32_t SelectedLimit() const { return _selectedLimit; }
    // In a team game (the selected mode) a step up or down from an even limit moves by two, so
    // rooms stay even; then clamped to MaxLimit and MinLimit.
    void SetSelectedLimit(int32_t value);
    void ResetSelectedLimit() { SetSelectedLimit(DefaultLimit); }
    // One of the previews at random; empty when there are none.
    std::string RandomPreview() const;
    // The next preview in order, starting with the second and wrapping; empty when there are none.
    std::string OrderedPreview();

    // Throws engine::AssetError naming the file and the field when a value cannot be played.
    void Validate(const std::string& file, bool teamGame) const;

    static auto JsonFields() {
        return JsonHelper::Fields(
            JsonHelper::Field("MinimapSprite", &MapSettings::MinimapSprite),
            JsonHelper::Field("MiniMapZoomSize", &MapSettings::MiniMapZoomSize),
            JsonHelper::Field("LeftWorldBorder", &MapSettings::LeftWorldBorder),
            JsonHelper::Field("RightWorldBorder", &MapSettings::RightWorldBorder),
            JsonHelper::Field("UpWorldBorder", &MapSettings::UpWorldBorder),
            JsonHelper::Field("DownWorldBorder", &MapSettings::DownWorldBorder),
            JsonHelper::Field("Scene", &MapSettings::Scene), JsonHelper::Field("Name", &MapSettings::Name),
            JsonHelper::Field("Description", &MapSettings::Description),
            JsonHelper::Field("DefaultLimit", &MapSettings::DefaultLimit),
            JsonHelper::Field("MaxLimit", &MapSettings::MaxLimit), JsonHelper::Field("MinLimit", &MapSettings::MinLimit),
            JsonHelper::Field("Previews", &MapSettings::Previews));
    }

private:
    int32_t _selectedLimit = 0;
    int32_t _previewIndex = 0;
};

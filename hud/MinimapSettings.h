#pragma once
// The minimap's authored look: sighting tick, marker sprites, tints and sizes, the clips a remote
// marker fades with, and the rectangle and border insets of each map sprite (the headless engine's
// sprites carry no size, so the map images' own measures are authored here). Read from
// assets/hud/MinimapSettings.json with the match scene.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "core/JsonHelper.h"

namespace media {
class AnimationClip;
}

// A clip as authored: its name and length in seconds.
struct MinimapClipAsset {
    std::string Name;
    float Length = 0.5f;
    static auto JsonFields() {
        return JsonHelper::Fields(JsonHelper::Field("Name", &MinimapClipAsset::Name),
                                  JsonHelper::Field("Length", &MinimapClipAsset::Length));
    }
};

// A map sprite's rectangle in pixels and its border insets (x left, y bottom, z right, w top).
struct MinimapSpriteRect {
    std::string Name;
    float Width = 0.0f;
    float Height = 0.0f;
    glm::vec4 Border{0.0f};
    static auto JsonFields() {
        return JsonHelper::Fields(JsonHelper::Field("Name", &MinimapSpriteRect::Name),
                                  JsonHelper::Field("Width", &MinimapSpriteRect::Width),
                                  JsonHelper::Field("Height", &MinimapSpriteRect::Height),
                                  JsonHelper::Field("Border", &MinimapSpriteRect::Border));
    }
};

class MinimapSettings {
public:
    static constexpr const char* kAsset = "hud/MinimapSettings.json";

    float ChangeSightTickTime = 1.0f;
    std::string LocalPlayerSprite;
    std::string MiniMapRemoteSprite;
    std::string KilledPlayerSprite;
    glm::vec4 BlueTeamColor{0.2f, 0.6f, 1.0f, 1.0f};
    glm::vec4 RedTeamColor{1.0f, 0.2f, 0.2f, 1.0f};
    glm::vec2 LocalPlayerScale{20.0f, 20.0f};
    glm::vec2 RemotePlayerScale{16.0f, 16.0f};
    MinimapClipAsset FadeInClip;
    MinimapClipAsset FadeOutClip;
    std::vector<MinimapSpriteRect> MapSprites;

    // Made from the authored clips by Load; shared by every marker.
    std::shared_ptr<media::AnimationClip> CharacterFadeIn;
    std::shared_ptr<media::AnimationClip> CharacterFadeOut;

    // The measures of a map sprite; none when it is not listed.
    const MinimapSpriteRect* FindSprite(const std::string& name) const;

    // The authored asset; throws std::runtime_error naming the file and the field that does not read.
    static MinimapSettings Load();
    // Throws std::runtime_error (prefixed with `prefix`) naming the first field that cannot be used.
    void Validate(const std::string& prefix) const;

    static auto JsonFields() {
        return JsonHelper::Fields(JsonHelper::Field("ChangeSightTickTime", &MinimapSettings::ChangeSightTickTime),
                                  JsonHelper::Field("LocalPlayerSprite", &MinimapSettings::LocalPlayerSprite),
                                  JsonHelper::Field("MiniMapRemoteSprite", &MinimapSettings::MiniMapRemoteSprite),
                                  JsonHelper::Field("KilledPlayerSprite", &MinimapSettings::KilledPlayerSprite),
                                  JsonHelper::Field("BlueTeamColor", &MinimapSettings::BlueTeamColor),
                                  JsonHelper::Field("RedTeamColor", &MinimapSettings::RedTeamColor),
                                  JsonHelper::Field("LocalPlayerScale", &MinimapSettings::LocalPlayerScale),
                                  JsonHelper::Field("RemotePlayerScale", &MinimapSettings::RemotePlayerScale),
                                  JsonHelper::Field("CharacterFadeIn", &MinimapSettings::FadeInClip),
                                  JsonHelper::Field("CharacterFadeOut", &MinimapSettings::FadeOutClip),
                                  JsonHelper::Field("MapSprites", &MinimapSettings::MapSprites));
    }
};

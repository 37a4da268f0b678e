#pragma once
// The scoreboard's authored values: the row template, how many rows are made, and the row
// backgrounds of the local player and of everybody else. Read from assets/hud/ScoreBoardSettings.json
// with the match scene.
#include <cstdint>
#include <string>

#include <glm/vec4.hpp>

#include "core/JsonHelper.h"

class ScoreBoardSettings {
public:
    static constexpr const char* kAsset = "hud/ScoreBoardSettings.json";
    // More rows than a room can ever hold is an authoring mistake.
    static constexpr int32_t kMaxRows = 64;

    // The prefab every row is made from; its root holds a ScoreBoardItem.
    std::string Template;
    int32_t MaxPlayerCount = 10;
    glm::vec4 LocalPlayerBackground{1.0f, 0.8f, 0.2f, 1.0f};
    glm::vec4 RemotePlayerBackground{0.1f, 0.1f, 0.1f, 0.8f};

    // The authored asset; throws std::runtime_error naming the file and the field that does not read.
    static ScoreBoardSettings Load();

    static auto JsonFields() {
        return JsonHelper::Fields(JsonHelper::Field("Template", &ScoreBoardSettings::Template),
                                  JsonHelper::Field("MaxPlayerCount", &ScoreBoardSettings::MaxPlayerCount),
                                  JsonHelper::Field("LocalPlayerBackground", &ScoreBoardSettings::LocalPlayerBackground),
                                  JsonHelper::Field("RemotePlayerBackground", &ScoreBoardSettings::RemotePlayerBackground));
    }
};

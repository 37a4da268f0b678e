#pragma once
// The look and pacing of the event and chat feeds; the chat window takes its team colours from it.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include <glm/vec4.hpp>

#include "core/GameEnums.h"
#include "core/JsonHelper.h"

class GameLogManagerSettings {
public:
    static constexpr const char* kAssetPath = "hud/GameLogManagerSettings.json";
    // Beyond this many lines in a pool an authored count is a typo.
    static constexpr int32_t kMaxPoolCount = 32;

    std::string LogTemplate;  // prefab of an event line (a LogItem)
    int32_t LogMaxCount = 4;
    float LogLifeTime = 7.0f;
    std::string ChatLogTemplate;  // prefab of a chat line (a ChatLogItem)
    int32_t ChatLogMaxCount = 4;
    float ChatLogLifeTime = 7.0f;
    int32_t MaxChatLogCharacter = 80;
    glm::vec4 BlueTeamColor{0.2f, 0.5f, 1.0f, 1.0f};
    glm::vec4 RedTeamColor{1.0f, 0.3f, 0.2f, 1.0f};
    glm::vec4 NonTeamColor{1.0f, 1.0f, 1.0f, 1.0f};

    // Red for Red, Blue for Blue, the no-team colour for anything else.
    const glm::vec4& NameColor(PlayerTeam team) const;

    // Reads and checks the asset. Throws std::runtime_error naming the file and the field.
    static std::shared_ptr<GameLogManagerSettings> Load();

    // The colour as eight upper-case hexadecimal digits, RRGGBBAA.
    static std::string ToHex(const glm::vec4& color);
    // The text without any "<" or ">", so it can carry no markup into a rich text.
    static std::string WithoutAngleBrackets(std::string text);
    // The first `count` characters (code points) of the text; the whole text when it is shorter.
    // The second value tells whether anything was cut.
    static std::pair<std::string, bool> FirstCharacters(const std::string& text, int32_t count);

    static auto JsonFields() {
        using S = GameLogManagerSettings;
        return JsonHelper::Fields(JsonHelper::Field("LogTemplate", &S::LogTemplate),
                                  JsonHelper::Field("LogMaxCount", &S::LogMaxCount),
                                  JsonHelper::Field("LogLifeTime", &S::LogLifeTime),
                                  JsonHelper::Field("ChatLogTemplate", &S::ChatLogTemplate),
                                  JsonHelper::Field("ChatLogMaxCount", &S::ChatLogMaxCount),
                                  JsonHelper::Field("ChatLogLifeTime", &S::ChatLogLifeTime),
                                  JsonHelper::Field("MaxChatLogCharacter", &S::MaxChatLogCharacter),
                                  JsonHelper::Field("BlueTeamColor", &S::BlueTeamColor),
                                  JsonHelper::Field("RedTeamColor", &S::RedTeamColor),
                                  JsonHelper::Field("NonTeamColor", &S::NonTeamColor));
    }
};

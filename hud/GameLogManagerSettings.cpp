/*
 * Loads the feed settings from their JSON asset and refuses values the feeds could not work with,
 * and provides the colour and text helpers that go with them. Load parses first and then checks
 * field by field, throwing at the first bad one, so a caller gets either a fully checked object or
 * an exception. The errors it raises pass through AssetError, which puts the asset path in front.
 */
#include "hud/GameLogManagerSettings.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>

#include "platform/engine/Assets.h"

namespace {

std::runtime_error AssetError(const std::string& what) {
    return std::runtime_error(std::string("Asset ") + GameLogManagerSettings::kAssetPath + ": " + what);
}

// Both limits are allowed values.
void CheckCount(const char* field, int32_t count, int32_t least, int32_t most) {
    if (count < least || count > most)
        throw AssetError(std::string(field) + ": expected a count from " + std::to_string(least) + " to " +
                         std::to_string(most));
}

void CheckLifeTime(const char* field, float seconds) {
    // The finite test is needed beside the comparison, because NaN < 0 is false and would pass.
    if (!std::isfinite(seconds) || seconds < 0.0f) throw AssetError(std::string(field) + ": expected seconds of 0 or more");
}

// Components outside 0 to 1 are accepted here; ToHex clamps them when it converts.
void CheckColor(const char* field, const glm::vec4& color) {
    for (int i = 0; i < 4; ++i) {
        if (!std::isfinite(color[i])) throw AssetError(std::string(field) + ": expected finite components");
    }
}

}  // namespace

const glm::vec4& GameLogManagerSettings::NameColor(PlayerTeam team) const {
    switch (team) {
        case PlayerTeam::RedTeam: return RedTeamColor;
        case PlayerTeam::BlueTeam: return BlueTeamColor;
        default: return NonTeamColor;
    }
}

std::shared_ptr<GameLogManagerSettings> GameLogManagerSettings::Load() {
    auto settings = std::make_shared<GameLogManagerSettings>();
    try {
        JsonHelper::FromJson(engine::Assets::Current()->ReadJson(kAssetPath), *settings);
    } catch (const std::exception& e) {
        // Read and parse failures are rethrown as the same exception type as the checks below,
        // with the asset named.
        throw AssetError(e.what());
    }
    const GameLogManagerSettings& s = *settings;
    if (s.LogTemplate.empty()) throw AssetError("LogTemplate: expected the name of a line template");
    if (s.ChatLogTemplate.empty()) throw AssetError("ChatLogTemplate: expected the name of a line template");
    // At least one line is required, since GameLogManager indexes slot 0 of its pool without
    // checking for an empty one.
    CheckCount("LogMaxCount", s.LogMaxCount, 1, kMaxPoolCount);
    CheckCount("ChatLogMaxCount", s.ChatLogMaxCount, 1, kMaxPoolCount);
    CheckCount("MaxChatLogCharacter", s.MaxChatLogCharacter, 1, 300);
    CheckLifeTime("LogLifeTime", s.LogLifeTime);
    CheckLifeTime("ChatLogLifeTime", s.ChatLogLifeTime);
    CheckColor("BlueTeamColor", s.BlueTeamColor);
    CheckColor("RedTeamColor", s.RedTeamColor);
    CheckColor("NonTeamColor", s.NonTeamColor);
    return settings;
}

std::string GameLogManagerSettings::ToHex(const glm::vec4& color) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out(8, '0');
    for (int i = 0; i < 4; ++i) {
        // Non-finite components become 0 before rounding. The default blue (0.2, 0.5, 1, 1) gives
        // 51, 128, 255, 255 and so "3380FFFF"; 127.5 rounds up to 128.
        const float c = std::isfinite(color[i]) ? std::clamp(color[i], 0.0f, 1.0f) : 0.0f;
        const int byte = static_cast<int>(std::lround(c * 255.0f));
        out[static_cast<size_t>(2 * i)] = kDigits[(byte >> 4) & 0xF];
        out[static_cast<size_t>(2 * i + 1)] = kDigits[byte & 0xF];
    }
    return out;
}

std::string GameLogManagerSettings::WithoutAngleBrackets(std::string text) {
    std::erase_if(text, [](char c) { return c == '<' || c == '>'; });
    return text;
}

std::pair<std::string, bool> GameLogManagerSettings::FirstCharacters(const std::string& text, int32_t count) {
    int32_t seen = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // In UTF-8 the bytes of the form 10xxxxxx continue a character, so only lead bytes are
        // counted. For "añb" and a count of 2, the ñ takes two bytes, the b is the third lead
        // byte, and the cut falls before it, after three bytes. Cutting at a lead byte never
        // splits a character.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;  // inside a character
        // Tested before counting, so a text of exactly `count` characters runs to the end and is
        // reported as uncut.
        if (seen == count) return {text.substr(0, i), true};
        ++seen;
    }
    return {text, false};
}

/*
 * Reads stored profile text through JsonHelper and hands the caller default statistics instead of
 * a failure when there is nothing usable.
 */
#include "backend/ProfileData.h"

#include <optional>

#include "platform/engine/Log.h"

ProfileData DeserializeProfileData(std::string_view text) {
    if (text.empty()) return ProfileData{};
    std::optional<ProfileData> read = JsonHelper::Deserialize<ProfileData>(text);
    if (!read) {
        engine::LogError("ProfileData does not read as a profile; an empty profile is used");
        return ProfileData{};
    }
    return *std::move(read);
}

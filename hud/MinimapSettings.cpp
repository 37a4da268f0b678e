/*
 * Reads the asset, checks it and only then builds what the markers use. Load fills a settings
 * object from JSON, passes it through Validate, and turns the two authored clip descriptions into
 * shared AnimationClip objects. A settings object that did not come through Load has no such
 * clips. FindSprite then serves lookups from the loaded list.
 */
#include "hud/MinimapSettings.h"

#include <cmath>
#include <exception>
#include <stdexcept>

#include "platform/engine/Assets.h"
#include "platform/media/AnimationClip.h"

namespace {

bool Finite(const glm::vec2& v) { return std::isfinite(v.x) && std::isfinite(v.y); }
bool Finite(const glm::vec4& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w); }

}  // namespace

// Exact, case-sensitive match; of two entries with the same name the first listed is used. The
// pointer refers into MapSprites, so it lasts only until that list changes or the settings object
// goes.
const MinimapSpriteRect* MinimapSettings::FindSprite(const std::string& name) const {
    for (const MinimapSpriteRect& sprite : MapSprites) {
        if (sprite.Name == name) return &sprite;
    }
    return nullptr;
}

void MinimapSettings::Validate(const std::string& prefix) const {
    // Throws, so the first failing field ends the check. With Load's prefix a message reads "Asset
    // hud/MinimapSettings.json: CharacterFadeIn.Length: expected seconds above 0", using the JSON
    // name rather than the member's.
    const auto fail = [&](const std::string& field, const char* what) {
        throw std::runtime_error(prefix + field + ": " + what);
    };
    // A pass at least every frame would flood the room; an endless wait never reports.
    if (!std::isfinite(ChangeSightTickTime) || ChangeSightTickTime <= 0.0f)
        fail("ChangeSightTickTime", "expected a number of seconds above 0");
    if (!Finite(BlueTeamColor)) fail("BlueTeamColor", "expected a colour of finite numbers");
    if (!Finite(RedTeamColor)) fail("RedTeamColor", "expected a colour of finite numbers");
    if (!Finite(LocalPlayerScale) || LocalPlayerScale.x < 0.0f || LocalPlayerScale.y < 0.0f)
        fail("LocalPlayerScale", "expected a size of finite numbers from 0");
    if (!Finite(RemotePlayerScale) || RemotePlayerScale.x < 0.0f || RemotePlayerScale.y < 0.0f)
        fail("RemotePlayerScale", "expected a size of finite numbers from 0");
    if (!std::isfinite(FadeInClip.Length) || FadeInClip.Length <= 0.0f) fail("CharacterFadeIn.Length", "expected seconds above 0");
    if (!std::isfinite(FadeOutClip.Length) || FadeOutClip.Length <= 0.0f)
        fail("CharacterFadeOut.Length", "expected seconds above 0");
    for (size_t i = 0; i < MapSprites.size(); ++i) {
        const MinimapSpriteRect& sprite = MapSprites[i];
        const std::string field = "MapSprites[" + std::to_string(i) + "]";
        if (sprite.Name.empty()) fail(field + ".Name", "expected a sprite name");
        if (!std::isfinite(sprite.Width) || sprite.Width <= 0.0f) fail(field + ".Width", "expected pixels above 0");
        if (!std::isfinite(sprite.Height) || sprite.Height <= 0.0f) fail(field + ".Height", "expected pixels above 0");
        const glm::vec4& b = sprite.Border;
        // Opposite insets must sum to less than the side: at Width 100, left 40 with right 59
        // passes, while 40 with 60 leaves nothing and is refused.
        if (!Finite(b) || b.x < 0.0f || b.y < 0.0f || b.z < 0.0f || b.w < 0.0f || b.x + b.z >= sprite.Width ||
            b.y + b.w >= sprite.Height)
            fail(field + ".Border", "expected insets from 0 that leave some of the sprite");
    }
}

MinimapSettings MinimapSettings::Load() {
    MinimapSettings settings;
    const std::string prefix = std::string("Asset ") + kAsset + ": ";
    JsonHelper::FromAsset(kAsset, settings);
    // Checked before the clips are made, so no AnimationClip gets a length that is zero, negative
    // or not finite.
    settings.Validate(prefix);
    settings.CharacterFadeIn = std::make_shared<media::AnimationClip>(settings.FadeInClip.Name, settings.FadeInClip.Length);
    settings.CharacterFadeOut = std::make_shared<media::AnimationClip>(settings.FadeOutClip.Name, settings.FadeOutClip.Length);
    return settings;
}

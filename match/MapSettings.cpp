/*
 * Keeps a map's chosen player limit within its bounds, hands out preview names and rejects map
 * data that cannot be played. The selected limit and the preview index persist between calls, so a
 * result can depend on the call before it.
 */
#include "match/MapSettings.h"

#include "match/GameModeBase.h"
#include "match/GameModeSettings.h"
#include "platform/engine/Assets.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"

namespace {

// False when the settings are not loaded or no mode is selected; a limit is then only clamped, not
// adjusted.
bool SelectedModeIsTeamGame() {
    if (!Settings<GameModeSettings>::IsLoaded()) return false;
    const std::shared_ptr<GameModeBase>& mode = Settings<GameModeSettings>::Instance().SelectedGameMode;
    return mode && mode->IsTeamGame;
}

}  // namespace

void MapSettings::SetSelectedLimit(int32_t value) {
    // The old limit must be read before it is overwritten, because the direction of the step
    // decides the rounding: from 4, asking for 5 gives 6 and asking for 3 gives 2.
    const int32_t previous = _selectedLimit;
    _selectedLimit = value;
    if (SelectedModeIsTeamGame()) _selectedLimit = value > previous ? value + 1 : value - value % 2;
    if (_selectedLimit > MaxLimit) _selectedLimit = MaxLimit;
    if (_selectedLimit < MinLimit) _selectedLimit = MinLimit;
}

std::string MapSettings::RandomPreview() const {
    if (Previews.empty()) return "";
    return Previews[static_cast<size_t>(engine::Random::Current()->Range(0, static_cast<int32_t>(Previews.size())))];
}

std::string MapSettings::OrderedPreview() {
    if (Previews.empty()) return "";
    // The index advances before it is read, so three previews come out as 1, 2, 0, and a single
    // one repeats.
    _previewIndex = _previewIndex + 1 >= static_cast<int32_t>(Previews.size()) ? 0 : _previewIndex + 1;
    engine::Log("Preview index : " + std::to_string(_previewIndex));
    return Previews[static_cast<size_t>(_previewIndex)];
}

void MapSettings::Validate(const std::string& file, bool teamGame) const {
    const auto fail = [&file](const std::string& field, const std::string& problem) {
        throw engine::AssetError(file, field + ": " + problem);
    };
    if (Scene.empty()) fail("Scene", "expected a scene name");
    if (Name.empty()) fail("Name", "expected a display name");
    if (MinLimit < 2) fail("MinLimit", "expected at least 2");
    if (MaxLimit < MinLimit || MaxLimit > kMaxRoomPlayers)
        fail("MaxLimit", "expected MinLimit to " + std::to_string(kMaxRoomPlayers));
    if (DefaultLimit < MinLimit || DefaultLimit > MaxLimit) fail("DefaultLimit", "expected MinLimit to MaxLimit");
    if (teamGame) {
        if (MinLimit % 2 != 0) fail("MinLimit", "expected an even limit for a team mode");
        if (MaxLimit % 2 != 0) fail("MaxLimit", "expected an even limit for a team mode");
        if (DefaultLimit % 2 != 0) fail("DefaultLimit", "expected an even limit for a team mode");
    }
    // Written as a negated comparison so that NaN fails as well as equal borders.
    if (!(RightWorldBorder > LeftWorldBorder)) fail("RightWorldBorder", "expected a number above LeftWorldBorder");
    if (!(UpWorldBorder > DownWorldBorder)) fail("UpWorldBorder", "expected a number above DownWorldBorder");
    if (!(MiniMapZoomSize > 0.0f)) fail("MiniMapZoomSize", "expected a number above 0");
}

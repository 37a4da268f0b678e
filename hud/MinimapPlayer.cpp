/*
 * Decides whether one player's marker is shown, how it looks and where it stands. A remote marker
 * moves over the map, while the local player's stays put and the map is shifted and turned beneath
 * it. Visibility rests on SightList, the ids of those who currently see the player: ChangeSight
 * edits it and starts a fade on the manager. VisualizeWithSettings sets the visibility directly,
 * without a list entry. Init must come first, as it stores the handles and registers the events
 * that OnDestroy removes.
 */
#include "hud/MinimapPlayer.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <glm/gtc/quaternion.hpp>

#include "core/EventManager.h"
#include "core/Ruvelle_Library.h"
#include "core/Settings.h"
#include "core/events/EventPlayerDisconnect.h"
#include "core/events/EventPlayerJoinTeam.h"
#include "hud/MinimapManager.h"
#include "hud/MinimapSettings.h"
#include "match/EventPlayerKilled.h"
#include "match/GameModeSettings.h"
#include "match/PlayerStatManager.h"
#include "match/PlayerStats.h"
#include "network/GameNetworkManager.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/engine/World.h"
#include "platform/media/Animation.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

using Ruvelle::Ruvelle_Library;

namespace {

// Time from the start of the fade-out clip until the image is disabled; a clip running longer than
// this would be cut off.
constexpr float kFadeOutSeconds = 1.0f;

bool IsFreeForAll() { return Settings<GameModeSettings>::Instance().SelectedGameModeType() == GameModeTypes::FFA; }

PlayerTeam TeamOf(int32_t playerId) {
    const PlayerStats* record = PlayerStatManager::Instance()->TryFind(playerId);
    return record ? record->PlayerTeamValue() : PlayerTeam::None;
}

}  // namespace

void MinimapPlayer::Init(engine::Transform* transform, ui::RectTransform* rectTransform, ui::Image* image, int32_t playerID) {
    _transform = transform;
    _rectTransform = rectTransform;
    _image = image;
    PlayerID = playerID;
    m_type = MinimapObjectType::RemotePlayer;
    Listen();
}

void MinimapPlayer::Init(engine::Transform* transform, ui::RectTransform* rectTransform, ui::Image* image, int32_t playerID,
                         ui::RectTransform* parentRectTransform) {
    // The shared Init marks the marker as remote, so the type is corrected after it.
    Init(transform, rectTransform, image, playerID);
    m_type = MinimapObjectType::LocalPlayer;
    _parentPositionRectTransform = parentRectTransform;
    // The map image hangs under a holder that is turned. The marker goes beside that holder, under
    // its parent, so that neither the shift nor the turn of the map carries it along.
    engine::Transform* rotation = parentRectTransform->GetTransform()->Parent();
    _parentRotationRectTransform = rotation;
    GetTransform()->SetParent(rotation->Parent(), false);
    // Set after the change of parent, so that zero is measured in the new parent.
    rectTransform->SetAnchoredPosition(glm::vec2(0.0f));
}

void MinimapPlayer::SetAnimation(media::Animation* animation) { _animation = animation; }

media::Animation* MinimapPlayer::Animation() const { return _animation.Get(); }

void MinimapPlayer::Listen() {
    // A second Init must not register the handlers twice, since OnDestroy removes them once.
    if (m_listening) return;
    m_listening = true;
    EventManager::RegisterHandler<EventPlayerJoinTeam, &MinimapPlayer::OnPlayerJoinTeam>(this);
    EventManager::RegisterHandler<EventPlayerDisconnect, &MinimapPlayer::OnPlayerDisconnect>(this);
    EventManager::RegisterHandler<EventPlayerKilled, &MinimapPlayer::OnPlayerKilled>(this);
}

bool MinimapPlayer::IsTeammateShown() const {
    // In free-for-all nobody is a teammate, whatever team the records give.
    return !IsFreeForAll() &&
           static_cast<int32_t>(TeamOf(PlayerID)) == GameNetworkManager::Instance().LocalPlayerTeam();
}

void MinimapPlayer::ApplyTeamLook() {
    ui::Image* image = _image.Get();
    if (!image || !_minimapSettings) return;
    image->SetSpriteName(_minimapSettings->MiniMapRemoteSprite);
    const bool blue = TeamOf(PlayerID) == PlayerTeam::BlueTeam;
    // In free-for-all the other players are red even if their record says blue; the local player's
    // id is exempt.
    const bool otherInFreeForAll = IsFreeForAll() && PlayerID != GameNetworkManager::Instance().LocalPlayerID();
    image->SetColor(blue && !otherInFreeForAll ? _minimapSettings->BlueTeamColor : _minimapSettings->RedTeamColor);
}

void MinimapPlayer::VisualizeWithSettings(std::shared_ptr<const MinimapSettings> settings) {
    // Stored first because ApplyTeamLook returns early without settings.
    _minimapSettings = std::move(settings);
    ApplyTeamLook();
    SetVisibility(IsTeammateShown());
}

void MinimapPlayer::UpdateSprite(bool isDead) {
    // _isSpriteDirty means that the dead look is on. A repeated event stops here, so it neither
    // empties SightList nor restarts a fade.
    if (isDead == _isSpriteDirty) return;
    _isSpriteDirty = isDead;
    const int32_t local = GameNetworkManager::Instance().LocalPlayerID();
    if (isDead) {
        if (ui::Image* image = _image.Get()) {
            if (_minimapSettings) image->SetSpriteName(_minimapSettings->KilledPlayerSprite);
            image->SetColor(glm::vec4(1.0f));
        }
        // Emptied before ChangeSight, which would keep the marker up as long as one reporter
        // remained.
        SightList.clear();
        ChangeSight(false, local);
        return;
    }
    ApplyTeamLook();
    // For a teammate the local player's id enters SightList, so another player's withdrawn
    // sighting does not empty the list and hide him.
    ChangeSight(IsTeammateShown(), local);
}

// The marker stays while at least one reporter is left. If 3 and 5 see the player and 3 withdraws,
// the list is [5] and nothing fades; when 5 withdraws too, the fade-out starts.
void MinimapPlayer::ChangeSight(bool activation, int32_t sightPlayerID) {
    if (activation) {
        // One entry per reporter: a flood of reports from one player keeps one.
        if (std::find(SightList.begin(), SightList.end(), sightPlayerID) == SightList.end()) SightList.push_back(sightPlayerID);
        StartFade(true);
        return;
    }
    SightList.erase(std::remove(SightList.begin(), SightList.end(), sightPlayerID), SightList.end());
    if (!SightList.empty()) return;
    // Every client that does not see him says so each pass: a fade-out already under way, or a
    // marker already hidden, is left as it is, or the repeats would keep it on the map for ever.
    const bool fading = _fadeVisibility.Running();
    // A running fade-in does not count as hidden: it is replaced by a fade-out, even if the image
    // is not enabled yet.
    if (fading ? !m_fadeShows : !IsVisible()) return;
    StartFade(false);
}

void MinimapPlayer::StartFade(bool activation) {
    MinimapManager* manager = MinimapManager::Instance();
    // The previous fade has to stop, or an old fade-out still waiting would disable the image
    // after a new fade-in had shown it.
    manager->StopRoutine(_fadeVisibility);
    m_fadeShows = activation;
    // The routine belongs to the manager and can outlast the marker, so it is given a handle
    // instead of a bare pointer.
    _fadeVisibility = manager->StartRoutine(FadeAndChangeVisibility(engine::Ref<MinimapPlayer>(this), activation));
}

engine::Routine MinimapPlayer::FadeAndChangeVisibility(engine::Ref<MinimapPlayer> marker, bool activation) {
    co_await engine::WaitForEndOfFrame();
    MinimapPlayer* self = marker.Get();
    if (!self) co_return;
    media::Animation* animation = self->_animation.Get();
    if (activation) {
        // The image is enabled before the clip starts, whereas the fade-out disables it after its
        // clip has had its time.
        self->SetVisibility(true);
        if (animation) animation->Play(Ruvelle_Library::ANIM_FadeIn);
        co_return;
    }
    if (animation) animation->Play(Ruvelle_Library::ANIM_FadeOut);
    co_await engine::WaitForSeconds(kFadeOutSeconds);
    // The handle is resolved again because the marker may have gone during the wait; self from
    // above must not be used here.
    if (MinimapPlayer* still = marker.Get()) still->SetVisibility(false);
}

void MinimapPlayer::UpdateParentPosition() {
    const ui::Image* image = _image.Get();
    const engine::Transform* followed = _transform.Get();
    if (!image || !image->Enabled() || !followed) return;
    const glm::vec3 position = followed->Position();
    UpdateParentPosition(position.x, position.z);
}

void MinimapPlayer::UpdateParentPosition(float x, float z) {
    _imagePosition = MapPosition(x, z);
    // Shifting the map by the opposite of the player's place brings that place to the centre: a
    // player at (30, -10) puts the map at (-30, 10).
    if (ui::RectTransform* map = _parentPositionRectTransform.Get()) map->SetAnchoredPosition(-_imagePosition);
    engine::Transform* rotation = _parentRotationRectTransform.Get();
    const engine::Transform* followed = _transform.Get();
    if (!rotation || !followed) return;
    const float yaw = followed->EulerAngles().y;
    // World z runs across the map, so a player with yaw 0 looks along its width, and a quarter
    // turn makes that direction point up. With yaw 90 he looks along world x, down the map, and
    // the turn becomes 180 degrees.
    rotation->SetLocalRotation(glm::angleAxis(glm::radians(yaw + 90.0f), glm::vec3(0.0f, 0.0f, 1.0f)));
}

void MinimapPlayer::UpdatePosition() {
    const ui::Image* image = _image.Get();
    const engine::Transform* followed = _transform.Get();
    // A hidden marker is not moved, so ImagePosition keeps the last place until the image is
    // enabled again.
    if (!image || !image->Enabled() || !followed) return;
    const glm::vec3 position = followed->Position();
    UpdatePosition(position.x, position.z);
}

void MinimapPlayer::SetVisibility(bool activation) {
    if (ui::Image* image = _image.Get()) image->SetEnabled(activation);
}

bool MinimapPlayer::IsVisible() const {
    const ui::Image* image = _image.Get();
    return image && image->Enabled();
}

void MinimapPlayer::OnPlayerJoinTeam(EventPlayerJoinTeam& message) {
    const int32_t id = message.PlayerJoinTeamData().PlayerID();
    // A reporter who changes team loses his say. The search matters: a teammate's marker may be
    // visible with an empty SightList, and an unconditional ChangeSight(false, id) would fade it
    // out on anybody's join. The two handlers below rely on the same check.
    if (std::find(SightList.begin(), SightList.end(), id) != SightList.end()) ChangeSight(false, id);
}

void MinimapPlayer::OnPlayerDisconnect(EventPlayerDisconnect& message) {
    const int32_t id = message.PlayerDisconnectedData().PlayerActorId();
    if (std::find(SightList.begin(), SightList.end(), id) != SightList.end()) ChangeSight(false, id);
}

void MinimapPlayer::OnPlayerKilled(EventPlayerKilled& message) {
    // The victim matters here as a reporter; the dead look of his own marker comes from the
    // manager.
    const int32_t id = message.PlayerKillData().VictimID();
    if (std::find(SightList.begin(), SightList.end(), id) != SightList.end()) ChangeSight(false, id);
}

void MinimapPlayer::OnDestroy() {
    // Both the owner and the engine may call this, and destroying the object below can lead back
    // here, so the clean-up runs once.
    if (m_destroyed) return;
    m_destroyed = true;
    if (m_listening) {
        EventManager::UnregisterHandler<EventPlayerJoinTeam>(this, &MinimapPlayer::OnPlayerJoinTeam);
        EventManager::UnregisterHandler<EventPlayerDisconnect>(this, &MinimapPlayer::OnPlayerDisconnect);
        EventManager::UnregisterHandler<EventPlayerKilled>(this, &MinimapPlayer::OnPlayerKilled);
        m_listening = false;
    }
    // TryInstance, because the manager may be gone before its markers.
    if (MinimapManager* manager = MinimapManager::TryInstance()) {
        manager->StopRoutine(_fadeVisibility);
        // A newer marker of the same player keeps its entry.
        if (manager->RemotePlayer(PlayerID) == this) manager->RemoveMinimapPlayer(PlayerID);
    }
    engine::GameObject* object = GetGameObject();
    // When the engine is already removing the object, it must not be destroyed a second time.
    if (!object->IsDestroying()) engine::Destroy(object);
}

/*
 * Runs what the local player sees between death and respawn. A kill event with the local player as
 * victim opens the killer card and sends the follow camera to the killer; a suicide goes straight
 * to spectating, which cycles through living players. The respawn countdown runs separately in
 * Update once it has been activated. `_currentPlayerId` ties these together: it names the player
 * being shown and is the point from which the next one is chosen. The local spawn event ends all
 * of it by hiding the panels, stopping the pending switch and clearing the camera.
 */
#include "match/KillcamManager.h"

#include <cmath>

#include "backend/CatalogSkinData.h"
#include "backend/CatalogWeaponData.h"
#include "backend/PlayerBackendData.h"
#include "backend/PlayerWeaponData.h"
#include "combat/WeaponViewCamera.h"
#include "combat/WeaponsSettings.h"
#include "core/EventManager.h"
#include "core/GameEnums.h"
#include "core/events/EventPlayerSpawn.h"
#include "match/EventPlayerKilled.h"
#include "match/GameModeBase.h"
#include "match/GameModeSettings.h"
#include "match/InGameController.h"
#include "match/KillcamFollowCamera.h"
#include "match/PlayerStatManager.h"
#include "match/PlayerStats.h"
#include "match/RoomController.h"
#include "menu/FlagSettings.h"
#include "network/GameNetworkManager.h"
#include "network/PlayerNetwork.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/engine/World.h"
#include "platform/media/AudioMixerSnapshot.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace {

void SetText(const engine::Ref<ui::Text>& text, const std::string& value) {
    if (text) text->SetText(value);
}

void SetShown(const engine::Ref<engine::GameObject>& object, bool shown) {
    if (object) object->SetActive(shown);
}

// Null for an id that is not registered, so callers must be ready for a player without a
// transform.
engine::Transform* RegisteredTransform(int32_t playerId) {
    const auto& registry = GameNetworkManager::Instance().AllTransformList;
    const auto found = registry.find(playerId);
    return found == registry.end() ? nullptr : found->second.Get();
}

// Without loaded settings the match is treated as a team match.
bool FreeForAll() {
    return Settings<GameModeSettings>::IsLoaded() &&
           Settings<GameModeSettings>::Instance().SelectedGameModeType() == GameModeTypes::FFA;
}

}  // namespace

void KillcamManager::Awake() {
    InitSingleton(this, false);
    engine::World& world = GetGameObject()->GetWorld();
    // The preview camera sits far below the map, where nothing else is in its view.
    if (!_viewCameraTemplate.empty() && world.GetPrefabs().Has(_viewCameraTemplate)) {
        // The instantiation may yield nothing, and then there is no preview camera; uses of
        // `_viewCamera` check for that.
        if (engine::GameObject* made = world.Instantiate(_viewCameraTemplate, glm::vec3(-1000.0f, -1000.0f, -100.0f),
                                                         glm::quat(1.0f, 0.0f, 0.0f, 0.0f)))
            _viewCamera = made->GetComponent<WeaponViewCamera>();
    }
}

void KillcamManager::Start() {
    if (const GameModeBase* mode = InGameController::Instance()->CurrentGameMode()) {
        // One value serves as both the length of the countdown and the wait before spectating
        // begins.
        _spawnTime = static_cast<float>(mode->WaitBeforeRespawn());
        // Copied, so the mode's settings are not consulted again; a mode without any leaves the
        // present values in place.
        if (mode->KillCamSettings()) _settings = *mode->KillCamSettings();
    }
    if (Settings<WeaponsSettings>::IsLoaded())
        Settings<WeaponsSettings>::Instance().CurrentWeaponViewType = WeaponsSettings::TPWeaponViewTypes::Killcam;
    // The local player may enter without an avatar, so the view begins on a living player or, when
    // there is none, on the welcome camera.
    ChangeToNextPlayer(1);
}

// Paired with OnDisable: a disabled manager receives neither event, and each handler registered
// here has to be unregistered there.
void KillcamManager::OnEnable() {
    EventManager::RegisterHandler<EventPlayerKilled, &KillcamManager::OnPlayerKilled>(this);
    EventManager::RegisterHandler<EventPlayerSpawn, &KillcamManager::OnPlayerSpawn>(this);
}

void KillcamManager::OnDisable() {
    EventManager::UnregisterHandler<EventPlayerKilled>(this, &KillcamManager::OnPlayerKilled);
    EventManager::UnregisterHandler<EventPlayerSpawn>(this, &KillcamManager::OnPlayerSpawn);
    // Disabling in the middle of a killcam would otherwise leave its audio mix on.
    Mix(_normal, 0.1f);
}

void KillcamManager::Mix(const std::shared_ptr<media::AudioMixerSnapshot>& snapshot, float seconds) {
    if (snapshot) snapshot->TransitionTo(seconds);
}

// Every value other than the blue team gets the red colour, including a player without a team.
const glm::vec4& KillcamManager::TeamColor(int32_t team) const {
    return team == static_cast<int32_t>(PlayerTeam::BlueTeam) ? _blueTeamColor : _redTeamColor;
}

// ---- the killer card

void KillcamManager::OnPlayerKilled(EventPlayerKilled& message) {
    const PlayerKilldData kill = message.PlayerKillData();
    if (kill.VictimID() == GameNetworkManager::Instance().LocalPlayerID()) {
        // A suicide has no killer to show, so spectating starts at once.
        if (kill.KillerID() == kill.VictimID()) {
            ChangeToNextPlayer(1);
            return;
        }
        ShowKillCam(kill.KillerID(), kill.WeaponUniqueId());
    }
    // Moves on when the watched player dies while the spectator panel is up. After the local
    // player's own killcam this does not apply, because the current id is then the killer's and
    // not the victim's.
    if (kill.VictimID() == _currentPlayerId && _settings.WatchAfterSnapShoot && _controlPanel && _controlPanel->ActiveSelf())
        ChangeToNextPlayer(1);
}

// Fills the card, then starts the flight. A killer without a transform or record, or one already
// dead, cannot be followed, so both panels are hidden and the camera goes to the welcome view
// instead.
void KillcamManager::ShowKillCam(int32_t killerId, int64_t weaponUniqueId) {
    PlayerStatManager* records = PlayerStatManager::Instance();
    engine::Transform* killerTransform = RegisteredTransform(killerId);
    PlayerStats* killer = records->TryFind(killerId);
    if (!killerTransform || !killer || killer->IsDead()) {
        ResetCamera(true);
        return;
    }
    GameNetworkManager& network = GameNetworkManager::Instance();
    const int32_t localId = network.LocalPlayerID();
    // May be null; the counts that need it then show 0.
    PlayerStats* local = records->TryFind(localId);
    // Teams do not separate friend from enemy in free-for-all, so the killer is painted red
    // whatever team the record holds.
    const glm::vec4& enemy =
        FreeForAll() ? _redTeamColor : TeamColor(static_cast<int32_t>(killer->PlayerTeamValue()));
    for (const auto& image : _enemyTeamBackgrounds)
        if (image) image->SetColor(enemy);
    for (const auto& image : _myTeamBackgrounds)
        if (image) image->SetColor(TeamColor(network.LocalPlayerTeam()));
    SetShown(_parent, true);
    // Has to come before the SetTarget below, which uses the mode for the flight's offset and
    // sound.
    if (KillcamFollowCamera* camera = _killCamFollowCamera.Get()) camera->ChangeSnapShotMode(true);
    Mix(_killCam, 3.0f);

    for (const auto& text : _killerDisplayNames) SetText(text, killer->Name);
    const auto& backend = killer->BackendData();
    if (_killerFlag && backend && Settings<FlagSettings>::IsLoaded())
        _killerFlag->SetSpriteName(Settings<FlagSettings>::Instance().GetCountryFlag(backend->CountryCode()));
    SetText(_yourKillCountToKiller, std::to_string(killer->GetIndividualKillCount(localId)));
    SetText(_killerKillCountToYou, std::to_string(local ? local->GetIndividualKillCount(killerId) : 0));
    SetText(_killerLevel, std::to_string(backend ? backend->Level() : 0));
    SetText(_killerTotalKill, std::to_string(backend ? backend->TotalKillCount() : 0));

    if (const auto weapon = PlayerService::Data::PlayerWeaponData::Find(weaponUniqueId)) {
        if (WeaponViewCamera* view = _viewCamera.Get()) view->ShowOneFrame(weapon->WeaponId(), weapon->SkinId());
        SetText(_weaponLevel, weapon->LevelView());
        SetText(_weaponName, weapon->CatalogWeapon() ? weapon->CatalogWeapon()->DisplayName : std::string());
        // No skin, or one with index 0, clears the skin name so that the previous killer's does
        // not remain.
        const auto& skin = weapon->CatalogSkin();
        // No rarity colours are authored yet: the text keeps its own colour.
        SetText(_weaponSkinName, skin && skin->SkinIndex != 0 ? skin->DisplayName : std::string());
    }

    if (_settings.WatchAfterSnapShoot) {
        // A wait left from an earlier death would otherwise run out during this killcam and cut it
        // short.
        StopRoutine(_watchPlayer);
        _watchPlayer = StartRoutine(WatchPlayer());
    }
    _targetTransform = killerTransform;
    // Spectating later continues from the killer in the list of living players.
    _currentPlayerId = killerId;
    if (KillcamFollowCamera* camera = _killCamFollowCamera.Get()) {
        const PlayerNetwork* avatar = network.LocalPlayer();
        const engine::Transform* eyes = avatar ? avatar->PlayerMainCameraTransform() : nullptr;
        // The flight starts at the local player's eyes. Without an avatar or its camera, it starts
        // from wherever the camera already is.
        if (eyes) {
            camera->SetTarget(killerTransform, eyes->Position(), eyes->Rotation());
        } else {
            camera->SetTarget(killerTransform);
        }
    }
    SetText(_damageTaken, std::to_string(local ? local->GetSavedDamage(killerId) : 0));
    SetText(_damageGiven, std::to_string(killer->GetSavedDamage(localId)));
}

// Waits out the respawn time, closes the card and hands over to spectating. ClearAll switches the
// camera object off, and the SetTarget reached through ChangeToNextPlayer switches it on again. A
// local spawn during the wait stops this routine.
engine::Routine KillcamManager::WatchPlayer() {
    co_await engine::WaitForSeconds(_spawnTime);
    SetShown(_parent, false);
    if (KillcamFollowCamera* camera = _killCamFollowCamera.Get()) {
        camera->ClearAll();
        camera->ChangeSnapShotMode(false);
    }
    ChangeToNextPlayer(1);
}

// ---- spectating

void KillcamManager::ChangeToNextPlayer(int32_t value) {
    // Steps through the living, enabled players in record order, by 1 forward or -1 back.
    PlayerStatManager* records = PlayerStatManager::Instance();
    const PlayerTeam localTeam = static_cast<PlayerTeam>(GameNetworkManager::Instance().LocalPlayerTeam());
    std::vector<PlayerStats*> candidates;
    for (const auto& record : records->Records()) {
        if (!record->Enabled || record->IsDead()) continue;
        // In a mode restricted to the player's own team, everybody else is left out before the
        // position is computed.
        if (!_settings.CanWatchEverybody && record->PlayerTeamValue() != localTeam) continue;
        candidates.push_back(record.get());
    }
    if (candidates.empty()) {
        ResetCamera(true);
        return;
    }
    // Stays -1 when the watched player has died or left, so a step of 1 lands on the first
    // candidate, and a step of -1 gives -2, which wraps to the last.
    int32_t index = -1;
    for (size_t i = 0; i < candidates.size(); ++i)
        if (candidates[i]->PlayerId() == _currentPlayerId) index = static_cast<int32_t>(i);
    int32_t k = index + value;
    const int32_t count = static_cast<int32_t>(candidates.size());
    // Wraps at both ends: of three candidates, 2 + 1 = 3 becomes 0 and 0 - 1 = -1 becomes 2. The
    // checks go straight to an end, so a larger step does not carry its remainder over.
    if (k >= count) k = 0;
    if (k < 0) k = count - 1;
    ApplyPlayer(candidates[static_cast<size_t>(k)]);
}

void KillcamManager::ApplyPlayer(PlayerStats* stats) {
    // An id without a record ends here and leaves the view as it was.
    if (!stats) return;
    // Candidates are alive; a dead one here came from AssignBestTarget.
    if (stats->IsDead()) {
        // This goes no deeper than one round, because ChangeToNextPlayer passes on living players
        // or resets the camera.
        ChangeToNextPlayer(1);
        return;
    }
    Mix(_normal, 0.1f);
    SetShown(_parent, false);
    SetShown(_controlPanel, true);
    _currentPlayerId = stats->PlayerId();
    _targetTransform = RegisteredTransform(stats->PlayerId());
    if (KillcamFollowCamera* camera = _killCamFollowCamera.Get()) {
        // Leaving snapshot mode before SetTarget gives the follow offset and keeps the fly sound
        // silent.
        camera->ChangeSnapShotMode(false);
        const PlayerNetwork* avatar = GameNetworkManager::Instance().LocalPlayer();
        // An enabled name label means a player has been shown before, so the camera goes on from
        // its present place; otherwise it begins at the local avatar. The test must stay ahead of
        // the code below that enables the label.
        const bool named = _watchingPlayerDisplayName && _watchingPlayerDisplayName->Enabled();
        if (!avatar || named) {
            camera->SetTarget(_targetTransform.Get());
        } else {
            const engine::Transform* own = avatar->GetTransform();
            camera->SetTarget(_targetTransform.Get(), own->Position(), own->Rotation());
        }
    }
    if (ui::Text* name = _watchingPlayerDisplayName.Get()) {
        name->SetEnabled(true);
        name->SetText(stats->Name);
        name->SetColor(TeamColor(static_cast<int32_t>(stats->PlayerTeamValue())));
    }
}

// The id is stored first, so if this player turns out to be dead, the search for the next one
// starts from their place in the list.
void KillcamManager::AssignBestTarget(int32_t killerId) {
    _currentPlayerId = killerId;
    ApplyPlayer(PlayerStatManager::Instance()->TryFind(killerId));
}

// Forced, it hides the card too and always goes to the welcome view. Otherwise the card stays as
// it is, and the choice depends on the local player: alive, the follow camera is switched off;
// dead or without a record, it shows the welcome view.
void KillcamManager::ResetCamera(bool forceReset) {
    if (forceReset) {
        SetShown(_parent, false);
        SetShown(_controlPanel, false);
        ActiveCamera();
        return;
    }
    SetShown(_controlPanel, false);
    if (PlayerStatManager::Instance()->Records().empty()) {
        ActiveCamera();
        return;
    }
    const PlayerStats* local = PlayerStatManager::Instance()->TryFind(GameNetworkManager::Instance().LocalPlayerID());
    if (local && !local->IsDead()) {
        if (KillcamFollowCamera* camera = _killCamFollowCamera.Get()) camera->ClearAll();
    } else {
        ActiveCamera();
    }
}

// Passing a null target parks the camera: it is active and stands at the welcome pose, or at its
// last one when the scene has no welcome transform.
void KillcamManager::ActiveCamera() {
    KillcamFollowCamera* camera = _killCamFollowCamera.Get();
    const engine::Transform* welcome = RoomController::Instance()->WelcomeCameraTransform.Get();
    if (!camera) return;
    if (welcome) {
        camera->SetTarget(nullptr, welcome->Position(), welcome->Rotation());
    } else {
        camera->SetTarget(nullptr);
    }
}

void KillcamManager::OnPlayerSpawn(EventPlayerSpawn& message) {
    if (message.PlayerSpawnData().PlayerID() != GameNetworkManager::Instance().LocalPlayerID()) return;
    // Otherwise the wait would end after the respawn and put the spectator view over the living
    // player's own.
    StopRoutine(_watchPlayer);
    // Matches no watched player, so the next search begins at the top of the list.
    _currentPlayerId = -1;
    SetShown(_controlPanel, false);
    SetShown(_parent, false);
    // Lets the next Update take its zero branch and hide a countdown that was still running.
    _currentSpawnTime = 0.0f;
    if (KillcamFollowCamera* camera = _killCamFollowCamera.Get()) camera->ClearAll();
    Mix(_normal, 0.3f);
}

// ---- the respawn countdown

void KillcamManager::ActiveSpawnTimer() {
    // Starts the countdown from the full respawn wait and shows it at once, without waiting for
    // the next Update.
    _spawnTimer = true;
    _currentSpawnTime = _spawnTime;
    SetShown(_spawnTimerParent, true);
    if (ui::Image* fill = _spawnTimerFillImage.Get()) {
        fill->SetFillAmount(1.0f);
        fill->SetColor(TeamColor(GameNetworkManager::Instance().LocalPlayerTeam()));
    }
    SetText(_spawnTimerText, std::to_string(static_cast<int32_t>(_currentSpawnTime)));
}

void KillcamManager::Update() {
    // Each frame takes off the frame time and sets fill and text from the rest: with 3 of 5
    // seconds left the fill is 0.6.
    if (!_spawnTimer || !_settings.ShowSpawnTimer) return;
    if (_currentSpawnTime > 0.0f) {
        _currentSpawnTime -= engine::Time::deltaTime();
        // The last frame usually overshoots; the cut to 0 keeps the fill from going negative.
        if (_currentSpawnTime < 0.0f) {
            _currentSpawnTime = 0.0f;
            SetShown(_spawnTimerParent, false);
        }
    } else {
        SetShown(_spawnTimerParent, false);
    }
    // A mode without a respawn wait has nothing to fill.
    if (ui::Image* fill = _spawnTimerFillImage.Get()) fill->SetFillAmount(_spawnTime > 0.0f ? _currentSpawnTime / _spawnTime : 0.0f);
    // Rounds up so that the last second still reads 1: 4.2 shows 5 and 0.3 shows 1.
    SetText(_spawnTimerText, std::to_string(static_cast<int32_t>(std::floor(_currentSpawnTime + 1.0f))));
}

bool KillcamManager::SpawnTimerShown() const { return _spawnTimerParent && _spawnTimerParent->ActiveSelf(); }

float KillcamManager::SpawnTimerFill() const { return _spawnTimerFillImage ? _spawnTimerFillImage->FillAmount() : 0.0f; }

// Returns a reference, so the fallback without an image has to be a member; a temporary would be
// gone when the caller reads it.
const glm::vec4& KillcamManager::SpawnTimerColor() const {
    return _spawnTimerFillImage ? _spawnTimerFillImage->Color() : m_noColor;
}

const std::string& KillcamManager::SpawnTimerText() const {
    return _spawnTimerText ? _spawnTimerText->GetText() : m_noText;
}

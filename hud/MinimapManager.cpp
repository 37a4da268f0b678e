/*
 * Keeps the registry of remote markers by player id and routes match events and sighting reports
 * to them. A repeating routine sends the local player's sightings through the session, and reports
 * come back in through ChangePlayerSight, which leaves the decision to show or hide to the marker.
 * CurrentMapSettings and MinimapSettings must be set before the map image or a marker is made.
 * Fades of the markers run as routines of this object, so disabling it stops them too.
 */
#include "hud/MinimapManager.h"

#include "combat/AimAssistManager.h"
#include "combat/AimAssistTarget.h"
#include "core/EventManager.h"
#include "core/Ruvelle_Library.h"
#include "core/Settings.h"
#include "core/events/EventGameStateChange.h"
#include "core/events/EventPlayerJoinTeam.h"
#include "core/events/EventPlayerSpawn.h"
#include "hud/MinimapSettings.h"
#include "match/EventPlayerKilled.h"
#include "match/GameModeSettings.h"
#include "match/MapSettings.h"
#include "match/PlayerStatManager.h"
#include "match/PlayerStats.h"
#include "match/RoomController.h"
#include "network/GameNetworkManager.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Transform.h"
#include "platform/media/Animation.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Widgets.h"

using Ruvelle::Ruvelle_Library;

void MinimapManager::Awake() { InitSingleton(this, false); }

void MinimapManager::OnEnable() {
    EventManager::RegisterHandler<EventPlayerJoinTeam, &MinimapManager::OnPlayerJoinTeam>(this);
    EventManager::RegisterHandler<EventPlayerKilled, &MinimapManager::OnPlayerKilled>(this);
    EventManager::RegisterHandler<EventPlayerSpawn, &MinimapManager::OnPlayerSpawn>(this);
    EventManager::RegisterHandler<EventGameStateChange, &MinimapManager::OnGameStateChange>(this);
}

void MinimapManager::Start() {
    // Stopping the old handle first keeps a second Start from leaving two loops reporting side by
    // side.
    StopRoutine(m_sightingRoutine);
    m_sightingRoutine = StartRoutine(ChangeSightRoutine());
}

void MinimapManager::OnDisable() {
    EventManager::UnregisterHandler<EventPlayerJoinTeam>(this, &MinimapManager::OnPlayerJoinTeam);
    EventManager::UnregisterHandler<EventPlayerKilled>(this, &MinimapManager::OnPlayerKilled);
    EventManager::UnregisterHandler<EventPlayerSpawn>(this, &MinimapManager::OnPlayerSpawn);
    EventManager::UnregisterHandler<EventGameStateChange>(this, &MinimapManager::OnGameStateChange);
    // The sighting routine and every marker's fade.
    StopAllRoutines();
}

void MinimapManager::ChangeActivation(bool activation) { _miniMapParent->SetActive(activation); }

bool MinimapManager::IsShown() const { return _miniMapParent->ActiveSelf(); }

// Without map settings nothing changes. Without measures for the sprite the image and the zoom
// still change, and the content rectangle alone keeps its size.
void MinimapManager::ChangeMinimapSprite() {
    const MapSettings* map = CurrentMapSettings.get();
    if (!map) {
        engine::LogError("Minimap: no map settings for this match; the map image stays as it is");
        return;
    }
    ui::Image* image = MapImageContainer.Get();
    image->SetSpriteName(map->MinimapSprite);
    const ui::RectTransform* imageRect = image->GetGameObject()->GetComponent<ui::RectTransform>();
    const MinimapSpriteRect* sprite = MinimapSettings->FindSprite(map->MinimapSprite);
    if (!sprite) {
        engine::LogError(std::string("Minimap: ") + ::MinimapSettings::kAsset + " has no measures of the sprite \"" +
                         map->MinimapSprite + "\"; the map content keeps its size");
    } else {
        // Sprite pixels per unit of the image's width. A sprite 1024 wide on an image 256 wide
        // gives 4; with borders of 32 left and right the content becomes (1024 - 64) / 4 = 240
        // wide. The height is divided by the same ratio, so the image is expected to have the
        // sprite's proportions.
        const float ratio = sprite->Width / imageRect->SizeDelta().x;
        const glm::vec4& border = sprite->Border;
        ContentRectTransform->SetSizeDelta({(sprite->Width - (border.x + border.z)) / ratio,
                                            (sprite->Height - (border.y + border.w)) / ratio});
    }
    _miniMapSizeParent->SetLocalScale(glm::vec3(map->MiniMapZoomSize));
}

// Builds the marker object under the map content and sets it up by type. Only remote markers enter
// _remotePlayers, so sight reports, kills and spawns routed by id do not reach the local player's
// marker.
MinimapPlayer* MinimapManager::CreateMinimapPlayer(const std::string& name, MinimapObjectType type,
                                                   engine::Transform* transform, int32_t playerID) {
    engine::GameObject* object = ui::Widgets::Create(name, ContentRectTransform->GetGameObject());
    auto* rect = object->GetComponent<ui::RectTransform>();
    auto* image = object->AddComponent<ui::Image>();
    auto* marker = object->AddComponent<MinimapPlayer>();
    if (type == MinimapObjectType::RemotePlayer) {
        rect->SetSizeDelta(MinimapSettings->RemotePlayerScale);
        // Init comes before VisualizeWithSettings, which needs the image and the player id that
        // Init stores.
        marker->Init(transform, rect, image, playerID);
        marker->VisualizeWithSettings(MinimapSettings);
        // The older marker of that player is left to its owner.
        _remotePlayers[playerID] = marker;
        auto* animation = object->AddComponent<media::Animation>();
        animation->AddClip(MinimapSettings->CharacterFadeIn, Ruvelle_Library::ANIM_FadeIn);
        animation->AddClip(MinimapSettings->CharacterFadeOut, Ruvelle_Library::ANIM_FadeOut);
        marker->SetAnimation(animation);
    } else {
        image->SetSpriteName(MinimapSettings->LocalPlayerSprite);
        const PlayerStats* local = PlayerStatManager::Instance()->LocalPlayerStats();
        // A player without a record, or in any team but the blue one, gets the red colour.
        const bool blue = local && local->PlayerTeamValue() == PlayerTeam::BlueTeam;
        image->SetColor(blue ? MinimapSettings->BlueTeamColor : MinimapSettings->RedTeamColor);
        // This overload takes the map image's rectangle, the one to be shifted under the player,
        // and moves the marker out of the map content it was created in.
        marker->Init(transform, rect, image, playerID, MapImageContainer->GetGameObject()->GetComponent<ui::RectTransform>());
        rect->SetSizeDelta(MinimapSettings->LocalPlayerScale);
    }
    object->GetTransform()->SetLocalScale(glm::vec3(1.0f));
    return marker;
}

// Null stands both for an id without an entry and for an entry whose marker object is gone, so
// callers need one check.
MinimapPlayer* MinimapManager::RemotePlayer(int32_t playerID) const {
    const auto found = _remotePlayers.find(playerID);
    return found == _remotePlayers.end() ? nullptr : found->second.Get();
}

// recieverPlayerID is the player being seen, whose marker changes; sightPlayerID is the one who
// reports.
void MinimapManager::ChangePlayerSight(int32_t recieverPlayerID, bool activation, int32_t sightPlayerID) {
    if (MinimapPlayer* marker = RemotePlayer(recieverPlayerID)) marker->ChangeSight(activation, sightPlayerID);
}

void MinimapManager::ChangeAllPlayerActivities() {
    for (const auto& [id, ref] : _remotePlayers) {
        if (MinimapPlayer* marker = ref.Get()) marker->VisualizeWithSettings(MinimapSettings);
    }
}

// Does nothing until the room has a local player. Each enemy target flagged dirty is sent with its
// present visibility; the others cost no message.
void MinimapManager::ReportSightings() {
    if (!RoomController::Instance()->LocalPlayerNetwork()) return;
    const bool freeForAll = Settings<GameModeSettings>::Instance().SelectedGameModeType() == GameModeTypes::FFA;
    GameNetworkManager& session = GameNetworkManager::Instance();
    // Taken by reference and its size read anew each turn, so a list that changes during a send is
    // still walked within its bounds.
    const auto& targets = AimAssistManager::Instance()->AimAssistTargets;
    // By index: a report runs the sender's own copy at once, inside the send.
    for (size_t i = 0; i < targets.size(); ++i) {
        AimAssistTarget* target = targets[i].Get();
        if (!target || !target->IsEnemyToLocalPlayer() || !target->IsDirty) continue;
        const bool seen = target->MinimapVisibility();
        session.ChangePlayerSight(target->PlayerID, seen, freeForAll);
    }
}

engine::Routine MinimapManager::ChangeSightRoutine() {
    while (true) {
        // The pass comes before the wait, so the first reports go out as soon as the routine runs.
        // The tick time is read again for each wait.
        ReportSightings();
        co_await engine::WaitForSeconds(MinimapSettings->ChangeSightTickTime);
    }
}

void MinimapManager::OnPlayerJoinTeam(EventPlayerJoinTeam& message) {
    // Who counts as a teammate depends on the local player's team, so his own change of team
    // redraws every remote marker, while another player's join does not.
    if (message.PlayerJoinTeamData().PlayerID() == GameNetworkManager::Instance().LocalPlayerID()) ChangeAllPlayerActivities();
}

void MinimapManager::OnPlayerKilled(EventPlayerKilled& message) {
    // Switches the victim's marker to its dead look; the spawn handler below switches it back. The
    // marker ignores a repeat of the state it is in.
    if (MinimapPlayer* marker = RemotePlayer(message.PlayerKillData().VictimID())) marker->UpdateSprite(true);
}

void MinimapManager::OnPlayerSpawn(EventPlayerSpawn& message) {
    if (MinimapPlayer* marker = RemotePlayer(message.PlayerSpawnData().PlayerID())) marker->UpdateSprite(false);
}

void MinimapManager::OnGameStateChange(EventGameStateChange& message) {
    // Ends the reports while the event handlers stay registered, so markers still follow kills and
    // spawns. Only Start begins the loop again.
    if (message.GameStateNew() == GameStates::GameEnd) StopRoutine(m_sightingRoutine);
}

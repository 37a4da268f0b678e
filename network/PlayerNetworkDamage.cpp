// PlayerNetwork: damage and death as every client applies them, the respawn and the spawn shield.
#include "network/PlayerNetwork.h"

#include <algorithm>
#include <optional>
#include <string>

#include "backend/PlayerWeaponData.h"
#include "combat/AimAssistTarget.h"
#include "combat/CharacterProps.h"
#include "combat/DamageManager.h"
#include "combat/FPSController.h"
#include "combat/FPSMouseLook.h"
#include "combat/LocalInventoryManager.h"
#include "combat/PlayerNetworkSettings.h"
#include "combat/PlayerShooter.h"
#include "combat/PlayerSoundManager.h"
#include "combat/ShotCameraShake.h"
#include "combat/SoldierAnimator.h"
#include "combat/TPWeaponViewManager.h"
#include "combat/WeaponRosterLoader.h"
#include "core/EventManager.h"
#include "core/events/EventIlvulnerability.h"
#include "core/events/EventPlayerSpawn.h"
#include "hud/RoomUI.h"
#include "match/EventPlayerKilled.h"
#include "match/GameModeSettings.h"
#include "match/InGameController.h"
#include "match/PlayerStatManager.h"
#include "match/RoomController.h"
#include "network/DroppedCallLog.h"
#include "network/GameNetworkManager.h"
#include "platform/engine/Assets.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/World.h"
#include "platform/physics/CharacterController.h"
#include "platform/services/CameraShake.h"

using PlayerService::Data::PlayerWeaponData;

namespace {

// Picks the headshot sound and the head version of the death animation. The damage rules get the
// raw body part and do not use this constant.
constexpr uint8_t kHeadBodyPart = 3;
// At or below it the health text turns red.
constexpr int16_t kLowHealth = 25;

RoomUI* MatchScreen() {
    RoomController* room = RoomController::Instance();
    return room->ru.Get();
}

// Settings that are not loaded count as no bot mode; the loaded check comes first, so the instance
// is not asked for before then.
bool IsBotMode() {
    return Settings<GameModeSettings>::IsLoaded() &&
           GameModeSettings::Instance().SelectedGameModeType() == GameModeTypes::AI;
}

// The rules belong to the running mode, so there are none between modes; Receiver_DamagePlayer
// then drops the hit.
DamageManager* CurrentDamageRules() {
    InGameController* controller = InGameController::Instance();
    GameModeBase* mode = controller->CurrentGameMode();
    return mode ? mode->DamageManager().get() : nullptr;
}

float CurrentShieldTime() {
    InGameController* controller = InGameController::Instance();
    GameModeBase* mode = controller->CurrentGameMode();
    return mode ? mode->InvulnerabilityTime() : 0.0f;
}

}  // namespace

// Computes the damage with the mode's rule and splits on the outcome: a hit that leaves at least 1
// health goes to ReceiveDamage, a fatal one to the kill. With health 30, damage 29 leaves 1 and
// the avatar lives, while damage 30 kills. A null weapon means that bodyPart carries the damage
// itself.
void PlayerNetwork::Receiver_DamagePlayer(int32_t shooterId, const std::shared_ptr<PlayerWeaponData>& weapon,
                                          uint8_t bodyPart, const RpcArgument& weaponArgument) {
    // Several hits can be under way when the fatal one lands; those that arrive after it must not
    // hurt or kill the avatar again.
    if (m_playerKilled) return;
    DamageManager* rules = CurrentDamageRules();
    if (!rules) {
        DroppedCallLog::Log("Damage to player " + std::to_string(m_playerID) + " without damage rules; dropped");
        return;
    }
    const std::optional<int32_t> damage = rules->GetDamage(shooterId, weapon, bodyPart);
    PlayerStats* record = Stats();
    if (!damage || !record) return;
    if (record->Health - *damage < 1) {
        // Saved before the kill is sent or applied: ReceiveKillPlayer credits a killer only with
        // saved damage above 0, so a death by a single hit would otherwise credit nobody.
        record->SaveTakenDamage(shooterId, *damage);
        if (m_isMine && m_handler) {
            // Its own copy runs the kill here before the call leaves.
            SendCall("RPC_KillPlayer", RpcTarget::All, {shooterId, weaponArgument, bodyPart});
        } else {
            // Other clients do not wait for the owner's announcement. When it arrives later, the
            // avatar is already dead here and Receiver_KillPlayer returns at once.
            Receiver_KillPlayer(shooterId, weapon ? weapon->UniqueId() : DamageManager::kNoWeaponUniqueId, bodyPart);
        }
        return;
    }
    ReceiveDamage(*damage, shooterId, bodyPart);
}

// Applies a hit the avatar survives. Health and the shooter's saved damage change on every client;
// the shake, sounds and screen follow for the local avatar alone.
void PlayerNetwork::ReceiveDamage(int32_t amount, int32_t shooterId, uint8_t bodyPart) {
    PlayerStats* record = Stats();
    if (!record) return;
    // The clamp keeps the amount within int16_t before the cast, and turns a negative amount into
    // 0, so a hit cannot heal.
    record->DecreaseHealth(static_cast<int16_t>(std::clamp(amount, 0, 1000)));
    record->SaveTakenDamage(shooterId, amount);
    if (!m_isMine) return;
    ShakeOnDamage();
    if (::PlayerSoundManager* sounds = PlayerSoundManager()) {
        if (bodyPart == kHeadBodyPart) sounds->PlayHeadshotSound(false);
        else sounds->PlayGetHitSound();
    }
    if (RoomUI* screen = MatchScreen()) {
        // The second argument is true when the player hurt himself, as in a fall, where victim and
        // shooter ids are equal.
        screen->ActiveHitDetector(shooterId, shooterId == m_playerID);
        screen->UpdateText_HP(std::to_string(record->Health),
                              record->Health > kLowHealth ? RoomUI::kWhite : RoomUI::kRed);
    }
}

void PlayerNetwork::ShakeOnDamage() {
    // The loaded shake is kept with its path, so the asset is read again only when the settings
    // name another one. An empty path means no shake.
    const std::string& path = Settings()->DamageCameraShakeSettings;
    if (path.empty()) return;
    auto* shake = GetGameObject()->GetComponentInChildren<platform::services::CameraShake>();
    if (!shake) return;
    if (m_damageShakePath != path) {
        m_damageShakePath = path;
        // Cleared before loading, so that a failed load leaves no shake instead of the one from
        // the previous path.
        m_damageShake = nullptr;
        try {
            m_damageShake = WeaponRosterLoader(GetGameObject()->GetWorld().GetAssets()).LoadCameraShakeSettings(path);
        } catch (const engine::AssetError& error) {
            // Tried once per path: a broken asset is logged once, not on every hit.
            engine::LogError(error.what());
        }
    }
    if (m_damageShake) shake->Shake(ToShakeRequest(*m_damageShake));
}

// Reached both from this client's own damage calculation and from the owner's call. Whichever
// comes first does the work; m_playerKilled turns the second into nothing, so one death sends one
// kill event.
void PlayerNetwork::Receiver_KillPlayer(int32_t killerID, int64_t weaponUniqueId, uint8_t bodyPart) {
    if (m_playerKilled) return;
    GetGameObject()->SetLayer(kDeadLayer);
    PlayerStats* record = Stats();
    if (!record) return;
    if (m_isMine) {
        if (::PlayerSoundManager* sounds = PlayerSoundManager()) {
            if (bodyPart == kHeadBodyPart) sounds->PlayHeadshotSound(true);
            else sounds->PlayGetHitSound();
        }
    }
    // The fatal hit skipped ReceiveDamage, so the record still holds the health from before it.
    record->Health = 0;
    m_playerKilled = true;
    if (::AimAssistTarget* target = AimAssistTarget()) target->ChangeDead(true);
    if (::TPWeaponViewManager* weapons = TPWeaponViewManager()) weapons->SetCurrentWeaponVisibility(false);
    if (!m_handler || m_handler->IsAccessable()) {
        PlayerStatManager* manager = PlayerStatManager::Instance();
        const PlayerStats* killer = manager->TryFind(killerID);
        // A killer without a record is reported with team None; the death still counts.
        const PlayerTeam killerTeam = killer ? killer->PlayerTeamValue() : PlayerTeam::None;
        // The id is -1 until a weapon was sent or received; cast directly it would become 255, so
        // it is raised to 0 first.
        const auto victimWeapon = static_cast<uint8_t>(std::max(m_lastWeaponID, 0));
        EventManager::Send(EventPlayerKilled::Create(PlayerKilldData(killerID, killerTeam, m_playerID,
                                                                     record->PlayerTeamValue(), weaponUniqueId,
                                                                     victimWeapon, bodyPart)));
    }
    if (!m_isMine) {
        if (::SoldierAnimator* animator = SoldierAnimator()) {
            animator->PlayerKillAnimation(bodyPart == kHeadBodyPart);
        }
    }
    if (engine::GameObject* tag = PlayerTag()) tag->SetActive(false);
    if (::CharacterProps* props = CharacterProps()) {
        if (engine::GameObject* backpack = props->C4Backpack.Get()) backpack->SetActive(false);
    }
    // Comes last because OnPlayerDeath shows the record's health, which must already be 0.
    if (m_isMine) OnPlayerDeath();
}

void PlayerNetwork::OnPlayerDeath() {
    if (RoomUI* screen = MatchScreen()) {
        const PlayerStats* record = Stats();
        screen->UpdateText_HP(std::to_string(record ? record->Health : 0), RoomUI::kRed);
    }
    if (FPSMouseLook* look = LocalMouseLook()) look->ResetAxis();
    HideLocalView();
}

// --- Respawn and the spawn shield ---

void PlayerNetwork::Receiver_PlayerRespawn() {
    // Uses up the master's permission: another "RPC_PlayerRespawn" is dropped until
    // AllowNextRespawn is called again. The local path through OnPlayerSpawn does not ask for it.
    m_respawnAllowed = false;
    GetGameObject()->SetLayer(kAliveLayer);
    // A disabled avatar gets its parts back together with itself. For a remote one, look and
    // movement are switched off again further down.
    if (!Enabled()) {
        SetEnabled(true);
        SetEnabledIfPresent(GetGameObject()->GetComponent<physics::CharacterController>(), true);
        SetEnabledIfPresent(PlayerShooter(), true);
        SetEnabledIfPresent(LocalMouseLook(), true);
        SetEnabledIfPresent(GetFPSController(), true);
    }
    if (PlayerStats* record = Stats()) {
        record->Health = PlayerStats::kFullHealth;
        // Starts a new life for kill credit: damage from the previous life no longer lets a
        // shooter be named as killer.
        record->ClearTakenDamages();
    }
    EventManager::Send(EventPlayerSpawn::Create(PlayerSpawnData(m_playerID)));
    // Death hid the name tag; this shows it again where the local player's team allows it.
    LocalPlayerChangeTeam(GameNetworkManager::Instance().LocalPlayerTeam());
    m_playerKilled = false;
    if (::AimAssistTarget* target = AimAssistTarget()) target->ChangeDead(false);
    if (m_isMine) {
        if (engine::GameObject* view = m_firstPersonView.Get()) view->SetActive(true);
        SetEnabledIfPresent(LocalMouseLook(), true);
        SetEnabledIfPresent(GetFPSController(), true);
        // Only bots look at the local player's own body.
        if (engine::GameObject* model = Character(); model && !IsBotMode()) model->SetActive(false);
    } else {
        SetEnabledIfPresent(LocalMouseLook(), false);
        if (engine::GameObject* view = m_firstPersonView.Get()) view->SetActive(false);
        if (::SoldierAnimator* animator = SoldierAnimator()) animator->Respawn();
        SetEnabledIfPresent(GetFPSController(), false);
        if (::TPWeaponViewManager* weapons = TPWeaponViewManager()) weapons->SetCurrentWeaponVisibility(true);
    }
    StartInvulnerability();
    if (m_isMine) {
        LocalInventoryManager::Instance()->SwitchWeaponTo(SlotTypes::Primary);
    }
}

// The local avatar is respawned before the others hear of it, since the routine sends its call
// only at the end of the frame. The third-person weapons are then hidden on the local body.
void PlayerNetwork::OnPlayerSpawn() {
    Receiver_PlayerRespawn();
    StartRoutine(LateSpawnInNetwork());
    if (::TPWeaponViewManager* weapons = TPWeaponViewManager()) weapons->HideAllWeapons();
}

engine::Routine PlayerNetwork::LateSpawnInNetwork() {
    co_await engine::WaitForEndOfFrame();
    SendCall("RPC_PlayerRespawn", RpcTarget::Others, {});
    // The others held the avatar while it was dead; a view unchanged since then would never reach them.
    if (m_handler) m_handler->RefreshStream();
}

// The old routine has to stop first, or its end would cut the new shield short: with a 3 second
// shield restarted after 2 seconds, the colliders would return 1 second later instead of 3.
void PlayerNetwork::StartInvulnerability() {
    if (m_enumeratorShieldOn.Running()) StopRoutine(m_enumeratorShieldOn);
    m_enumeratorShieldOn = StartRoutine(ShieldOnNow());
}

// Flag and colliders change before the start event, but the end event goes out before the
// colliders return and the flag clears. Stopping the routine during the wait skips that ending, so
// whoever stops it must start another, as StartInvulnerability does.
engine::Routine PlayerNetwork::ShieldOnNow() {
    m_ilvulOn = true;
    SetAllColliders(false);
    EventManager::Send(EventIlvulnerability::Create(m_isMine, m_playerID, true));
    co_await engine::WaitForSeconds(CurrentShieldTime());
    EventManager::Send(EventIlvulnerability::Create(m_isMine, m_playerID, false));
    SetAllColliders(true);
    m_ilvulOn = false;
}

// Does nothing before a character is attached, as there are no body parts to switch.
void PlayerNetwork::SetAllColliders(bool activation) {
    if (!m_characterInstantiated) return;
    if (::CharacterProps* props = CharacterProps()) props->ChangeBodyColliderActivatons(activation);
}

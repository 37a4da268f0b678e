#pragma once
// The network body of one avatar: who it belongs to, its per-match record, the remote calls it
// sends (through its handler) and answers when they arrive from other clients, its damage and
// death, and the spawn shield.
//
// There is no authority over damage: the shooter's client sends "RPC_DamagePlayer" to every
// client through the server (its own copy too, so every client applies damage in one order and
// ignores alike what comes after the round end), each computes the damage with the running mode's
// rule, and only the victim's own client announces the death ("RPC_KillPlayer"). A received
// damage or kill call is outside input and is applied only when it can be true (see
// ReceiveCall); every check reads only what every client holds alike, so all clients take the
// same decision.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

#include "core/GameEnums.h"
#include "network/IPlayerNetworkHandler.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Script.h"
#include "platform/engine/Transform.h"

class AimAssistTarget;
class CameraShakeSettings;
class CharacterPoolingManager;
class CharacterProps;
class FPSController;
class FPSMouseLook;
class MinimapPlayer;
class PlayerShooter;
class PlayerSoundManager;
class WeaponObtainer;
class PlayerNetworkSettings;
class SoldierAnimator;
class PlayerStats;
class TPWeaponViewManager;
namespace PlayerService::Data {
class PlayerWeaponData;
}

// What the local player's hands are doing, as the adapter keeps it.
enum class PlayerInputState : uint8_t { Idle = 0, Fire = 1, Reloading = 2 };

class PlayerNetwork : public engine::Script, public IPlayerNetworkProps {
public:
    // Scene layers of a living and of a dead avatar.
    static constexpr int32_t kAliveLayer = 2;
    static constexpr int32_t kDeadLayer = 15;

    PlayerNetwork() = default;

    int32_t PlayerID() const { return m_playerID; }
    void SetPlayerID(int32_t value) { m_playerID = value; }
    bool IsMine() const override { return m_isMine; }
    void SetIsMine(bool value) { m_isMine = value; }

    // Shown for a remote player whose record has no equipped weapon when the character is attached.
    static constexpr uint8_t kNoEquippedWeaponId = 9;
    // Where a character model sits under its avatar.
    static constexpr float kCharacterOffsetY = -0.11f;

    // Binds the avatar to its player each time it is placed: identity, record, the local or remote
    // parts, the character, then a respawn (full health, alive, shield).
    void Init(int32_t playerID, bool isMine);
    // Dresses the avatar, once per Init: a model of the player's team from the mode's character
    // pool, under the avatar. Without a pool the character already under the avatar is used.
    void TryInstantiateCharacter();
    // The model taken from the pool, while it is still under this avatar; none otherwise.
    engine::GameObject* Character() const;

    // The avatar's per-match record: the one set, else the statistics registry's record of the
    // player id; none without either.
    PlayerStats* Stats();
    void SetStats(std::shared_ptr<PlayerStats> stats) { m_stats = std::move(stats); }
    // The record's name; "Player" without a record.
    std::string PlayerName();
    // The record's team as a PlayerTeam value; 0 (logged) without a record.
    int32_t Team();
    // True when the avatar's team differs from the local player's, or in free-for-all.
    bool IsEnemyToLocalPlayer();

    // Spawn protection: hits on the avatar are ignored.
    bool IlvulOn() const { return m_ilvulOn; }
    void SetIlvulOn(bool value) { m_ilvulOn = value; }
    // True while the avatar is dead.
    bool PlayerKilled() const { return m_playerKilled; }
    void SetPlayerKilled(bool value) { m_playerKilled = value; }
    // The third-person character is attached (set by Init).
    bool CharacterInstantiated() const { return m_characterInstantiated; }
    // The movement state the character shows: 255 before a character is attached, then 0 until
    // the local movement or the stream gives one.
    uint8_t ReceivedMovementState() const { return m_receivedMovementState; }
    // Where the name tag was last placed above a remote character.
    glm::vec3 PlayerTagPosition() const { return m_playerTagPosition; }
    // This player's minimap marker; none before the character or without a minimap.
    ::MinimapPlayer* MinimapObject() const { return m_minimapObject.Get(); }

    // Template parts: the first-person arms and weapon view (set by the template), the look, the
    // shooter, the sounds and the pick-up trigger (siblings).
    engine::GameObject* FirstPersonView() const { return m_firstPersonView.Get(); }
    void SetFirstPersonView(engine::GameObject* value);
    FPSMouseLook* LocalMouseLook() const;
    ::PlayerShooter* PlayerShooter() const;
    ::PlayerSoundManager* PlayerSoundManager() const;
    ::WeaponObtainer* WeaponObtainer() const;

    // At a round end: a remote avatar hides its tag; the local one stops aiming and hides its
    // first-person view and crosshair, with look and movement off.
    void RoundEndHide();
    // The first-person view, and the character collider with the movement, on or off.
    void ChangePlayerComponentsActivity(bool firstPersonView, bool characterController);

    // Origin and aim of the avatar's shots; none until set.
    engine::Transform* PlayerMainCameraTransform() const { return m_mainCamera.Get(); }
    void SetPlayerMainCameraTransform(engine::Transform* value) { m_mainCamera = value; }
    // The movement controller and character animator come with the character; none until then.
    FPSController* GetFPSController() const;
    // The parts of the character: those of the model from the pool once attached; without one,
    // the one set, else the first in the avatar's children.
    ::SoldierAnimator* SoldierAnimator();
    void SetSoldierAnimator(::SoldierAnimator* value);
    // The third-person weapon holder.
    ::TPWeaponViewManager* TPWeaponViewManager();
    void SetTPWeaponViewManager(::TPWeaponViewManager* value);
    // The body parts and the aim-assist target.
    ::CharacterProps* CharacterProps();
    ::AimAssistTarget* AimAssistTarget();

    // The avatar settings of the mode; the defaults until set.
    const std::shared_ptr<PlayerNetworkSettings>& Settings();
    void SetSettings(std::shared_ptr<PlayerNetworkSettings> settings) { m_settings = std::move(settings); }

    // The handler of the avatar's remote calls; calls that come back through it are answered by
    // ReceiveCall. Without one, calls go nowhere.
    const std::shared_ptr<IPlayerNetworkHandler>& Handler() const { return m_handler; }
    void SetHandler(std::shared_ptr<IPlayerNetworkHandler> handler);

    // The last weapon id sent or received.
    int32_t LastWeaponID() const { return m_lastWeaponID; }
    bool BombBackpackActive() const { return m_bombBackpackActive; }
    // A remote avatar's received aim point (zero until one arrived) and its smoothed form.
    glm::vec3 AimPosition() const;
    glm::vec3 SmoothAimPosition() const { return m_smoothAimPos; }

    // "RPC_PlayerFire" to the others.
    void Fire();
    // Records the id and sends "RPC_ChangeWeapon" (the id) to the others.
    void ChangeWeapon(uint8_t weaponID);
    // Damage from the given shooter: "RPC_DamagePlayer" (shooter id, weapon record, body part)
    // to everybody through the server, unless the avatar is dead, or a teammate of the local
    // player other than the local avatar itself outside free-for-all.
    void DamagePlayer(int64_t weaponUniqueId, uint8_t bodyPart, int32_t shooterId);
    // The same with the local player as shooter; an id of -1 sends no weapon record (the byte is
    // then the damage, as for a fall).
    void DamagePlayer(int64_t weaponUniqueId, uint8_t bodyPart);
    // The bomb's area damage, sent by the master with the bomb's record and its carrier as shooter;
    // teammates too. bodyPart is the distance.
    void BombExplosion(int64_t weaponUniqueId, uint8_t bodyPart, int32_t shooterId);
    // Shows or hides the bomb backpack of another player's avatar.
    void ChangeBombActivation(bool activation);
    // "RPC_PlayerReload" / "RPC_EndPlayerReload" to the others.
    void StartPlayerReload();
    void EndPlayerReload();
    // The local respawn, after the spawn manager placed the avatar: the respawn here at once, and
    // one end of frame later "RPC_PlayerRespawn" to the others.
    void OnPlayerSpawn();
    // The master placed this player ("RPC_SetPlayerPosition"): the owner's next respawn call is
    // taken. Each respawn, and the avatar's announcement, use the permission up.
    void AllowNextRespawn() { m_respawnAllowed = true; }
    bool RespawnAllowed() const { return m_respawnAllowed; }
    // "RPC_SendViewUpdateForNewPlayer" (position, aim point, movement state) to that member only.
    void SendViewUpdateForNewPlayer(int32_t targetPlayerId);
    // Stops a running shield and starts it afresh.
    void StartInvulnerability();
    // Every body-part collider of the character on or off.
    void SetAllColliders(bool activation);

    // The team name tag above the character (the child named "PlayerTag"); none without one.
    engine::GameObject* PlayerTag() const;
    // The tag is shown only above a remote avatar that is no enemy of the local player.
    void UpdatePlayerTag();
    // After the local player changed team: the tag is shown only above a remote avatar of that
    // team, never in free-for-all.
    void LocalPlayerChangeTeam(int32_t team);

    // A call of this avatar that reached this client. Dropped (logged, once until the error
    // changes): unknown methods; arguments of the wrong shape; fire, weapon change, reload,
    // respawn and kill from anyone but the avatar's owner; a respawn the master did not place;
    // damage whose sender is not the shooter it names (unless the master sends the bomb's
    // damage), damage without a weapon record but for the sender's own avatar, and a weapon record
    // that does not match the instance registered under its unique id (weapon id, level, and
    // owned or wielded by the shooter). A kill names its killer on the owner's word only as far as
    // this client saw that killer hurt the victim in this life; otherwise it credits nobody.
    void ReceiveCall(const PlayerNetworkCall& call);

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    // Set-up and the per-frame work (PlayerNetwork.cpp).
    void InitPlayerStats();
    void InitLocalComponents();
    void AssignTransform();
    void LocalUpdate();
    void RemoteUpdate();
    // Shared by the files of this class.
    static bool IsFreeForAll();
    static void SetEnabledIfPresent(engine::Component* component, bool enabled);

    // The character, the tag and the views (PlayerNetworkPresentation.cpp).
    // The mode's character pool, when it can dress an avatar.
    static CharacterPoolingManager* CurrentPool();
    void AttachCharacter(engine::GameObject* model, PlayerTeam team);
    // The parts of a model that went back to the pool are no longer this avatar's.
    void ForgetDetachedCharacter();
    engine::GameObject* PartsRoot() const;
    void SetWeaponPose();
    void DestroyMinimapObject();
    // The local player stops aiming and loses his first-person view, look and crosshair.
    void HideLocalView();

    // Remote calls (PlayerNetworkCalls.cpp).
    struct CallRoute;
    // The route of a received call's method; none for a method the avatar does not answer.
    static const CallRoute* FindCallRoute(std::string_view method);
    void SendCall(const char* method, RpcTarget target, std::vector<RpcArgument> arguments, int32_t targetId = 0);
    bool IgnoresDamage();
    // Damage and kill calls whose arguments passed the route's check.
    void ReceiveDamagePlayer(const PlayerNetworkCall& call);
    void ReceiveKillPlayer(const PlayerNetworkCall& call);
    void Receiver_PlayerFire();
    void Receiver_StartPlayerReload();
    void Receiver_ChangeWeapon(uint8_t weaponID);

    // Damage, death and respawn (PlayerNetworkDamage.cpp).
    void Receiver_PlayerRespawn();
    void Receiver_DamagePlayer(int32_t shooterId, const std::shared_ptr<PlayerService::Data::PlayerWeaponData>& weapon,
                               uint8_t bodyPart, const RpcArgument& weaponArgument);
    void Receiver_KillPlayer(int32_t killerID, int64_t weaponUniqueId, uint8_t bodyPart);
    // Damage and shooter kept apart: a shooter id of any size is credited as it is.
    void ReceiveDamage(int32_t amount, int32_t shooterId, uint8_t bodyPart);
    void OnPlayerDeath();
    // The local avatar's camera shakes with the mode's damage shake, when one is named.
    void ShakeOnDamage();
    engine::Routine LateSpawnInNetwork();
    engine::Routine ShieldOnNow();

    int32_t m_playerID = 0;
    bool m_isMine = false;
    bool m_ilvulOn = false;
    bool m_playerKilled = false;
    bool m_respawnAllowed = false;
    bool m_bombBackpackActive = false;
    bool m_characterInstantiated = false;
    // A model given for no team is a fresh copy the pool never takes back.
    bool m_characterUntracked = false;
    uint8_t m_receivedMovementState = 255;
    glm::vec3 m_playerTagPosition{0.0f};
    int32_t m_lastWeaponID = -1;
    glm::vec3 m_smoothAimPos{0.0f};
    std::shared_ptr<PlayerStats> m_stats;
    std::shared_ptr<PlayerNetworkSettings> m_settings;
    engine::Ref<engine::Transform> m_mainCamera;
    engine::Ref<::TPWeaponViewManager> m_tpWeaponViewManager;
    engine::Ref<::SoldierAnimator> m_soldierAnimator;
    engine::Ref<::CharacterProps> m_characterProps;
    engine::Ref<::AimAssistTarget> m_aimAssistTarget;
    engine::Ref<engine::GameObject> m_character;
    engine::Ref<engine::GameObject> m_firstPersonView;
    engine::Ref<::MinimapPlayer> m_minimapObject;
    // Found on first use: both are read every frame.
    mutable engine::Ref<::PlayerSoundManager> m_playerSoundManager;
    mutable engine::Ref<engine::GameObject> m_playerTag;
    std::shared_ptr<IPlayerNetworkHandler> m_handler;
    engine::RoutineHandle m_enumeratorShieldOn;
    std::shared_ptr<CameraShakeSettings> m_damageShake;
    std::string m_damageShakePath;
};

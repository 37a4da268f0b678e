#pragma once
// The in-match room controller of a match scene: it hands out the parts of the match screen,
// performs the local player's team change, sets the HUD up when the local player spawns, and
// leaves the match (the left-room job, the ping disconnect, a bot match without internet, the
// application pause).
#include <cstdint>

#include "core/SingletonComponent.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Transform.h"

class PlayerNetwork;
class RoomUI;
class BuyMenu;
class DefuseUI;
class HUDManager;
class EventPingDisconnectRequest;
class EventNetworkStatusChange;

class RoomController : public SingletonComponent<RoomController> {
public:
    // The local player's avatar (GameNetworkManager.LocalPlayer), or none before it exists.
    PlayerNetwork* LocalPlayerNetwork() const;

    // The local player joins the team: everyone on the bus learns it, the avatar is put away.
    void JoinedTeam(int32_t team);
    // The local player has spawned: camera, spawn shield, health and cash panels, controls.
    void RoomSpawnOperations();
    // The controls of the current phase.
    void ActivateHUD();
    // Hides the buy button and panel after the seconds; a running hide is replaced.
    void HideBuyButton(float seconds);
    // The buy button was shown: a pending hide no longer applies.
    void StopHideBuyButton();
    void ResetWelcomeCamera(bool active, bool force);
    void FollowPlayer(int32_t killerId);
    // Back to the main menu, unless the match has ended (the results lead there).
    void DoLeftRoomJob();

    int32_t TeamACount() const;
    int32_t TeamBCount() const;
    // The team deathmatch rules over this controller's counts.
    bool IsCounterTeamSelectable() const;
    bool IsTerroristTeamSelectable() const;
    // Free-for-all while no team is joined and the player is not respawning.
    bool IsFFAJoinGameInteractible() const;
    bool IsShieldRunning() const { return m_shieldRoutine.Running(); }
    bool IsBuyButtonHidePending() const { return _hideButtonRoutine.Running(); }

    // The match screen, the buy menu, the bomb-mode controls and the HUD layout, found on the same object.
    engine::Ref<RoomUI> ru;
    engine::Ref<BuyMenu> bm;
    engine::Ref<::DefuseUI> DefuseUI;
    engine::Ref<::HUDManager> HUDManager;
    engine::Ref<engine::Transform> WelcomeCameraTransform;
    bool IsTutorialRoom = false;
    int32_t ourTeam = 1;  // PlayerTeam::BlueTeam
    int32_t currentRespawnTime = -1;
    int32_t timeToShield = 0;

protected:
    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnApplicationPause(bool paused) override;

private:
    void OnPingDisconnectRequest(EventPingDisconnectRequest& message);
    void OnNetworkStatusChange(EventNetworkStatusChange& message);

    engine::Routine FirstFrames();
    engine::Routine SpawnShield();
    engine::Routine HideBuyButtonRoutine(float seconds);
    engine::Routine PingDisconnect(float seconds);

    engine::RoutineHandle _hideButtonRoutine;
    engine::RoutineHandle m_shieldRoutine;
};

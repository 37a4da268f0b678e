#pragma once
// The network body of one avatar: who it belongs to, its per-match record, and the remote calls
// it sends (through its handler) and answers when they arrive from other clients.
#include <cstdint>
#include <functional>
#include <memory>

#include "network/IPlayerNetworkHandler.h"
#include "platform/engine/Object.h"
#include "platform/engine/Script.h"
#include "platform/engine/Transform.h"

class FPSController;
class SoldierAnimator;
class PlayerStats;
class TPWeaponViewManager;

class PlayerNetwork : public engine::Script, public IPlayerNetworkProps {
public:
    PlayerNetwork() = default;

    int32_t PlayerID() const { return m_playerID; }
    void SetPlayerID(int32_t value) { m_playerID = value; }
    bool IsMine() const override { return m_isMine; }
    void SetIsMine(bool value) { m_isMine = value; }

    // The avatar's per-match record: the one set, else the statistics registry's record of the
    // player id; none without either.
    PlayerStats* Stats();
    void SetStats(std::shared_ptr<PlayerStats> stats) { m_stats = std::move(stats); }

    // Spawn protection: hits on the avatar are ignored.
    bool IlvulOn() const { return m_ilvulOn; }
    void SetIlvulOn(bool value) { m_ilvulOn = value; }
    // True while the avatar is dead.
    bool PlayerKilled() const { return m_playerKilled; }
    void SetPlayerKilled(bool value) { m_playerKilled = value; }

    // Origin and aim of the avatar's shots; none until set.
    engine::Transform* PlayerMainCameraTransform() const { return m_mainCamera.Get(); }
    void SetPlayerMainCameraTransform(engine::Transform* value) { m_mainCamera = value; }
    // The movement controller and character animator come with the character; none until then.
    FPSController* GetFPSController() const;
    // The character animator: the one set, else the first in the avatar's children.
    ::SoldierAnimator* SoldierAnimator();
    void SetSoldierAnimator(::SoldierAnimator* value);
    // The third-person weapon holder: the one set, else the first in the avatar's children.
    ::TPWeaponViewManager* TPWeaponViewManager();
    void SetTPWeaponViewManager(::TPWeaponViewManager* value);

    // The handler of the avatar's remote calls; calls that come back through it are answered by
    // ReceiveCall. Without one, calls go nowhere.
    const std::shared_ptr<IPlayerNetworkHandler>& Handler() const { return m_handler; }
    void SetHandler(std::shared_ptr<IPlayerNetworkHandler> handler);

    // The last weapon id sent or received.
    int32_t LastWeaponID() const { return m_lastWeaponID; }
    bool BombBackpackActive() const { return m_bombBackpackActive; }

    // "RPC_PlayerFire" to the others.
    void Fire();
    // Records the id and sends "RPC_ChangeWeapon" (the id) to the others.
    void ChangeWeapon(uint8_t weaponID);
    // Damage from the given shooter: "RPC_DamagePlayer" (shooter id, weapon record, body part)
    // to everybody, unless the avatar is dead, or a teammate of the local player other than the
    // local avatar itself outside free-for-all.
    void DamagePlayer(int64_t weaponUniqueId, uint8_t bodyPart, int32_t shooterId);
    // The same with the local player as shooter; an id of -1 sends no weapon record.
    void DamagePlayer(int64_t weaponUniqueId, uint8_t bodyPart);
    // Shows or hides the bomb backpack of another player's avatar.
    void ChangeBombActivation(bool activation);
    // "RPC_PlayerReload" / "RPC_EndPlayerReload" to the others.
    void StartPlayerReload();
    void EndPlayerReload();

    // A call of this avatar that reached this client. Unknown methods and calls with arguments
    // of the wrong shape are logged and dropped.
    void ReceiveCall(const PlayerNetworkCall& call);

    // Where "RPC_DamagePlayer" goes when it arrives: the damage rule installs itself here.
    using DamageReceiver = std::function<void(PlayerNetwork& victim, const PlayerNetworkCall& call)>;
    static void SetDamageReceiver(DamageReceiver receiver);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void SendCall(const char* method, RpcTarget target, std::vector<RpcArgument> arguments);
    bool IgnoresDamage() const;

    int32_t m_playerID = 0;
    bool m_isMine = false;
    bool m_ilvulOn = false;
    bool m_playerKilled = false;
    bool m_bombBackpackActive = false;
    int32_t m_lastWeaponID = -1;
    std::shared_ptr<PlayerStats> m_stats;
    engine::Ref<engine::Transform> m_mainCamera;
    engine::Ref<::TPWeaponViewManager> m_tpWeaponViewManager;
    engine::Ref<::SoldierAnimator> m_soldierAnimator;
    std::shared_ptr<IPlayerNetworkHandler> m_handler;
};

#pragma once
// Turns every announced shot into hits, and answers what hittable profile lies under the local
// crosshair and along a line of sight.
//
// A shot (EventPlayerShoot: the local player's, a replayed remote one, a bot's) is queued under
// its shooter. Every frame each shooter with a queue gets its oldest shot resolved: one ray per
// pellet within the weapon's range, the nearest profiled hit that is not the shooter's own body
// taken, full-penetration surfaces passed with a pierce effect. Then EventRaycastHit (the hits)
// and EventPlayerShootEffect (one record per pellet and per pierced surface) go out, in that
// order. Their lists belong to the manager and are valid during the send.
//
// One manager per match scene, on the room controller's object. The ray buffers are allocated
// once and the lists and queues reuse their room, so resolving shots allocates nothing in steady
// state. Queues are bounded: a shooter firing faster than the frames drain builds a backlog of at
// most kMaxQueuedShots; later shots are dropped with an error.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "core/events/HitData.h"
#include "core/events/ShootData.h"
#include "core/events/ShootEffectData.h"
#include "platform/engine/Object.h"
#include "platform/engine/Script.h"
#include "platform/physics/Physics.h"

class EventPlayerShoot;
class EventStartWeaponSwitch;
class FPSController;
class ObjectProfile;
class RoomController;

namespace engine {
class Transform;
}

class RaycastManager final : public engine::Script {
public:
    static constexpr std::size_t kBufferSize = 15;
    // Bounds of the shot queues: per shooter, and shooters at once.
    static constexpr std::size_t kMaxQueuedShots = 32;
    static constexpr std::size_t kMaxShooters = 64;

    // The manager of the running match scene, or null.
    // The match scene's manager; throws std::logic_error when the scene has none.
    static RaycastManager* Instance();
    // The manager, or nullptr.
    static RaycastManager* TryInstance();

    engine::Ref<::RoomController> roomController;

    // The hittable profile under the local crosshair, or null.
    ::ObjectProfile* CenterOfScreenProfile() const { return m_centerOfScreenProfile.Get(); }
    // The local avatar's movement component, or null without a local avatar.
    ::FPSController* LocalFPSController() const;

    // The nearest hittable profile along the ray (see the line-of-sight rule), or null. A
    // collider without a profile nearer than any body blocks the line of sight.
    ObjectProfile* RaycastToSomewhere(const glm::vec3& from, const glm::vec3& direction, float distance);
    // The same from the local camera towards the point; null without a local movement component.
    ObjectProfile* RaycastToSomewhere(const glm::vec3& to, float distance);

    // Layers seen by the four queries (scene settings).
    void SetShootMaskLocal(physics::LayerMask mask) { _shootMaskLocal = mask; }
    void SetShootMaskRemote(physics::LayerMask mask) { _shootMaskRemote = mask; }
    void SetCosMaskLocal(physics::LayerMask mask) { _cosMaskLocal = mask; }
    void SetAimAssistMask(physics::LayerMask mask) { _aimAssistMask = mask; }

    // Shots waiting for the shooter, and shooters with a queue (tests, diagnostics).
    std::size_t QueuedShots(int32_t shooterId) const;
    const std::vector<int32_t>& Shooters() const { return _shooters; }
    // Range of the local weapon for the crosshair probe; -1 before the first weapon switch.
    float CosLocalRange() const { return _cosLocalRange; }

protected:
    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;

private:
    // One shooter's FIFO of shots, a ring whose slots keep their room when reused.
    struct ShotQueue {
        int32_t shooterId = 0;
        bool inUse = false;
        std::vector<ShootData> slots;
        std::vector<int32_t> queuedFrames;  // frame count at which each slot's shot was queued
        std::size_t head = 0;
        std::size_t count = 0;
    };

    void OnPlayerShoot(EventPlayerShoot& eventData);
    void OnStartWeaponSwitch(EventStartWeaponSwitch& eventData);

    ShotQueue* FindQueue(int32_t shooterId);
    const ShotQueue* FindQueue(int32_t shooterId) const;
    ShotQueue* AddQueue(int32_t shooterId);
    void ServeShooters();
    void ResolveShot();
    void RunCrosshairProbe();
    void ReportOnce(const std::string& message);

    // Crosshair probe.
    physics::Ray m_rayCOS;
    int32_t m_hitCountCOS = 0;
    float m_raycastDistance = 100.0f;
    std::array<physics::RaycastHit, kBufferSize> m_raycastHitCOS{};
    float m_nearestDistance = 0.0f;
    engine::Ref<::ObjectProfile> m_centerOfScreenProfile;

    // Line-of-sight query.
    physics::Ray m_raySomewhere;
    int32_t m_hitCountSomewhere = 0;
    std::array<physics::RaycastHit, kBufferSize> m_raycastHitSomewhere{};

    float _cosLocalRange = -1.0f;
    physics::LayerMask _cosMaskLocal = physics::kAllLayers;
    physics::LayerMask _aimAssistMask = physics::kAllLayers;

    // Shot resolution.
    std::vector<ShotQueue> _shoots;  // entries of shooters that left are reused
    std::vector<int32_t> _shooters;  // in the order of their first queued shot
    ShootData _currentShootData;
    physics::Ray _currentShootRay;
    int32_t _currentShootCount = 0;
    std::array<physics::RaycastHit, kBufferSize> _currentShootRhitBuffer{};
    physics::LayerMask _shootMaskRemote = physics::kAllLayers;
    physics::LayerMask _shootMaskLocal = physics::kAllLayers;
    std::vector<ShootEffectData> _shootEffectDataList;
    HitData _hitData;
    std::vector<physics::RaycastHit> _currentHitList;
    std::vector<ObjectProfile*> _currentObjectProfileList;

    std::string m_lastReport;
};

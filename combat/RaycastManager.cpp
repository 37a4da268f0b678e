/*
 * Resolves announced shots into hits and, separately, tracks what the local player looks at.
 * OnPlayerShoot copies a shot into its shooter's ring queue; Update takes at most one due shot per
 * shooter, casts its pellets and sends first the hits, then the effects. The crosshair probe
 * follows and fills m_centerOfScreenProfile, using the range from the last weapon switch.
 * RaycastToSomewhere answers on demand with its own ray, buffer and mask. The lists and buffers
 * are members that are reused, so their contents last only until the next shot or cast.
 */
#include "combat/RaycastManager.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>

#include "backend/CatalogWeaponData.h"
#include "backend/PlayerWeaponData.h"
#include "combat/ObjectProfile.h"
#include "core/EventManager.h"
#include "core/MissingManager.h"
#include "core/Utility.h"
#include "core/events/EventPlayerShoot.h"
#include "core/events/EventPlayerShootEffect.h"
#include "core/events/EventRaycastHit.h"
#include "core/events/EventStartWeaponSwitch.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/engine/WorldLocal.h"
#include "platform/physics/Collider.h"

#include <glm/geometric.hpp>

#include "match/RoomController.h"
#include "network/GameNetworkManager.h"
#include "network/PlayerNetwork.h"

namespace {

struct State {
    engine::Ref<RaycastManager> instance;
};

constexpr glm::vec3 _zeroVector{0.0f, 0.0f, 0.0f};

bool IsFinite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

// For callers that cannot go on without a manager; TryInstance returns null instead of going
// through MissingManager.
RaycastManager* RaycastManager::Instance() {
    RaycastManager* live = TryInstance();
    if (!live) MissingManager::Throw(typeid(RaycastManager));
    return live;
}

RaycastManager* RaycastManager::TryInstance() { return engine::WorldLocal<State>::Get().instance.Get(); }

void RaycastManager::Awake() {
    engine::WorldLocal<State>::Get().instance = this;
    roomController = GetComponent<::RoomController>();
    m_rayCOS = physics::Ray{_zeroVector, _zeroVector};
    m_raySomewhere = physics::Ray{_zeroVector, _zeroVector};
    // Pellet lists reach their usual size once; later shots reuse the room.
    _currentHitList.reserve(kBufferSize);
    _currentObjectProfileList.reserve(kBufferSize);
    _shootEffectDataList.reserve(2 * kBufferSize);
}

void RaycastManager::Start() {
    // The controller may have been added to the object after this component.
    if (!roomController) roomController = GetComponent<::RoomController>();
}

void RaycastManager::OnEnable() {
    EventManager::RegisterHandler<EventPlayerShoot, &RaycastManager::OnPlayerShoot>(this);
    EventManager::RegisterHandler<EventStartWeaponSwitch, &RaycastManager::OnStartWeaponSwitch>(this);
}

void RaycastManager::OnDisable() {
    EventManager::UnregisterHandler<EventPlayerShoot>(this, &RaycastManager::OnPlayerShoot);
    EventManager::UnregisterHandler<EventStartWeaponSwitch>(this, &RaycastManager::OnStartWeaponSwitch);
}

void RaycastManager::OnDestroy() {
    State& state = engine::WorldLocal<State>::Get();
    // A newer manager may have registered itself in Awake already; its entry must survive the end
    // of the older one.
    if (state.instance.Get() == this) state.instance.Reset();
}

std::size_t RaycastManager::QueuedShots(int32_t shooterId) const {
    const ShotQueue* queue = FindQueue(shooterId);
    return queue != nullptr ? queue->count : 0;
}

RaycastManager::ShotQueue* RaycastManager::FindQueue(int32_t shooterId) {
    for (ShotQueue& queue : _shoots) {
        // A freed entry keeps its old shooterId, so the id alone does not identify a live queue.
        if (queue.inUse && queue.shooterId == shooterId) return &queue;
    }
    return nullptr;
}

const RaycastManager::ShotQueue* RaycastManager::FindQueue(int32_t shooterId) const {
    return const_cast<RaycastManager*>(this)->FindQueue(shooterId);
}

// Takes a freed entry before adding one, so its grown slots are used again. The caller must have
// checked that the shooter has no queue, or two entries would carry the same id. The order of
// _shooters is the serving order.
RaycastManager::ShotQueue* RaycastManager::AddQueue(int32_t shooterId) {
    ShotQueue* queue = nullptr;
    for (ShotQueue& entry : _shoots) {
        if (!entry.inUse) {
            queue = &entry;
            break;
        }
    }
    if (queue == nullptr) {
        _shoots.emplace_back();
        queue = &_shoots.back();
    }
    queue->shooterId = shooterId;
    queue->inUse = true;
    queue->head = 0;
    queue->count = 0;
    _shooters.push_back(shooterId);
    return queue;
}

void RaycastManager::OnPlayerShoot(EventPlayerShoot& eventData) {
    const ShootData& shootData = eventData.ShootData();
    ShotQueue* queue = FindQueue(shootData.ShooterID());
    if (queue == nullptr) {
        // A shooter counts here until ServeShooters finds its queue empty, at the earliest one
        // frame after its last shot was resolved.
        if (_shooters.size() >= kMaxShooters) {
            ReportOnce("RaycastManager: more than " + std::to_string(kMaxShooters) +
                       " shooters with queued shots; the shot of shooter " + std::to_string(shootData.ShooterID()) +
                       " is dropped");
            return;
        }
        queue = AddQueue(shootData.ShooterID());
    }
    if (queue->count == kMaxQueuedShots) {
        ReportOnce("RaycastManager: shooter " + std::to_string(shootData.ShooterID()) + " has " +
                   std::to_string(kMaxQueuedShots) + " shots waiting; later shots are dropped");
        return;
    }
    // Also true for a queue that has no slots yet, which keeps the modulo below from dividing by
    // zero. With 4 full slots and head 2, the entries 2, 3, 0, 1 move to 0 to 3 in a ring of 8,
    // and the new shot goes to slot 4.
    if (queue->count == queue->slots.size()) {
        // Grow the ring in order, oldest first.
        std::vector<ShootData> grown(std::max<std::size_t>(4, queue->slots.size() * 2));
        std::vector<int32_t> grownFrames(grown.size(), 0);
        for (std::size_t i = 0; i < queue->count; ++i) {
            const std::size_t from = (queue->head + i) % queue->slots.size();
            grown[i] = std::move(queue->slots[from]);
            grownFrames[i] = queue->queuedFrames[from];
        }
        queue->slots = std::move(grown);
        queue->queuedFrames = std::move(grownFrames);
        queue->head = 0;
    }
    // Assigned into a used slot, so its direction list keeps its room.
    const std::size_t slot = (queue->head + queue->count) % queue->slots.size();
    queue->slots[slot] = shootData;
    queue->queuedFrames[slot] = engine::Time::frameCount();
    ++queue->count;
}

void RaycastManager::OnStartWeaponSwitch(EventStartWeaponSwitch& eventData) {
    const auto& weapon = eventData.PlayerWeaponData();
    if (!weapon || !weapon->LevelData()) {
        ReportOnce("RaycastManager: a weapon switch without a weapon level; the crosshair range is kept");
        return;
    }
    // Feeds the crosshair probe; a shot brings its own MaxDistance.
    _cosLocalRange = weapon->LevelData()->Range;
}

void RaycastManager::Update() {
    ServeShooters();
    RunCrosshairProbe();
}

// One pass over the shooters in the order they began queueing, with at most one shot each. Three
// shots queued by one shooter in frame 10 are resolved in frames 11, 12 and 13; if no more come,
// the shooter leaves the list in frame 14.
void RaycastManager::ServeShooters() {
    // Shooters that first queue while these are served wait for the next frame.
    std::size_t remaining = _shooters.size();
    std::size_t index = 0;
    while (remaining > 0 && index < _shooters.size()) {
        --remaining;
        const int32_t shooterId = _shooters[index];
        ShotQueue* queue = FindQueue(shooterId);
        if (queue == nullptr || queue->count == 0) {
            if (queue != nullptr) queue->inUse = false;
            // The next shooter slides into this index, so the index is not advanced.
            _shooters.erase(_shooters.begin() + static_cast<std::ptrdiff_t>(index));
            continue;
        }
        // A shot is resolved in a frame after the one that fired it, whatever the order of the
        // scripts' updates.
        if (queue->queuedFrames[queue->head] >= engine::Time::frameCount()) {
            ++index;
            continue;
        }
        // Out of the queue before anything is sent: a handler may queue more.
        _currentShootData = queue->slots[queue->head];
        queue->head = (queue->head + 1) % queue->slots.size();
        --queue->count;
        ++index;
        // The queue pointer must not be used after this call: a handler that queues a shot can
        // make AddQueue extend _shoots.
        ResolveShot();
    }
}

// Casts the pellets of _currentShootData and fills three lists. Hits and profiles run in parallel,
// one entry per stopped pellet; the effects have one entry for the end of each pellet plus one per
// fully penetrable surface reported. Seven pellets, five of them stopped and no such surface, give
// 5, 5 and 7 entries.
void RaycastManager::ResolveShot() {
    const ShootData& shot = _currentShootData;
    _currentHitList.clear();
    _currentObjectProfileList.clear();
    _shootEffectDataList.clear();

    const physics::LayerMask mask = shot.IsLocal() ? _shootMaskLocal : _shootMaskRemote;
    const float maxDistance = shot.MaxDistance();
    const int32_t shooterId = shot.ShooterID();
    const bool rangeUsable = std::isfinite(maxDistance) && maxDistance > 0.0f && IsFinite(shot.Origin());
    for (const glm::vec3& direction : shot.Directions()) {
        _currentShootRay = physics::Ray{shot.Origin(), direction};
        if (rangeUsable && IsFinite(direction) && glm::dot(direction, direction) > 0.0f) {
            // A living character's hit boxes are triggers (they must not block movement); a
            // trigger without a profile lets the pellet pass like any unprofiled collider.
            _currentShootCount = physics::Physics::RaycastNonAlloc(_currentShootRay, _currentShootRhitBuffer, maxDistance,
                                                                   mask, physics::QueryTriggerInteraction::Collide);
        } else {
            // The numbers come from catalog data and peers' records: a broken pellet misses.
            _currentShootCount = 0;
            ReportOnce("RaycastManager: a pellet of shooter " + std::to_string(shooterId) +
                       " has no usable direction or range; it misses");
        }

        float bestDistance = maxDistance;
        const physics::RaycastHit* best = nullptr;
        ObjectProfile* bestProfile = nullptr;
        for (int32_t i = 0; i < _currentShootCount; ++i) {
            const physics::RaycastHit& hit = _currentShootRhitBuffer[static_cast<std::size_t>(i)];
            ObjectProfile* profile = Utility::GetObjectProfile(hit);
            if (profile == nullptr) continue;  // no profile: the pellet passes through
            // Such a surface gets an effect but does not stop the pellet, so it stays out of the
            // search for the nearest hit. Its trace flag is false because the entry for the
            // pellet's end carries the trace.
            if (profile->ObjectCategory == ObjectCategories::Environment && profile->Environment.FullPenetration) {
                _shootEffectDataList.emplace_back(shot.EffectStartPosition(), direction, hit.point, hit.normal, false,
                                                  shot.LeaveDecal(), false, profile);
                continue;
            }
            if (profile->CheckBodiesId(shooterId)) continue;
            // The null test lets in a hit exactly at the range: with maxDistance 50 and a hit at
            // 50, 50 < 50 is false. Between equal distances the first one reported wins.
            if (best == nullptr || hit.distance < bestDistance) {
                best = &hit;
                bestProfile = profile;
                bestDistance = hit.distance;
            }
        }
        if (best != nullptr) {
            _currentHitList.push_back(*best);
            _currentObjectProfileList.push_back(bestProfile);
            _shootEffectDataList.emplace_back(shot.EffectStartPosition(), _zeroVector, best->point, best->normal, true,
                                              shot.LeaveDecal(), shot.LeaveBulletTrace(), bestProfile);
        } else {
            // A miss has no point or normal, so it passes its direction; a stopping hit passes its
            // point and a zero direction.
            _shootEffectDataList.emplace_back(shot.EffectStartPosition(), direction, _zeroVector, _zeroVector, false,
                                              false, shot.LeaveBulletTrace(), nullptr);
        }
    }

    _hitData.Set(&_currentObjectProfileList, &_currentHitList, shot);
    // Sent even when nothing was hit, with empty lists. Both events rest on pointers to member
    // lists that the next shot clears, so a receiver that needs the data later must copy it.
    EventManager::Send(EventRaycastHit::Create(_hitData));
    EventManager::Send(EventPlayerShootEffect::Create(&_shootEffectDataList));
}

::FPSController* RaycastManager::LocalFPSController() const {
    const ::RoomController* controller = roomController.Get();
    const PlayerNetwork* local = controller != nullptr ? controller->LocalPlayerNetwork() : nullptr;
    return local != nullptr ? local->GetFPSController() : nullptr;
}

// Finds the nearest profile ahead of the local camera. An unprofiled collider does not block here:
// with a bare wall at 5 and a profiled target at 12 the target is found, whereas
// RaycastToSomewhere returns null for the same hits.
void RaycastManager::RunCrosshairProbe() {
    const ::RoomController* controller = roomController.Get();
    if (controller == nullptr) return;
    const PlayerNetwork* local = controller->LocalPlayerNetwork();
    if (local == nullptr || local->PlayerKilled()) return;
    const engine::Transform* camera = local->PlayerMainCameraTransform();
    // A range of exactly -1 switches the probe off.
    if (camera == nullptr || _cosLocalRange == -1.0f) return;

    m_raycastDistance = _cosLocalRange;
    m_rayCOS = physics::Ray{camera->Position(), camera->Forward()};
    // Entries past the count keep old data; a zero distance marks them as no candidate.
    for (physics::RaycastHit& entry : m_raycastHitCOS) {
        if (entry.distance > 0.0f) entry.distance = 0.0f;
    }
    // Living characters' hit boxes are triggers; unprofiled triggers are passed over below.
    m_hitCountCOS = physics::Physics::RaycastNonAlloc(m_rayCOS, m_raycastHitCOS, m_raycastDistance, _cosMaskLocal,
                                                      physics::QueryTriggerInteraction::Collide);
    // Nothing under the crosshair that counts (no hit, or only unprofiled colliders and the
    // local player's own body) shows nothing, rather than what was there last frame.
    m_centerOfScreenProfile.Reset();
    if (m_hitCountCOS == 0) return;
    const int32_t localPlayerId = GameNetworkManager::Instance().LocalPlayerID();
    m_nearestDistance = std::numeric_limits<float>::infinity();
    // Covers the whole buffer, not just the counted hits, and so relies on the distances zeroed
    // above. A reported hit at distance 0 is passed over as well.
    for (const physics::RaycastHit& entry : m_raycastHitCOS) {
        if (!(entry.distance > 0.0f && entry.distance < m_nearestDistance)) continue;
        ObjectProfile* profile = Utility::GetObjectProfile(entry);
        if (profile == nullptr || profile->CheckBodiesId(localPlayerId)) continue;
        m_centerOfScreenProfile = profile;
        m_nearestDistance = entry.distance;
    }
}

// Returns the profile the ray meets first. Null can mean nothing in reach, a blocking unprofiled
// collider or unusable input; the result alone does not tell them apart.
ObjectProfile* RaycastManager::RaycastToSomewhere(const glm::vec3& from, const glm::vec3& direction, float distance) {
    m_raySomewhere = physics::Ray{from, direction};
    if (!IsFinite(from) || !IsFinite(direction) || glm::dot(direction, direction) <= 0.0f || !std::isfinite(distance) ||
        distance <= 0.0f) {
        m_hitCountSomewhere = 0;
        return nullptr;  // e.g. a target point at the camera itself
    }
    m_hitCountSomewhere = physics::Physics::RaycastNonAlloc(m_raySomewhere, m_raycastHitSomewhere, distance, _aimAssistMask,
                                                            physics::QueryTriggerInteraction::Collide);
    const int32_t localPlayerId = GameNetworkManager::Instance().LocalPlayerID();
    // The nearest reported hit that is not the local player's own body. Its profile is the
    // answer; an unprofiled collider (a wall) there blocks the line of sight, an unprofiled
    // trigger (a volume of the map) does not. The own body is never the answer, even when it is
    // the first hit reported.
    float bestDistance = std::numeric_limits<float>::infinity();
    ObjectProfile* result = nullptr;
    for (int32_t i = 0; i < m_hitCountSomewhere; ++i) {
        const physics::RaycastHit& hit = m_raycastHitSomewhere[static_cast<std::size_t>(i)];
        if (!(hit.distance < bestDistance)) continue;
        ObjectProfile* profile = Utility::GetObjectProfile(hit);
        if (profile != nullptr && profile->CheckBodiesId(localPlayerId)) continue;
        if (profile == nullptr && hit.GetCollider() != nullptr && hit.GetCollider()->IsTrigger()) continue;
        // May store null: a bare wall at 5 replaces a target already found at 12, and if the wall
        // is reported first, the target fails the distance test. The answer is the same in either
        // order.
        result = profile;
        bestDistance = hit.distance;
    }
    return result;
}

// Casts from the local camera towards a point. The distance is the reach, not the length to the
// point: with the point 10 away and a distance of 30, an object 20 away can be the answer.
ObjectProfile* RaycastManager::RaycastToSomewhere(const glm::vec3& to, float distance) {
    // The movement component's camera is the avatar's main camera.
    if (LocalFPSController() == nullptr) return nullptr;
    const PlayerNetwork* local = roomController ? roomController->LocalPlayerNetwork() : nullptr;
    const engine::Transform* camera = local != nullptr ? local->PlayerMainCameraTransform() : nullptr;
    if (camera == nullptr) return nullptr;
    const glm::vec3 from = camera->Position();
    return RaycastToSomewhere(from, to - from, distance);
}

// Compares with the last message only: the same message repeated each frame is logged once, but
// two messages taking turns are logged every time.
void RaycastManager::ReportOnce(const std::string& message) {
    if (message == m_lastReport) return;
    m_lastReport = message;
    engine::LogError(message);
}

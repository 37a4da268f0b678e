/*
 * Draws bullet traces and decals for shot events from fixed pools. Start calls BuildPools, which
 * sizes the rings and sets _allReady; events before that are ignored. A ring pairs its scene
 * objects with routine handles and an index to the next slot. The Instantiate methods stop what
 * still runs in that slot and start a routine, which moves the index on itself, so a full ring
 * gives up its oldest effect for the newest.
 */
#include "combat/EffectManager.h"

#include <algorithm>

#include <glm/glm.hpp>

#include "combat/DecalProfile.h"
#include "combat/ObjectProfile.h"
#include "core/EventManager.h"
#include "core/events/EventPlayerShootEffect.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/media/LineRenderer.h"
#include "services/QualityManager.h"

namespace {

// Decals show only above this graphics level.
constexpr Qualities kLowestDecalQuality = Qualities::Low;

bool DecalsVisibleAtCurrentQuality() {
    const QualityManager* quality = QualityManager::TryInstance();
    const std::optional<Qualities> level = quality != nullptr ? quality->CurrentQuality() : std::nullopt;
    // Without a quality manager or a known level, decals stay hidden.
    return level && static_cast<int32_t>(*level) > static_cast<int32_t>(kLowestDecalQuality);
}

}  // namespace

void EffectManager::OnEnable() {
    EventManager::RegisterHandler<EventPlayerShootEffect, &EffectManager::OnPlayerShootEffect>(this);
}

void EffectManager::OnDisable() {
    EventManager::UnregisterHandler<EventPlayerShootEffect>(this, &EffectManager::OnPlayerShootEffect);
}

void EffectManager::Start() { BuildPools(); }

void EffectManager::ReportOnce(const std::string& message) {
    if (message == m_lastReport) return;
    m_lastReport = message;
    engine::LogError(message);
}

int32_t EffectManager::TraceRingSize() const {
    return static_cast<int32_t>(_bulletTraceEnumeratorPool.size());
}

void EffectManager::BuildPools() {
    if (!_effectManagerSettings) {
        ReportOnce("EffectManager has no settings; no traces or decals are drawn");
        return;
    }
    const EffectManagerSettings& settings = *_effectManagerSettings;
    // A negative setting counts as 0, since the casts below would turn it into a huge size.
    int32_t traces = std::max(0, settings.BulletTraceMaxAmount);
    if (static_cast<size_t>(traces) > _bulletTracePool.size()) {
        // A ring larger than its lines would draw into lines that are not there.
        ReportOnce("EffectManager: " + std::to_string(traces) + " trace slots but " +
                   std::to_string(_bulletTracePool.size()) + " trace lines; the ring uses the lines there are");
        traces = static_cast<int32_t>(_bulletTracePool.size());
    }
    _bulletTraceEnumeratorPool.assign(static_cast<size_t>(traces), engine::RoutineHandle{});
    // Set i takes the decals from the sum of the earlier sets' pool counts on, so a missing entry
    // costs its own slot only, never the sets after it.
    size_t next = 0;
    for (const EffectManagerSettings::DecalProperties& set : settings.DecalArray) {
        // With pool counts 3 and 2 the sets own decals 0 to 2 and 3 to 4. If decal 1 is missing,
        // the first ring has two slots and the second still begins at 3.
        for (int32_t j = 0; j < set.PoolCount; ++j, ++next) {
            if (next >= _allDecals.size()) {
                ReportOnce("EffectManager: the decal sets need more decals than the scene holds; the rest are left out");
                continue;
            }
            if (!_allDecals[next]) {
                ReportOnce("EffectManager: decal " + std::to_string(next) + " of the scene is missing; its slot is left out");
                continue;
            }
            // Sets with the same material share one ring. The index entry is made only along with
            // a decal, so a material found in _decalIndex has at least one slot, which the modulo
            // in Decal needs.
            _decalIndex.try_emplace(set.MaterialType, 0);
            _decalPool[set.MaterialType].push_back(_allDecals[next]);
            _decalEnumeratorPool[set.MaterialType].emplace_back();
        }
    }
    _allReady = true;
}

void EffectManager::OnPlayerShootEffect(EventPlayerShootEffect& eventData) {
    const std::vector<ShootEffectData>* list = eventData.ShootEffectDataList();
    if (list == nullptr || !_allReady) return;
    for (const ShootEffectData& effect : *list) {
        if (effect.LeaveBulletTrace()) {
            const glm::vec3 end = effect.IsHaveHit() ? effect.HitPoint()
                                                     : effect.EffectStartPosition() +
                                                           effect.EffectForward() *
                                                               _effectManagerSettings->BulletTraceNonHitDistance;
            InstantiateBulletTrace(effect.EffectStartPosition(), end);
        }
        const ObjectProfile* profile = effect.ObjectProfile();
        if (effect.LeaveDecal() && profile != nullptr && profile->ObjectCategory == ObjectCategories::Environment) {
            InstantiateDecal(profile->Environment, effect.HitPoint(), effect.Normal());
        }
    }
}

void EffectManager::InstantiateBulletTrace(const glm::vec3& origin, const glm::vec3& hitPos) {
    // An empty ring must stop here, because BulletTrace divides by the ring size.
    if (!_allReady || TraceRingSize() == 0) return;
    engine::RoutineHandle& slot = _bulletTraceEnumeratorPool[static_cast<size_t>(_bulletTraceIndex)];
    if (slot.Running()) StopRoutine(slot);
    // The slot number is kept because BulletTrace moves _bulletTraceIndex on before the new handle
    // is stored. This needs StartRoutine to run the routine up to its first wait; otherwise two
    // traces in one frame would take the same slot.
    const size_t n = static_cast<size_t>(_bulletTraceIndex);
    _bulletTraceEnumeratorPool[n] = StartRoutine(BulletTrace(origin, hitPos));
}

engine::Routine EffectManager::BulletTrace(glm::vec3 origin, glm::vec3 hitPos) {
    const size_t n = static_cast<size_t>(_bulletTraceIndex);
    _bulletTraceIndex = (_bulletTraceIndex + 1) % TraceRingSize();
    media::LineRenderer* line = _bulletTracePool[n].Get();
    if (line == nullptr) co_return;
    line->SetPositionCount(2);
    line->SetPosition(0, origin);
    // Both ends start at the origin, so a reused line shows nothing of its previous path.
    line->SetPosition(1, origin);
    line->SetVisible(true);
    const glm::vec3 d = hitPos - origin;
    const float length = glm::length(d);
    float head = 0.0f;
    float tail = 0.0f;
    const float v = _effectManagerSettings->MuzzleVelocity;
    float delay = _effectManagerSettings->BulletTraceFadeTime;
    while (true) {
        const float dt = engine::Time::deltaTime();
        // The head runs to the hit point while the tail waits out the fade time and then follows.
        // With length 10, 5 units a frame and a delay of one frame, the head goes 5, 10, 10 and
        // the tail 0, 5, 10, and the fourth pass ends the loop. A zero length ends it on the
        // first.
        if (length > head) {
            head = std::min(head + v * dt, length);
        } else if (length <= tail) {
            break;
        }
        if (delay > 0.0f) {
            delay -= dt;
        } else {
            tail = std::min(tail + v * dt, length);
        }
        if (length > 0.0f) {
            line->SetPosition(0, origin + d * (head / length));
            line->SetPosition(1, origin + d * (tail / length));
        }
        co_await engine::NextFrame();
        // Fetched again after each wait, as the line may have been destroyed in between.
        line = _bulletTracePool[n].Get();
        if (line == nullptr) co_return;
    }
    line->SetVisible(false);
    _bulletTraceEnumeratorPool[n] = engine::RoutineHandle{};
}

void EffectManager::InstantiateDecal(const EnvironmentProfile& profile, const glm::vec3& hitPoint,
                                     const glm::vec3& normal) {
    if (!_allReady) return;
    const MaterialTypes material = profile.MaterialType();
    auto index = _decalIndex.find(material);
    if (index == _decalIndex.end()) return;
    const size_t n = static_cast<size_t>(index->second);
    engine::RoutineHandle& slot = _decalEnumeratorPool[material][n];
    if (slot.Running()) {
        // A stopped routine does not reach its closing lines, so its decal is hidden here.
        if (DecalProfile* decal = _decalPool[material][n].Get()) decal->GetGameObject()->SetActive(false);
        StopRoutine(slot);
    }
    _decalEnumeratorPool[material][n] = StartRoutine(Decal(profile, hitPoint, normal));
}

// The arguments are copies, because the routine outlives the event that supplied them.
engine::Routine EffectManager::Decal(EnvironmentProfile profile, glm::vec3 hitPoint, glm::vec3 normal) {
    const MaterialTypes material = profile.MaterialType();
    std::vector<engine::Ref<DecalProfile>>& ring = _decalPool[material];
    const size_t n = static_cast<size_t>(_decalIndex[material]);
    // The index moves on before the null check, so a lost decal costs one hit and does not block
    // the ring.
    _decalIndex[material] = static_cast<int32_t>((n + 1) % ring.size());
    DecalProfile* decal = ring[n].Get();
    if (decal == nullptr) co_return;
    // Awake fills in the decal's Transform and may not have run yet on one that was inactive so
    // far.
    engine::Transform* t = decal->Transform ? decal->Transform.Get() : decal->GetTransform();
    t->SetPosition(hitPoint);
    decal->GetGameObject()->SetActive(true);
    // A decal whose visual is hidden still occupies its slot for the full fade time.
    decal->ChangeDecalActivation(profile.LeaveDecal && DecalsVisibleAtCurrentQuality());
    // Water gets a fixed rotation whatever the normal of the hit.
    if (material == MaterialTypes::Water) {
        t->SetRotation(engine::Transform::FromEuler({-90.0f, 0.0f, 0.0f}));
    } else {
        t->SetRotation(engine::Transform::LookRotation(normal));
    }
    co_await engine::WaitForSeconds(_effectManagerSettings->DecalFadeTime);
    if (DecalProfile* still = ring[n].Get()) still->GetGameObject()->SetActive(false);
    // Clearing the handle marks the slot as free, so the next hit there has nothing to stop.
    _decalEnumeratorPool[material][n] = engine::RoutineHandle{};
}

#pragma once
// Draws what every resolved shot leaves in the world: a bullet trace flying from the muzzle to
// the hit (or far along the shot on a miss) and a decal on a surface that was hit or pierced.
// Traces and decals are scene objects used in turn from fixed rings; nothing is made while
// playing. Effects asked for before the rings are built (the component's first frame) are
// ignored.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/vec3.hpp>

#include "combat/EffectManagerSettings.h"
#include "combat/EnvironmentProfile.h"
#include "combat/MaterialTypesDataComparer.h"
#include "core/SingletonComponent.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"

class DecalProfile;
class EventPlayerShootEffect;

namespace engine {
class Transform;
}
namespace media {
class LineRenderer;
}

class EffectManager : public SingletonComponent<EffectManager> {
public:
    std::shared_ptr<EffectManagerSettings> _effectManagerSettings;
    engine::Ref<engine::Transform> _decalParent;
    engine::Ref<engine::Transform> _bulletTraceParent;
    std::vector<engine::Ref<media::LineRenderer>> _bulletTracePool;
    // Every decal of the scene, in the order of the decal sets.
    std::vector<engine::Ref<DecalProfile>> _allDecals;

    engine::Transform* DecalParent() const { return _decalParent.Get(); }
    engine::Transform* BulletTraceParent() const { return _bulletTraceParent.Get(); }
    const std::vector<engine::Ref<media::LineRenderer>>& BulletTracePool() const { return _bulletTracePool; }
    const std::vector<engine::Ref<DecalProfile>>& AllDecals() const { return _allDecals; }

    void InstantiateBulletTrace(const glm::vec3& origin, const glm::vec3& hitPos);
    void InstantiateDecal(const EnvironmentProfile& profile, const glm::vec3& hitPoint, const glm::vec3& normal);

    bool AllReady() const { return _allReady; }
    int32_t BulletTraceIndex() const { return _bulletTraceIndex; }

protected:
    void Awake() override { InitSingleton(this, false); }
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    using MaterialMap = std::unordered_map<MaterialTypes, int32_t, MaterialTypesDataComparer, MaterialTypesDataComparer>;

    void OnPlayerShootEffect(EventPlayerShootEffect& eventData);
    void BuildPools();
    engine::Routine BulletTrace(glm::vec3 origin, glm::vec3 hitPos);
    engine::Routine Decal(EnvironmentProfile profile, glm::vec3 hitPoint, glm::vec3 normal);
    int32_t TraceRingSize() const;
    void ReportOnce(const std::string& message);

    bool _allReady = false;
    int32_t _bulletTraceIndex = 0;
    std::vector<engine::RoutineHandle> _bulletTraceEnumeratorPool;
    MaterialMap _decalIndex;
    std::unordered_map<MaterialTypes, std::vector<engine::Ref<DecalProfile>>, MaterialTypesDataComparer,
                       MaterialTypesDataComparer>
        _decalPool;
    std::unordered_map<MaterialTypes, std::vector<engine::RoutineHandle>, MaterialTypesDataComparer,
                       MaterialTypesDataComparer>
        _decalEnumeratorPool;
    std::string m_lastReport;
};

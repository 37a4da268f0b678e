/*
 * Keeps a per-world map from transform instance id to profile and answers what was hit. A profile
 * enters itself on Awake and takes itself out on OnDestroy, and the Utility lookups go from ray
 * hit to transform to instance id to map entry. The body questions (owner id, aim target, body
 * part) share GetBodyProfile, which picks the record by ObjectCategory, so a wrong category gives
 * the wrong record or none.
 */
#include "combat/ObjectProfile.h"

#include <string>

#include "core/Utility.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Transform.h"
#include "platform/engine/WorldLocal.h"
#include "platform/physics/Physics.h"

namespace {

struct Registry {
    std::unordered_map<int32_t, ObjectProfile*> AllObjectProfiles;
};

std::unordered_map<int32_t, ObjectProfile*>& Profiles() {
    return engine::WorldLocal<Registry>::Get().AllObjectProfiles;
}

}  // namespace

ObjectProfile* ObjectProfile::GetObjectProfile(int32_t instanceId) {
    const auto& profiles = Profiles();
    const auto found = profiles.find(instanceId);
    return found == profiles.end() ? nullptr : found->second;
}

const std::unordered_map<int32_t, ObjectProfile*>& ObjectProfile::AllObjectProfiles() { return Profiles(); }

void ObjectProfile::Awake() {
    m_transform = GetTransform();
    const int32_t id = m_transform->GetInstanceID();
    // try_emplace leaves an existing entry untouched, so the first profile to wake on a transform
    // keeps the id.
    const auto [entry, added] = Profiles().try_emplace(id, this);
    if (!added && entry->second != this) {
        engine::LogError("ObjectProfile: '" + GetGameObject()->Name() +
                         "' already has a profile; this one is not registered");
        // m_registeredId stays 0 here, which makes OnDestroy skip the map for this refused
        // profile.
        return;
    }
    m_registeredId = id;
}

void ObjectProfile::OnDestroy() {
    if (m_registeredId == 0) return;
    auto& profiles = Profiles();
    // Only its own entry: a refused second profile must not take the first one's with it.
    const auto found = profiles.find(m_registeredId);
    if (found != profiles.end() && found->second == this) profiles.erase(found);
    m_registeredId = 0;
}

BodyProfile* ObjectProfile::GetBodyProfile() {
    switch (ObjectCategory) {
        case ObjectCategories::MorvathAIBody:
            return &MorvathAI;
        case ObjectCategories::PlayerBody:
            return &Player;
        default:
            return nullptr;
    }
}

const BodyProfile* ObjectProfile::GetBodyProfile() const {
    // Dropping const is harmless here because the other overload just picks the address of a
    // member and writes nothing.
    return const_cast<ObjectProfile*>(this)->GetBodyProfile();
}

bool ObjectProfile::CheckBodiesId(int32_t id) const {
    const BodyProfile* body = GetBodyProfile();
    // Without a body record the answer is false for every id, even one that equals a default
    // PlayerId.
    return body != nullptr && body->PlayerId == id;
}

::AimAssistTarget* ObjectProfile::AimAssistTarget() const {
    const BodyProfile* body = GetBodyProfile();
    return body != nullptr ? body->AimAssistTarget().Get() : nullptr;
}

BodyParts ObjectProfile::BodyPart() const {
    const BodyProfile* body = GetBodyProfile();
    return body != nullptr ? body->BodyPart() : BodyParts::None;
}

// Declared with the other helpers in core/, answered here where the registry lives.
ObjectProfile* Utility::GetObjectProfile(const physics::RaycastHit& hit) {
    return GetObjectProfile(hit.GetTransform());
}

ObjectProfile* Utility::GetObjectProfile(const engine::Transform* transform) {
    return transform != nullptr ? ObjectProfile::GetObjectProfile(transform->GetInstanceID()) : nullptr;
}

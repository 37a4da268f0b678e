#pragma once
// What a hittable collider is: a player's body part, a piece of the environment, a bot's body
// part, or something else, with the record of that kind. It sits on the collider's object.
//
// Every profile is registered under the instance id of its transform when it wakes and removed
// when it is destroyed, so a ray hit turns into its profile with one lookup. The registry belongs
// to the current world. A transform carries at most one profile: a second one is not registered.
#include <cstdint>
#include <unordered_map>

#include "combat/EnvironmentProfile.h"
#include "combat/MorvathAIBodyProfile.h"
#include "combat/PlayerBodyProfile.h"
#include "core/GameEnums.h"
#include "platform/engine/Component.h"

namespace engine {
class Transform;
}

class ObjectProfile final : public engine::Component {
public:
    ObjectProfile() = default;
    explicit ObjectProfile(ObjectCategories category) : ObjectCategory(category) {}
    // An Environment profile with the given surface.
    explicit ObjectProfile(const EnvironmentProfile& environment)
        : ObjectCategory(ObjectCategories::Environment), Environment(environment) {}

    // The registered profile of a transform instance id, or null.
    static ObjectProfile* GetObjectProfile(int32_t instanceId);
    // The registry of the current world: transform instance id to profile.
    static const std::unordered_map<int32_t, ObjectProfile*>& AllObjectProfiles();

    // Own transform, taken when the profile wakes.
    engine::Transform* Transform() const { return m_transform; }

    // Player for PlayerBody, MorvathAI for MorvathAIBody, null otherwise.
    BodyProfile* GetBodyProfile();
    const BodyProfile* GetBodyProfile() const;
    // Whether this is a body (of a player or a bot) whose owner has the id.
    bool CheckBodiesId(int32_t id) const;
    // The body record's target for the two body categories; null otherwise.
    ::AimAssistTarget* AimAssistTarget() const;
    // The body record's part for the two body categories; None otherwise.
    BodyParts BodyPart() const;

    ObjectCategories ObjectCategory = ObjectCategories::PlayerBody;
    // Only the record of the profile's category is meaningful.
    PlayerBodyProfile Player;
    EnvironmentProfile Environment;
    MorvathAIBodyProfile MorvathAI;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    engine::Transform* m_transform = nullptr;  // owned by the same object, so it lives as long
    int32_t m_registeredId = 0;                // 0 while not in the registry
};

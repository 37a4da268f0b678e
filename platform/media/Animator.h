#pragma once
// Skeletal animator: parameters by hashed name (float, int, bool, trigger), layers by name, a
// state played per layer, explicit updates (zero time included), and inverse-kinematics goals per
// limb with position and rotation weights. Headless: nothing is posed; values are kept and every
// request is recorded with its frame. Parameters are made on first write.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/engine/Script.h"
#include "platform/media/AvatarIKGoal.h"
#include "platform/media/MediaRecord.h"

namespace media {

class Animator : public engine::Script {
public:
    enum class CallKind : uint8_t { SetFloat, SetInteger, SetBool, SetTrigger, ResetTrigger, Play, Update };
    struct Call {
        CallKind kind = CallKind::SetFloat;
        int32_t hash = 0;   // parameter or state
        int32_t layer = 0;  // Play
        float value = 0.0f; // the value written (bools and triggers as 0 or 1); Update: the time
    };
    struct IKGoal {
        glm::vec3 position{0.0f};
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
        float positionWeight = 0.0f;
        float rotationWeight = 0.0f;
    };
    static constexpr size_t kMaxParameters = 128;
    static constexpr size_t kMaxLayers = 16;

    Animator();

    // A stable 32-bit hash of a name; the same name gives the same hash in every run.
    static int32_t StringToHash(std::string_view name);

    void SetFloat(int32_t id, float value);
    void SetFloat(std::string_view name, float value) { SetFloat(StringToHash(name), value); }
    float GetFloat(int32_t id) const;
    float GetFloat(std::string_view name) const { return GetFloat(StringToHash(name)); }
    void SetInteger(int32_t id, int32_t value);
    int32_t GetInteger(int32_t id) const;
    void SetBool(int32_t id, bool value);
    void SetBool(std::string_view name, bool value) { SetBool(StringToHash(name), value); }
    bool GetBool(int32_t id) const;
    bool GetBool(std::string_view name) const { return GetBool(StringToHash(name)); }
    void SetTrigger(int32_t id);
    void ResetTrigger(int32_t id);
    bool GetTrigger(int32_t id) const { return GetBool(id); }

    // Layer 0 is "Base Layer"; AddLayer gives the index of a new or existing layer.
    int32_t AddLayer(const std::string& name);
    // -1 for an unknown layer.
    int32_t GetLayerIndex(std::string_view name) const;
    int32_t LayerCount() const { return static_cast<int32_t>(m_layers.size()); }

    // Plays a state on a layer (-1: the base layer). An unknown layer is logged and ignored.
    void Play(int32_t stateHash, int32_t layer = -1);
    // The hash of the state last played on the layer; 0 when none.
    int32_t CurrentState(int32_t layer) const;

    // Evaluates the animator once by that much time (0 poses without advancing).
    void UpdateAnimator(float deltaTime);
    int32_t UpdateCount() const { return m_updateCount; }

    void SetIKPosition(AvatarIKGoal goal, const glm::vec3& position) { Goal(goal).position = position; }
    void SetIKRotation(AvatarIKGoal goal, const glm::quat& rotation) { Goal(goal).rotation = rotation; }
    void SetIKPositionWeight(AvatarIKGoal goal, float weight) { Goal(goal).positionWeight = weight; }
    void SetIKRotationWeight(AvatarIKGoal goal, float weight) { Goal(goal).rotationWeight = weight; }
    const IKGoal& GetIKGoal(AvatarIKGoal goal) const { return m_goals[static_cast<size_t>(goal)]; }

    float Speed() const { return m_speed; }
    void SetSpeed(float speed) { m_speed = speed; }

    const MediaRecord<Call, 256>& Calls() const { return m_calls; }
    int32_t CountPlays(int32_t stateHash) const;

    // The inverse-kinematics pass of the frame: the receivers on this object place their goals.
    void LateUpdate() override;

private:
    enum class Type : uint8_t { Float, Int, Bool };
    struct Parameter {
        Type type = Type::Float;
        float f = 0.0f;
        int32_t i = 0;
        bool b = false;
    };
    Parameter* Write(int32_t id, Type type);
    const Parameter* Read(int32_t id) const;
    IKGoal& Goal(AvatarIKGoal goal) { return m_goals[static_cast<size_t>(goal)]; }

    std::unordered_map<int32_t, Parameter> m_parameters;
    std::vector<std::string> m_layers;
    std::vector<int32_t> m_layerStates;
    std::array<IKGoal, 4> m_goals{};
    float m_speed = 1.0f;
    int32_t m_updateCount = 0;
    bool m_fullLogged = false;
    MediaRecord<Call, 256> m_calls;
};

}  // namespace media

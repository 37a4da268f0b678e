#pragma once
// Skeletal animator: parameters by hashed name (float, int, bool, trigger), layers by name, a
// state played per layer, explicit updates (zero time included), and inverse-kinematics goals per
// limb with position and rotation weights. Headless: nothing is posed; values are kept and every
// request is recorded with its frame. Parameters are made on first write.
//
// Optionally an authored state machine on the base layer: states with durations, transitions on
// parameter conditions (taken once the source state has run its duration when they wait for it),
// and behaviours told when their state is entered. It advances one transition at most per frame,
// in Update, and returns to its entry state, reporting nothing, whenever its object is activated.
#include <array>
#include <cstddef>
#include <memory>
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

class Animator;

// Told each time the animator enters a state carrying it.
class StateMachineBehaviour {
public:
    virtual ~StateMachineBehaviour() = default;
    virtual void OnStateEnter(Animator& animator, int32_t stateHash) = 0;
};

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
    static constexpr size_t kMaxStates = 32;

    // A test of one parameter: a bool set (If) or clear (IfNot), a float above or below a threshold.
    struct Condition {
        enum class Mode : uint8_t { If, IfNot, Greater, Less };
        int32_t parameter = 0;
        Mode mode = Mode::If;
        float threshold = 0.0f;
    };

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

    // Authoring. The first state added is the entry state; names are hashed with StringToHash.
    // A state beyond kMaxStates, or a transition or behaviour naming an unknown state, is logged
    // and ignored.
    void AddState(std::string_view name, float duration);
    // With waitForDuration the transition is taken only once the source state has run its duration.
    void AddTransition(std::string_view from, std::string_view to, std::vector<Condition> conditions,
                       bool waitForDuration = false);
    void AddStateBehaviour(std::string_view state, std::shared_ptr<StateMachineBehaviour> behaviour);
    bool HasStates() const { return !m_states.empty(); }
    // The hash of the machine's current state (0 without states) and the time spent in it.
    int32_t CurrentStateHash() const;
    float CurrentStateTime() const { return m_stateTime; }
    bool IsInState(std::string_view name) const { return HasStates() && CurrentStateHash() == StringToHash(name); }

    float Speed() const { return m_speed; }
    void SetSpeed(float speed) { m_speed = speed; }

    const MediaRecord<Call, 256>& Calls() const { return m_calls; }
    int32_t CountPlays(int32_t stateHash) const;

    // Advances the state machine by the frame's time.
    void Update() override;
    // The inverse-kinematics pass of the frame: the receivers on this object place their goals.
    void LateUpdate() override;

protected:
    void OnEnable() override;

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
    struct Transition {
        size_t to = 0;
        std::vector<Condition> conditions;
        bool waitForDuration = false;
    };
    struct State {
        int32_t hash = 0;
        float duration = 0.0f;
        std::vector<Transition> transitions;
        std::vector<std::shared_ptr<StateMachineBehaviour>> behaviours;
    };
    const State* FindState(int32_t hash) const;
    int32_t StateIndex(std::string_view name) const;
    bool Holds(const Condition& condition) const;

    std::unordered_map<int32_t, Parameter> m_parameters;
    std::vector<std::string> m_layers;
    std::vector<int32_t> m_layerStates;
    std::array<IKGoal, 4> m_goals{};
    std::vector<State> m_states;
    size_t m_current = 0;
    float m_stateTime = 0.0f;
    float m_speed = 1.0f;
    int32_t m_updateCount = 0;
    bool m_fullLogged = false;
    MediaRecord<Call, 256> m_calls;
};

}  // namespace media

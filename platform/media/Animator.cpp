/*
 * Stores parameters by hashed name, a state hash per layer, and a state machine that Update steps
 * by elapsed time and parameter conditions. Setters go through Write and are recorded in m_calls;
 * conditions read the same parameters back through the getters. The layer hashes set by Play and
 * the machine's m_current are separate: neither changes the other. States have to be added before
 * the transitions and behaviours that name them, since those are resolved to indices at once.
 */
#include "platform/media/Animator.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/media/AnimatorIKReceiver.h"

namespace media {

// Layer 0 exists from the start, which Play relies on when it maps negative layers to it. m_layers
// and m_layerStates share their indices and must grow together.
Animator::Animator() {
    m_layers.push_back("Base Layer");
    m_layerStates.push_back(0);
}

int32_t Animator::StringToHash(std::string_view name) {
    uint32_t hash = 2166136261u;  // FNV-1a
    for (const char c : name) {
        // The cast to uint8_t keeps bytes above 127 from being sign-extended into the upper bits,
        // so the hash is the same whether char is signed or not.
        hash ^= static_cast<uint8_t>(c);
        hash *= 16777619u;
    }
    // The result may be negative, so a hash cannot be tested for validity by its sign.
    return static_cast<int32_t>(hash);
}

// Finds or creates the parameter and gives it the type of the latest write. Returns null only when
// a new one finds no room; existing ones can still be written then.
Animator::Parameter* Animator::Write(int32_t id, Type type) {
    auto it = m_parameters.find(id);
    if (it == m_parameters.end()) {
        if (m_parameters.size() >= kMaxParameters) {
            // The flag limits this to one message per Animator, however many writes fail.
            if (!m_fullLogged) engine::LogError("Animator on \"" + GetGameObject()->Name() + "\": no room for more parameters");
            m_fullLogged = true;
            return nullptr;
        }
        it = m_parameters.emplace(id, Parameter{type, 0.0f, 0, false}).first;
    }
    // Only the type changes: after SetFloat and then SetBool on one id, GetFloat still returns the
    // float.
    it->second.type = type;
    return &it->second;
}

// Null means never written, which the getters turn into 0 or false. The stored type is not
// checked.
const Animator::Parameter* Animator::Read(int32_t id) const {
    const auto it = m_parameters.find(id);
    return it == m_parameters.end() ? nullptr : &it->second;
}

void Animator::SetFloat(int32_t id, float value) {
    if (Parameter* p = Write(id, Type::Float)) p->f = value;
    // Recorded even when Write found no room, as in the other setters.
    m_calls.Add(Call{CallKind::SetFloat, id, 0, value});
}

float Animator::GetFloat(int32_t id) const {
    const Parameter* p = Read(id);
    return p ? p->f : 0.0f;
}

void Animator::SetInteger(int32_t id, int32_t value) {
    if (Parameter* p = Write(id, Type::Int)) p->i = value;
    // The record holds a float, exact for integers up to 16777216; 16777217 is recorded as
    // 16777216, while GetInteger still returns the exact value.
    m_calls.Add(Call{CallKind::SetInteger, id, 0, static_cast<float>(value)});
}

int32_t Animator::GetInteger(int32_t id) const {
    const Parameter* p = Read(id);
    return p ? p->i : 0;
}

void Animator::SetBool(int32_t id, bool value) {
    if (Parameter* p = Write(id, Type::Bool)) p->b = value;
    m_calls.Add(Call{CallKind::SetBool, id, 0, value ? 1.0f : 0.0f});
}

bool Animator::GetBool(int32_t id) const {
    const Parameter* p = Read(id);
    return p && p->b;
}

// A trigger is stored as a bool parameter, so If and IfNot conditions can test it through GetBool.
void Animator::SetTrigger(int32_t id) {
    if (Parameter* p = Write(id, Type::Bool)) p->b = true;
    m_calls.Add(Call{CallKind::SetTrigger, id, 0, 1.0f});
}

void Animator::ResetTrigger(int32_t id) {
    if (Parameter* p = Write(id, Type::Bool)) p->b = false;
    m_calls.Add(Call{CallKind::ResetTrigger, id, 0, 0.0f});
}

// Adding a name twice returns the existing index, even when the layers are full; -1 means there
// was no room.
int32_t Animator::AddLayer(const std::string& name) {
    const int32_t existing = GetLayerIndex(name);
    if (existing >= 0) return existing;
    if (m_layers.size() >= kMaxLayers) {
        engine::LogError("Animator on \"" + GetGameObject()->Name() + "\": no room for layer \"" + name + "\"");
        return -1;
    }
    m_layers.push_back(name);
    m_layerStates.push_back(0);
    return static_cast<int32_t>(m_layers.size()) - 1;
}

int32_t Animator::GetLayerIndex(std::string_view name) const {
    for (size_t i = 0; i < m_layers.size(); ++i)
        if (m_layers[i] == name) return static_cast<int32_t>(i);
    return -1;
}

void Animator::Play(int32_t stateHash, int32_t layer) {
    // Any negative layer means the base layer here, whereas CurrentState answers 0 for it.
    if (layer < 0) layer = 0;
    if (layer >= LayerCount()) {
        engine::LogError("Animator on \"" + GetGameObject()->Name() + "\": no layer " + std::to_string(layer));
        return;
    }
    m_layerStates[static_cast<size_t>(layer)] = stateHash;
    m_calls.Add(Call{CallKind::Play, stateHash, layer, 0.0f});
}

int32_t Animator::CurrentState(int32_t layer) const {
    if (layer < 0 || layer >= LayerCount()) return 0;
    return m_layerStates[static_cast<size_t>(layer)];
}

// Only counts and records the call; the state machine's time moves in Update.
void Animator::UpdateAnimator(float deltaTime) {
    ++m_updateCount;
    m_calls.Add(Call{CallKind::Update, 0, 0, deltaTime});
}

// Counts plays on all layers. Calls refused for a bad layer were not recorded, so they are left
// out.
int32_t Animator::CountPlays(int32_t stateHash) const {
    int32_t count = 0;
    for (const auto& entry : m_calls.Entries()) count += (entry.value.kind == CallKind::Play && entry.value.hash == stateHash) ? 1 : 0;
    return count;
}

// The first state added is the starting one, because OnEnable selects index 0. If a name is added
// twice, lookups by name find the first.
void Animator::AddState(std::string_view name, float duration) {
    if (m_states.size() >= kMaxStates) {
        engine::LogError("Animator on \"" + GetGameObject()->Name() + "\": no room for state \"" + std::string(name) + "\"");
        return;
    }
    m_states.push_back(State{StringToHash(name), duration, {}, {}});
}

int32_t Animator::StateIndex(std::string_view name) const {
    const int32_t hash = StringToHash(name);
    for (size_t i = 0; i < m_states.size(); ++i)
        if (m_states[i].hash == hash) return static_cast<int32_t>(i);
    engine::LogError("Animator on \"" + GetGameObject()->Name() + "\": no state \"" + std::string(name) + "\"");
    return -1;
}

void Animator::AddTransition(std::string_view from, std::string_view to, std::vector<Condition> conditions,
                             bool waitForDuration) {
    // Both names are looked up before the test, so two unknown names are both logged.
    const int32_t a = StateIndex(from);
    const int32_t b = StateIndex(to);
    if (a < 0 || b < 0) return;
    m_states[static_cast<size_t>(a)].transitions.push_back(
        Transition{static_cast<size_t>(b), std::move(conditions), waitForDuration});
}

void Animator::AddStateBehaviour(std::string_view state, std::shared_ptr<StateMachineBehaviour> behaviour) {
    const int32_t index = StateIndex(state);
    if (index < 0 || !behaviour) return;
    m_states[static_cast<size_t>(index)].behaviours.push_back(std::move(behaviour));
}

int32_t Animator::CurrentStateHash() const { return m_states.empty() ? 0 : m_states[m_current].hash; }

// Greater and Less are strict, so a value equal to the threshold satisfies neither. A parameter
// never set reads as false or 0: IfNot holds, and so does Less with threshold 0.5.
bool Animator::Holds(const Condition& condition) const {
    switch (condition.mode) {
        case Condition::Mode::If: return GetBool(condition.parameter);
        case Condition::Mode::IfNot: return !GetBool(condition.parameter);
        case Condition::Mode::Greater: return GetFloat(condition.parameter) > condition.threshold;
        case Condition::Mode::Less: return GetFloat(condition.parameter) < condition.threshold;
    }
    return false;
}

// Enabling restarts the machine without calling OnStateEnter for the first state; parameters keep
// their values.
void Animator::OnEnable() {
    m_current = 0;
    m_stateTime = 0.0f;
}

void Animator::Update() {
    if (m_states.empty()) return;
    m_stateTime += engine::Time::deltaTime() * m_speed;
    const State& state = m_states[m_current];
    for (const Transition& transition : state.transitions) {
        // With duration 0.5, such a transition is passed over at 0.48 s and tested from 0.5 s on;
        // later transitions still get their turn.
        if (transition.waitForDuration && m_stateTime < state.duration) continue;
        // Starts true, so a transition without conditions is taken as soon as its wait, if any, is
        // over.
        bool holds = true;
        for (const Condition& condition : transition.conditions) holds = holds && Holds(condition);
        if (!holds) continue;
        // The first transition that holds wins, so the order of AddTransition calls is their
        // priority.
        m_current = transition.to;
        m_stateTime = 0.0f;
        // A behaviour may deactivate or destroy this object: keep what it needs alive for the call.
        const std::vector<std::shared_ptr<StateMachineBehaviour>> behaviours = m_states[m_current].behaviours;
        const int32_t hash = m_states[m_current].hash;
        for (const auto& behaviour : behaviours) behaviour->OnStateEnter(*this, hash);
        // One transition per frame at most. Returning here also avoids `state` and `transition`,
        // which may no longer be valid if a behaviour changed the states.
        return;
    }
}

// Calls each receiver once with 0, however many layers there are.
void Animator::LateUpdate() {
    engine::GameObject* go = GetGameObject();
    for (size_t i = 0; i < go->ComponentCount(); ++i)
        if (auto* receiver = dynamic_cast<AnimatorIKReceiver*>(go->ComponentAt(i))) receiver->OnAnimatorIK(0);
}

}  // namespace media

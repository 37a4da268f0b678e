#pragma once
// One behaviour of the unattended player: a settings asset the driver thinks with every frame.
// A brain keeps no state of its own between frames; its countdowns live in the driver's memory.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/JsonHelper.h"

class AutoTesterThinker;

enum class DesiredInitState : int32_t {
    OnMainMenu = 0,
    OnCharacterSpawn = 1,
};

class AutoTesterBrain {
public:
    virtual ~AutoTesterBrain() = default;

    ::DesiredInitState DesiredInitState = ::DesiredInitState::OnMainMenu;
    float InitDelay = 0.0f;

    virtual void Init(AutoTesterThinker& thinker);
    // Every frame, initialised or not: each brain checks its own preconditions.
    virtual void Think(AutoTesterThinker& thinker) = 0;
    // The named float of the memory less this frame's time; returns the new value.
    float ProcessIntervalFloatMemory(AutoTesterThinker& thinker, std::string_view memoryName);

    // Throws std::runtime_error naming prefix + field for a value no brain can run with.
    virtual void Validate(const std::string& prefix) const;

    static auto JsonFields() {
        return JsonHelper::Fields(JsonHelper::Field("DesiredInitState", &AutoTesterBrain::DesiredInitState),
                                  JsonHelper::Field("InitDelay", &AutoTesterBrain::InitDelay));
    }
};

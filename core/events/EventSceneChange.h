#pragma once
#include <cstdint>

#include "core/PayloadEvent.h"

// A scene finished loading. The engine knows a scene by its build index, so that is its handle here.
class EventSceneChange : public PayloadEvent<EventSceneChange, int32_t> {
public:
    int32_t Scene() const { return Field<0>(); }
};

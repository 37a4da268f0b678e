#pragma once
#include "core/PooledEvent.h"
#include "core/events/BackendLocalLayerUpdateTypes.h"

namespace PlayerService::Local {

// The cached state of the local player changed. The kind is a field that handlers read
// directly, so this message writes its own Init.
class EventLocalLayerDataUpdate : public PooledEvent<EventLocalLayerDataUpdate, BackendLocalLayerUpdateTypes> {
public:
    void Init(BackendLocalLayerUpdateTypes type) { UpdateType = type; }

    BackendLocalLayerUpdateTypes UpdateType = {};
};

}  // namespace PlayerService::Local

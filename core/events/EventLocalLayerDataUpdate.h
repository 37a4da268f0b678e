#pragma once
#include <memory>

#include "core/CustomEvent.h"
#include "core/EventPool.h"
#include "core/events/BackendLocalLayerUpdateTypes.h"

namespace PlayerService::Local {

// The cached state of the local player changed.
class EventLocalLayerDataUpdate : public CustomEvent {
public:
    static std::unique_ptr<EventLocalLayerDataUpdate> Create(BackendLocalLayerUpdateTypes type) {
        auto message = EventPool<EventLocalLayerDataUpdate>::Create();
        message->UpdateType = type;
        return message;
    }

    BackendLocalLayerUpdateTypes UpdateType = {};
};

}  // namespace PlayerService::Local

#pragma once
#include <cstdint>
#include <memory>

#include "core/CustomEvent.h"
#include "core/EventPool.h"

// A scene finished loading. The engine knows a scene by its build index, so that is its handle here.
class EventSceneChange : public CustomEvent {
public:
    static std::unique_ptr<EventSceneChange> Create(int32_t scene) {
        auto message = EventPool<EventSceneChange>::Create();
        message->m_scene = scene;
        return message;
    }

    int32_t Scene() const { return m_scene; }

private:
    int32_t m_scene = 0;
};

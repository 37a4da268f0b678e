#pragma once
// Base of a bus message made by `Derived::Create(Params...)`: Create takes the type's oldest idle
// object from its pool and has the message's `Init(Params...)` fill it. The object still holds the
// payload of its last use, so Init must overwrite all of it. A message whose payload is its
// arguments, kept as given, derives from PayloadEvent instead, which writes Init too.
#include <memory>
#include <utility>

#include "core/CustomEvent.h"
#include "core/EventPool.h"

template <class Derived, class... Params>
class PooledEvent : public CustomEvent {
public:
    static std::unique_ptr<Derived> Create(Params... params) {
        std::unique_ptr<Derived> message = EventPool<Derived>::Create();
        message->Init(std::forward<Params>(params)...);
        return message;
    }

protected:
    PooledEvent() = default;
    ~PooledEvent() = default;
};

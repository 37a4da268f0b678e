#include "platform/engine/Object.h"

namespace engine {
namespace {
thread_local int32_t t_nextInstanceId = 1;
}

Object::Object(std::string name)
    : m_name(std::move(name)), m_instanceId(t_nextInstanceId++), m_control(std::make_shared<ObjectControl>()) {
    m_control->object = this;
}

Object::~Object() {
    m_control->object = nullptr;
    const std::vector<std::function<void()>> listeners = std::move(m_removedListeners);
    for (const auto& listener : listeners) listener();
}

void Object::AddRemovedListener(std::function<void()> listener) {
    if (listener) m_removedListeners.push_back(std::move(listener));
}

}  // namespace engine

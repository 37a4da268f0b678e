#include "platform/engine/Object.h"

#include "platform/engine/World.h"

namespace engine {
namespace {

// Ids come from the current world, so a restarted world numbers its objects as a fresh app does.
int32_t NextInstanceId(const std::string& name) {
    if (World* world = World::Current()) return world->NextInstanceId();
    World::Require("instance id for the new object '" + name + "'");  // throws
    return 0;
}

}  // namespace

Object::Object(std::string name)
    : m_name(std::move(name)), m_instanceId(NextInstanceId(m_name)), m_control(std::make_shared<ObjectControl>()) {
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

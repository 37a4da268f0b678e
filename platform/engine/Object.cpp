#include "platform/engine/Object.h"

#include "platform/engine/World.h"

namespace engine {

// Ids come from the current world, so a restarted world numbers its objects as a fresh app does.
Object::Object(std::string name)
    : m_name(std::move(name)),
      m_instanceId(World::Require("instance id for the new object '" + m_name + "'").NextInstanceId()),
      m_control(std::make_shared<ObjectControl>()) {
    m_control->object = this;
}

Object::~Object() { m_control->object = nullptr; }

}  // namespace engine

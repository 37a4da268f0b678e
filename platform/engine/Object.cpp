#include "platform/engine/Object.h"

namespace engine {
namespace {
thread_local int32_t t_nextInstanceId = 1;
}

Object::Object(std::string name)
    : m_name(std::move(name)), m_instanceId(t_nextInstanceId++), m_control(std::make_shared<ObjectControl>()) {
    m_control->object = this;
}

Object::~Object() { m_control->object = nullptr; }

}  // namespace engine

/*
 * Gives each object its id and its shared control block, and on destruction clears that block and
 * then notifies the removal callbacks.
 */
#include "platform/engine/Object.h"

#include "platform/engine/World.h"

#include <algorithm>

namespace engine {
namespace {

// Ids come from the current world, so a restarted world numbers its objects as a fresh app does.
int32_t NextInstanceId(const std::string& name) {
    if (World* world = World::Current()) return world->NextInstanceId();
    World::Require("instance id for the new object '" + name + "'");  // throws
    return 0;
}

}  // namespace

// m_name is initialised first because NextInstanceId quotes it in its error.
Object::Object(std::string name)
    : m_name(std::move(name)), m_instanceId(NextInstanceId(m_name)), m_control(std::make_shared<ObjectControl>()) {
    m_control->object = this;
}

Object::~Object() {
    m_control->object = nullptr;
    // Slots fill front to back and the vector is used only once all four are taken, so the first
    // null ends the array and the order of adding is kept.
    for (const RemovedCallback callback : m_removedCallbacks) {
        if (callback == nullptr) break;
        callback(this);
    }
    for (const RemovedCallback callback : m_moreRemovedCallbacks) callback(this);
}

void Object::AddRemovedCallback(RemovedCallback callback) {
    if (callback == nullptr) return;
    for (RemovedCallback& slot : m_removedCallbacks) {
        if (slot == callback) return;
        if (slot == nullptr) {
            slot = callback;
            return;
        }
    }
    if (std::find(m_moreRemovedCallbacks.begin(), m_moreRemovedCallbacks.end(), callback) ==
        m_moreRemovedCallbacks.end()) {
        m_moreRemovedCallbacks.push_back(callback);
    }
}

}  // namespace engine

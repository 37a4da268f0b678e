#include "core/Settings.h"

#include "platform/engine/MainThreadQueue.h"
#include "platform/engine/World.h"

namespace settings_detail {

// Each world owns its own main-thread queue, so the queue's owner block tells worlds apart even
// when a new one is made at the old one's address.
std::shared_ptr<const void> CurrentWorldToken() {
    const engine::World* world = engine::World::Current();
    if (!world) return nullptr;
    return world->Queue();
}

}  // namespace settings_detail

/*
 * Keeps one client pointer per world and lets callers read or swap it.
 */
#include "platform/backend/IBackendClient.h"

#include "platform/engine/World.h"

namespace platform::backend {
namespace {

// The world's installed client; a new world starts with none.
struct ClientSlot {
    // Not owned: replacing or dropping the pointer never deletes the client.
    IBackendClient* client = nullptr;
};

ClientSlot& CurrentSlot() {
    // Runs first so that a thread without a world fails with a message naming this slot.
    engine::World::Require("backend client slot (platform::backend::IBackendClient)");
    return engine::WorldLocal<ClientSlot>::Get();
}

}  // namespace

IBackendClient* IBackendClient::Current() { return CurrentSlot().client; }

IBackendClient* IBackendClient::SetCurrent(IBackendClient* client) {
    ClientSlot& slot = CurrentSlot();
    IBackendClient* previous = slot.client;
    slot.client = client;
    return previous;
}

}  // namespace platform::backend

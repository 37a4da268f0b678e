/*
 * Keeps one client pointer per world and lets that world drive it: a small world system forwards
 * the frame step and application pauses to whatever client the slot holds. The slot is read afresh
 * on each event, so replacing or removing the client needs no change to the system.
 */
#include "platform/realtime/IRoomClient.h"

#include "platform/engine/World.h"

namespace realtime {
namespace {

struct ClientSlot {
    IRoomClient* client = nullptr;
};

// Runs the installed client's dispatch once per frame, before Update.
class RoomDispatchSystem final : public engine::WorldSystem {
public:
    void BeforeUpdate() override {
        if (IRoomClient* client = engine::WorldLocal<ClientSlot>::Get().client) client->Dispatch();
    }
    void ApplicationPaused(bool paused) override {
        if (IRoomClient* client = engine::WorldLocal<ClientSlot>::Get().client) client->SetApplicationPaused(paused);
    }
};

ClientSlot& CurrentSlot() {
    engine::World::Require("room client slot (realtime::IRoomClient)");
    return engine::WorldLocal<ClientSlot>::Get();
}

}  // namespace

IRoomClient* IRoomClient::Current() { return CurrentSlot().client; }

IRoomClient* IRoomClient::SetCurrent(IRoomClient* client) {
    ClientSlot& slot = CurrentSlot();
    IRoomClient* previous = slot.client;
    slot.client = client;
    engine::World& world = engine::World::Get();
    // Added once and left in place; with an empty slot it does nothing.
    if (client && !world.GetSystem<RoomDispatchSystem>()) world.AddSystem<RoomDispatchSystem>();
    return previous;
}

}  // namespace realtime

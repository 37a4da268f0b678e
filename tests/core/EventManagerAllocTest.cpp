// Steady-state sending, registering and unregistering must not touch the heap.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/EventManager.h"
#include "core/events/EventEarnVirtualCurrency.h"
#include "core/events/EventPlayerLevelUp.h"
#include "core/events/EventPlayerShoot.h"
#include "core/events/EventSpendVirtualCurrency.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Script.h"
#include "tests/support/AllocationCount.h"
#include "tests/support/WorldFixture.h"

using torvex::test::StartCounting;
using torvex::test::StopCounting;

namespace {

// Adds the amounts of both message types into one sum, so the first test can check that messages
// arrived as well as that nothing was allocated.
struct Listener {
    long total = 0;

    // Sends another message type from inside the running send, so the measured loop covers nested
    // sends too. Each level reaches total twice: level 5 adds 5 here and 5 more in OnEarn.
    void OnLevelUp(EventPlayerLevelUp& message) {
        total += message.Level();
        EventManager::Send(EventEarnVirtualCurrency::Create("SoftCurrency", message.Level(), 2));
    }
    void OnEarn(const EventEarnVirtualCurrency& message) { total += message.Value(); }
    // A second handler on the same receiver, const and taking a const message. It leaves total
    // alone, so the expected sum rests on OnLevelUp and OnEarn.
    void OnLevelUpAgain(const EventPlayerLevelUp& message) const { (void)message; }
};

void OnEarnFree(const EventEarnVirtualCurrency& message) {
    (void)message;
}

// A component that listens while it lives, as spawned objects do.
class Subscriber : public engine::Script {
public:
    void OnLevelUp(const EventPlayerLevelUp& message) { total += message.Level(); }
    void OnEarn(const EventEarnVirtualCurrency& message) { total += message.Value(); }
    long total = 0;
};

// The component belongs to its new game object, not to the caller, so the pointer is good only
// until that object is destroyed.
Subscriber* Spawn() {
    return engine::GameObject::Create("subscriber")->AddComponent<Subscriber>();
}

}  // namespace

WORLD_TEST(BusAllocation, SteadyStateSendsAllocateNothing) {
    Listener listener;
    EventManager::RegisterHandler<EventPlayerLevelUp>(&listener, &Listener::OnLevelUp);
    EventManager::RegisterHandler<EventPlayerLevelUp>(&listener, &Listener::OnLevelUpAgain);
    EventManager::RegisterHandler<EventEarnVirtualCurrency>(&listener, &Listener::OnEarn);
    EventManager::RegisterHandler<EventEarnVirtualCurrency>(&OnEarnFree);

    // The first send fills both pools; every later one reuses their objects.
    EventManager::Send(EventPlayerLevelUp::Create(1));

    StartCounting();
    for (int level = 2; level < 1002; ++level) {
        EventManager::Send(EventPlayerLevelUp::Create(level));
    }
    const long allocations = StopCounting();

    EXPECT_EQ(allocations, 0);
    // The warm-up send of level 1 counts as well, so the levels run from 1 to 1001. Their sum is
    // 501501, and counted twice it gives 1003002.
    EXPECT_EQ(listener.total, 2L * (1001L * 1002L / 2));
}

WORLD_TEST(BusAllocation, CounterSeesHeapAllocations) {
    // Guards the test above against a counter that never counts.
    StartCounting();
    // The string object itself goes on the heap, and 64 characters outgrow the usual small-string
    // buffer, so at least one allocation falls inside the counted span.
    auto block = std::make_unique<std::string>(64, 'x');
    const long allocations = StopCounting();
    EXPECT_GE(allocations, 1);
}

WORLD_TEST(BusAllocation, RegisteringAndUnregisteringOnALongListAllocateNothing) {
    std::vector<Subscriber*> crowd;
    for (int i = 0; i < 64; ++i) {
        crowd.push_back(Spawn());
        EventManager::RegisterHandler<EventPlayerLevelUp>(crowd.back(), &Subscriber::OnLevelUp);
    }
    Listener plain;
    Subscriber* extra = Spawn();
    // Adds two level-up handlers to the 64 already there, making 66, and three earn handlers, the
    // last in the form that names the member function as a template argument.
    const auto registerAll = [&] {
        EventManager::RegisterHandler<EventPlayerLevelUp>(extra, &Subscriber::OnLevelUp);
        EventManager::RegisterHandler<EventPlayerLevelUp>(&plain, &Listener::OnLevelUpAgain);
        EventManager::RegisterHandler<EventEarnVirtualCurrency>(extra, &Subscriber::OnEarn);
        EventManager::RegisterHandler<EventEarnVirtualCurrency>(&OnEarnFree);
        EventManager::RegisterHandler<EventEarnVirtualCurrency, &Subscriber::OnEarn>(crowd[3]);
    };
    // Undoes registerAll, and also takes crowd[10] out and puts it back at the end: the level-up
    // list goes from 66 down to 63 and back to 64. Without that last registration the final count
    // would be 63.
    const auto unregisterAll = [&] {
        // Out of registration order, from the middle of the list too.
        EventManager::UnregisterHandler<EventPlayerLevelUp>(crowd[10], &Subscriber::OnLevelUp);
        EventManager::UnregisterHandler<EventEarnVirtualCurrency>(&OnEarnFree);
        EventManager::UnregisterHandler<EventPlayerLevelUp>(extra, &Subscriber::OnLevelUp);
        EventManager::UnregisterHandler<EventEarnVirtualCurrency>(extra, &Subscriber::OnEarn);
        EventManager::UnregisterHandler<EventPlayerLevelUp>(&plain, &Listener::OnLevelUpAgain);
        EventManager::UnregisterHandler<EventEarnVirtualCurrency, &Subscriber::OnEarn>(crowd[3]);
        EventManager::RegisterHandler<EventPlayerLevelUp, &Subscriber::OnLevelUp>(crowd[10]);
    };
    // The first round sizes the lists; every later one reuses their room.
    registerAll();
    unregisterAll();

    StartCounting();
    for (int round = 0; round < 100; ++round) {
        registerAll();
        unregisterAll();
    }
    const long allocations = StopCounting();

    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(EventManager::HandlerCount<EventPlayerLevelUp>(), 64u);
    EXPECT_EQ(EventManager::HandlerCount<EventEarnVirtualCurrency>(), 0u);
}

WORLD_TEST(BusAllocation, ASpawnedComponentSubscribesWithoutAllocating) {
    // Objects come and go, each subscribing to two message types as it spawns; the first one
    // sizes the lists.
    long allocations = 0;
    for (int i = 0; i < 9; ++i) {
        Subscriber* fresh = Spawn();
        StartCounting();
        EventManager::RegisterHandler<EventPlayerLevelUp>(fresh, &Subscriber::OnLevelUp);
        EventManager::RegisterHandler<EventEarnVirtualCurrency>(fresh, &Subscriber::OnEarn);
        EventManager::RegisterHandler<EventPlayerLevelUp>(fresh, &Subscriber::OnLevelUp);
        // Spawning and destroying fall outside the counted span, so only the three registrations
        // are measured.
        const long made = StopCounting();
        if (i > 0) allocations += made;
        // Nothing is unregistered by hand. Destroying the object has to drop all three
        // registrations, the duplicate included, for the counts below to be zero.
        engine::DestroyImmediate(fresh->GetGameObject());
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(EventManager::HandlerCount<EventPlayerLevelUp>(), 0u);
    EXPECT_EQ(EventManager::HandlerCount<EventEarnVirtualCurrency>(), 0u);
}

WORLD_TEST(BusAllocation, RefilledPayloadsKeepTheRoomOfTheirStringsAndLists) {
    // Longer than any small-string buffer, so a payload rebuilt rather than assigned would allocate.
    const std::string item = "an item name longer than any small buffer";
    const std::string currency = "a currency name longer than any small buffer";
    const ShootData shot(3, PlayerTeam::RedTeam, nullptr, {1, 2, 3}, true, {1, 2, 2},
                         std::vector<glm::vec3>(8, glm::vec3(0, 0, 1)), 150.0f, true, false);
    const ShootData fewerPellets(4, PlayerTeam::BlueTeam, nullptr, {0, 0, 0}, false, {0, 0, 1},
                                 std::vector<glm::vec3>(3, glm::vec3(1, 0, 0)), 80.0f, false, true);
    EventManager::Send(EventSpendVirtualCurrency::Create(currency, currency, 1));  // the longer name, in both
    // Leaves a pooled payload with room for eight directions, so both the eight of shot and the
    // three of fewerPellets fit later.
    EventManager::Send(EventPlayerShoot::Create(shot));

    StartCounting();
    for (int round = 0; round < 100; ++round) {
        // Both arms are const strings, so the choice yields a reference and makes no temporary
        // copy that would be counted.
        EventManager::Send(EventSpendVirtualCurrency::Create(round % 2 ? item : currency, item, round));
        EventManager::Send(EventPlayerShoot::Create(round % 2 ? shot : fewerPellets));
    }
    const long allocations = StopCounting();

    EXPECT_EQ(allocations, 0);
    const auto last = EventPlayerShoot::Create(fewerPellets);
    // Round 99, the last, sent shot with its eight directions. Reading three here shows that
    // keeping the room does not keep the old elements.
    EXPECT_EQ(last->ShootData().Directions().size(), 3u);
}

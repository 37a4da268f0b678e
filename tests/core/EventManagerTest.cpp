/*
 * Checks delivery order, list changes during a send, message pooling, queries and component
 * lifetime on the event bus. Handlers write lines through Record into the log that t_log points
 * to, and Bus::Sent clears that log, sends one Ping and returns what was written, so most tests
 * compare a whole delivery with a literal list. Ping's counters show whether a message was reused,
 * newly made or destroyed. The fixture sets t_log before a test body runs, and a handler running
 * on another thread needs it set there too. The last test drives the bus with a random sequence of
 * changes and compares it with a plain model list.
 */
#include "core/EventManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/Script.h"
#include "platform/engine/World.h"

#include "tests/support/WorldFixture.h"

namespace {

using Lines = std::vector<std::string>;

// Counts constructions and destructions so a test can tell a pooled object from a new or
// destroyed one without comparing addresses of dead objects.
struct Ping : CustomEvent {
    // Tests compare these with absolute totals such as 2 or 7 and nothing here resets them, so a
    // test body has to start on a thread where both are zero.
    inline static thread_local int s_constructed = 0;
    inline static thread_local int s_destroyed = 0;

    Ping() { ++s_constructed; }
    ~Ping() { ++s_destroyed; }

    // A pooled object comes back with its old payload, so value has to be written on every call.
    // Tests that want to see the old payload call EventPool<Ping>::Create directly.
    static std::unique_ptr<Ping> Create(int value) {
        auto message = EventPool<Ping>::Create();
        message->value = value;
        return message;
    }

    int value = 0;
};

// A type nobody else registers for: handlers of one type never see another.
struct Pong : CustomEvent {};

// The query type of these tests. Its handler writes answer into the object itself, and the sender
// reads it from the object it gets back.
struct Probe : QueryBase {
    int answer = 0;
};

// One pointer per thread, so a test that runs a second world on its own thread can log there
// without mixing its lines with the fixture's.
thread_local std::vector<std::string>* t_log = nullptr;

// Needs t_log to be set on the calling thread, since it is dereferenced without a check.
void Record(const std::string& entry) {
    t_log->push_back(entry);
}

// Handle and Inspect are two operations on one receiver, and the "/inspect" in the line tells them
// apart. With both registered on "A", a Ping of 1 gives "A:1" and "A/inspect:1".
struct Recorder {
    std::string name;

    void Handle(Ping& message) { Record(name + ":" + std::to_string(message.value)); }
    void Inspect(const Ping& message) const { Record(name + "/inspect:" + std::to_string(message.value)); }
    void HandlePong(Pong&) { Record(name + ":pong"); }
};

void FreeHandler(Ping& message) {
    Record("free:" + std::to_string(message.value));
}

void FreeConstHandler(const Ping& message) {
    Record("freeConst:" + std::to_string(message.value));
}

// Every test body runs in a fresh world, so it starts with empty handler lists and pools.
class Bus : public torvex::test::WorldFixture {
protected:
    void SetUpWorld() override { t_log = &log; }
    void TearDownWorld() override { t_log = nullptr; }

    // Returns a copy of the lines from this one send, nested sends included, because handlers run
    // before Send returns. A handler that throws skips the return, so tests of failing handlers
    // call Send themselves and read log.
    Lines Sent(int value) {
        log.clear();
        EventManager::Send(Ping::Create(value));
        return log;
    }

    Lines log;
    Recorder a{"A"};
    Recorder b{"B"};
    Recorder c{"C"};
    Recorder d{"D"};
};

}  // namespace

WORLD_TEST_F(Bus, DeliversToEveryKindOfHandlerInRegistrationOrder) {
    EventManager::RegisterHandler<Ping>(&a, &Recorder::Handle);
    EventManager::RegisterHandler<Ping>(&FreeHandler);
    EventManager::RegisterHandler<Ping>(&b, &Recorder::Inspect);
    EventManager::RegisterHandler<Ping>(&FreeConstHandler);
    EventManager::RegisterHandler<Ping>(&c, &Recorder::Handle);
    // Registered for the other type, so no "D" line may show up when a Ping is sent.
    EventManager::RegisterHandler<Pong>(&d, &Recorder::HandlePong);

    EXPECT_EQ(Sent(1), (Lines{"A:1", "free:1", "B/inspect:1", "freeConst:1", "C:1"}));
}

WORLD_TEST_F(Bus, DuplicateRegistrationRunsTwiceAndUnregisterRemovesTheLaterOne) {
    EventManager::RegisterHandler<Ping>(&a, &Recorder::Handle);
    EventManager::RegisterHandler<Ping>(&b, &Recorder::Handle);
    EventManager::RegisterHandler<Ping>(&a, &Recorder::Handle);
    EXPECT_EQ(Sent(1), (Lines{"A:1", "B:1", "A:1"}));

    // Removing the first A instead would leave B ahead of A, and the next send would give "B:2",
    // "A:2".
    EventManager::UnregisterHandler<Ping>(&a, &Recorder::Handle);
    EXPECT_EQ(Sent(2), (Lines{"A:2", "B:2"}));

    EventManager::UnregisterHandler<Ping>(&a, &Recorder::Handle);
    EventManager::UnregisterHandler<Ping>(&b, &Recorder::Handle);
    EXPECT_EQ(Sent(3), Lines{});
}

WORLD_TEST_F(Bus, UnregisterMatchesBothReceiverAndOperation) {
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas below cannot capture the fixture and get the
        // two receivers as arguments.
        void (*unregister)(Recorder& a, Recorder& b);
        Lines expected;
    };
    const std::vector<Case> cases = {
        {"A's Handle",
         [](Recorder& ra, Recorder&) { EventManager::UnregisterHandler<Ping>(&ra, &Recorder::Handle); },
         {"B:1", "A/inspect:1", "free:1"}},
        {"B's Handle",
         [](Recorder&, Recorder& rb) { EventManager::UnregisterHandler<Ping>(&rb, &Recorder::Handle); },
         {"A:1", "A/inspect:1", "free:1"}},
        {"A's Inspect",
         [](Recorder& ra, Recorder&) { EventManager::UnregisterHandler<Ping>(&ra, &Recorder::Inspect); },
         {"A:1", "B:1", "free:1"}},
        {"the free function",
         [](Recorder&, Recorder&) { EventManager::UnregisterHandler<Ping>(&FreeHandler); },
         {"A:1", "B:1", "A/inspect:1"}},
        {"B's Inspect, never registered",
         [](Recorder&, Recorder& rb) { EventManager::UnregisterHandler<Ping>(&rb, &Recorder::Inspect); },
         {"A:1", "B:1", "A/inspect:1", "free:1"}},
        {"a free function never registered",
         [](Recorder&, Recorder&) { EventManager::UnregisterHandler<Ping>(&FreeConstHandler); },
         {"A:1", "B:1", "A/inspect:1", "free:1"}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        // The list is A's Handle, B's Handle, A's Inspect, then the free function. Two entries
        // share a receiver and two share an operation, so matching on only one of the two could
        // remove the wrong entry.
        EventManager::RegisterHandler<Ping>(&a, &Recorder::Handle);
        EventManager::RegisterHandler<Ping>(&b, &Recorder::Handle);
        EventManager::RegisterHandler<Ping>(&a, &Recorder::Inspect);
        EventManager::RegisterHandler<Ping>(&FreeHandler);

        test.unregister(a, b);
        EXPECT_EQ(Sent(1), test.expected);

        // Unregisters all four, though the case may have removed one already: a handler that is
        // not in the list is simply not found. The empty send then proves that the next case
        // starts from an empty list.
        EventManager::UnregisterHandler<Ping>(&a, &Recorder::Handle);
        EventManager::UnregisterHandler<Ping>(&b, &Recorder::Handle);
        EventManager::UnregisterHandler<Ping>(&a, &Recorder::Inspect);
        EventManager::UnregisterHandler<Ping>(&FreeHandler);
        ASSERT_EQ(Sent(0), Lines{});
    }
}

WORLD_TEST_F(Bus, ABoundHandlerIsTheSameRegistrationAsItsStoredForm) {
    struct Case {
        const char* what;
        // Both steps take the receiver as an argument because each case applies them to a and to
        // b.
        void (*add)(Recorder* r);
        void (*remove)(Recorder* r);
    };
    const std::vector<Case> cases = {
        {"bound, removed bound",
         [](Recorder* r) { EventManager::RegisterHandler<Ping, &Recorder::Handle>(r); },
         [](Recorder* r) { EventManager::UnregisterHandler<Ping, &Recorder::Handle>(r); }},
        {"bound, removed stored",
         [](Recorder* r) { EventManager::RegisterHandler<Ping, &Recorder::Handle>(r); },
         [](Recorder* r) { EventManager::UnregisterHandler<Ping>(r, &Recorder::Handle); }},
        {"stored, removed bound",
         [](Recorder* r) { EventManager::RegisterHandler<Ping>(r, &Recorder::Handle); },
         [](Recorder* r) { EventManager::UnregisterHandler<Ping, &Recorder::Handle>(r); }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        test.add(&a);
        // Sits between the two equal registrations of a. It goes in bound here and comes out in
        // stored form at the end, so Inspect crosses the two forms in every case.
        EventManager::RegisterHandler<Ping, &Recorder::Inspect>(&a);
        test.add(&b);
        test.add(&a);
        EXPECT_EQ(Sent(1), (Lines{"A:1", "A/inspect:1", "B:1", "A:1"}));

        // The last equal registration goes; another operation of the same receiver stays.
        test.remove(&a);
        EXPECT_EQ(Sent(2), (Lines{"A:2", "A/inspect:2", "B:2"}));
        EventManager::UnregisterHandler<Ping, &Recorder::Handle>(&c);  // never registered
        test.remove(&a);
        test.remove(&b);
        EXPECT_EQ(Sent(3), Lines{"A/inspect:3"});
        EventManager::UnregisterHandler<Ping>(&a, &Recorder::Inspect);
        ASSERT_EQ(EventManager::HandlerCount<Ping>(), 0u);
    }
}

namespace {

// Changes the list while a send is running through it.
struct Mutator {
    Recorder* addOnFirstSend = nullptr;
    Recorder* removeOnFirstSend = nullptr;
    bool removeSelf = false;
    bool done = false;

    void Handle(Ping& message) {
        Record("M:" + std::to_string(message.value));
        if (done) {
            return;
        }
        // Set before the changes, so the second send finds the handler passive and shows their
        // lasting effect alone.
        done = true;
        if (addOnFirstSend != nullptr) {
            EventManager::RegisterHandler<Ping>(addOnFirstSend, &Recorder::Handle);
        }
        if (removeOnFirstSend != nullptr) {
            EventManager::UnregisterHandler<Ping>(removeOnFirstSend, &Recorder::Handle);
        }
        if (removeSelf) {
            EventManager::UnregisterHandler<Ping>(this, &Mutator::Handle);
        }
    }
};

}  // namespace

WORLD_TEST_F(Bus, HandlerAddedDuringSendFirstRunsOnTheNextSend) {
    // The first send keeps to the three handlers it started with. D joins the end of the stored
    // list and so comes last in the second send.
    Mutator mutator{.addOnFirstSend = &d};
    EventManager::RegisterHandler<Ping>(&mutator, &Mutator::Handle);
    EventManager::RegisterHandler<Ping>(&b, &Recorder::Handle);
    EventManager::RegisterHandler<Ping>(&c, &Recorder::Handle);

    EXPECT_EQ(Sent(1), (Lines{"M:1", "B:1", "C:1"}));
    EXPECT_EQ(Sent(2), (Lines{"M:2", "B:2", "C:2", "D:2"}));
}

WORLD_TEST_F(Bus, HandlerRemovedDuringSendStillRunsInThatSend) {
    Mutator mutator{.removeOnFirstSend = &c};
    EventManager::RegisterHandler<Ping>(&mutator, &Mutator::Handle);
    EventManager::RegisterHandler<Ping>(&b, &Recorder::Handle);
    EventManager::RegisterHandler<Ping>(&c, &Recorder::Handle);

    // C is already out of the stored list when its turn comes, yet this send still reaches it.
    // Only the second send leaves it out.
    EXPECT_EQ(Sent(1), (Lines{"M:1", "B:1", "C:1"}));
    EXPECT_EQ(Sent(2), (Lines{"M:2", "B:2"}));
}

WORLD_TEST_F(Bus, HandlerRemovingItselfFinishesAndTheRestStillRun) {
    // The running handler's own entry is dropped from the stored list while it executes.
    Mutator mutator{.removeSelf = true};
    EventManager::RegisterHandler<Ping>(&mutator, &Mutator::Handle);
    EventManager::RegisterHandler<Ping>(&b, &Recorder::Handle);

    EXPECT_EQ(Sent(1), (Lines{"M:1", "B:1"}));
    EXPECT_EQ(Sent(2), (Lines{"B:2"}));
}

namespace {

// On its first message, changes the list and then sends again from inside the send.
struct Nester {
    std::function<void()> change;
    bool done = false;

    void Handle(Ping& message) {
        Record("N:" + std::to_string(message.value));
        // Marks the handler as done before it sends. The nested send calls this same handler, and
        // without the mark it would send again without end.
        if (std::exchange(done, true)) {
            return;
        }
        change();
        EventManager::Send(Ping::Create(message.value * 10));
    }
};

}  // namespace

WORLD_TEST_F(Bus, ANestedSendTakesTheListAsChangedWhileTheOuterSendKeepsTheOneItTook) {
    Nester nester;
    nester.change = [this] {
        EventManager::UnregisterHandler<Ping>(&c, &Recorder::Handle);
        EventManager::RegisterHandler<Ping>(&d, &Recorder::Handle);
    };
    EventManager::RegisterHandler<Ping>(&nester, &Nester::Handle);
    EventManager::RegisterHandler<Ping>(&b, &Recorder::Handle);
    EventManager::RegisterHandler<Ping>(&c, &Recorder::Handle);

    // N:1 swaps C for D and sends 10, which runs through N, B and D. Then the outer send resumes
    // with its own list, B and C, so C still gets 1 and D does not.
    EXPECT_EQ(Sent(1), (Lines{"N:1", "N:10", "B:10", "D:10", "B:1", "C:1"}));
    EXPECT_EQ(Sent(2), (Lines{"N:2", "B:2", "D:2"}));
    // Three were registered, one was removed and one added, which leaves the nester, B and D.
    EXPECT_EQ(EventManager::HandlerCount<Ping>(), 3u);
}

namespace {

// Changes the list, then fails.
struct ChangeThenThrow {
    Recorder* remove = nullptr;
    Recorder* add = nullptr;
    bool armed = true;

    void Handle(Ping& message) {
        Record("X:" + std::to_string(message.value));
        // Disarms itself on the way in, so the second send gets past this handler and shows the
        // list as changed.
        if (!std::exchange(armed, false)) {
            return;
        }
        EventManager::UnregisterHandler<Ping>(remove, &Recorder::Handle);
        EventManager::RegisterHandler<Ping>(add, &Recorder::Handle);
        throw std::runtime_error("handler failed");
    }
};

}  // namespace

WORLD_TEST_F(Bus, ChangesMadeInASendThatThrowsStand) {
    ChangeThenThrow changer{.remove = &b, .add = &d};
    EventManager::RegisterHandler<Ping>(&changer, &ChangeThenThrow::Handle);
    EventManager::RegisterHandler<Ping>(&b, &Recorder::Handle);

    log.clear();
    // Called directly because Sent would pass the exception on without returning the lines.
    EXPECT_THROW(EventManager::Send(Ping::Create(1)), std::runtime_error);
    // B was in the list this send started with, but the throw ends the send before its turn.
    EXPECT_EQ(log, Lines{"X:1"});
    // The changer and D: B's removal and D's registration both outlive the exception.
    EXPECT_EQ(EventManager::HandlerCount<Ping>(), 2u);
    EXPECT_EQ(Sent(2), (Lines{"X:2", "D:2"}));
}

namespace {

struct Relay {
    // Addresses in the order the messages arrived. They are only compared with what the pool hands
    // out later, not dereferenced.
    std::vector<const Ping*> seen;

    void Handle(Ping& message) {
        Record("R:" + std::to_string(message.value));
        seen.push_back(&message);
        // Only the message with value 1 is relayed, so the nesting stops after one level.
        if (message.value == 1) {
            EventManager::Send(Ping::Create(2));
        }
    }
};

}  // namespace

WORLD_TEST_F(Bus, NestedSendCompletesAndReleasesBeforeTheOuterSendGoesOn) {
    Relay relay;
    EventManager::RegisterHandler<Ping>(&relay, &Relay::Handle);
    EventManager::RegisterHandler<Ping>(&b, &Recorder::Handle);

    // The inner message reaches both handlers before B sees the outer one.
    EXPECT_EQ(Sent(1), (Lines{"R:1", "R:2", "B:2", "B:1"}));
    ASSERT_EQ(relay.seen.size(), 2u);
    const Ping* outer = relay.seen[0];
    const Ping* inner = relay.seen[1];
    // The outer message is still in use when the inner one is created, so the pool cannot hand out
    // the same object twice.
    EXPECT_NE(outer, inner);

    // The inner message went back first, so the pool hands it out first.
    auto first = EventPool<Ping>::Create();
    auto second = EventPool<Ping>::Create();
    EXPECT_EQ(first.get(), inner);
    EXPECT_EQ(second.get(), outer);
    // Two objects served both sends and both calls above. A third construction would mean that one
    // of them never went back to the pool.
    EXPECT_EQ(Ping::s_constructed, 2);
}

namespace {

struct Thrower {
    // Stays set until the test clears it, unlike the one-shot flags of the handlers above.
    bool armed = true;
    void Handle(Ping& message) {
        Record("T:" + std::to_string(message.value));
        if (armed) {
            throw std::runtime_error("handler failed");
        }
    }
};

}  // namespace

WORLD_TEST_F(Bus, ThrowingHandlerEndsTheSendAndItsMessageIsNotPooled) {
    Thrower thrower;
    EventManager::RegisterHandler<Ping>(&b, &Recorder::Handle);
    EventManager::RegisterHandler<Ping>(&thrower, &Thrower::Handle);
    EventManager::RegisterHandler<Ping>(&c, &Recorder::Handle);

    log.clear();
    try {
        EventManager::Send(Ping::Create(1));
        ADD_FAILURE() << "the handler's exception did not reach the sender";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "handler failed");
    }
    EXPECT_EQ(log, (Lines{"B:1", "T:1"}));
    // The message was destroyed as the exception passed instead of going back to the pool.
    EXPECT_EQ(Ping::s_destroyed, 1);

    // The pool is still empty: the next message is a new object.
    thrower.armed = false;
    EXPECT_EQ(Sent(2), (Lines{"B:2", "T:2", "C:2"}));
    EXPECT_EQ(Ping::s_constructed, 2);
}

WORLD_TEST_F(Bus, PooledObjectKeepsItsPayloadUntilCreateRefillsIt) {
    auto message = Ping::Create(7);
    const Ping* object = message.get();
    EventManager::Send(std::move(message));

    auto reused = EventPool<Ping>::Create();
    EXPECT_EQ(reused.get(), object);
    // The pool does not clear what it stores, so the 7 of the last send is still there. Code that
    // takes an object straight from the pool has to fill every field it relies on.
    EXPECT_EQ(reused->value, 7);
    // Puts the object back so that Ping::Create below can get the same one and overwrite the 7.
    EventPool<Ping>::Release(std::move(reused));

    auto refilled = Ping::Create(8);
    EXPECT_EQ(refilled.get(), object);
    EXPECT_EQ(refilled->value, 8);

    // The pool held exactly the one object.
    auto fresh = EventPool<Ping>::Create();
    EXPECT_NE(fresh.get(), object);
    EXPECT_EQ(Ping::s_constructed, 2);
}

WORLD_TEST_F(Bus, PoolHandsOutOldestFirstAcrossGrowth) {
    std::vector<std::unique_ptr<Ping>> held;
    // The pool starts empty and all six are held at once, so six different objects are made,
    // numbered 0 to 5 by their place in objects.
    for (int i = 0; i < 6; ++i) {
        held.push_back(EventPool<Ping>::Create());
    }
    std::vector<const Ping*> objects;
    for (const auto& message : held) {
        objects.push_back(message.get());
    }

    // Wraps the ring before it has to grow, so growth must unroll it in order.
    EventPool<Ping>::Release(std::move(held[0]));
    EventPool<Ping>::Release(std::move(held[1]));
    EventPool<Ping>::Release(std::move(held[2]));
    held[0] = EventPool<Ping>::Create();
    EventPool<Ping>::Release(std::move(held[3]));
    EventPool<Ping>::Release(std::move(held[4]));
    EventPool<Ping>::Release(std::move(held[5]));
    EventPool<Ping>::Release(std::move(held[0]));
    EventPool<Ping>::Release(nullptr);

    std::vector<const Ping*> order;
    for (auto& message : held) {
        message = EventPool<Ping>::Create();
        order.push_back(message.get());
    }
    EXPECT_EQ(order, (std::vector<const Ping*>{objects[1], objects[2], objects[3], objects[4], objects[5], objects[0]}));
    EXPECT_EQ(Ping::s_constructed, 6);

    for (auto& message : held) {
        EventPool<Ping>::Release(std::move(message));
    }
    // All six objects are back in the pool at this point, so Reset destroys six, and the next
    // Create has to construct a seventh.
    EventPool<Ping>::Reset();
    EXPECT_EQ(Ping::s_destroyed, 6);
    auto afterReset = EventPool<Ping>::Create();
    EXPECT_EQ(Ping::s_constructed, 7);
}

WORLD_TEST_F(Bus, ArgumentlessRegisterFailsWithNotImplemented) {
    try {
        EventManager::RegisterHandler<Ping>();
        ADD_FAILURE() << "nothing was thrown";
    } catch (const std::exception& error) {
        EXPECT_STREQ(error.what(), "The requested feature is not implemented.");
    }
    // The failed call added no handler, so the send reaches nobody.
    EXPECT_EQ(Sent(1), Lines{});
}

WORLD_TEST_F(Bus, MissingMessageOrHandlerIsLoggedAndIgnored) {
    EventManager::Send(std::unique_ptr<Ping>());
    // The casts give the null pointers a type, which selects the receiver overload here and the
    // free function overload on the next line.
    EventManager::RegisterHandler<Ping>(static_cast<Recorder*>(nullptr), &Recorder::Handle);
    EventManager::RegisterHandler<Ping>(static_cast<void (*)(Ping&)>(nullptr));

    // One error for each of the three calls: the null message, the null receiver and the null
    // function.
    EXPECT_EQ(Logs().Count(engine::LogType::Error), 3) << Logs().Dump();
    EXPECT_EQ(Sent(1), Lines{});
}

WORLD_TEST_F(Bus, HandlersAndPoolsBelongToTheirWorld) {
    EventManager::RegisterHandler<Ping>(&a, &Recorder::Handle);
    auto kept = Ping::Create(1);
    const Ping* ours = kept.get();
    EventManager::Send(std::move(kept));

    Lines otherLog;
    const Ping* theirs = nullptr;
    std::thread other([&] {
        // Declared before the world and so destroyed after it, which keeps the data folder in
        // place for as long as the world lives.
        const torvex::test::TempFolder folder;
        engine::WorldConfig config;
        config.dataDir = folder.Path();
        const engine::World world(config);
        // t_log is separate on each thread and starts out null here, so it must be set before a
        // handler can log.
        t_log = &otherLog;
        // Handler a is registered only in the fixture's world, so this message leaves no line in
        // otherLog.
        EventManager::Send(Ping::Create(2));
        EventManager::RegisterHandler<Ping>(&b, &Recorder::Handle);
        auto message = Ping::Create(3);
        theirs = message.get();
        EventManager::Send(std::move(message));
        t_log = nullptr;
    });
    // Waits for the thread to end before otherLog and theirs are read. Handler b is used over
    // there only while this thread waits.
    other.join();

    EXPECT_EQ(otherLog, (Lines{"B:3"}));
    EXPECT_NE(theirs, ours);
    // The registration of b was made in the other world, so only A answers here.
    EXPECT_EQ(Sent(4), (Lines{"A:4"}));
}

WORLD_TEST_F(Bus, QueryIsAnsweredByTheSingleHandlerOrPooled) {
    auto unanswered = std::make_unique<Probe>();
    const Probe* object = unanswered.get();
    // Without a handler the caller gets null and the query object goes into the pool, where the
    // next Create finds it.
    EXPECT_EQ(EventManager::Query(std::move(unanswered)), nullptr);
    auto pooled = EventPool<Probe>::Create();
    EXPECT_EQ(pooled.get(), object);

    EventManager::RegisterQueryHandler<Probe>([](Probe& probe) { probe.answer = 1; });
    // There is one slot per query type, so this handler replaces the first and the answer is 2.
    EventManager::RegisterQueryHandler<Probe>([](Probe& probe) { probe.answer = 2; });
    auto answered = EventManager::Query(std::move(pooled));
    ASSERT_NE(answered, nullptr);
    EXPECT_EQ(answered.get(), object);
    EXPECT_EQ(answered->answer, 2);
    // The caller owns the answered query; the pool must not hand it out again.
    EXPECT_NE(EventPool<Probe>::Create().get(), object);

    // The one slot is cleared whatever handler is named.
    EventManager::UnregisterQueryHandler<Probe>([](Probe&) {});
    // The lambda passed above was never registered, yet the slot is now empty and the query comes
    // back as null.
    EXPECT_EQ(EventManager::Query(std::move(answered)), nullptr);
}

namespace {

// A component receiver. On its next Ping it runs onPing once, after recording the message.
class Listener : public engine::Script {
public:
    std::string name;
    std::function<void()> onPing;
    // Makes OnDestroy drop one Ping registration by hand, to show that this does not disturb the
    // removal of the others.
    bool unregisterOnDestroy = false;

    void Handle(Ping& message) {
        Record(name + ":" + std::to_string(message.value));
        // The member is emptied before the callback runs, so a nested or later Ping cannot run it
        // again. The old callback lives on as a temporary until the call has finished.
        if (onPing) std::exchange(onPing, nullptr)();
    }
    void HandlePong(Pong&) { Record(name + ":pong"); }

protected:
    void OnDestroy() override {
        if (unregisterOnDestroy) EventManager::UnregisterHandler<Ping>(this, &Listener::Handle);
    }
};

// The new game object owns the component. The pointer must not be used once either of them has
// been destroyed.
Listener* AddListener(const std::string& name) {
    auto* listener = engine::GameObject::Create(name)->AddComponent<Listener>();
    listener->name = name;
    return listener;
}

}  // namespace

WORLD_TEST_F(Bus, ADestroyedComponentLeavesEveryListAndIsNeverCalledAgain) {
    struct Case {
        const char* what;
        // Held as std::function because one case captures the fixture to step a frame.
        std::function<void(Listener*)> destroy;
    };
    const std::vector<Case> cases = {
        {"the component destroyed at once", [](Listener* l) { engine::DestroyImmediate(l); }},
        {"its object destroyed at once", [](Listener* l) { engine::DestroyImmediate(l->GetGameObject()); }},
        {"its object destroyed at the end of the frame",
         [this](Listener* l) {
             engine::Destroy(l->GetGameObject());
             // Destroy only marks the object, so a frame has to pass before the counts are
             // checked.
             StepFrames(1);
         }},
        {"one registration dropped by itself in OnDestroy",
         [](Listener* l) {
             l->unregisterOnDestroy = true;
             engine::DestroyImmediate(l->GetGameObject());
         }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        Listener* listener = AddListener("L");
        EventManager::RegisterHandler<Ping>(listener, &Listener::Handle);
        EventManager::RegisterHandler<Ping>(&a, &Recorder::Handle);
        // The same registration a second time, with another receiver in between, so destruction
        // has to remove more than the first or last match.
        EventManager::RegisterHandler<Ping>(listener, &Listener::Handle);
        EventManager::RegisterHandler<Pong>(listener, &Listener::HandlePong);
        ASSERT_EQ(Sent(1), (Lines{"L:1", "A:1", "L:1"}));

        test.destroy(listener);
        // Only a is left: both Ping entries of the component are gone, and its Pong entry with
        // them.
        EXPECT_EQ(EventManager::HandlerCount<Ping>(), 1u);
        EXPECT_EQ(EventManager::HandlerCount<Pong>(), 0u);
        EXPECT_EQ(Sent(2), Lines{"A:2"});
        // Sent handles only Ping, so the log is cleared by hand before a Pong is sent.
        log.clear();
        EventManager::Send(EventPool<Pong>::Create());
        EXPECT_EQ(log, Lines{});

        EventManager::UnregisterHandler<Ping>(&a, &Recorder::Handle);
    }
}

WORLD_TEST_F(Bus, AComponentDestroyedDuringASendIsSkippedWhileAnUnregisteredOneStillGetsIt) {
    Listener* first = AddListener("F");
    Listener* doomed = AddListener("D");
    Listener* dropped = AddListener("U");
    // Runs while the send is at the first entry, with doomed, a and dropped still to come.
    first->onPing = [&] {
        engine::DestroyImmediate(doomed->GetGameObject());
        EventManager::UnregisterHandler<Ping>(dropped, &Listener::Handle);
    };
    EventManager::RegisterHandler<Ping>(first, &Listener::Handle);
    EventManager::RegisterHandler<Ping>(doomed, &Listener::Handle);
    EventManager::RegisterHandler<Ping>(&a, &Recorder::Handle);
    EventManager::RegisterHandler<Ping>(dropped, &Listener::Handle);

    // D is passed over because its component no longer exists. U was only unregistered and is
    // still alive, so this send reaches it, and the next one does not.
    EXPECT_EQ(Sent(1), (Lines{"F:1", "A:1", "U:1"}));
    EXPECT_EQ(Sent(2), (Lines{"F:2", "A:2"}));
    EXPECT_EQ(EventManager::HandlerCount<Ping>(), 2u);
}

WORLD_TEST_F(Bus, AComponentRegisteredAgainAfterUnregisteringIsStillForgottenOnDestroy) {
    Listener* listener = AddListener("L");
    // Each round takes the component's registrations from none to one and back, so whatever ties
    // it to its destruction has to survive the repeats.
    for (int i = 0; i < 3; ++i) {
        EventManager::RegisterHandler<Ping>(listener, &Listener::Handle);
        EventManager::UnregisterHandler<Ping>(listener, &Listener::Handle);
    }
    EventManager::RegisterHandler<Ping>(listener, &Listener::Handle);
    EXPECT_EQ(Sent(1), Lines{"L:1"});

    engine::DestroyImmediate(listener->GetGameObject());
    EXPECT_EQ(EventManager::HandlerCount<Ping>(), 0u);
    EXPECT_EQ(Sent(2), Lines{});
}

WORLD_TEST_F(Bus, AComponentUnregisteredAndThenDestroyedInOneSendIsSkippedAndCountedOnce) {
    Listener* first = AddListener("F");
    Listener* doomed = AddListener("D");
    first->onPing = [&] {
        // Removes one of the two entries of doomed, and the destruction that follows removes the
        // other.
        EventManager::UnregisterHandler<Ping>(doomed, &Listener::Handle);
        engine::DestroyImmediate(doomed->GetGameObject());
    };
    EventManager::RegisterHandler<Ping>(first, &Listener::Handle);
    EventManager::RegisterHandler<Ping>(doomed, &Listener::Handle);
    EventManager::RegisterHandler<Ping>(doomed, &Listener::Handle);
    EventManager::RegisterHandler<Ping>(&a, &Recorder::Handle);

    EXPECT_EQ(Sent(1), (Lines{"F:1", "A:1"}));
    // Four entries, less one unregistered and one destroyed, leave F and a. Counting the
    // unregistered entry again on destruction would give 1.
    EXPECT_EQ(EventManager::HandlerCount<Ping>(), 2u);
    EXPECT_EQ(Sent(2), (Lines{"F:2", "A:2"}));
}

WORLD_TEST_F(Bus, AnySequenceOfChangesKeepsTheOrderOfMixedRegistrations) {
    // Handlers of one kind next to each other are called together, so every change must keep
    // the list's kinds and order straight: a model list says what each send must reach.
    enum Kind { kStored, kBound, kBoundInspect, kFree, kComponent, kKinds };
    struct Entry {
        Kind kind;
        int receiver;  // index into the recorders or the components
        std::string line;
    };
    std::vector<Recorder> recorders;
    // All recorders are in place before the first registration. Adding one later could move the
    // vector's elements and leave the bus with stale addresses.
    for (const char* name : {"R0", "R1", "R2"}) recorders.push_back(Recorder{name});
    std::vector<Listener*> components;
    std::vector<Entry> model;
    // A fixed seed repeats the same steps on every run, so a failing step number can be
    // reproduced. The standard fixes this generator's output, and pick takes a plain remainder
    // instead of a library distribution.
    std::mt19937 random(20261228);
    const auto pick = [&](std::size_t n) { return static_cast<int>(random() % n); };
    // Stored and bound forms of one (receiver, operation) are one registration.
    const auto sameRegistration = [](const Entry& x, const Entry& y) {
        const auto handle = [](Kind k) { return k == kStored || k == kBound; };
        return x.receiver == y.receiver && (x.kind == y.kind || (handle(x.kind) && handle(y.kind)));
    };

    for (int step = 1; step <= 400; ++step) {
        // Of the ten values, 0 to 4 register, 5 to 8 unregister and 9 destroys a component. An
        // empty model forces a registration, and without components a 9 unregisters instead.
        const int action = pick(10);
        if (action < 5 || model.empty()) {
            Entry entry{static_cast<Kind>(pick(kKinds)), pick(recorders.size()), ""};
            switch (entry.kind) {
                case kStored:
                    EventManager::RegisterHandler<Ping>(&recorders[entry.receiver], &Recorder::Handle);
                    entry.line = recorders[entry.receiver].name + ":";
                    break;
                case kBound:
                    EventManager::RegisterHandler<Ping, &Recorder::Handle>(&recorders[entry.receiver]);
                    entry.line = recorders[entry.receiver].name + ":";
                    break;
                case kBoundInspect:
                    EventManager::RegisterHandler<Ping, &Recorder::Inspect>(&recorders[entry.receiver]);
                    entry.line = recorders[entry.receiver].name + "/inspect:";
                    break;
                case kFree:
                    // One shared value for every free entry, so sameRegistration treats them all
                    // as equal.
                    entry.receiver = -1;
                    EventManager::RegisterHandler<Ping>(&FreeHandler);
                    entry.line = "free:";
                    break;
                case kComponent:
                    // Makes a new component about one time in three and otherwise reuses one, so a
                    // component often holds several entries.
                    if (components.empty() || pick(3) == 0) {
                        components.push_back(AddListener("L" + std::to_string(components.size())));
                    }
                    entry.receiver = pick(components.size());
                    EventManager::RegisterHandler<Ping, &Listener::Handle>(components[entry.receiver]);
                    entry.line = components[entry.receiver]->name + ":";
                    break;
                case kKinds:
                    break;
            }
            model.push_back(entry);
        } else if (action < 9 || components.empty()) {
            // Any entry, first, middle or last, in any of its forms.
            const Entry chosen = model[pick(model.size())];
            switch (chosen.kind) {
                case kStored:
                case kBound:
                    if (pick(2) == 0) {
                        EventManager::UnregisterHandler<Ping>(&recorders[chosen.receiver], &Recorder::Handle);
                    } else {
                        EventManager::UnregisterHandler<Ping, &Recorder::Handle>(&recorders[chosen.receiver]);
                    }
                    break;
                case kBoundInspect:
                    EventManager::UnregisterHandler<Ping>(&recorders[chosen.receiver], &Recorder::Inspect);
                    break;
                case kFree:
                    EventManager::UnregisterHandler<Ping>(&FreeHandler);
                    break;
                case kComponent:
                    EventManager::UnregisterHandler<Ping>(components[chosen.receiver], &Listener::Handle);
                    break;
                case kKinds:
                    break;
            }
            // Searches from the back because the bus removes the latest equal registration, not
            // necessarily the chosen one. With R0 stored, free, R0 bound, choosing the first
            // erases the third.
            for (std::size_t i = model.size(); i-- > 0;) {
                if (sameRegistration(model[i], chosen)) {
                    model.erase(model.begin() + static_cast<std::ptrdiff_t>(i));
                    break;
                }
            }
        } else {
            // A component goes with all its entries; its slot is refilled by a fresh one.
            const int gone = pick(components.size());
            engine::DestroyImmediate(components[gone]->GetGameObject());
            // Drops every entry of this slot before the slot is reused, or the model would expect
            // the new component to be registered already.
            std::erase_if(model, [&](const Entry& e) { return e.kind == kComponent && e.receiver == gone; });
            // The added apostrophe gives the first replacement in a slot other log lines than the
            // component it replaces.
            components[gone] = AddListener("L" + std::to_string(gone) + "'");
        }

        Lines expected;
        for (const Entry& entry : model) expected.push_back(entry.line + std::to_string(step));
        // The step number is the message value, so every expected line belongs to this step. An
        // assertion stops at the first mismatch, since later steps would only repeat it.
        ASSERT_EQ(Sent(step), expected) << "after step " << step;
        ASSERT_EQ(EventManager::HandlerCount<Ping>(), model.size());
    }
}

/*
 * Runs coroutines on a script and checks in which frame, and at which point of that frame, they
 * continue. The host's routines and its own Update and LateUpdate write to one shared log, so the
 * order of the entries shows the order of the engine's phases. A typical test starts routines,
 * clears the log of what starting them wrote, steps a fixed number of frames and compares the
 * rest. Further tests cover stopping, exceptions and memory use, the last with a script that logs
 * nothing, so that the log's own allocations do not count.
 */
#include "platform/engine/Routine.h"
#include "platform/engine/Script.h"
#include "platform/engine/World.h"
#include "tests/support/AllocationCount.h"
#include "tests/support/WorldFixture.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

using engine::GameObject;
using engine::Routine;
using engine::Script;
using testing::ElementsAre;

namespace {

// Outlives a single test, so a test that reads it clears it first.
thread_local std::vector<std::string> t_log;

class Host : public Script {
public:
    // The name is taken by value because a coroutine keeps its parameters across waits; a
    // reference could dangle once the caller's temporary is gone. With a count of 2 it logs a0 on
    // starting, a1 one frame later and a-end in the frame after that.
    Routine Steps(std::string name, int count) {
        for (int i = 0; i < count; ++i) {
            t_log.push_back(name + std::to_string(i));
            co_await engine::NextFrame();
        }
        t_log.push_back(name + "-end");
    }
    Routine Timed(float seconds) {
        co_await engine::WaitForSeconds(seconds);
        t_log.push_back("scaled@" + std::to_string(engine::Time::frameCount()));
    }
    Routine Realtime(float seconds) {
        co_await engine::WaitForSecondsRealtime(seconds);
        t_log.push_back("real@" + std::to_string(engine::Time::frameCount()));
    }
    Routine Child() {
        t_log.push_back("child-start");
        co_await engine::NextFrame();
        t_log.push_back("child-end");
    }
    Routine Parent() {
        t_log.push_back("parent-start");
        // The child runs at once up to its own first wait, and the parent goes on in the same
        // frame in which the child ends.
        co_await Child();
        t_log.push_back("parent-after-child");
    }
    Routine EndOfFrame() {
        co_await engine::WaitForEndOfFrame();
        t_log.push_back("end-of-frame");
    }
    // Takes a pointer so that the condition sees later changes to the flag; the flag has to
    // outlive the routine.
    Routine Until(const bool* flag) {
        co_await engine::WaitUntil([flag] { return *flag; });
        t_log.push_back("until");
    }
    // The named form keeps a capturing predicate alive exactly once.
    Routine UntilNamed(std::string text, const bool* flag) {
        engine::WaitUntil ready([text, flag] { return *flag && !text.empty(); });
        co_await ready;
        t_log.push_back("until:" + text);
    }
    Routine ThrowAfterWait() {
        // Waiting first moves the throw out of the call that starts the routine and into a later
        // frame, where no caller of the test could catch it.
        co_await engine::NextFrame();
        throw std::runtime_error("routine failed");
    }
    void Update() override { t_log.push_back("update"); }
    void LateUpdate() override { t_log.push_back("late"); }
};

Host* MakeHost() { return GameObject::Create("host")->AddComponent<Host>(); }

}  // namespace

WORLD_TEST(Routines, CodeBeforeFirstWaitRunsInsideStart) {
    t_log.clear();
    Host* host = MakeHost();
    host->StartRoutine(host->Steps("a", 2));
    // No frame has been stepped yet, so this entry can only come from the start call itself.
    EXPECT_THAT(t_log, ElementsAre("a0"));
}

WORLD_TEST(Routines, ResumeAfterUpdateBeforeLateUpdateInStartOrder) {
    Host* host = MakeHost();
    host->StartRoutine(host->Steps("a", 2));
    host->StartRoutine(host->Steps("b", 2));
    t_log.clear();
    StepFrames(1, 0.01f);
    EXPECT_THAT(t_log, ElementsAre("update", "a1", "b1", "late"));
    t_log.clear();
    StepFrames(1, 0.01f);
    EXPECT_THAT(t_log, ElementsAre("update", "a-end", "b-end", "late"));
}

WORLD_TEST(Routines, ZeroSecondWaitResumesInALaterFrame) {
    t_log.clear();
    Host* host = MakeHost();
    bool ran = false;
    host->InvokeAfter(0.0f, [&] { ran = true; });
    // A delay of zero still does not run the callback inside the call; it has to wait for a frame.
    EXPECT_FALSE(ran);
    StepFrames(1, 0.01f);
    EXPECT_TRUE(ran);
}

WORLD_TEST(Routines, ScaledWaitFollowsTimeScaleRealtimeDoesNot) {
    constexpr float dt = 1.0f / 64.0f;  // exact in binary, so frame numbers are exact too
    Host* host = MakeHost();
    engine::Time::SetTimeScale(0.5f);
    host->StartRoutine(host->Timed(0.125f));
    host->StartRoutine(host->Realtime(0.125f));
    // Update and LateUpdate log in every frame too, so only entries that begin with one of the two
    // wait names are kept.
    auto waits = [] {
        std::vector<std::string> out;
        for (auto& s : t_log)
            if (s.rfind("scaled", 0) == 0 || s.rfind("real", 0) == 0) out.push_back(s);
        return out;
    };
    t_log.clear();
    StepFrames(12, dt);
    // Eight frames of 1/64 s make 0.125 s of real time. At half speed a frame adds only 1/128 s,
    // so the scaled wait needs 16 frames, which falls within the six stepped next.
    EXPECT_THAT(waits(), ElementsAre("real@8"));
    StepFrames(6, dt);
    EXPECT_THAT(waits(), ElementsAre("real@8", "scaled@16"));
}

WORLD_TEST(Routines, AwaitingAnotherRoutine) {
    Host* host = MakeHost();
    t_log.clear();
    host->StartRoutine(host->Parent());
    EXPECT_THAT(t_log, ElementsAre("parent-start", "child-start"));
    t_log.clear();
    StepFrames(1, 0.01f);
    EXPECT_THAT(t_log, ElementsAre("update", "child-end", "parent-after-child", "late"));
}

WORLD_TEST(Routines, EndOfFrameAndUntil) {
    Host* host = MakeHost();
    bool flag = false;
    host->StartRoutine(host->EndOfFrame());
    host->StartRoutine(host->Until(&flag));
    t_log.clear();
    StepFrames(1, 0.01f);
    // The end-of-frame wait continues after LateUpdate, while the other routine stays silent
    // because its flag is still false.
    EXPECT_THAT(t_log, ElementsAre("update", "late", "end-of-frame"));
    flag = true;
    t_log.clear();
    StepFrames(1, 0.01f);
    EXPECT_THAT(t_log, ElementsAre("update", "until", "late"));
}

WORLD_TEST(Routines, NamedPredicateOwningMemory) {
    Host* host = MakeHost();
    bool flag = false;
    // Forty characters are more than common string implementations store in place, so the
    // predicate owns heap memory. Copying it wrongly or destroying it twice would damage that
    // memory.
    host->StartRoutine(host->UntilNamed(std::string(40, 'x'), &flag));
    // The predicate is kept through two frames in which it is false before it is allowed to
    // succeed.
    StepFrames(2, 0.01f);
    flag = true;
    t_log.clear();
    StepFrames(1, 0.01f);
    EXPECT_THAT(t_log, ElementsAre("update", "until:" + std::string(40, 'x'), "late"));
}

WORLD_TEST(Routines, StopWhenOwnerDeactivatedOrDestroyed) {
    Host* a = MakeHost();
    Host* b = MakeHost();
    a->StartRoutine(a->Steps("a", 5));
    b->StartRoutine(b->Steps("b", 5));
    a->GetGameObject()->SetActive(false);
    engine::Destroy(b->GetGameObject());
    t_log.clear();
    StepFrames(3, 0.01f);
    for (const auto& s : t_log) EXPECT_TRUE(s != "a1" && s != "b1") << s;
    // The routines are gone from the scheduler, not merely paused, which is why reactivating the
    // object below cannot resume one.
    EXPECT_EQ(World().Routines().Count(), 0u);
    // Reactivating does not bring a stopped routine back.
    a->GetGameObject()->SetActive(true);
    StepFrames(2, 0.01f);
    for (const auto& s : t_log) EXPECT_NE(s, "a1");
}

WORLD_TEST(Routines, StopRoutineAndStartOnInactiveObject) {
    Host* host = MakeHost();
    auto handle = host->StartRoutine(host->Steps("a", 3));
    EXPECT_TRUE(handle.Running());
    host->StopRoutine(handle);
    EXPECT_FALSE(handle.Running());
    t_log.clear();
    StepFrames(2, 0.01f);
    // Stopping a routine leaves the script itself running, so its per-frame callbacks still
    // appear.
    EXPECT_THAT(t_log, ElementsAre("update", "late", "update", "late"));

    host->GetGameObject()->SetActive(false);
    // A refused start returns a handle that reports not running, along with a logged error.
    auto none = host->StartRoutine(host->Steps("x", 1));
    EXPECT_FALSE(none.Running());
    EXPECT_TRUE(Logs().Contains(engine::LogType::Error, "inactive"));
}

WORLD_TEST(Routines, ExceptionInRoutineIsLogged) {
    Host* host = MakeHost();
    auto handle = host->StartRoutine(host->ThrowAfterWait());
    StepFrames(1, 0.01f);
    // An exception ends the routine but does not leave the frame step, so the test carries on and
    // can read the log.
    EXPECT_FALSE(handle.Running());
    EXPECT_TRUE(Logs().Contains(engine::LogType::Exception, "routine failed"));
}

namespace {

// Routines that do nothing but wait, so whatever they allocate is the routines' own.
class Waiter : public Script {
public:
    Routine NextFrameThenCount(int* done) {
        co_await engine::NextFrame();
        ++*done;
    }
    Routine SecondsThenChild(int* done) {
        co_await engine::WaitForSeconds(0.01f);
        co_await NextFrameThenCount(done);
    }
};

}  // namespace

WORLD_TEST(Routines, StartingRoutinesInSteadyStateAllocatesNothing) {
    Waiter* waiter = GameObject::Create("waiter")->AddComponent<Waiter>();
    int done = 0;
    const auto round = [&] {
        waiter->StartRoutine(waiter->NextFrameThenCount(&done));
        waiter->StartRoutine(waiter->SecondsThenChild(&done));
        waiter->InvokeAfter(0.0f, [&done] { ++done; });
        // Three frames let the longest chain, a timed wait followed by a child that waits a frame,
        // finish within its round. Routines left over would overlap with the next round and need
        // more memory than the first one set aside.
        StepFrames(3, 0.01f);
    };
    round();  // the first round fills the world's free lists

    torvex::test::StartCounting();
    for (int i = 0; i < 50; ++i) round();
    // Counting stops before the checks, so that whatever the test library allocates is left out.
    const long allocations = torvex::test::StopCounting();

    EXPECT_EQ(allocations, 0);
    // A round adds three: one from the plain routine, one from the child and one from the delayed
    // call. The warm-up round makes it 51 rounds, so 153.
    EXPECT_EQ(done, 51 * 3);
    EXPECT_EQ(World().Routines().Count(), 0u);
}

/*
 * Checks the in-process reachability verifier, which keeps a reported status apart from the
 * network's actual one. Setting the network status starts a verification that completes in a later
 * frame, and listeners hear of it if the reported status then differs from before. The tests
 * register a recording listener, change the network, step frames and compare the statuses heard.
 * They also cover the starting settings, removal of listeners and replacement of the verifier
 * while a verification is under way.
 */
#include "platform/services/InProcessReachability.h"
#include "platform/services/Services.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

using platform::services::InProcessReachability;
using platform::services::ReachabilitySettings;
using platform::services::ReachabilityStatus;
using platform::services::Services;

namespace {

struct Seen {
    std::vector<ReachabilityStatus> statuses;
    std::vector<int> frames;
    bool onOtherThread = false;
};

// Registers a listener on the current verifier and returns its id for removal. The listener writes
// to seen by reference, so seen has to stay alive for as long as the listener can be called.
int Listen(Seen& seen) {
    const std::thread::id mainThread = std::this_thread::get_id();
    return Services::Reachability().AddStatusChangedListener([&seen, mainThread](ReachabilityStatus status) {
        seen.statuses.push_back(status);
        seen.frames.push_back(engine::World::Get().GetTime().frameCount);
        if (std::this_thread::get_id() != mainThread) seen.onOtherThread = true;
    });
}

}  // namespace

WORLD_TEST(Reachability, FirstVerificationCompletesInTheNextFrame) {
    Seen seen;
    Listen(seen);
    EXPECT_EQ(Services::Reachability().Status(), ReachabilityStatus::PendingVerification);
    EXPECT_FALSE(Services::Reachability().IsNetVerified());
    EXPECT_TRUE(seen.statuses.empty());

    StepFrames(3);
    EXPECT_EQ(Services::Reachability().Status(), ReachabilityStatus::NetVerified);
    EXPECT_TRUE(Services::Reachability().IsNetVerified());
    EXPECT_EQ(seen.statuses, std::vector{ReachabilityStatus::NetVerified});
    // The world starts at frame 0, so the report came with the first of the three steps.
    EXPECT_EQ(seen.frames, std::vector{1});
    EXPECT_FALSE(seen.onOtherThread);
}

WORLD_TEST(Reachability, NetworkChangesAreReportedInALaterFrameOnlyWhenTheStatusChanges) {
    InProcessReachability& net = Services::LocalReachability();  // made here, verified in the next frame
    // Stepping before Listen lets the first verification finish unheard; otherwise NetVerified
    // would head the list checked at the end.
    StepFrames(1);
    Seen seen;
    Listen(seen);

    net.SetNetworkStatus(ReachabilityStatus::Offline);
    EXPECT_EQ(net.Status(), ReachabilityStatus::NetVerified) << "no change inside the call";
    EXPECT_TRUE(seen.statuses.empty());
    StepFrames(1);
    EXPECT_EQ(net.Status(), ReachabilityStatus::Offline);

    net.SetNetworkStatus(ReachabilityStatus::Offline);  // the same again: nobody is told
    StepFrames(2);

    // Several changes before a frame: the network as it is when verification completes.
    net.SetNetworkStatus(ReachabilityStatus::Error);
    // Error is overwritten before any frame runs, so it is never reported; listeners hear Mismatch
    // alone.
    net.SetNetworkStatus(ReachabilityStatus::Mismatch);
    StepFrames(2);

    net.SetNetworkStatus(ReachabilityStatus::NetVerified);
    net.SetNetworkStatus(ReachabilityStatus::Mismatch);  // back where it was: nothing to report
    StepFrames(2);

    net.SetNetworkStatus(ReachabilityStatus::NetVerified);
    StepFrames(1);
    // Seven network changes give three reports: the repeated Offline, the overwritten Error and
    // the round trip back to Mismatch add none.
    EXPECT_EQ(seen.statuses, (std::vector{ReachabilityStatus::Offline, ReachabilityStatus::Mismatch,
                                          ReachabilityStatus::NetVerified}));
    EXPECT_FALSE(seen.onOtherThread);
}

WORLD_TEST(Reachability, SettingsChooseTheStartingStatus) {
    // Each case pairs the starting status and the network's status with the reports expected.
    // Equal values give no report, even though a verification runs; different ones give one, the
    // network's status.
    struct Case {
        ReachabilitySettings settings;
        std::vector<ReachabilityStatus> reported;
    };
    const Case cases[] = {
        {{ReachabilityStatus::NetVerified, ReachabilityStatus::NetVerified}, {}},
        {{ReachabilityStatus::PendingVerification, ReachabilityStatus::Offline}, {ReachabilityStatus::Offline}},
        {{ReachabilityStatus::Offline, ReachabilityStatus::NetVerified}, {ReachabilityStatus::NetVerified}},
    };
    for (const Case& c : cases) {
        // A new verifier is installed for each case, so the listener has to be added after this
        // line to be heard.
        Services::SetReachability(std::make_unique<InProcessReachability>(c.settings));
        EXPECT_EQ(Services::Reachability().Status(), c.settings.initialStatus);
        Seen seen;
        const int id = Listen(seen);
        StepFrames(2);
        EXPECT_EQ(Services::Reachability().Status(), c.settings.networkStatus);
        EXPECT_EQ(seen.statuses, c.reported) << ToString(c.settings.initialStatus);
        // The local seen goes away at the end of this pass, so its listener is removed first.
        Services::Reachability().RemoveStatusChangedListener(id);
    }
}

WORLD_TEST(Reachability, ListenersRemovedBeforeOrDuringANotificationAreNotCalled) {
    std::vector<char> calls;
    // The first listener reads this by reference when it runs. The real id is filled in below,
    // before the frame step that sends the notification.
    int second = 0;
    Services::Reachability().AddStatusChangedListener([&](ReachabilityStatus) {
        calls.push_back('a');
        Services::Reachability().RemoveStatusChangedListener(second);
    });
    second = Services::Reachability().AddStatusChangedListener([&](ReachabilityStatus) { calls.push_back('b'); });
    const int third = Services::Reachability().AddStatusChangedListener([&](ReachabilityStatus) { calls.push_back('c'); });
    Services::Reachability().RemoveStatusChangedListener(third);
    // A null listener is refused with id 0 and does not add to the count.
    EXPECT_EQ(Services::Reachability().AddStatusChangedListener(nullptr), 0);

    StepFrames(1);
    // Listeners run in the order they were added: 'a' removes 'b' before its turn comes, and 'c'
    // was gone before the notification began. That leaves one listener registered.
    EXPECT_EQ(calls, std::vector<char>{'a'});
    EXPECT_EQ(Services::LocalReachability().ListenerCount(), 1u);
}

WORLD_TEST(Reachability, AReplacedVerifierNeverReports) {
    Seen seen;
    Listen(seen);  // on the first verifier, whose verification is under way
    // Both statuses are Offline, so the new verifier has no change to report. The listener stays
    // with the old one and is not carried over, and the old verification must not reach it either.
    Services::SetReachability(std::make_unique<InProcessReachability>(
        ReachabilitySettings{ReachabilityStatus::Offline, ReachabilityStatus::Offline}));
    StepFrames(3);
    EXPECT_TRUE(seen.statuses.empty());
    EXPECT_EQ(Services::Reachability().Status(), ReachabilityStatus::Offline);
}

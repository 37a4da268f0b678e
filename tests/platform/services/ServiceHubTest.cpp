/*
 * Checks the hub that owns the platform services of one world and records the calls made to them.
 * Services forwards to the hub of the current world, creates in-process implementations by default
 * and lets a test put in its own. Restarting the world gives a new hub with empty records, and a
 * thread without a world gets an exception. The call list covers several services in one order and
 * is trimmed unless full recording is switched on.
 */
#include "platform/services/InProcessHostedAnalytics.h"
#include "platform/services/InProcessMobileAnalytics.h"
#include "platform/services/InProcessQualityTuning.h"
#include "platform/services/InProcessReachability.h"
#include "platform/services/RecordingWebClient.h"
#include "platform/services/ServiceHub.h"
#include "platform/services/Services.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <thread>

using platform::services::Services;

namespace {

// Reports a status that the default implementation does not start with, so a read shows which one
// is installed. It also is not the in-process type, which makes LocalReachability throw.
class FixedReachability final : public platform::services::IReachability {
public:
    platform::services::ReachabilityStatus Status() const override { return platform::services::ReachabilityStatus::Mismatch; }
    // The listener is discarded and a fixed id returned, which is enough because this status never
    // changes.
    int AddStatusChangedListener(StatusChanged) override { return 1; }
    void RemoveStatusChangedListener(int) override {}
};

}  // namespace

WORLD_TEST(ServiceHub, OneInstancePerWorldThatTestsCanReplace) {
    platform::services::IReachability* first = &Services::Reachability();
    EXPECT_EQ(&Services::Reachability(), first);
    EXPECT_EQ(&Services::LocalReachability(), first);
    EXPECT_EQ(engine::WorldLocal<platform::services::ServiceHub>::Find(), &platform::services::ServiceHub::Current());

    Services::SetReachability(std::make_unique<FixedReachability>());
    EXPECT_EQ(Services::Reachability().Status(), platform::services::ReachabilityStatus::Mismatch);
    // The Local accessors expose the concrete in-process type, so they work only while that
    // implementation is installed.
    EXPECT_THROW(Services::LocalReachability(), std::logic_error);

    // Null does not leave the slot empty: the next access finds a new default service with its
    // initial status.
    Services::SetReachability(nullptr);
    EXPECT_NO_THROW(Services::LocalReachability());
    EXPECT_EQ(Services::Reachability().Status(), platform::services::ReachabilityStatus::PendingVerification);
}

WORLD_TEST(ServiceHub, ANewWorldHasFreshServices) {
    Services::QualityTuning().Init("5.5", "{}", {});
    Services::HostedAnalytics().CheckDependencies({});
    EXPECT_TRUE(Services::LocalQualityTuning().IsInitialized());
    EXPECT_EQ(Services::Calls().size(), 2u);

    RestartWorld();
    EXPECT_FALSE(Services::LocalQualityTuning().IsInitialized());
    EXPECT_TRUE(Services::Calls().empty());
}

WORLD_TEST(ServiceHub, CallsAreKeptInOrderAcrossServices) {
    Services::HostedAnalytics().CheckDependencies({});
    Services::RemoteConfig().SetDefaults({});
    Services::RemoteConfig().Fetch({});
    Services::QualityTuning().Init("5.5", "{}", {});
    // The fetch is answered in this frame, so Activate has a completed fetch behind it. Delivering
    // the answer adds no entry to the call list.
    StepFrames(1);
    Services::RemoteConfig().Activate();
    EXPECT_EQ(Services::Calls(),
              (std::vector<std::string>{"HostedAnalytics.CheckDependencies", "RemoteConfig.SetDefaults",
                                        "RemoteConfig.Fetch", "QualityTuning.Init", "RemoteConfig.Activate"}));
}

WORLD_TEST(ServiceHub, RecordsKeepTheLatestCallsUnlessRecordingAll) {
    // Three times the kept number is more than the upper limit of twice that number, so trimming
    // must have happened at least once.
    const int events = 3 * static_cast<int>(platform::services::ServiceHub::kKeptCalls);
    for (int i = 0; i < events; ++i) {
        Services::HostedAnalytics().LogEvent("tick", {{"n", int64_t{i}}});
        Services::MobileAnalytics().ReportEvent("tick", {{"n", std::to_string(i)}});
    }
    const auto& hosted = Services::LocalHostedAnalytics().Events();
    const auto& mobile = Services::LocalMobileAnalytics().Events();
    const size_t kept = platform::services::InProcessHostedAnalytics::kKeptEvents;
    // The size is checked as a range because a record may grow past the kept number before its
    // oldest entries go, but not past twice that number.
    for (const size_t size : {Services::Calls().size(), hosted.size(), mobile.size()}) {
        EXPECT_GE(size, kept);
        EXPECT_LE(size, 2 * kept);
    }
    EXPECT_EQ(hosted.back().parameters, (std::vector<platform::services::AnalyticsParameter>{{"n", int64_t{events - 1}}}));
    // The oldest kept event follows from the size. With 300 events sent and 150 kept, the front
    // would hold n = 150 and the back n = 299, which leaves no gap between them.
    EXPECT_EQ(hosted.front().parameters,
              (std::vector<platform::services::AnalyticsParameter>{{"n", int64_t{events - static_cast<int>(hosted.size())}}}))
        << "the newest, without a gap";
    // Count looks only at the events still kept, not at the number ever reported.
    EXPECT_EQ(Services::LocalMobileAnalytics().Count("tick"), static_cast<int>(mobile.size()));

    // Calls and hosted events have separate switches. The calls are also cleared, so their count
    // must match exactly, while the hosted list still holds older events and is only given a lower
    // bound.
    platform::services::ServiceHub::Current().SetRecordAllCalls(true);
    Services::LocalHostedAnalytics().SetRecordAllEvents(true);
    platform::services::ServiceHub::Current().ClearCalls();
    for (int i = 0; i < events; ++i) Services::HostedAnalytics().LogEvent("tock", {});
    EXPECT_EQ(Services::Calls().size(), static_cast<size_t>(events));
    EXPECT_GE(Services::LocalHostedAnalytics().Events().size(), static_cast<size_t>(events));
}

TEST(ServiceHub, WithoutAWorldTheAccessorsThrow) {
    // A new thread has no current world, even if the test's own thread has one. Joining at once
    // makes sure the check has finished before the test returns.
    std::thread([] { EXPECT_THROW(Services::Reachability(), std::logic_error); }).join();
}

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

class FixedReachability final : public platform::services::IReachability {
public:
    platform::services::ReachabilityStatus Status() const override { return platform::services::ReachabilityStatus::Mismatch; }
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
    EXPECT_THROW(Services::LocalReachability(), std::logic_error);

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
    StepFrames(1);
    Services::RemoteConfig().Activate();
    EXPECT_EQ(Services::Calls(),
              (std::vector<std::string>{"HostedAnalytics.CheckDependencies", "RemoteConfig.SetDefaults",
                                        "RemoteConfig.Fetch", "QualityTuning.Init", "RemoteConfig.Activate"}));
}

TEST(ServiceHub, WithoutAWorldTheAccessorsThrow) {
    std::thread([] { EXPECT_THROW(Services::Reachability(), std::logic_error); }).join();
}

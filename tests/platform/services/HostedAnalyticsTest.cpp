/*
 * Checks the in-process analytics service through the shared service access point: calls go in
 * through the general interface, and the results are read back from the local implementation. The
 * dependency check answers through a callback once frames are stepped, while events and user
 * properties can be read straight after the call.
 */
#include "platform/services/InProcessHostedAnalytics.h"
#include "platform/services/Services.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <optional>
#include <thread>

using platform::services::AnalyticsParameter;
using platform::services::DependencyStatus;
using platform::services::Services;

WORLD_TEST(HostedAnalytics, DependencyCheckAnswersOnTheMainThreadInALaterFrame) {
    for (const DependencyStatus expected : {DependencyStatus::Available, DependencyStatus::Unavailable}) {
        std::optional<DependencyStatus> answer;
        int answerFrame = -1;
        std::thread::id answerThread;
        // The callback writes to locals of this loop pass by reference, so it has to run before
        // the pass ends; the frames stepped below see to that.
        Services::HostedAnalytics().CheckDependencies([&](DependencyStatus status) {
            answer = status;
            answerFrame = World().GetTime().frameCount;
            answerThread = std::this_thread::get_id();
        });
        // The answer is read when the check completes, so a change before then still counts.
        Services::LocalHostedAnalytics().SetDependencyStatus(expected);
        const int callFrame = World().GetTime().frameCount;
        EXPECT_FALSE(answer) << "never inside the call";

        StepFrames(2);
        // Two frames are stepped, but the answer has to carry the number of the first, callFrame +
        // 1.
        ASSERT_EQ(answer, expected);
        EXPECT_EQ(answerFrame, callFrame + 1);
        EXPECT_EQ(answerThread, std::this_thread::get_id());
    }
}

WORLD_TEST(HostedAnalytics, RecordsEventsAndUserPropertiesAndDropsNamelessOnes) {
    auto& analytics = Services::HostedAnalytics();
    analytics.LogEvent("match_end", {{"kills", int64_t{7}}, {"time", 93.5}, {"map", std::string("Dust")}});
    analytics.LogEvent("app_open", {});
    analytics.LogEvent("", {{"x", int64_t{1}}});
    analytics.SetUserProperty("version", "5.5");
    // Setting a property again replaces its value, so one entry remains, holding "5.6".
    analytics.SetUserProperty("version", "5.6");
    analytics.SetUserProperty("", "lost");

    const auto& local = Services::LocalHostedAnalytics();
    ASSERT_EQ(local.Events().size(), 2u);
    const auto* matchEnd = local.FindLastEvent("match_end");
    ASSERT_NE(matchEnd, nullptr);
    // Vector equality also checks that the parameters keep the order in which they were passed.
    EXPECT_EQ(matchEnd->parameters, (std::vector<AnalyticsParameter>{
                                        {"kills", int64_t{7}}, {"time", 93.5}, {"map", std::string("Dust")}}));
    EXPECT_TRUE(local.FindLastEvent("app_open")->parameters.empty());
    EXPECT_EQ(local.UserProperty("version"), "5.6");
    EXPECT_EQ(local.UserProperties().size(), 1u);
    // One error for the nameless event and one for the nameless property; neither was stored.
    EXPECT_EQ(Logs().Count(engine::LogType::Error), 2);
}

/*
 * Follows video shows from the call to the answer, with one callback collecting results in the
 * order they arrive. Readiness and the result to report are set through LocalVideoAds, and
 * stepping frames delivers the answers.
 */
#include "platform/services/InProcessVideoAds.h"
#include "platform/services/Services.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using platform::services::InProcessVideoAds;
using platform::services::Services;
using platform::services::VideoShowResult;

// No placement has a video unless one is made ready; a show answers in a later frame, Failed for a
// placement without a video, and a replaced service never answers.
WORLD_TEST(VideoAds, AShowAnswersInALaterFrameAndOnlyAReadyPlacementPlays) {
    EXPECT_FALSE(Services::VideoAds().IsReady("doublereward"));
    std::vector<VideoShowResult> results;
    const auto record = [&](VideoShowResult r) { results.push_back(r); };

    Services::VideoAds().Show("doublereward", record);
    EXPECT_TRUE(results.empty()) << "never inside the call";
    StepFrames(1);
    EXPECT_EQ(results, std::vector<VideoShowResult>{VideoShowResult::Failed});

    InProcessVideoAds& ads = Services::LocalVideoAds();
    ads.SetReady("doublereward", true);
    EXPECT_TRUE(ads.IsReady("doublereward"));
    EXPECT_FALSE(ads.IsReady("freechest"));
    ads.Show("doublereward", record);
    // The result is fixed when Show is called, not when it is delivered. The show above keeps
    // Finished although Skipped is set before any frame runs, and only the next one reports
    // Skipped. The placement also stays ready after a show.
    ads.SetShowResult(VideoShowResult::Skipped);
    ads.Show("doublereward", record);
    StepFrames(1);
    EXPECT_EQ(results, (std::vector<VideoShowResult>{VideoShowResult::Failed, VideoShowResult::Finished,
                                                     VideoShowResult::Skipped}));

    ads.Show("doublereward", record);
    // Replaced while a show is pending, so the count must stay at three however many frames
    // follow.
    Services::SetVideoAds(nullptr);
    StepFrames(2);
    EXPECT_EQ(results.size(), 3u) << "the replaced service's answer is dropped";
    EXPECT_FALSE(Services::VideoAds().IsReady("doublereward")) << "a fresh service has no video";
}

/*
 * Checks how the in-process quality tuning service delivers settings and what it records. Init
 * registers a callback, and answers reach it in later frames, either from the configured initial
 * settings or from a DeliverSettings call. Each delivery is noted with its frame and thread, so a
 * test can tell an answer given inside a call from one given by a frame step. Frame rate, player
 * override and snapshots are read back through the device, the local implementation and the list
 * of recorded calls.
 */
#include "platform/engine/Device.h"
#include "platform/services/InProcessQualityTuning.h"
#include "platform/services/Services.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

using platform::services::InProcessQualityTuning;
using platform::services::QualityTuningSettings;
using platform::services::Services;
using platform::services::TunedSettings;

namespace {

struct Delivery {
    std::string json;
    bool isBaseline;
    std::string segment;
    int frame;
    bool onMainThread;
};

// Builds a callback that appends each delivery to out. It holds out by reference, so the vector
// must outlive the last delivery, and it takes the calling thread as the main one, so it has to be
// called from the test's own thread.
platform::services::IQualityTuning::SettingsCallback Record(std::vector<Delivery>& out) {
    const std::thread::id mainThread = std::this_thread::get_id();
    return [&out, mainThread](const std::string& json, bool isBaseline, const std::string& segment) {
        out.push_back({json, isBaseline, segment, engine::World::Get().GetTime().frameCount,
                       std::this_thread::get_id() == mainThread});
    };
}

}  // namespace

WORLD_TEST(QualityTuning, InitAnswersInALaterFrameWithEmptySettingsAndMayAnswerAgain) {
    std::vector<Delivery> seen;
    Services::QualityTuning().Init("5.5", R"({"tx_qualityLevel":3})", Record(seen));
    EXPECT_TRUE(seen.empty()) << "never inside Init";
    auto& local = Services::LocalQualityTuning();
    EXPECT_EQ(local.BuildVersion(), "5.5");
    EXPECT_EQ(local.DefaultSettingsJson(), R"({"tx_qualityLevel":3})");

    StepFrames(3);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].json, "");
    EXPECT_FALSE(seen[0].isBaseline);
    // The world starts at frame 0, so frame 1 is the first step after Init. The other two steps
    // bring no second answer.
    EXPECT_EQ(seen[0].frame, 1);
    EXPECT_TRUE(seen[0].onMainThread);

    local.DeliverSettings({R"({"tx_qualityLevel":1})", true, "low-end"});
    // A later delivery waits for a frame too, just as the first answer did.
    EXPECT_EQ(seen.size(), 1u);
    StepFrames(1);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].json, R"({"tx_qualityLevel":1})");
    EXPECT_TRUE(seen[1].isBaseline);
    EXPECT_EQ(seen[1].segment, "low-end");
    // The answer to Init counts as a delivery as well: one from Init and one from DeliverSettings.
    EXPECT_EQ(local.DeliveryCount(), 2);
}

WORLD_TEST(QualityTuning, SettingsChooseTheFirstAnswerOrHoldIt) {
    QualityTuningSettings configured;
    configured.initialSettings = {R"({"tx_targetFrameRate":30})", false, "segment-a"};
    // The replacement has to be installed before Init, because Init registers the callback on
    // whichever service is current.
    Services::SetQualityTuning(std::make_unique<InProcessQualityTuning>(configured));
    std::vector<Delivery> seen;
    Services::QualityTuning().Init("5.5", "{}", Record(seen));
    StepFrames(2);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].json, R"({"tx_targetFrameRate":30})");
    EXPECT_EQ(seen[0].segment, "segment-a");

    QualityTuningSettings held;
    // With answerInit off, Init still registers the callback but sends nothing, so ten frames pass
    // in silence until DeliverSettings is called.
    held.answerInit = false;
    Services::SetQualityTuning(std::make_unique<InProcessQualityTuning>(held));
    seen.clear();
    Services::QualityTuning().Init("5.5", "{}", Record(seen));
    StepFrames(10);
    EXPECT_TRUE(seen.empty());
    Services::LocalQualityTuning().DeliverSettings({});
    StepFrames(1);
    EXPECT_EQ(seen.size(), 1u);
}

WORLD_TEST(QualityTuning, SecondInitAndEarlyDeliveriesAreIgnoredWithAWarning) {
    auto& local = Services::LocalQualityTuning();
    // Nothing is registered before Init, so this delivery is dropped, not queued: the first
    // callback below gets one answer, the one to its own Init.
    local.DeliverSettings({"{}", false, ""});
    EXPECT_EQ(Logs().Count(engine::LogType::Warning), 1);

    std::vector<Delivery> first;
    std::vector<Delivery> second;
    Services::QualityTuning().Init("5.5", "{}", Record(first));
    // The second Init changes nothing: its callback is never called and the build version stays
    // "5.5".
    Services::QualityTuning().Init("9.9", "{}", Record(second));
    EXPECT_EQ(Logs().Count(engine::LogType::Warning), 2);
    StepFrames(2);
    EXPECT_EQ(first.size(), 1u);
    EXPECT_TRUE(second.empty());
    EXPECT_EQ(local.BuildVersion(), "5.5");
}

WORLD_TEST(QualityTuning, FrameRateReachesTheDeviceAndSnapshotsAndOverrideAreRecorded) {
    auto& tuning = Services::QualityTuning();
    tuning.SetTargetFrameRate(30);
    EXPECT_EQ(World().GetDevice().targetFrameRate, 30);
    EXPECT_EQ(engine::Device::Current()->targetFrameRate, 30);

    tuning.SetPlayerOverride(true);
    tuning.EndSnapshot();  // none runs: nothing happens
    tuning.StartSnapshot("Playing");
    tuning.StartSnapshot("Playing");  // ends the running one first
    tuning.EndSnapshot();
    tuning.EndSnapshot();
    tuning.StartSnapshot("Menu");

    const auto& local = Services::LocalQualityTuning();
    EXPECT_TRUE(local.PlayerOverride());
    // Three starts make three entries: the first "Playing" was ended by the second start, the
    // second by EndSnapshot, and "Menu" still runs.
    ASSERT_EQ(local.Snapshots().size(), 3u);
    EXPECT_TRUE(local.Snapshots()[0].ended);
    EXPECT_TRUE(local.Snapshots()[1].ended);
    EXPECT_FALSE(local.Snapshots()[2].ended);
    EXPECT_EQ(local.RunningSnapshot(), "Menu");
    // Ending a snapshot implicitly is recorded as an EndSnapshot call, while ending with none
    // running leaves no entry. Of the three explicit EndSnapshot calls one shows here; the other
    // recorded end comes from the repeated start.
    EXPECT_EQ(Services::Calls(),
              (std::vector<std::string>{"QualityTuning.SetTargetFrameRate", "QualityTuning.SetPlayerOverride",
                                        "QualityTuning.StartSnapshot", "QualityTuning.EndSnapshot",
                                        "QualityTuning.StartSnapshot", "QualityTuning.EndSnapshot",
                                        "QualityTuning.StartSnapshot"}));
}

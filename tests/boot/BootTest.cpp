// Start-up from the loading scene to the hand-over to the backend launch sequence.
#include "tests/boot/BootWorld.h"

#include "platform/engine/Device.h"
#include "platform/engine/Prefs.h"
#include "platform/services/InProcessHostedAnalytics.h"
#include "platform/services/InProcessQualityTuning.h"
#include "platform/services/InProcessReachability.h"
#include "platform/services/InProcessRemoteConfig.h"
#include "platform/services/InProcessRemoteSettings.h"
#include "core/RemoteSettingsScript.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Button.h"
#include "services/AnalyticsManager.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using Net = platform::services::ReachabilityStatus;
using platform::services::Services;
using torvex::test::BootWorld;

namespace {

// The names under which the services record their calls. CallCount and CallsAmong look for these
// strings, so a changed spelling would make a check for zero calls pass without meaning.
const std::string kCheck = "HostedAnalytics.CheckDependencies";
const std::string kDefaults = "RemoteConfig.SetDefaults";
const std::string kFetch = "RemoteConfig.Fetch";
const std::string kTuning = "QualityTuning.Init";

}  // namespace

// Follows one undisturbed start-up twice, through the log lines and through the recorded service
// calls, and then checks what each service was given.
WORLD_TEST_F(BootWorld, BootsFromTheFirstSceneThroughStartUpInOrder) {
    World().Scenes().LoadScene(0);
    ASSERT_TRUE(BootUntilHandOver());
    EXPECT_TRUE(Logs().Contains("Scene loaded: 0 Init"));
    EXPECT_TRUE(Logs().Contains("Scene loaded: 1 Loading"));
    EXPECT_EQ(World().Scenes().ActiveSceneIndex(), 1);

    // The hand-over comes before "Quality applied: High": the launch goes on as soon as the
    // settings arrive and does not wait for the quality change to be logged.
    const std::vector<std::string> order = {"checking the hosted analytics dependencies",
                                            "applying the force-update gate",
                                            "registering the remote-configuration defaults",
                                            "fetching the remote configuration",
                                            "starting quality tuning",
                                            "Settings Received",
                                            std::string(torvex::test::kHandOver),
                                            "Quality applied: High"};
    // The same list selects the lines and gives the expected result, so a missing step and two
    // swapped steps both show up as a difference.
    EXPECT_EQ(StepsLogged(order), order) << Logs().Dump();
    EXPECT_EQ(CallsAmong({kCheck, kDefaults, kFetch, kTuning}),
              (std::vector<std::string>{kCheck, kDefaults, kFetch, kTuning}));

    // The defaults, typed and in order.
    using platform::services::ConfigValue;
    // A vector of pairs, not a map, because the order of registration is compared too. The
    // explicit int64_t and std::string fix the type each value holds, so a default registered with
    // another type does not match.
    const std::vector<std::pair<std::string, ConfigValue>> expected = {
        {"churn_predicted", false},
        {"churn_gift", false},
        {"churn_matchmaking_ai", false},
        {"ai_difficulty", int64_t{1}},
        {"ai_match_time", int64_t{120}},
        {"churn_matchmaking_ai_time", int64_t{180}},
        {"ai_match_count", int64_t{2}},
        {"ai_force_ai", false},
        {"ai_damage_enemy_target_kda", std::string("5,4,3,2,2")},
        {"ai_damage_friend_target_kda", std::string("5,4,3,2,2")},
        {"is_allmodes_unlocked", false},
    };
    EXPECT_EQ(Services::LocalRemoteConfig().Defaults(), expected);
    EXPECT_EQ(Services::LocalHostedAnalytics().UserProperty("version"), World().GetDevice().appVersion);
    EXPECT_EQ(Services::LocalQualityTuning().BuildVersion(), World().GetDevice().appVersion);
    EXPECT_FALSE(OverlayShown());

    // Runs on after the hand-over to catch a second one that comes late.
    StepSeconds(2.0f);
    EXPECT_EQ(HandOvers(), 1);
    EXPECT_EQ(CallCount(kCheck), 1);
}

// Start-up must wait for NetVerified and then run exactly once, however the network changes before
// or after.
WORLD_TEST_F(BootWorld, WithoutInternetNothingRunsUntilVerifiedThenStartUpResumesOnce) {
    auto& network = Services::LocalReachability();
    // Set before the scene loads, so that start-up finds no internet at its very first check.
    network.SetNetworkStatus(Net::Offline);
    LoadLoadingScene();
    StepSeconds(1.0f);
    EXPECT_TRUE(Logs().Contains("Start-up: no internet"));
    EXPECT_TRUE(OverlayShown());
    EXPECT_TRUE(WidgetActive("InternetProblemUI", "Canvas/Panel/TryAgain"));
    EXPECT_FALSE(WidgetActive("InternetProblemUI", "Canvas/Panel/Waiting"));

    // None of these states counts as internet, not even PendingVerification. After each one the
    // overlay must stay and no service may have been called.
    for (const Net status : {Net::PendingVerification, Net::Error, Net::Mismatch, Net::Offline}) {
        network.SetNetworkStatus(status);
        StepSeconds(0.5f);
    }
    EXPECT_EQ(CallCount(kCheck), 0);
    EXPECT_EQ(CallCount(kTuning), 0);
    EXPECT_TRUE(OverlayShown());

    network.SetNetworkStatus(Net::NetVerified);
    ASSERT_TRUE(BootUntilHandOver());
    EXPECT_FALSE(OverlayShown());
    EXPECT_EQ(CallsAmong({kCheck, kDefaults, kFetch, kTuning}),
              (std::vector<std::string>{kCheck, kDefaults, kFetch, kTuning}));

    // Later changes of the network resume nothing.
    network.SetNetworkStatus(Net::Offline);
    // These frames let the offline state be noticed before the network returns; otherwise the
    // change could pass unseen and the test would prove nothing.
    StepFrames(3);
    network.SetNetworkStatus(Net::NetVerified);
    StepSeconds(1.0f);
    EXPECT_EQ(CallCount(kCheck), 1);
    EXPECT_EQ(HandOvers(), 1);
}

// Loses the network in the gap between the start of quality tuning and the arrival of its
// settings, the last point at which the hand-over can still be held back.
WORLD_TEST_F(BootWorld, InternetLostBeforeTheTunedSettingsHandsOverOnceWhenVerified) {
    platform::services::QualityTuningSettings tuning;
    // Leaves Init unanswered, so the test decides when the settings arrive. The service has to be
    // replaced before the loading scene runs, or start-up would use the one that answers by
    // itself.
    tuning.answerInit = false;
    Services::SetQualityTuning(std::make_unique<platform::services::InProcessQualityTuning>(tuning));
    auto& network = Services::LocalReachability();
    LoadLoadingScene();
    // Waiting for the tuning call makes sure that start-up has passed its first internet check, so
    // going offline now tests the later one.
    ASSERT_TRUE(StepUntil([this] { return CallCount(kTuning) == 1; }));

    network.SetNetworkStatus(Net::Offline);
    StepFrames(2);
    Services::LocalQualityTuning().DeliverSettings({});
    StepFrames(2);
    // The settings are here, but the hand-over also needs the network: it waits until both
    // conditions are met.
    EXPECT_EQ(HandOvers(), 0);
    EXPECT_TRUE(OverlayShown());
    EXPECT_TRUE(Logs().Contains("the backend hand-over waits"));

    network.SetNetworkStatus(Net::Error);
    StepFrames(2);
    EXPECT_EQ(HandOvers(), 0);
    network.SetNetworkStatus(Net::NetVerified);
    StepFrames(2);
    EXPECT_EQ(HandOvers(), 1);
    EXPECT_FALSE(OverlayShown());

    // Neither another verified status nor another delivery of settings hands over again.
    network.SetNetworkStatus(Net::Offline);
    StepFrames(2);
    network.SetNetworkStatus(Net::NetVerified);
    StepFrames(2);
    Services::LocalQualityTuning().DeliverSettings({R"({"tx_qualityLevel":1,"tx_targetFrameRate":30})", false, "low"});
    StepFrames(2);
    EXPECT_EQ(HandOvers(), 1);
    // Shows that the second delivery was really processed, so the unchanged hand-over count does
    // not come from a delivery that was lost.
    EXPECT_TRUE(Logs().Contains("Quality applied: Low"));
    // Regaining the network released only the waiting hand-over; start-up did not begin again from
    // the dependency check.
    EXPECT_EQ(CallCount(kCheck), 1);
}

// Remote configuration depends on hosted analytics and is dropped with it, while the force-update
// gate and quality tuning do not and must still run.
WORLD_TEST_F(BootWorld, AnalyticsUnavailableSkipsRemoteConfigurationButNotTheGateOrTuning) {
    Services::LocalHostedAnalytics().SetDependencyStatus(platform::services::DependencyStatus::Unavailable);
    LoadLoadingScene();
    ASSERT_TRUE(BootUntilHandOver());
    EXPECT_EQ(CallCount(kDefaults), 0);
    EXPECT_EQ(CallCount(kFetch), 0);
    EXPECT_EQ(CallCount(kTuning), 1);
    EXPECT_TRUE(Logs().Contains("applying the force-update gate"));
    EXPECT_TRUE(Logs().Contains("dependency status Unavailable"));
    // The version property is never sent either, as there is no working analytics to take it.
    EXPECT_FALSE(Services::LocalHostedAnalytics().UserProperty("version").has_value());
    const auto* analytics = Ruvelle::Analytics::AnalyticsManager::TryInstance();
    ASSERT_NE(analytics, nullptr);
    EXPECT_FALSE(analytics->IsHostedAnalyticsInitialized());
}

WORLD_TEST_F(BootWorld, FetchFailuresAreLoggedAndStartUpGoesOn) {
    Services::LocalRemoteConfig().SetFetchOutcome(platform::services::FetchOutcome::Failure,
                                                  platform::services::FetchFailureReason::Throttled);
    LoadLoadingScene();
    ASSERT_TRUE(BootUntilHandOver());
    StepFrames(2);
    EXPECT_TRUE(Logs().Contains("Remote configuration fetch failed: Throttled"));
    // Nothing was fetched, so there is nothing to activate.
    EXPECT_EQ(CallCount("RemoteConfig.Activate"), 0);
}

// No answer ever comes, so the hand-over can be reached only if start-up does not wait for the
// fetch.
WORLD_TEST_F(BootWorld, AFetchThatNeverAnswersDoesNotHoldUpStartUp) {
    Services::LocalRemoteConfig().SetFetchOutcome(platform::services::FetchOutcome::Never);
    LoadLoadingScene();
    EXPECT_TRUE(BootUntilHandOver());
}

// Version 5.5.1 is below the demanded 5.6, so the gate shows its panel and start-up ends there: no
// configuration defaults, no tuning and no hand-over.
WORLD_TEST_F(BootWorld, AForcedUpdateShowsTheUpdateScreenAndStopsStartUp) {
    World().GetDevice().appVersion = "5.5.1";
    auto& remote = Services::LocalRemoteSettings();
    remote.SetBool("forceToUpdateBool", true);
    remote.SetFloat("forceToUpdateVersion", 5.6f);
    LoadLoadingScene();
    // The hand-over must not come, so there is no event to wait for; the test runs a fixed time
    // and then checks that nothing more has happened.
    StepSeconds(3.0f);
    EXPECT_TRUE(Logs().Contains("an update is required"));
    EXPECT_TRUE(WidgetActive("RemoteSettingsScript", "ForceUpdatePanel"));
    EXPECT_FALSE(WidgetActive("RemoteSettingsScript", "ForceAsianGuy"));
    EXPECT_EQ(CallCount(kDefaults), 0);
    EXPECT_EQ(CallCount(kTuning), 0);
    EXPECT_EQ(HandOvers(), 0);

    auto* update = ui::FindWidget<ui::Button>(Root("RemoteSettingsScript"), "ForceUpdatePanel/UpdateButton");
    ASSERT_NE(update, nullptr);
    EXPECT_TRUE(update->Click());
    EXPECT_EQ(World().GetDevice().openedUrls, (std::vector<std::string>{"market://details?id=com.torvex.game"}));
}

// The same demand as above with a different outcome: for this system language the other panel is
// shown, and start-up still reaches the hand-over.
WORLD_TEST_F(BootWorld, AForcedUpdateForAChineseSystemLanguageShowsTheAlternativeScreenAndGoesOn) {
    World().GetDevice().systemLanguage = engine::SystemLanguage::ChineseTraditional;
    auto& remote = Services::LocalRemoteSettings();
    remote.SetBool("forceToUpdateBool", true);
    remote.SetFloat("forceToUpdateVersion", 9.0f);
    LoadLoadingScene();
    ASSERT_TRUE(BootUntilHandOver());
    EXPECT_TRUE(WidgetActive("RemoteSettingsScript", "ForceAsianGuy"));
    EXPECT_FALSE(WidgetActive("RemoteSettingsScript", "ForceUpdatePanel"));
    EXPECT_EQ(CallCount(kDefaults), 1);

    auto* download = ui::FindWidget<ui::Button>(Root("RemoteSettingsScript"), "ForceAsianGuy/DownloadButton");
    ASSERT_NE(download, nullptr);
    download->Click();
    EXPECT_EQ(World().GetDevice().openedUrls, (std::vector<std::string>{"https://torvex.example/download"}));
}

// If only the leading "5.5" were read, 5.6 would demand an update. The whole text must be a valid
// version, and one that is not lets the player through with an error in the log.
WORLD_TEST_F(BootWorld, AnUnreadableApplicationVersionDemandsNoUpdateAndIsLogged) {
    World().GetDevice().appVersion = "5.5-beta";
    auto& remote = Services::LocalRemoteSettings();
    remote.SetBool("forceToUpdateBool", true);
    remote.SetFloat("forceToUpdateVersion", 5.6f);
    LoadLoadingScene();
    ASSERT_TRUE(BootUntilHandOver());
    EXPECT_TRUE(Logs().Contains(engine::LogType::Error, "\"5.5-beta\" is not a dotted version"));
    EXPECT_FALSE(WidgetActive("RemoteSettingsScript", "ForceUpdatePanel"));
}

// The editor skips the dependency check, the gate and the remote configuration; tuning is what
// still leads to the hand-over.
WORLD_TEST_F(BootWorld, InTheEditorStartUpGoesStraightToTuning) {
    World().GetDevice().isEditor = true;
    LoadLoadingScene();
    ASSERT_TRUE(BootUntilHandOver());
    EXPECT_EQ(CallCount(kCheck), 0);
    EXPECT_EQ(CallCount(kDefaults), 0);
    EXPECT_FALSE(Logs().Contains("applying the force-update gate"));
}

// Sets the gate's fields directly, without remote settings or a boot, so that each row tests the
// comparison alone.
WORLD_TEST(ForceUpdateGate, ComparesTheApplicationVersionAsADottedVersion) {
    struct Case {
        bool forceToUpdate;
        float updateVersion;
        const char* appVersion;
        bool demanded;
        bool logged;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Parts are compared as whole numbers: "5.10" is newer than 5.6 because 10 > 6, although as a
    // decimal it would be smaller. "5.6.0" equals 5.6, so missing parts count as zero, and "4" is
    // older. A malformed application version and a NaN or negative demanded version ask for no
    // update and log an error.
    const Case cases[] = {
        {true, 5.6f, "5.5", true, false},      {true, 5.6f, "5.6", false, false},  {true, 5.6f, "5.6.0", false, false},
        {true, 5.6f, "5.5.1", true, false},    {true, 5.6f, "5.10", false, false}, {true, 5.6f, "4", true, false},
        {true, 5.6f, "5.5-beta", false, true}, {true, 5.6f, "", false, true},      {true, 5.6f, "5..5", false, true},
        {true, 5.6f, " 5.5", false, true},     {false, 5.6f, "1.0", false, false}, {true, nan, "1.0", false, true},
        {true, -2.0f, "1.0", false, true},     {true, 0.0f, "0.1", false, false},
    };
    auto* gate = engine::GameObject::Create("Gate")->AddComponent<RemoteSettingsScript>();
    for (const Case& c : cases) {
        // Cleared for each row, so that the error count below belongs to this row alone.
        Logs().Clear();
        gate->forceToUpdate = c.forceToUpdate;
        gate->updateVersion = c.updateVersion;
        World().GetDevice().appVersion = c.appVersion;
        EXPECT_EQ(gate->ForceUpdateVersion(), c.demanded) << c.appVersion << " against " << c.updateVersion;
        // Exactly one error for an unreadable value and none otherwise, so a plain "no update
        // needed" can be told from a comparison that could not be made.
        EXPECT_EQ(Logs().Count(engine::LogType::Error), c.logged ? 1 : 0)
            << c.appVersion << " against " << c.updateVersion;
    }
}

// The same component is checked on Linux first, because the Android check fills in its fields and
// the test that they were left alone would then fail.
WORLD_TEST(ForceUpdateGate, OnlyAndroidReadsTheRemoteSettings) {
    Services::LocalRemoteSettings().SetBool("forceToUpdateBool", true);
    Services::LocalRemoteSettings().SetFloat("forceToUpdateVersion", 9.0f);
    auto* gate = engine::GameObject::Create("Gate")->AddComponent<RemoteSettingsScript>();
    World().GetDevice().platform = engine::RuntimePlatform::LinuxPlayer;
    EXPECT_TRUE(gate->CheckInitialRemoteSettings());
    EXPECT_FALSE(gate->forceToUpdate);
    World().GetDevice().platform = engine::RuntimePlatform::Android;
    EXPECT_FALSE(gate->CheckInitialRemoteSettings()) << "no panels set: the gate still refuses";
    EXPECT_TRUE(gate->forceToUpdate);
    // An exact comparison is fine here: 9 has an exact float form and the value is only passed
    // through.
    EXPECT_EQ(gate->updateVersion, 9.0f);
}

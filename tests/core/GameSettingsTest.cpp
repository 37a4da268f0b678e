/*
 * Checks that the GameSettings accessors store their values through Prefs under the expected keys,
 * and that its feedback queue, colour conversion and mode and map queries behave as callers need.
 * The preference tests walk two tables that pair a key with its getter and setter, and use
 * RestartWorld() to tell stored values from values merely kept in memory. Some getters write as
 * they read, so the order of getter and raw Prefs calls matters.
 */
#include "core/GameSettings.h"

#include "core/Settings.h"
#include "match/GameModeSettings.h"
#include "platform/engine/Prefs.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

using engine::Prefs;

// Fallbacks for the raw Prefs reads. No setting here stores -12345, so an absent key shows up as a
// mismatch instead of passing as a default of 0.
constexpr int32_t kMissingInt = -12345;
constexpr float kMissingFloat = -12345.0f;

struct IntPref {
    const char* key;
    std::function<int32_t()> get;
    std::function<void(int32_t)> set;
};

const IntPref kCounters[] = {
    {"TDM_GameModeCount", GameSettings::TDM_GameModeCount, GameSettings::SetTDM_GameModeCount},
    {"FFA_GameModeCount", GameSettings::FFA_GameModeCount, GameSettings::SetFFA_GameModeCount},
    {"Defuse_GameModeCount", GameSettings::Defuse_GameModeCount, GameSettings::SetDefuse_GameModeCount},
    {"AI_GameModeCount", GameSettings::AI_GameModeCount, GameSettings::SetAI_GameModeCount},
    {"AI_Churn_GameModeCount", GameSettings::AI_Churn_GameModeCount, GameSettings::SetAI_Churn_GameModeCount},
    {"OtherGameMode_Churn_GameModeCount", GameSettings::OtherGameMode_Churn_GameModeCount,
     GameSettings::SetOtherGameMode_Churn_GameModeCount},
    {"CurrentHUDType", [] { return static_cast<int32_t>(GameSettings::CurrentHUDType()); },
     [](int32_t v) { GameSettings::SetCurrentHUDType(static_cast<HUDType>(v)); }},
};

struct FloatPref {
    const char* key;
    float defaultValue;
    std::function<float()> get;
    std::function<void(float)> set;
};

const FloatPref kAmounts[] = {
    {"AimAssistAmount", 1.0f, GameSettings::AimAssistAmount, GameSettings::SetAimAssistAmount},
    {"AI_KillCount", 0.0f, GameSettings::AI_KillCount, GameSettings::SetAI_KillCount},
    {"AI_DeathCount", 0.0f, GameSettings::AI_DeathCount, GameSettings::SetAI_DeathCount},
};

// HasKey must be asked before the getter, because reading an absent setting also stores its
// default and so creates the key.
WORLD_TEST(GameSettingsPrefs, GettersStoreTheirDefaultsWithTheRightTypeAndTheyOutliveARestart) {
    for (const IntPref& p : kCounters) {
        ASSERT_FALSE(Prefs::HasKey(p.key)) << p.key;
        EXPECT_EQ(p.get(), 0) << p.key;
        EXPECT_EQ(Prefs::GetInt(p.key, kMissingInt), 0) << p.key;  // stored as an integer
    }
    for (const FloatPref& p : kAmounts) {
        ASSERT_FALSE(Prefs::HasKey(p.key)) << p.key;
        EXPECT_EQ(p.get(), p.defaultValue) << p.key;
        EXPECT_EQ(Prefs::GetFloat(p.key, kMissingFloat), p.defaultValue) << p.key;  // stored as a float
    }
    // The values are now read straight from Prefs; the getters would store the defaults again and
    // hide a lost value.
    RestartWorld();
    for (const IntPref& p : kCounters) EXPECT_EQ(Prefs::GetInt(p.key, kMissingInt), 0) << p.key;
    for (const FloatPref& p : kAmounts) EXPECT_EQ(Prefs::GetFloat(p.key, kMissingFloat), p.defaultValue) << p.key;
}

// Distinct values (1 to 7, then 0.25, 0.75 and 1.25) expose two rows that share a key, since the
// later write would overwrite the earlier one.
WORLD_TEST(GameSettingsPrefs, SettersWriteWhatTheGettersReadBackAfterARestart) {
    int32_t value = 1;
    for (const IntPref& p : kCounters) p.set(value++);
    float amount = 0.25f;
    for (const FloatPref& p : kAmounts) {
        p.set(amount);
        amount += 0.5f;
    }
    RestartWorld();
    value = 1;
    for (const IntPref& p : kCounters) EXPECT_EQ(p.get(), value++) << p.key;
    amount = 0.25f;
    for (const FloatPref& p : kAmounts) {
        EXPECT_EQ(p.get(), amount) << p.key;
        amount += 0.5f;
    }
}

// Unlike the counters, this getter leaves an absent key absent. A stored 1 reads as true, while 0
// and 2 both read as false.
WORLD_TEST(GameSettingsPrefs, IsAsianGuyReadsOnlyAStoredOne) {
    EXPECT_FALSE(GameSettings::IsAsianGuy());
    EXPECT_FALSE(Prefs::HasKey("IsAsianGuy"));
    GameSettings::SetIsAsianGuy(true);
    EXPECT_EQ(Prefs::GetInt("IsAsianGuy", kMissingInt), 1);
    RestartWorld();
    EXPECT_TRUE(GameSettings::IsAsianGuy());
    GameSettings::SetIsAsianGuy(false);
    EXPECT_EQ(Prefs::GetInt("IsAsianGuy", kMissingInt), 0);
    Prefs::SetInt("IsAsianGuy", 2);
    EXPECT_FALSE(GameSettings::IsAsianGuy());
}

// With the first key set but the second absent, IsHUDInitialized() answers false, stores the
// second key and puts the HUD type back from 1 to 0. Once the second key exists, the type chosen
// next survives.
WORLD_TEST(GameSettingsPrefs, HudIsResetOnceForPreferencesFromBeforeTheSecondKey) {
    Prefs::SetInt("Is_HUD_Initialized", 1);
    GameSettings::SetCurrentHUDType(static_cast<HUDType>(1));
    EXPECT_FALSE(GameSettings::IsHUDInitialized());
    EXPECT_EQ(Prefs::GetInt("IsV5.4HUDResetOccured", kMissingInt), 1);
    EXPECT_EQ(Prefs::GetInt("CurrentHUDType", kMissingInt), 0);
    RestartWorld();
    GameSettings::SetCurrentHUDType(static_cast<HUDType>(1));
    EXPECT_TRUE(GameSettings::IsHUDInitialized());
    EXPECT_EQ(static_cast<int32_t>(GameSettings::CurrentHUDType()), 1);
}

// Asking changes the answer: the first call returns false and stores 1, so a caller must act on
// that single false.
WORLD_TEST(GameSettingsPrefs, AFreshInstallIsNotHudInitialisedOnce) {
    EXPECT_FALSE(GameSettings::IsHUDInitialized());
    EXPECT_EQ(Prefs::GetInt("Is_HUD_Initialized", kMissingInt), 1);
    EXPECT_TRUE(GameSettings::IsHUDInitialized());
}

// A text is dropped while an equal one is still waiting; once popped, "a" can join again at the
// back.
WORLD_TEST(GameSettingsState, FeedbackTextsAreQueuedOnce) {
    GameSettings::FeedbackData().clear();
    GameSettings::EnqueueFeedback("a");
    GameSettings::EnqueueFeedback("b");
    GameSettings::EnqueueFeedback("a");
    EXPECT_EQ(GameSettings::FeedbackData(), (std::deque<std::string>{"a", "b"}));
    GameSettings::FeedbackData().pop_front();
    GameSettings::EnqueueFeedback("a");
    EXPECT_EQ(GameSettings::FeedbackData(), (std::deque<std::string>{"b", "a"}));
}

WORLD_TEST(GameSettingsColour, HexTextOfRedGreenAndBlue) {
    // Channels are clamped before scaling, so -1 gives 00 and 2 gives FF; alpha does not appear in
    // the text.
    EXPECT_EQ(GameSettings::ColorToHex(glm::vec4(255, 233, 91, 0) / 255.0f), "FFE95B");
    EXPECT_EQ(GameSettings::ColorToHex(GameSettings::HUDColor()), "FFE95B");
    EXPECT_EQ(GameSettings::ColorToHex(glm::vec4(-1.0f, 2.0f, 0.0f, 1.0f)), "00FF00");

    const glm::vec4 c = GameSettings::HexToColor("ffE95B");
    EXPECT_EQ(GameSettings::ColorToHex(c), "FFE95B");
    EXPECT_EQ(c.a, 1.0f);
    for (const char* bad : {"", "FFE95", "GGE95B", "FF E9 5B"}) {
        EXPECT_THROW(GameSettings::HexToColor(bad), std::invalid_argument) << bad;
    }
}

WORLD_TEST(GameSettingsState, TutorialFollowsTheSelectedModeAndTheMapIsTheActiveScene) {
    // The mode settings must be initialised first; until then the query throws instead of
    // answering false.
    EXPECT_THROW(GameSettings::tutorial(), std::logic_error);
    Settings<GameModeSettings>::Init(std::make_shared<GameModeSettings>(), false);
    EXPECT_FALSE(GameSettings::tutorial());
    Settings<GameModeSettings>::Instance()._selectedGameMode = GameModeTypes::TUTORIAL;
    EXPECT_TRUE(GameSettings::tutorial());

    // Scenes are numbered in the order they are added, so Boot is 0 and Loading is 1.
    World().Scenes().AddScene("Boot", [](engine::World&) {});
    World().Scenes().AddScene("Loading", [](engine::World&) {});
    World().Scenes().LoadScene("Loading");
    StepFrames(1);
    EXPECT_EQ(GameSettings::CurrentMapAsInt(), 1);
}

}  // namespace

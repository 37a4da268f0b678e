// Quality presets and the tuned quality record.
#include "services/QualityManager.h"
#include "services/QualityTuningManager.h"

#include "core/JsonHelper.h"
#include "platform/engine/Device.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Prefs.h"
#include "platform/services/InProcessQualityTuning.h"
#include "platform/services/Services.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using platform::services::Services;

namespace {

// Fixture with a quality manager and a tuning manager in one world. StartTuning feeds settings
// through an in-process service, and the tests then follow them into the quality manager, the
// device's frame rate and screen size, and the saved preferences.
class Quality : public torvex::test::WorldFixture {
protected:
    void SetUpWorld() override {
        quality = engine::GameObject::Create("QualityManager")->AddComponent<QualityManager>();
        tuning = engine::GameObject::Create("QualityTuningManager")->AddComponent<QualityTuningManager>();
    }
    // Starts the tuning service and lets it deliver `json` in the next frame.
    void StartTuning(const std::string& json) {
        platform::services::QualityTuningSettings settings;
        settings.initialSettings.settingsJson = json;
        // The service has to be in place before InitTuningSettings, which starts the tuning that
        // delivers these settings.
        Services::SetQualityTuning(std::make_unique<platform::services::InProcessQualityTuning>(settings));
        // Records how often start-up goes on and which quality is in force at that moment, which
        // cannot be seen afterwards.
        tuning->InitTuningSettings([this] {
            ++startUpCalls;
            qualityAtStartUp = quality->CurrentQuality();
        });
        StepFrames(1);
    }
    int FrameRate() { return World().GetDevice().targetFrameRate; }

    QualityManager* quality = nullptr;
    QualityTuningManager* tuning = nullptr;
    int startUpCalls = 0;
    // Starts as Ultra, not empty, so that an empty value can only have been written by the
    // callback.
    std::optional<Qualities> qualityAtStartUp = Qualities::Ultra;
};

}  // namespace

WORLD_TEST(QualityPresets, EachLevelHasItsPresetAndUnknownLevelsGetMedium) {
    struct Row {
        int32_t level;
        int32_t lights, texture;
        bool billboards;
        float scale;
        int32_t decal, flash, shell, fps;
        Qualities expectedLevel;
    };
    // For decal, flash and shell a higher level has the same or a smaller number. Levels 6 and -1
    // lie outside the range and must match the Medium row throughout, down to the level stored in
    // the record.
    const Row rows[] = {
        {0, 0, 1, false, 0.4f, 3, 3, 1, 30, Qualities::VeryLow},
        {1, 0, 1, false, 0.6f, 3, 3, 1, 30, Qualities::Low},
        {2, 0, 0, false, 0.8f, 2, 2, 0, 60, Qualities::Medium},
        {3, 1, 0, false, 1.0f, 2, 1, 0, 60, Qualities::High},
        {4, 2, 0, true, 1.0f, 1, 1, 0, 60, Qualities::VeryHigh},
        {5, 3, 0, true, 1.0f, 0, 0, 0, 60, Qualities::Ultra},
        {6, 0, 0, false, 0.8f, 2, 2, 0, 60, Qualities::Medium},
        {-1, 0, 0, false, 0.8f, 2, 2, 0, 60, Qualities::Medium},
    };
    for (const Row& r : rows) {
        const auto preset = QualityManager::GetLocalTunableQuality(static_cast<Qualities>(r.level));
        EXPECT_EQ(preset->tx_pixelLightCount, r.lights) << r.level;
        EXPECT_EQ(preset->tx_textureQuality, r.texture) << r.level;
        EXPECT_EQ(preset->tx_billboardFaceCamera, r.billboards) << r.level;
        // Exact comparison works for these floats because a preset's scale is a plain constant
        // with no arithmetic behind it.
        EXPECT_EQ(preset->tx_resolutionScale, r.scale) << r.level;
        EXPECT_EQ(preset->tx_bulletDecalEffect, r.decal) << r.level;
        EXPECT_EQ(preset->tx_muzzleFlashEffect, r.flash) << r.level;
        EXPECT_EQ(preset->tx_bulletShellEffect, r.shell) << r.level;
        EXPECT_EQ(preset->tx_targetFrameRate, r.fps) << r.level;
        EXPECT_EQ(preset->tx_qualityLevel, r.expectedLevel) << r.level;
    }
    // This compares the records' addresses, not their contents: changing one preset must not alter
    // another caller's.
    EXPECT_NE(QualityManager::GetLocalTunableQuality(Qualities::High),
              QualityManager::GetLocalTunableQuality(Qualities::High))
        << "a new record each time";
}

WORLD_TEST_F(Quality, EmptySettingsGiveHighAndStartUpGoesOnBeforeTheQualityIsApplied) {
    StartTuning("");
    const auto& service = Services::LocalQualityTuning();
    // The default handed to the service is JSON text, so it is read back into a record to check
    // its level.
    const auto sentDefault = JsonHelper::Deserialize<TunableQuality>(service.DefaultSettingsJson());
    ASSERT_TRUE(sentDefault.has_value());
    EXPECT_EQ(sentDefault->tx_qualityLevel, Qualities::High);
    EXPECT_EQ(service.BuildVersion(), World().GetDevice().appVersion);

    EXPECT_EQ(startUpCalls, 1);
    // Code run by the start-up callback cannot count on a quality being set yet.
    EXPECT_EQ(qualityAtStartUp, std::nullopt) << "the start-up callback comes first";
    EXPECT_EQ(quality->CurrentQuality(), Qualities::High);
    EXPECT_TRUE(quality->IsAutoQualityActive);
    // Both managers point to one record, so a change made through either is seen by both.
    EXPECT_EQ(quality->TunableQuality, tuning->TunedQuality) << "the tuned record itself";
    EXPECT_EQ(FrameRate(), 60);
    EXPECT_EQ(engine::Prefs::GetInt("TargetFrameRate"), 60);
    EXPECT_TRUE(Logs().Contains("Settings Received: \nIsBaseLine: False\nSegmentName: "));
}

WORLD_TEST_F(Quality, TunedSettingsAreAppliedAndLaterDeliveriesOnlyReapplyThem) {
    // The values differ on purpose from the Low preset, which has 30 frames and a scale of 0.6:
    // reaching 45 shows that the tuned record is applied, not the preset for its level.
    StartTuning(R"({"tx_qualityLevel":1,"tx_targetFrameRate":45,"tx_resolutionScale":0.5})");
    EXPECT_EQ(quality->CurrentQuality(), Qualities::Low);
    EXPECT_EQ(FrameRate(), 45);

    // A second delivery replaces the record, the baseline flag and the segment name, but must not
    // run the start-up callback again.
    Services::LocalQualityTuning().DeliverSettings({R"({"tx_qualityLevel":5})", true, "flagship"});
    StepFrames(1);
    EXPECT_EQ(startUpCalls, 1);
    EXPECT_EQ(quality->CurrentQuality(), Qualities::Ultra);
    EXPECT_TRUE(tuning->IsBaseLine);
    EXPECT_EQ(tuning->SegmentName, "flagship");
    EXPECT_EQ(tuning->json, R"({"tx_qualityLevel":5})");
}

WORLD_TEST_F(Quality, UnusableSettingsAreLoggedAndGiveHigh) {
    for (const char* json :
         {"not json", R"({"tx_qualityLevel":9})", R"({"tx_targetFrameRate":0})", R"({"tx_resolutionScale":-1.0})"}) {
        // Called directly, so no service or frame is needed. The four texts fail in different
        // ways: not JSON, a level outside 0 to 5, a frame rate of zero and a negative scale.
        tuning->TuningCallback(json, false, "");
        EXPECT_EQ(tuning->TunedQuality->tx_qualityLevel, Qualities::High) << json;
        EXPECT_EQ(quality->CurrentQuality(), Qualities::High) << json;
        EXPECT_EQ(FrameRate(), 60) << json;
    }
    // One error for each text, so none is replaced silently.
    EXPECT_EQ(Logs().Count(engine::LogType::Error), 4) << Logs().Dump();
}

WORLD_TEST_F(Quality, AChosenLevelWaitsUntilAutoQualityIsOff) {
    StartTuning(R"({"tx_qualityLevel":1,"tx_targetFrameRate":45})");
    // Turning auto quality off keeps the level but swaps the record: Low goes from the tuned 45
    // frames to the preset's 30. The service is told that the player has taken over.
    quality->SetAutoQuality(false);
    EXPECT_TRUE(Services::LocalQualityTuning().PlayerOverride());
    EXPECT_EQ(quality->CurrentQuality(), Qualities::Low);
    EXPECT_EQ(FrameRate(), 30) << "the Low preset, not the tuned record";

    quality->SetAutoQuality(true);
    EXPECT_FALSE(Services::LocalQualityTuning().PlayerOverride());
    // While auto quality is on, the choice is only remembered. Low at 45 frames stays in force
    // until the switch below applies Ultra.
    quality->ChangeQualityLevel(static_cast<int32_t>(Qualities::Ultra));
    EXPECT_EQ(quality->CurrentQuality(), Qualities::Low);
    EXPECT_EQ(FrameRate(), 45);
    quality->SetAutoQuality(false);
    EXPECT_EQ(quality->CurrentQuality(), Qualities::Ultra);
    EXPECT_EQ(FrameRate(), 60);
    // With auto quality off a choice takes effect at once, and a level without a preset ends up as
    // Medium.
    quality->ChangeQualityLevel(42);
    EXPECT_EQ(quality->CurrentQuality(), Qualities::Medium);
}

WORLD_TEST_F(Quality, TheResolutionScalesTheSavedScreenSizeOnly) {
    // Saved before StartTuning because the delivery applies the quality, and with auto quality off
    // that is the saved Low level with its scale of 0.6.
    engine::Prefs::SetInt("AutoQuality", 0);
    engine::Prefs::SetInt("Quality", static_cast<int32_t>(Qualities::Low));
    StartTuning("");
    EXPECT_EQ(World().GetDevice().screenWidth, 1920) << "no saved size: untouched";

    engine::Prefs::SetInt("OriginalWidth", 2000);
    engine::Prefs::SetInt("OriginalHeight", 1000);
    quality->SetAppropriateTunableSettings();
    // 2000 x 0.6 = 1200 and 1000 x 0.6 = 600. Scaling the current width instead would give 1920 x
    // 0.6 = 1152, and would shrink the screen further with every call.
    EXPECT_EQ(World().GetDevice().screenWidth, 1200);
    EXPECT_EQ(World().GetDevice().screenHeight, 600);
}

WORLD_TEST(GameplayOptions, TheMatchScreenOptionsReadTheirSavedValuesAndDefaults) {
    struct Case {
        float look;
        int dynamicPad;
        int secondFire;
        bool saved;
        float expectedLook;
        bool expectedPad;
        bool expectedFire;
    };
    // The first case saves nothing and gets the defaults. The third shows that only 1 turns a
    // switch on, as 2 and -1 both read as off. The last shows that a saved NaN gives the default
    // 0.4.
    for (const Case c : {Case{0.0f, 0, 0, false, 0.4f, false, false}, Case{0.9f, 1, 1, true, 0.9f, true, true},
                         Case{0.2f, 2, -1, true, 0.2f, false, false}, Case{std::nanf(""), 0, 1, true, 0.4f, false, true}}) {
        // Clears the values of the case before, since a key that is absent is not the same as one
        // saved as 0.
        engine::Prefs::DeleteAll();
        if (c.saved) {
            engine::Prefs::SetFloat("MouseSensitivity", c.look);
            engine::Prefs::SetInt("UseDynamicPad", c.dynamicPad);
            engine::Prefs::SetInt("UseSecondFireButton", c.secondFire);
        }
        engine::GameObject* object = engine::GameObject::Create("QualityManager");
        // The options are read as the component is added, so the preferences must be written
        // first. The settings are held by value and stay valid once the object is destroyed.
        const GameplaySettings settings = object->AddComponent<QualityManager>()->GameplaySettings;
        World().DestroyImmediate(object);
        EXPECT_FLOAT_EQ(settings.LookSensitivity, c.expectedLook);
        EXPECT_EQ(settings.UseDynamicPad, c.expectedPad);
        EXPECT_EQ(settings.UseSecondFireButton, c.expectedFire);
    }
}

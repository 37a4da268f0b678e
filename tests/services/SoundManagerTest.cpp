// The audio manager as the loading scene makes it: mixer levels, the menu music across scenes and
// the shared effects.
#include "services/SoundManager.h"

#include "core/SceneChangeHelper.h"
#include "platform/engine/Prefs.h"
#include "tests/boot/BootWorld.h"

#include <gtest/gtest.h>

using torvex::test::BootWorld;

namespace {

class Sound : public BootWorld {
protected:
    // Looked up on each call rather than cached, so a test reads whatever instance exists after
    // its latest scene load.
    SoundManager* Manager() { return SoundManager::Instance(); }
    // A parameter the mixer cannot report reads as 1000, far outside the levels expected here, so
    // a missing one fails the comparison instead of passing as 0 dB.
    float Level(const char* parameter) { return Manager()->MasterMixer->GetFloat(parameter).value_or(1000.0f); }
    media::AudioSource* Music() { return Manager()->MainThemeSource.Get(); }
};

}  // namespace

WORLD_TEST_F(Sound, VolumesMapOntoTheMixerLevels) {
    LoadLoadingScene();
    EXPECT_FLOAT_EQ(Level(SoundManager::kMasterVolume), 0.0f) << "a first run saves and applies volume 1";
    EXPECT_FLOAT_EQ(engine::Prefs::GetFloat(SoundManager::kSoundVolumeKey), 1.0f);
    // The expected levels lie on two lines: 30 * volume - 30 above the low end, so 0.5 gives -15
    // and 0.016 gives -29.52, and 85 * volume - 85 at the bottom, so 0.015 gives -83.725 and 0
    // gives -85. The neighbours 0.016 and 0.015 pin the jump between them.
    const std::vector<std::pair<float, float>> master{{1.0f, 0.0f}, {0.5f, -15.0f}, {0.016f, -29.52f}, {0.015f, -83.725f}, {0.0f, -85.0f}};
    for (const auto& [volume, dB] : master) {
        Manager()->SetMasterVolume(volume);
        EXPECT_NEAR(Level(SoundManager::kMasterVolume), dB, 1e-4f) << "master " << volume;
        EXPECT_FLOAT_EQ(Manager()->MasterVolume(), volume);
    }
    const std::vector<std::pair<float, float>> music{{1.0f, -10.0f}, {0.0f, -85.0f}};
    for (const auto& [volume, dB] : music) {
        Manager()->ChangeMainMenuSound(volume);
        EXPECT_NEAR(Level(SoundManager::kMenuMusicVolume), dB, 1e-4f) << "music " << volume;
    }
    Manager()->InitializeMainMenuSound(1.0f);
    EXPECT_NEAR(Level(SoundManager::kMenuMusicVolume), -10.0f, 1e-4f);
    // The master loop ended on volume 0, so reading 0 here shows that the music calls with 1 left
    // the saved master value alone.
    EXPECT_FLOAT_EQ(Manager()->MasterVolume(), 0.0f) << "the music volume is not saved here";
}

WORLD_TEST_F(Sound, ASavedSilentMasterStartsAtMinusThirtyUntilTheOptionsApplyIt) {
    // Saved before the scene loads, because the manager applies the stored volume while loading.
    // The start takes the upper line even at 0, 30 * 0 - 30 = -30, and only SetMasterVolume
    // reaches -85.
    engine::Prefs::SetFloat(SoundManager::kSoundVolumeKey, 0.0f);
    LoadLoadingScene();
    EXPECT_FLOAT_EQ(Level(SoundManager::kMasterVolume), -30.0f);
    Manager()->SetMasterVolume(Manager()->MasterVolume());
    EXPECT_FLOAT_EQ(Level(SoundManager::kMasterVolume), -85.0f);
}

WORLD_TEST_F(Sound, TheMenuMusicPlaysInTheMainMenuOnly) {
    LoadLoadingScene();
    SoundManager* manager = Manager();
    EXPECT_FALSE(Music()->IsPlaying());
    SceneChangeHelper::LoadScene(2);
    StepFrames(1);
    EXPECT_TRUE(Music()->IsPlaying());
    SceneChangeHelper::LoadScene("Training");
    StepFrames(1);
    EXPECT_FALSE(Music()->IsPlaying());
    SceneChangeHelper::LoadScene(2);
    StepFrames(1);
    EXPECT_TRUE(Music()->IsPlaying());
    // One play for each entry into scene 2; music that merely resumed after Training would leave
    // the count at 1.
    EXPECT_EQ(Music()->CountPlays("MainTheme"), 2) << "started again from the beginning";
    EXPECT_EQ(SoundManager::Instance(), manager) << "one manager for the whole run";
}

WORLD_TEST_F(Sound, EffectsReplaceTheClipExceptTheUpgradeOneShot) {
    LoadLoadingScene();
    SoundManager* manager = Manager();
    media::AudioSource* announcer = manager->announcerSource.Get();
    media::AudioSource* inGame = manager->inGameSource.Get();

    // 9 and -1 sit just outside the accepted indexes 0 to 8, and neither may record a play.
    manager->PlayKillSaySound(9);
    manager->PlayKillSaySound(-1);
    EXPECT_TRUE(announcer->Plays().Entries().empty());
    manager->PlayKillSaySound(0);
    manager->PlayKillSaySound(8);
    EXPECT_EQ(announcer->CountPlays("HeadShot"), 1);
    EXPECT_EQ(announcer->Clip(), manager->GodLike);
    manager->GodLike = nullptr;
    manager->PlayKillSaySound(8);
    // The two entries are the earlier plays of 0 and 8; the call with the cleared clip adds none.
    EXPECT_EQ(announcer->Plays().Entries().size(), 2u) << "a missing clip plays nothing";
    manager->PlayDefuseSound();
    EXPECT_EQ(announcer->Clip(), manager->Defuse);

    manager->PlayBuySound();
    manager->PlayWeaponUpgradeSound();
    EXPECT_EQ(inGame->Clip(), manager->buySound) << "the upgrade sound plays over the clip";
    EXPECT_TRUE(inGame->IsPlaying());
    // An ASSERT, so that the test stops before indexing entry 1 if the upgrade sound was not
    // recorded.
    ASSERT_EQ(inGame->Plays().Entries().size(), 2u);
    EXPECT_TRUE(inGame->Plays().Entries()[1].value.oneShot);
    manager->PlayCashRegisterSound();
    EXPECT_EQ(inGame->Clip(), manager->cashRegisterSound);
    manager->PlayFreezeBipSound();
    EXPECT_EQ(inGame->CountPlays(SoundManager::kFreezeBipClip), 1);
}

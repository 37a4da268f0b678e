/*
 * Checks how the device identifier is chosen and pins constants whose values cannot be worked out
 * from their names. The identifier is "TX" followed by the saved id, or by the system id when none
 * is saved, so each test sets up the preference and the device before asking for it. The constant
 * checks compare literal texts and numbers, so changing one of those values fails here.
 */
#include "core/Ruvelle_Library.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/Constants.h"
#include "core/GameEnums.h"
#include "platform/engine/Device.h"
#include "platform/engine/Prefs.h"
#include "tests/support/WorldFixture.h"

namespace {

using Ruvelle::Ruvelle_Library;

// Gives each test the same known system id to start from.
class DeviceIdTest : public torvex::test::WorldFixture {
protected:
    void SetUpWorld() override { World().GetDevice().deviceUniqueIdentifier = "system-id-1"; }
};

WORLD_TEST_F(DeviceIdTest, WithoutASavedIdTheSystemIdIsUsed) {
    EXPECT_EQ(Ruvelle_Library::GetSavedAndroidDeviceID(), "");
    EXPECT_EQ(Ruvelle_Library::DeviceUniqueIdentifier(), "TXsystem-id-1");
}

// A saved id keeps the identifier stable: with "saved-7" stored, a new system id changes nothing.
WORLD_TEST_F(DeviceIdTest, SavedIdWinsEvenWhenTheSystemIdChanges) {
    engine::Prefs::SetString("AndroidDeviceID", "saved-7");
    World().GetDevice().deviceUniqueIdentifier = "system-id-2";
    EXPECT_EQ(Ruvelle_Library::GetSavedAndroidDeviceID(), "saved-7");
    EXPECT_EQ(Ruvelle_Library::DeviceUniqueIdentifier(), "TXsaved-7");
}

// An empty saved text must not count as an id, or the result would be the bare prefix "TX".
WORLD_TEST_F(DeviceIdTest, SavedEmptyIdCountsAsMissing) {
    engine::Prefs::SetString("AndroidDeviceID", "");
    EXPECT_EQ(Ruvelle_Library::DeviceUniqueIdentifier(), "TXsystem-id-1");
}

// The texts that are easiest to get wrong: the exceptions to a naming rule.
TEST(ConstantsTest, IrregularTexts) {
    const std::pair<const char*, const char*> cases[] = {
        {Ruvelle_Library::RPC::PlayerJoinedRoom, "RPC_PlayerJoinRoom"},
        {Ruvelle_Library::RPC::ReceivedBackendDataForNewPlayer, "RPC_ReceivedPlayfabDataForNewPlayer"},
        {Ruvelle_Library::RPC::DamagePlayer, "RPC_DamagePlayer"},
        {Ruvelle_Library::CrashReportKeys::PLAYER_STATS_SERIZALIZE, "Player Stats Deserialize"},
        {Ruvelle_Library::CrashReportKeys::PLAYER_STATS_DESERIZALIZE, "Player Stats Serialize"},
        {Ruvelle_Library::Sync::GameStateKeys::GameEndRewardsGranted, "gerg"},
        {Ruvelle_Library::PlayerPrefs::IS_V5_HUD_RESET_OCCURED, "IsV5.4HUDResetOccured"},
        {Ruvelle_Library::ANIM_FadeIn, "Fade In"},
        {Constants::PREFS_SELECTED_LANGUAGE, "SelectedLanguages"},
        {Constants::PREFS_LOOK_SENSITIVITY, "MouseSensitivity"},
    };
    for (const auto& [value, text] : cases) {
        // Compares characters and not pointers, and prints both texts on a mismatch.
        EXPECT_STREQ(value, text);
    }
    EXPECT_EQ(std::strlen(Ruvelle_Library::APPID_Asian), 36u);
    EXPECT_EQ(Ruvelle_Library::SceneIndex::INIT, 0);
    EXPECT_EQ(Ruvelle_Library::IND_Grenade, 255);
    EXPECT_EQ(ToString(GameModeTypes::NULL_), "NULL");
    // A value for which ToString has no name comes out as its number in digits.
    EXPECT_EQ(ToString(static_cast<PlayerMovementState>(0)), "0");
}

// Just the ends are compared, so the folder in front of the file name is left open.
WORLD_TEST(ConstantsTest, HudFilesHaveTheirNames) {
    EXPECT_TRUE(Ruvelle_Library::CONSTANTS::HUD_DEFAULT_DATA_FILEPATH().ends_with("HUD_Default_Data.dat"));
    EXPECT_TRUE(Ruvelle_Library::CONSTANTS::HUD_CUSTOM_DATA_FILEPATH().ends_with("HUD_Custom_Data.dat"));
}

}  // namespace

// The private-room window in the main menu as the app reaches it: stepping through the offered
// modes skips those coming soon in the direction of the last step (and offers none when all are),
// a locked mode cannot be created, maps wrap, the player limit's arrows stop at the map's limits,
// and a failed publication of the player's data creates and joins nothing.
#include "backend/RealtimeHelper.h"
#include "match/GameModeBase.h"
#include "match/GameModeSettings.h"
#include "match/MapSettings.h"
#include "core/ScriptLocalization.h"
#include "menu/CreateRoomWindow.h"
#include "menu/InfoBoxPopup.h"
#include "platform/engine/GameObject.h"
#include "platform/realtime/Value.h"
#include "platform/services/Localization.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "tests/menu/MenuWorld.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace {

using UIWindowHandler::Torvex2::MainMenu::CreateRoomWindow;

// Tests change the shared mode settings before they open the window, because opening it already
// picks and displays a mode.
class CreateRoom : public torvex::test::MenuWorld {
protected:
    GameModeSettings& Modes() { return Settings<GameModeSettings>::Instance(); }
    // Two frames pass after opening, so the window has settled before a test reads its texts and
    // buttons.
    CreateRoomWindow* OpenWindow() {
        auto* window = Controller()->GetWindow<CreateRoomWindow>(true);
        StepFrames(2);
        return window;
    }
    // Goes through the same translation as the window's text, so the tests do not depend on the
    // wording of a language.
    std::string ModeName(GameModeTypes type) {
        return platform::services::Localization::Translate(Modes().GetGameMode(type)->LocalizedName);
    }
};

WORLD_TEST_F(CreateRoom, ModeSteppingSkipsComingSoonModesInTheDirectionOfTheLastStep) {
    EnterMainMenu();
    // Marks the middle one of the three offered modes, so each step between the outer two has to
    // pass over it.
    Modes().GetGameMode(GameModeTypes::FFA)->UnlockDetail.ComingSoon = true;
    CreateRoomWindow* window = OpenWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(Modes().SelectedGameModeType(), GameModeTypes::TDM);
    EXPECT_EQ(window->_gameModeNameText->GetText(), ModeName(GameModeTypes::TDM));

    struct Step {
        void (CreateRoomWindow::*arrow)();
        GameModeTypes mode;
        // The index counts the skipped mode as well, which is why DEFUSE is 2 and not 1.
        int32_t index;  // of the offered TDM, FFA, DEFUSE
    };
    // Traced from TDM at 0: next passes 1 and lands on 2, previous passes 1 and lands on 0,
    // previous again wraps to 2, and next wraps to 0.
    const std::vector<Step> steps = {
        {&CreateRoomWindow::_NextGameMode, GameModeTypes::DEFUSE, 2},
        {&CreateRoomWindow::_PreviousGameMode, GameModeTypes::TDM, 0},
        {&CreateRoomWindow::_PreviousGameMode, GameModeTypes::DEFUSE, 2},  // wraps
        {&CreateRoomWindow::_NextGameMode, GameModeTypes::TDM, 0},          // wraps
    };
    for (const Step& step : steps) {
        (window->*step.arrow)();
        SCOPED_TRACE(ToString(step.mode));
        EXPECT_EQ(Modes().SelectedGameModeType(), step.mode);
        EXPECT_EQ(window->GameModeIndex(), step.index);
        EXPECT_EQ(window->_gameModeNameText->GetText(), ModeName(step.mode));
        // The selected map has to follow the mode, or a room could be created with a map belonging
        // to the mode just left.
        EXPECT_EQ(Modes().SelectedMapSettings, Modes().SelectedGameMode->Maps[static_cast<size_t>(window->MapIndex())]);
    }
    // The bomb mode needs level 5: it shows the lock and cannot be created.
    window->_NextGameMode();
    ASSERT_EQ(Modes().SelectedGameModeType(), GameModeTypes::DEFUSE);
    EXPECT_TRUE(window->_creationLockForLevel->ActiveSelf());
    EXPECT_FALSE(window->_createButton->Interactable());
    // This goes through the button instead of the method, and the step from DEFUSE wraps to TDM,
    // which must also lift the lock.
    window->_nextGameModeButton->Click();
    EXPECT_EQ(Modes().SelectedGameModeType(), GameModeTypes::TDM) << "the arrow buttons are bound";
    EXPECT_FALSE(window->_creationLockForLevel->ActiveSelf());
    EXPECT_TRUE(window->_createButton->Interactable());
}

WORLD_TEST_F(CreateRoom, WithEveryOfferedModeComingSoonTheWindowOffersNone) {
    EnterMainMenu();
    // With no mode left to stop at, both arrows must still return instead of searching round the
    // list for ever.
    for (const auto& mode : Modes().AvaibleGameModeDetails()) mode->UnlockDetail.ComingSoon = true;
    CreateRoomWindow* window = OpenWindow();
    ASSERT_NE(window, nullptr);
    window->_NextGameMode();
    window->_PreviousGameMode();
    EXPECT_TRUE(window->_gameModeNameText->GetText().empty());
    EXPECT_FALSE(window->_createButton->Interactable());
    EXPECT_GE(Logs().CountContaining("no offered game mode can be played"), 1);
}

WORLD_TEST_F(CreateRoom, MapsWrapAndTheLimitArrowsStopAtTheMapsLimits) {
    EnterMainMenu();
    CreateRoomWindow* window = OpenWindow();
    ASSERT_NE(window, nullptr);
    const auto& maps = Modes().SelectedGameMode->Maps;
    // With a single map, wrapping could not be told from standing still.
    ASSERT_GE(maps.size(), 2u);
    const int32_t first = window->MapIndex();
    for (size_t i = 0; i < maps.size(); ++i) {
        // Taken afresh in each pass, because the click at the end of the loop selects another map.
        // One click per map brings the index back to where it began.
        const auto& map = Modes().SelectedMapSettings;
        EXPECT_EQ(map, maps[static_cast<size_t>(window->MapIndex())]);
        EXPECT_EQ(window->_mapNameText->GetText(), map->Name);
        EXPECT_EQ(window->_mapPreviewImage->SpriteName(), map->Previews.front());
        EXPECT_EQ(window->_mapDescriptionText->GetText(), platform::services::Localization::Translate(map->Description));
        window->_nextMapButton->Click();
    }
    EXPECT_EQ(window->MapIndex(), first) << "wrapped round";
    window->_PreviosMap();
    // The size is added before subtracting one so that the remainder cannot be negative: from
    // index 0 of 3 maps this gives 2, whereas -1 % 3 is -1 in C++.
    EXPECT_EQ(window->MapIndex(), (first + static_cast<int32_t>(maps.size()) - 1) % static_cast<int32_t>(maps.size()));

    // A team game: the limit moves by two and stays within the map's limits.
    const auto& map = Modes().SelectedMapSettings;
    while (window->_previosLimitButton->Interactable()) window->_previosLimitButton->Click();
    // The loop above ends only when the button is no longer interactable, so it relies on the
    // arrow being disabled at the limit.
    EXPECT_EQ(map->SelectedLimit(), map->MinLimit);
    EXPECT_EQ(window->_limitText->GetText(), std::to_string(map->MinLimit));
    EXPECT_TRUE(window->_nextLimitButton->Interactable());
    window->_nextLimitButton->Click();
    // One click adds a place on each side, which keeps the teams equal.
    EXPECT_EQ(map->SelectedLimit(), map->MinLimit + 2);
    while (window->_nextLimitButton->Interactable()) window->_nextLimitButton->Click();
    EXPECT_EQ(map->SelectedLimit(), map->MaxLimit);
    EXPECT_EQ(window->_limitText->GetText(), std::to_string(map->MaxLimit));
    EXPECT_TRUE(window->_previosLimitButton->Interactable());
}

WORLD_TEST_F(CreateRoom, AFailedPublicationOfThePlayersDataCreatesAndJoinsNoRoom) {
    EnterMainMenu();
    // Marking the data as dirty makes its publication necessary before a room can be entered. The
    // reader set next reports an error at once, so that publication fails.
    PlayerService::Realtime::RealtimeHelper::IsDirty() = true;
    PlayerService::Realtime::RealtimeHelper::SetLocalPlayerDataReader([](auto, auto onError) { onError("backend down"); });
    CreateRoomWindow* window = OpenWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->_roomNameInputField->Type("Friends"));
    ASSERT_TRUE(window->_createButton->Click());
    StepSeconds(2.0f);
    // The typed name is stored in the settings even though no room comes of it.
    EXPECT_EQ(Modes().SelectedRoomName, "Friends");
    EXPECT_EQ(Logs().CountContaining("Update player custom data error."), 1);
    EXPECT_FALSE(roomClient->InRoom());

    // The search says so in the message box.
    ASSERT_TRUE(window->_searchRoomName->Type("Friends"));
    // The search reaches the same failing reader by another path, and this time the player is told
    // in a message box.
    window->_SearchRoom();
    StepSeconds(2.0f);
    InfoBoxPopup* box = InfoBoxPopup::Instance();
    ASSERT_TRUE(box->IsActive());
    EXPECT_EQ(box->_titleText->GetText(), ScriptLocalization::MainMenu_MainCanvas_NameChangePopupMessages::Error());
    EXPECT_EQ(box->_descriptionText->GetText(), ScriptLocalization::MainMenu_Information_RoomEnter::ErrorOccured());
    EXPECT_FALSE(roomClient->InRoom());
}

}  // namespace

// Created directly from the settings without opening the window, so no button or lock takes part.
WORLD_TEST_F(CreateRoom, TheTrainingRoomIsMadeOfflineUnderItsGeneratedName) {
    EnterMainMenu();
    Modes().ChangeSelectedGameMode(GameModeTypes::TUTORIAL);
    // The name is emptied so that one has to be generated: the prefix P-ROOM and exactly five
    // digits, as the full match below demands.
    Modes().SelectedRoomName.clear();
    Modes().CreateGameWithSelectedProperties();
    ASSERT_TRUE(StepUntil([this] { return roomClient->InRoom(); }, 300));
    EXPECT_TRUE(roomClient->OfflineMode());
    EXPECT_TRUE(std::regex_match(roomClient->RoomName(), std::regex("P-ROOM[0-9]{5}"))) << roomClient->RoomName();
    EXPECT_EQ(realtime::GetProperty<int32_t>(roomClient->RoomProperties(), "C2"), 1);
    // Property C0 carries the game mode as a byte, so both the read and the expected value use
    // uint8_t.
    EXPECT_EQ(realtime::GetProperty<uint8_t>(roomClient->RoomProperties(), "C0"), static_cast<uint8_t>(GameModeTypes::TUTORIAL));
}

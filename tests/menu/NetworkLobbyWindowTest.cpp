// The searching-for-battle window in the main menu: who takes which seat, when the cancel button is
// offered, the countdown's colour and fill, and a preview strip that sits on no slot.
#include "tests/menu/MenuWorld.h"

#include "menu/NetworkLobbyWindow.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <gtest/gtest.h>

using namespace torvex::test;
using UIWindowHandler::Torvex2::MainMenu::LobbyPlayerItemState;
using UIWindowHandler::Torvex2::MainMenu::NetworkLobbyWindow;

namespace {

// Tests open the lobby window through the controller in a running main menu, then call its methods
// directly in place of network messages.
class LobbyWindowMenu : public MenuWorld {
protected:
    NetworkLobbyWindow* Open() {
        EnterMainMenu();
        NetworkLobbyWindow* window = Controller()->GetWindow<NetworkLobbyWindow>(true);
        StepFrames(1);
        return window;
    }
    // Lists the player ids in seat order. A free seat reports -1, so a seat that is missing
    // altogether gets -99 to stand out.
    static std::vector<int32_t> Ids(const NetworkLobbyWindow& window) {
        std::vector<int32_t> ids;
        for (const auto& seat : window.Seats()) ids.push_back(seat ? seat->PlayerId : -99);
        return ids;
    }
};

WORLD_TEST_F(LobbyWindowMenu, ALeaversSeatGoesFirstToAJoinerAndStaysDisconnectedAfterItsReturn) {
    NetworkLobbyWindow* window = Open();
    ASSERT_NE(window, nullptr);
    window->Init(4);
    ASSERT_EQ(window->Seats().size(), 4u);
    window->ChangePlayerItemState(1, LobbyPlayerItemState::Joined);
    window->ChangePlayerItemState(2, LobbyPlayerItemState::Joined);
    window->ChangePlayerItemState(1, LobbyPlayerItemState::Disconnected);
    StepSeconds(0.5f);
    // Player 1 left half a second ago, so its seat is not free yet, but player 3 still gets it
    // ahead of the two empty ones.
    window->ChangePlayerItemState(3, LobbyPlayerItemState::Joined);  // within the second
    EXPECT_EQ(Ids(*window), (std::vector<int32_t>{3, 2, -1, -1}));

    window->ChangePlayerItemState(2, LobbyPlayerItemState::Disconnected);
    // Past the second a leaver's seat is held, so the id falls back to -1 while the state stays
    // Disconnected.
    StepSeconds(1.1f);
    // Free again, yet still the first choice.
    EXPECT_EQ(Ids(*window), (std::vector<int32_t>{3, -1, -1, -1}));
    EXPECT_EQ(window->Seats()[1]->CurrentState(), LobbyPlayerItemState::Disconnected);
    window->ChangePlayerItemState(4, LobbyPlayerItemState::Joined);
    EXPECT_EQ(Ids(*window), (std::vector<int32_t>{3, 4, -1, -1}));
    // More members than seats: the extra one gets none.
    window->ChangePlayerItemState(5, LobbyPlayerItemState::Joined);
    window->ChangePlayerItemState(6, LobbyPlayerItemState::Joined);
    window->ChangePlayerItemState(7, LobbyPlayerItemState::Joined);
    // Players 5 and 6 took the last two seats; 7 changed nothing.
    EXPECT_EQ(Ids(*window), (std::vector<int32_t>{3, 4, 5, 6}));
}

WORLD_TEST_F(LobbyWindowMenu, CancelShowsAt25SecondsButNeverOnceTheCountdownStarted) {
    NetworkLobbyWindow* window = Open();
    ASSERT_NE(window, nullptr);
    ui::Button* cancel = window->_cancelButton.Get();
    // 24 s stays below the limit, and the further 1.5 s makes about 25.5 s, just past it.
    StepSeconds(24.0f);
    EXPECT_FALSE(cancel->GetGameObject()->ActiveSelf());
    StepSeconds(1.5f);
    EXPECT_TRUE(cancel->GetGameObject()->ActiveSelf());

    NetworkLobbyWindow* second = nullptr;
    // The first window has used up its wait, so the countdown case needs a new one that starts
    // from zero.
    Controller()->CloseWindow<NetworkLobbyWindow>(0.0f);
    Settle();
    second = Controller()->GetWindow<NetworkLobbyWindow>(true);
    StepFrames(1);
    ASSERT_NE(second, nullptr);
    second->StartMatchCounter(3);
    // Long enough to pass both the 3 s countdown and the 25 s at which the button would otherwise
    // appear.
    StepSeconds(30.0f);
    EXPECT_FALSE(second->_cancelButton->GetGameObject()->ActiveSelf());
}

WORLD_TEST_F(LobbyWindowMenu, TheCountdownTurnsRedBelowThreeSecondsAndItsFillEmpties) {
    NetworkLobbyWindow* window = Open();
    ASSERT_NE(window, nullptr);
    window->StartMatchCounter(3);
    StepFrames(1);
    ui::Text* text = window->_countdownText.Get();
    // After one frame slightly less than 3 s remain: the text still reads 3, while the colour
    // follows the exact time.
    EXPECT_EQ(text->GetText(), "3");
    EXPECT_EQ(text->Color(), glm::vec4(1.0f, 0.0f, 0.0f, 1.0f));  // already below 3 after a frame
    StepSeconds(1.5f);
    // The fill is the share of the countdown left: with about 1.5 s of 3 remaining, roughly 0.5.
    EXPECT_NEAR(window->_countdownImage->FillAmount(), window->TimeLeft() / 3.0f, 1e-5f);
    EXPECT_LT(window->TimeLeft(), 1.6f);
}

WORLD_TEST_F(LobbyWindowMenu, AStripExactlyOnASlotBoundaryIsBroken) {
    NetworkLobbyWindow* window = Open();
    ASSERT_NE(window, nullptr);
    auto* strip = window->_mapPreviewParent->GetGameObject()->GetComponent<ui::RectTransform>();
    // A strip exactly on a boundary belongs to no slot, so an error is logged and the strip is not
    // moved.
    strip->SetAnchoredPosition(glm::vec2(600.0f, 5.0f));
    window->StartMatchCounter(3);
    EXPECT_TRUE(Logs().Contains(engine::LogType::Error, "Broken"));
    EXPECT_EQ(strip->AnchoredPosition(), glm::vec2(600.0f, 5.0f));

    // Inside a slot, x goes from 250 down to 200 and y keeps its 5. The countdown can be started
    // again on the same window.
    strip->SetAnchoredPosition(glm::vec2(250.0f, 5.0f));
    window->StartMatchCounter(3);
    EXPECT_EQ(strip->AnchoredPosition(), glm::vec2(200.0f, 5.0f));  // snapped to its slot's lower end
}

}  // namespace

// The level-up window in the main menu against the local backend: a match that raises the level
// opens it once, over every other window, with the final level; its button closes it.
#include "tests/menu/MenuWorld.h"

#include <nlohmann/json.hpp>

#include "backend/BackendLocalLayer.h"
#include "backend/PlayerProfileWindow.h"
#include "core/GameEnums.h"
#include "core/events/EventGameReadyToStart.h"
#include "menu/LevelSystem.h"
#include "menu/LevelUpWindow.h"
#include "menu/RewardData.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

using namespace torvex::test;
using PlayerService::Local::BackendLocalLayer;
using UIWindowHandler::Torvex2::MainMenu::LevelUpWindow;

namespace {

thread_local int t_ready = 0;
void OnReady(EventGameReadyToStart&) { ++t_ready; }

// The level shown by every level-up window at its opening, in order.
struct LevelUpsShown {
    std::vector<std::string> levels;
    void OnChange(EventMainMenuWindowChange& m) {
        auto* w = dynamic_cast<LevelUpWindow*>(m.WindowBase());
        if (w && m.WindowState() == WindowStates::Opened) levels.push_back(w->_newLevelText->GetText());
    }
};

class LevelUpMenu : public MenuWorld {
protected:
    void SetUpWorld() override {
        MenuWorld::SetUpWorld();
        shown.levels.clear();
        EventManager::RegisterHandler<EventMainMenuWindowChange, &LevelUpsShown::OnChange>(&shown);
    }
    void TearDownWorld() override {
        EventManager::UnregisterHandler<EventMainMenuWindowChange>(&shown, &LevelUpsShown::OnChange);
        MenuWorld::TearDownWorld();
    }

    // Boots to the game-ready point with the built-in level tables, then credits a lost match
    // without kills to a level-1 player holding 299 experience.
    void LoseAMatchAtLevelOne() {
        t_ready = 0;
        EventManager::RegisterHandler<EventGameReadyToStart>(&OnReady);
        LoadLoadingScene();
        ASSERT_TRUE(StepUntil([] { return t_ready > 0; }, 3000)) << Logs().Dump();
        EventManager::UnregisterHandler<EventGameReadyToStart>(&OnReady);
        LevelSystem::SetRewardData(RewardData::Defaults());
        Local()->Level = 1;
        Local()->Experience = 299;
        Local()->AddMatchRewardAndStatisticsToLocalLayer(MatchResult::Lost, 0, 0);
    }
    void EnterMenu() {
        LoadMainMenu();
        ASSERT_TRUE(StepUntil([this] { return OpenedMain() != nullptr; }, 400)) << Logs().Dump();
        Settle();
    }
    BackendLocalLayer* Local() { return BackendLocalLayer::Instance(); }
    LevelUpWindow* Shown() {
        for (LevelUpWindow* w : Live<LevelUpWindow>()) {
            if (w->GetGameObject()->ActiveInHierarchy() && w->WindowState() == WindowStates::Opened) return w;
        }
        return nullptr;
    }
    static bool IsLast(WindowBase* window) {
        engine::Transform* t = window->GetGameObject()->GetTransform();
        return t->GetSiblingIndex() == t->Parent()->ChildCount() - 1;
    }
    std::vector<std::string> Opened() const { return shown.levels; }
    LevelUpsShown shown;
};

}  // namespace

WORLD_TEST_F(LevelUpMenu, ALevelGainedInAMatchOpensTheWindowOnceAboveTheOthers) {
    LoseAMatchAtLevelOne();
    EXPECT_EQ(Local()->Level, 2);
    EnterMenu();

    LevelUpWindow* window = Shown();
    ASSERT_NE(window, nullptr) << Logs().Dump();
    EXPECT_EQ(window->_newLevelText->GetText(), "2");
    EXPECT_FALSE(Local()->IsLevelIncreased);
    EXPECT_TRUE(IsLast(window));

    // A window opened later still draws below it.
    Controller()->GetWindow<PlayerProfileWindow>(true);
    StepFrames(2);
    EXPECT_TRUE(IsLast(window));

    auto* close = ui::FindWidget<ui::Button>(window->GetGameObject(), "CloseButton");
    ASSERT_NE(close, nullptr);
    EXPECT_TRUE(close->Click());
    Settle();
    EXPECT_TRUE(Live<LevelUpWindow>().empty());

    // The report was cleared: the menu entered again shows no second window.
    EnterMenu();
    EXPECT_EQ(Shown(), nullptr);
    EXPECT_EQ(Opened(), std::vector<std::string>{"2"});
}

WORLD_TEST_F(LevelUpMenu, TwoLevelsInOneMatchOpenOneWindowWithTheLastLevel) {
    nlohmann::json titleData = World().GetAssets().ReadJson("backend/title_data.json");
    titleData["MatchEndRewards"]["Experience"]["Lose"] = 500;
    BackendOptions.TitleDataFile = DataDir() / "title_data.json";
    WriteBytes(BackendOptions.TitleDataFile, titleData.dump());
    RestartWorld();

    LoseAMatchAtLevelOne();
    EXPECT_EQ(Local()->Level, 3);
    EnterMenu();
    ASSERT_NE(Shown(), nullptr) << Logs().Dump();
    EXPECT_EQ(Opened(), std::vector<std::string>{"3"});
    EXPECT_EQ(Live<LevelUpWindow>().size(), 1u);
}

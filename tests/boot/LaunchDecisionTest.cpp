// From the first scene to the main menu by itself: the game-ready event makes the progress recorder
// rebuild the finished tutorials, then the sequencer connects to the room service through the
// loading scene's connection handler and loads the main menu, at the latest 10 s later.
#include <memory>
#include <string>
#include <vector>

#include "backend/BackendLocalLayer.h"
#include "core/EventManager.h"
#include "core/events/EventGameReadyToStart.h"
#include "menu/MainMenuWindow.h"
#include "menu/WindowController.h"
#include "network/NetworkConnectionHandler.h"
#include "platform/engine/Prefs.h"
#include "tests/boot/BootWorld.h"
#include "tutorial/TutorialController.h"
#include "tutorial/TutorialSettings.h"

namespace {

using TorvexTutorial::TutorialData;
using TorvexTutorial::TutorialSettings;
using UIWindowHandler::WindowController;

constexpr int32_t kMainMenu = 2;

// What the launch looked like when the game-ready event went out.
struct AtGameReady {
    int events = 0;
    bool handlerExisted = false;
    double time = 0.0;
};
thread_local AtGameReady* t_atReady = nullptr;
void OnGameReady(EventGameReadyToStart&) {
    ++t_atReady->events;
    t_atReady->handlerExisted = NetworkConnectionHandler::TryInstance() != nullptr;
    t_atReady->time = engine::World::Get().GetTime().unscaledTimeExact;
}

class LaunchDecision : public torvex::test::BootWorld {
protected:
    void SetUpWorld() override {
        BootWorld::SetUpWorld();
        if (refuseConnections) {
            auto server = std::make_shared<realtime::RoomServer>();
            server->SetAuthenticator([](const std::string&, const std::string&) { return false; });
            roomClient = std::make_unique<realtime::InProcessRoomClient>(server);
            realtime::IRoomClient::SetCurrent(roomClient.get());
        }
        atReady = {};
        t_atReady = &atReady;
        EventManager::RegisterHandler<EventGameReadyToStart>(&OnGameReady);
    }
    void TearDownWorld() override {
        EventManager::UnregisterHandler<EventGameReadyToStart>(&OnGameReady);
        t_atReady = nullptr;
        BootWorld::TearDownWorld();
    }

    int32_t Scene() { return World().Scenes().ActiveSceneIndex(); }
    double Now() { return World().GetTime().unscaledTimeExact; }
    // Boots from the first scene until the main menu is the loaded scene; answers when it loaded.
    double BootToMainMenu() {
        World().Scenes().LoadScene(0);
        EXPECT_TRUE(StepUntil([this] { return Scene() == kMainMenu; }, 3000)) << Logs().Dump();
        return Now();
    }
    // The loading scene with its managers awake, before the launch data arrives.
    void EnterLoadingScene() {
        LoadLoadingScene();
        StepFrames(1);
    }
    static void ListTutorials(const std::vector<std::string>& keys) {
        auto& tutorials = Settings<TutorialSettings>::Instance()._tutorials;
        tutorials.clear();
        for (const std::string& key : keys) {
            auto data = std::make_shared<TutorialData>();
            data->TutorialKey = key;
            tutorials.push_back(data);
        }
    }

    bool refuseConnections = false;
    AtGameReady atReady;
};

WORLD_TEST_F(LaunchDecision, TheLaunchConnectsThenOpensTheMainMenuAndItsMainWindow) {
    const double loaded = BootToMainMenu();
    EXPECT_EQ(atReady.events, 1);
    EXPECT_TRUE(atReady.handlerExisted) << "the connection handler exists before the menu";
    EXPECT_TRUE(roomClient->InLobby()) << "the menu opens once connected";
    EXPECT_LT(loaded - atReady.time, 5.0) << "connecting, not the fallback, opened the menu";
    EXPECT_EQ(Logs().CountContaining("opening the main menu anyway"), 0);
    ASSERT_NE(NetworkConnectionHandler::TryInstance(), nullptr);
    EXPECT_EQ(NetworkConnectionHandler::Instance()->CurrentNetworkState(), CurrentNetworkStates::Online);

    // The main window opens after its delay, and the controller is ready a frame after that.
    WindowController* controller = WindowController::Instance();
    const auto mainOpen = [controller] {
        for (WindowBase* w : controller->CreatedWindows()) {
            if (dynamic_cast<UIWindowHandler::Torvex2::MainMenu::MainMenuWindow*>(w)) return true;
        }
        return false;
    };
    ASSERT_TRUE(StepUntil(mainOpen, 400));
    EXPECT_GE(Now() - loaded, 2.0);
    EXPECT_LT(Now() - loaded, 2.2);
    ASSERT_TRUE(StepUntil([controller] { return controller->IsReady(); }, 2));

    // The menu stays: nothing loads it again, and the connection stays up.
    StepSeconds(20.0f);
    EXPECT_EQ(Scene(), kMainMenu);
    EXPECT_EQ(Logs().CountContaining("Scene loaded: 2 MainMenu"), 1) << Logs().Dump();
    EXPECT_TRUE(roomClient->InLobby());
}

// A room service that drops every connection: the fallback opens the menu 10 s on.
class SlowLaunchDecision : public LaunchDecision {
protected:
    SlowLaunchDecision() { refuseConnections = true; }
};

WORLD_TEST_F(SlowLaunchDecision, WithoutAConnectionTheMenuOpensTenSecondsAfterTheGameIsReady) {
    const double loaded = BootToMainMenu();
    EXPECT_GE(loaded - atReady.time, 10.0);
    EXPECT_LT(loaded - atReady.time, 10.2);
    EXPECT_EQ(Logs().CountContaining("opening the main menu anyway"), 1);
    // The connection completing later leaves the player in the menu he has.
    StepSeconds(15.0f);
    EXPECT_EQ(Logs().CountContaining("Scene loaded: 2 MainMenu"), 1) << Logs().Dump();
}

WORLD_TEST_F(LaunchDecision, AnOfflineBotMatchNextOpensTheMenuWithoutConnecting) {
    struct Case {
        const char* name;
        std::vector<std::string> chain;
        bool skipAI;
        bool connects;
    };
    const Case cases[] = {
        {"first bot match", {"FirstPlay", "SecondPlay"}, true, false},
        {"second bot match", {"SecondPlay"}, false, false},
        {"second bot match, skipped before", {"SecondPlay"}, true, true},
        {"another tutorial", {"FreeChest"}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RestartWorld();
        EnterLoadingScene();
        ListTutorials(c.chain);
        if (c.skipAI) engine::Prefs::SetInt("SkipAI", 1);
        else engine::Prefs::DeleteKey("SkipAI");
        ASSERT_TRUE(StepUntil([this] { return Scene() == kMainMenu; }, 3000)) << Logs().Dump();
        EXPECT_EQ(roomClient->IsConnected(), c.connects);
    }
}

WORLD_TEST_F(LaunchDecision, ALaterGameReadyAddsFinishedTutorialsAndLeavesTheMenuAlone) {
    EnterLoadingScene();
    ListTutorials({"FirstPlay", "FreeChest"});
    BootToMainMenu();
    EXPECT_FALSE(roomClient->IsConnected()) << "a bot match next: no connection";
    const TutorialSettings& settings = Settings<TutorialSettings>::Instance();
    EXPECT_FALSE(settings.FindTutorial("FirstPlay")->IsFinished);

    // The whole chain finished, as the backend says at the next game-ready event.
    PlayerService::Local::BackendLocalLayer::Instance()->IsTutorialFinished = true;
    EventManager::Send(EventGameReadyToStart::Create());
    StepSeconds(12.0f);
    EXPECT_TRUE(settings.FindTutorial("FirstPlay")->IsFinished);
    EXPECT_TRUE(settings.FindTutorial("FreeChest")->IsFinished);
    EXPECT_EQ(Scene(), kMainMenu);
    EXPECT_FALSE(TorvexTutorial::TutorialController::Instance()->IsOpeningMainMenu()) << "no decision outside the loading scene";
    EXPECT_FALSE(roomClient->IsConnected());
    EXPECT_EQ(Logs().CountContaining("Scene loaded: 2 MainMenu"), 1);
}

}  // namespace

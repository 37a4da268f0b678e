// Choosing a room instead of matchmaking, in client worlds that share one room server and reach the
// main menu as the app does: a private room made in the create window (named, or with a generated
// name) is joined by name from another client and never listed; the room list shows the open
// public rooms, joins the one picked and turns the service's join failures into messages.
#include "backend/PlayerBackendData.h"
#include "backend/RealtimeHelper.h"
#include "boot/SceneList.h"
#include "core/GameEnums.h"
#include "core/SceneChangeHelper.h"
#include "core/ScriptLocalization.h"
#include "match/GameModeSettings.h"
#include "menu/CreateRoomWindow.h"
#include "menu/InfoBoxPopup.h"
#include "menu/LoadingWindow.h"
#include "menu/MainMenuWindow.h"
#include "menu/RoomListItem.h"
#include "menu/RoomListWindow.h"
#include "menu/WindowController.h"
#include "network/NetworkConnectionHandler.h"
#include "network/NetworkLobbySettings.h"
#include "network/NetworkLobbySettingsForJson.h"
#include "network/RoomListSettings.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"
#include "platform/media/Animator.h"
#include "platform/realtime/Value.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "tests/support/MultiClientFixture.h"
#include "tests/support/SharedRooms.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace {

using torvex::test::MultiClientFixture;
using UIWindowHandler::WindowController;
using UIWindowHandler::Torvex2::MainMenu::CreateRoomWindow;
using UIWindowHandler::Torvex2::MainMenu::LoadingWindow;
using UIWindowHandler::Torvex2::MainMenu::MainMenuWindow;
using UIWindowHandler::Torvex2::MainMenu::RoomListWindow;
using UIWindowHandler::Torvex2::MainMenu::Extra::RoomListItem;
using Localized = ScriptLocalization::MainMenu_Information_RoomConnection;

// Finds the first created window of class W in the current client's controller, or null, so it has
// to be called inside Run for the client meant. A window found here may not have finished opening;
// MainMenuOpened checks the state as well for that reason.
template <class W>
W* Live() {
    for (WindowBase* w : WindowController::Instance()->CreatedWindows()) {
        if (auto* t = dynamic_cast<W*>(w)) return t;
    }
    return nullptr;
}

bool MainMenuOpened() {
    auto* main = Live<MainMenuWindow>();
    return main && main->WindowState() == WindowStates::Opened;
}

// What a row shows.
struct Row {
    std::string name, mode, map, players;
    bool selected = false;
    // Comparing all the members lets a test state the whole list, selection included, in one
    // expectation.
    bool operator==(const Row&) const = default;
};

// Lets the test framework print rows readably when two lists differ.
std::ostream& operator<<(std::ostream& out, const Row& row) {
    return out << row.name << " " << row.mode << " " << row.map << " " << row.players << (row.selected ? " (selected)" : "");
}

// Drives several client worlds that share one room server. The helpers reach windows, settings and
// handlers through singletons, so that code goes inside Run, which selects the client it applies
// to.
class RoomChoice : public testing::Test {
protected:
    // Called from the test bodies, not from a set-up method, because the tests need different
    // numbers of clients and one of them starts twice.
    void Start(int clients) {
        run = std::make_unique<MultiClientFixture>(clients);
        run->RunAll([](int, engine::World& world) {
            SceneList::RegisterScenes(world);
            world.Scenes().LoadScene(1);
        });
        run->StepFrames(1);
        // Scene 2 is the main menu: the wait below ends once each client has that window fully
        // open, or fails after 600 frames.
        run->RunAll([](int, engine::World&) { SceneChangeHelper::LoadScene(2); });
        ASSERT_TRUE(run->StepUntilAll([](int, engine::World&) { return MainMenuOpened(); }, 600));
        // The player data each publication reads: the client's own account. A lone player stays in
        // a public room's lobby for the whole test.
        run->RunAll([](int i, engine::World& world) {
            nlohmann::json lobby = world.GetAssets().ReadJson("settings/NetworkLobbySettings.json").at("Data");
            // The base wait and both of its limits get the same value. The wait is the base less a
            // ping-dependent draw, held between the limits, so equal limits make it exactly 600
            // whatever the draw is.
            for (const char* key : {"emptyLobbyLeaveRoomDelay", "emptyLobbyLeaveMinDelay", "emptyLobbyLeaveMaxDelay"}) lobby[key] = 600;
            Settings<NetworkLobbySettings>::Instance().Data = *NetworkLobbySettingsForJson::FromTitleData(lobby.dump());
            const std::string id = "player-" + std::to_string(i);
            auto record = std::make_shared<PlayerService::Data::PlayerBackendData>(id);
            record->InitializePlayerInfo(id, "", "", "Player" + std::to_string(i), "", 4, 0, 10, 5, 7, 1480, false);
            // The reader holds the record by shared pointer, which keeps it alive after this
            // function returns. It answers at once through the success callback and ignores the
            // failure one.
            PlayerService::Realtime::RealtimeHelper::SetLocalPlayerDataReader([record](auto onResult, auto) { onResult(record); });
        });
    }
    realtime::InProcessRoomClient& Room(int client) { return run->Rooms().Client(client); }
    // Takes no client number: it is the handler of whichever client is running, so use it only
    // inside Run. Room above can be asked for a given client.
    NetworkConnectionHandler& Handler() { return *NetworkConnectionHandler::Instance(); }

    template <class W>
    void Open(int client) {
        // The window is only requested here. The tests step two frames before they use its fields.
        run->Run(client, [](engine::World&) { WindowController::Instance()->GetWindow<W>(true); });
    }
    // Types into a field of the client's window of class W and clicks one of its buttons.
    template <class W>
    void TypeAndClick(int client, engine::Ref<ui::InputField> W::*field, const std::string& text, engine::Ref<ui::Button> W::*button) {
        // The member pointers let one helper serve any window class with such a field and button.
        // Type and Click both report whether they took effect, so a disabled control fails the
        // test here and not in a later wait.
        run->Run(client, [&](engine::World&) {
            W* window = Live<W>();
            ASSERT_NE(window, nullptr);
            ASSERT_TRUE((window->*field)->Type(text));
            ASSERT_TRUE((window->*button)->Click());
        });
    }
    // Clicks the search button of the client's window of class W, with the name typed.
    template <class W>
    void Search(int client, const std::string& name) {
        // Calls the window's search method directly after typing, so the search button itself
        // takes no part in this.
        run->Run(client, [&](engine::World&) {
            W* window = Live<W>();
            ASSERT_NE(window, nullptr);
            ASSERT_TRUE(window->_searchRoomName->Type(name));
            window->_SearchRoom();
        });
    }
    bool InRoomNamed(int client, const std::string& name) {
        bool in = false;
        // The name alone would not be enough: the client must be in a room, and the name must
        // match in the upper-case form the room carries.
        run->Run(client, [&](engine::World&) { in = Room(client).InRoom() && Room(client).RoomName() == name; });
        return in;
    }
    // Opens the room list (or refreshes it) and waits for its answer.
    void ListRooms(int client) {
        run->Run(client, [](engine::World&) {
            if (auto* window = Live<RoomListWindow>()) {
                // The room count serves as the sign that an answer has come. It is blanked before
                // a refresh, because the text left from the previous answer would end the wait
                // below at once.
                window->_roomCountText->SetText("");
                window->_RefreshRoomsButtonClick();
            } else {
                WindowController::Instance()->GetWindow<RoomListWindow>(true);
            }
        });
        // An empty list is an answer too: its count is the text "0", which is not empty. While a
        // newly requested window does not exist yet, the condition just stays false.
        ASSERT_TRUE(run->StepUntil([&] {
            bool done = false;
            run->Run(client, [&](engine::World&) {
                auto* window = Live<RoomListWindow>();
                done = window && !window->_roomCountText->GetText().empty();
            });
            return done;
        }, 600));
    }
    std::vector<Row> Rows(int client) {
        std::vector<Row> rows;
        run->Run(client, [&](engine::World&) {
            for (const auto& ref : Settings<RoomListSettings>::Instance().InstantiatedRoomListItems()) {
                // An item may have been destroyed while its reference is still in the list, so
                // dead references are skipped. The rest keep their list order, which the order
                // checks depend on.
                RoomListItem* item = ref.Get();
                if (!item) continue;
                rows.push_back(Row{item->_roomNameText->GetText(), item->_gameModeText->GetText(), item->_mapNameText->GetText(),
                                   item->_playerCountText->GetText(), item->GetGameObject()->GetComponent<media::Animator>()->GetBool("IsSelected")});
            }
        });
        return rows;
    }
    // The message box's title and text while it is shown; empty when hidden.
    std::pair<std::string, std::string> Box(int client) {
        // The box may not exist yet or may be hidden. Both give a pair of empty strings, so
        // callers can wait for a message by testing the title.
        std::pair<std::string, std::string> shown;
        run->Run(client, [&](engine::World&) {
            InfoBoxPopup* box = InfoBoxPopup::Instance();
            if (box && box->IsActive()) shown = {box->_titleText->GetText(), box->_descriptionText->GetText()};
        });
        return shown;
    }
    void HideBox(int client) {
        // Hide the box between two failures. The next wait looks for a box that is shown, and one
        // left over from the previous failure would satisfy it immediately.
        run->Run(client, [](engine::World&) { InfoBoxPopup::Instance()->Hide(); });
    }
    // A public room as matchmaking makes it.
    void CreatePublic(int client, const std::string& name, int maxPlayers, GameModeTypes mode = GameModeTypes::TDM) {
        // Set by the innermost callback, after connecting, publishing the player data and entering
        // the room have succeeded in that order. The flag is captured by reference, which works
        // because this function waits for it below.
        bool created = false;
        run->Run(client, [&](engine::World&) {
            Handler().Connect([&, name, maxPlayers, mode] {
                // The name, limit and mode are copied into each callback, since these can run in a
                // later frame than the call that passed them.
                PlayerService::Realtime::RealtimeHelper::UpdatePlayerCustomData(
                    [&, name, maxPlayers, mode] {
                        // The false marks the room as public; the test with the full room passes
                        // true in this place to get a private one.
                        Handler().JoinOrCreateRoom(name, "Harbor", maxPlayers, mode, false, [&] { created = true; });
                    },
                    {});
            });
        });
        ASSERT_TRUE(run->StepUntil([&] { return created; }));
    }
    void Leave(int client) {
        run->Run(client, [&](engine::World&) { Room(client).LeaveRoom(); });
        // Leaving takes some frames. Waiting for the lobby, and not merely for being out of the
        // room, lets the next step create or join straight away.
        ASSERT_TRUE(run->StepUntil([&] {
            bool lobby = false;
            run->Run(client, [&](engine::World&) { lobby = Room(client).InLobby(); });
            return lobby;
        }));
    }

    // Owns the worlds and the shared server. It is empty until Start has run.
    std::unique_ptr<MultiClientFixture> run;
};

TEST_F(RoomChoice, APrivateRoomNamedOrNotIsJoinedByNameFromAnotherClientAndNeverListed) {
    struct Case {
        const char* typed;  // into the create window's name field
        const char* pattern;  // of the room's name
    };
    // A typed name is put in upper case. An empty one gets a generated name of P-ROOM and five
    // digits, for example P-ROOM04217.
    for (const Case& c : {Case{"Friends", "FRIENDS"}, Case{"", "P-ROOM[0-9]{5}"}}) {
        SCOPED_TRACE(c.pattern);
        Start(2);
        Open<CreateRoomWindow>(0);
        run->StepFrames(2);
        std::string map, limit;
        // The map and the limit are taken before the click, so the finished room is compared with
        // what the window offered at the time.
        run->Run(0, [&](engine::World&) {
            map = Settings<GameModeSettings>::Instance().SelectedMapSettings->Scene;
            limit = Live<CreateRoomWindow>()->_limitText->GetText();
        });
        TypeAndClick<CreateRoomWindow>(0, &CreateRoomWindow::_roomNameInputField, c.typed, &CreateRoomWindow::_createButton);
        ASSERT_TRUE(run->StepUntil([&] {
            bool in = false;
            run->Run(0, [&](engine::World&) { in = Room(0).InRoom(); });
            return in;
        }));
        std::string name;
        run->Run(0, [&](engine::World&) {
            name = Room(0).RoomName();
            const realtime::Properties& props = Room(0).RoomProperties();
            // The properties are read with their exact types, the same ones the room list demands:
            // a private flag stored as a byte would make the room malformed rather than private.
            EXPECT_EQ(realtime::GetProperty<int32_t>(props, "C2"), 1) << "private";
            EXPECT_EQ(realtime::GetProperty<uint8_t>(props, "C0"), static_cast<uint8_t>(GameModeTypes::TDM));
            EXPECT_EQ(realtime::GetProperty<std::string>(props, "C1"), map);
            EXPECT_EQ(std::to_string(Room(0).Options().MaxPlayers), limit);
        });
        EXPECT_TRUE(std::regex_match(name, std::regex(c.pattern))) << name;

        // The list leaves it out: an empty list, with the service's figures still shown.
        ListRooms(1);
        // The second client looks while the first is still in the room, so the room does exist and
        // is missing from the list because it is private.
        EXPECT_TRUE(Rows(1).empty());
        run->Run(1, [&](engine::World&) {
            RoomListWindow* window = Live<RoomListWindow>();
            EXPECT_EQ(window->_roomCountText->GetText(), "0");
            EXPECT_TRUE(window->_noRoomInfo->ActiveSelf());
            EXPECT_FALSE(window->_joinRoomButton->Interactable());
            EXPECT_EQ(window->_regionText->GetText(), Handler().CloudRegion());
            // The comparison above would also hold for two empty strings, so the region is checked
            // to be there at all.
            EXPECT_FALSE(window->_regionText->GetText().empty());
            EXPECT_EQ(window->_pingText->GetText(), std::to_string(NetworkConnectionHandler::Ping()));
            EXPECT_EQ(window->_playerCountText->GetText(), std::to_string(Handler().CountOfPlayers()));
        });

        // A name no room has is written under the field, with no message box.
        Search<RoomListWindow>(1, "nobody here");
        // The search answers some frames later. The field starts out empty, so any text in it
        // means that the answer has arrived.
        ASSERT_TRUE(run->StepUntil([&] {
            std::string result;
            run->Run(1, [&](engine::World&) { result = Live<RoomListWindow>()->_searchRoomResult->GetText(); });
            return !result.empty();
        }));
        run->Run(1, [&](engine::World&) {
            EXPECT_EQ(Live<RoomListWindow>()->_searchRoomResult->GetText(), Localized::RoomNotFound());
        });
        EXPECT_EQ(Box(1), (std::pair<std::string, std::string>{}));

        // Names are matched in upper case: the name as the creator sees it, in lower case.
        std::string lower = name;
        // The cast to unsigned char is needed because std::tolower is undefined for negative
        // values other than EOF. Digits and the hyphen stay as they are, so P-ROOM04217 becomes
        // p-room04217.
        for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        Search<RoomListWindow>(1, lower);
        ASSERT_TRUE(run->StepUntil([&] { return InRoomNamed(1, name); }));
        // The "not found" text from the earlier search must be gone after a successful one.
        run->Run(1, [&](engine::World&) { EXPECT_TRUE(Live<RoomListWindow>()->_searchRoomResult->GetText().empty()); });
        // The old worlds are destroyed before the next case starts. Assigning a new fixture over
        // the old one would build the new worlds while the old ones were still alive.
        run.reset();
    }
}

TEST_F(RoomChoice, TheListShowsOpenPublicRoomsOfUnlockedModesSelectsTheFirstAndJoinsThePickedOne) {
    // Client 1 is the one that looks at the list. Clients 0 and 2 each hold a room, since a client
    // can be in only one at a time.
    Start(3);
    CreatePublic(0, "Alpha", 4);
    // The bomb mode is not unlocked at this level: its rooms are not listed.
    run->Run(1, [&](engine::World&) {
        // A precondition of the next check: the bomb room's absence proves something only if the
        // mode is really locked for this client.
        ASSERT_EQ(Settings<GameModeSettings>::Instance().GetGameModeLockLevel(GameModeTypes::DEFUSE), GameModeLockLevels::Locked);
    });
    CreatePublic(2, "Bomb", 10, GameModeTypes::DEFUSE);
    ListRooms(1);
    // With one player each, the bomb room's maximum of 10 would have put it above ALPHA's 4, so it
    // would be the first row if it were listed.
    EXPECT_EQ(Rows(1), (std::vector<Row>{{"ALPHA", "TDM", "Harbor", "1/4", true}}));

    Leave(2);
    CreatePublic(2, "Bravo", 6);
    // The window is already open here, so this refreshes it, and the rows are replaced rather than
    // added to the old ones.
    ListRooms(1);
    // The same count: the higher maximum first; the first row is selected.
    EXPECT_EQ(Rows(1), (std::vector<Row>{{"BRAVO", "TDM", "Harbor", "1/6", true}, {"ALPHA", "TDM", "Harbor", "1/4", false}}));
    run->Run(1, [&](engine::World&) {
        RoomListWindow* window = Live<RoomListWindow>();
        EXPECT_EQ(window->_roomCountText->GetText(), "2");
        EXPECT_FALSE(window->_noRoomInfo->ActiveSelf());
        EXPECT_TRUE(window->_joinRoomButton->Interactable());
        // Nothing was clicked yet: filling the list picks the first room by itself, which is also
        // why the join button is already usable.
        EXPECT_EQ(Settings<RoomListSettings>::Instance().SelectedRoomDetails.Name, "BRAVO");
    });

    // A click on a row selects it alone; the join button joins it.
    run->Run(1, [&](engine::World&) {
        // The second row is clicked on purpose. Joining the first would succeed from the default
        // selection even if clicks were ignored.
        const auto& rows = Settings<RoomListSettings>::Instance().InstantiatedRoomListItems();
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_TRUE(rows[1]->GetGameObject()->GetComponent<ui::Button>()->Click());
    });
    EXPECT_EQ(Rows(1)[0].selected, false);
    EXPECT_EQ(Rows(1)[1].selected, true);
    run->Run(1, [&](engine::World&) { EXPECT_TRUE(Live<RoomListWindow>()->_joinRoomButton->Click()); });
    ASSERT_TRUE(run->StepUntil([&] { return InRoomNamed(1, "ALPHA"); }));
    // The creator of ALPHA and client 1 are both members, so this is the existing room and not a
    // new one of the same name.
    run->Run(1, [&](engine::World&) { EXPECT_EQ(Room(1).Members().size(), 2u); });
}

TEST_F(RoomChoice, AJoinToAClosedVanishedOrFullRoomShowsItsMessage) {
    Start(3);
    std::pair<std::string, std::string> full, closed;
    // The expected title and text are read in the world of client 1, the client that will show
    // them. A closed room and a vanished one share the same text.
    run->Run(1, [&](engine::World&) {
        full = {ScriptLocalization::MainMenu_Information_RoomEnter::EnteringRoom(), Localized::RoomFull()};
        closed = {ScriptLocalization::MainMenu_Information_RoomEnter::EnteringRoom(), Localized::GameClosed()};
    });
    // The message may come before the loading window has finished closing, so 60 more frames pass
    // before that window is expected to be gone.
    auto shownAndLoadingGone = [&] {
        EXPECT_TRUE(run->StepUntil([&] { return !Box(1).first.empty(); }, 300));
        run->StepFrames(60);
        run->Run(1, [&](engine::World&) { EXPECT_EQ(Live<LoadingWindow>(), nullptr) << "closed"; });
    };
    // Joins whatever the last listing selected, without refreshing. The row is therefore out of
    // date by the time it is used, which is the situation being tested.
    auto joinPicked = [&] {
        run->Run(1, [&](engine::World&) { EXPECT_TRUE(Live<RoomListWindow>()->_joinRoomButton->Click()); });
        shownAndLoadingGone();
    };

    // Closed after it was listed.
    CreatePublic(0, "Shut", 4);
    ListRooms(1);
    ASSERT_EQ(Rows(1), (std::vector<Row>{{"SHUT", "TDM", "Harbor", "1/4", true}}));
    // The room is closed but stays visible, so the failure comes from its being closed and not
    // from its being hidden.
    run->Run(0, [&](engine::World&) { Room(0).SetRoomOpenAndVisible(false, true); });
    run->StepFrames(3);
    joinPicked();
    EXPECT_EQ(Box(1), closed);
    HideBox(1);

    // Gone after it was listed.
    Leave(0);
    joinPicked();
    EXPECT_EQ(Box(1), closed);
    HideBox(1);

    // Full: a private room of two with both in it, searched by name.
    bool created = false;
    // Clients 0 and 2 fill the two places, which leaves client 1 as the third to ask. The room is
    // private and not listed, so the search by name is the way in.
    run->Run(0, [&](engine::World&) {
        Handler().Connect([&] { Handler().JoinOrCreateRoom("Pair", "Harbor", 2, GameModeTypes::TDM, true, [&] { created = true; }); });
    });
    ASSERT_TRUE(run->StepUntil([&] { return created; }));
    // The lower-case name finds the room PAIR through the handler as well, not just through the
    // search fields of the windows.
    run->Run(2, [&](engine::World&) { Handler().JoinRoom("pair"); });
    ASSERT_TRUE(run->StepUntil([&] { return InRoomNamed(2, "PAIR"); }));
    // The search of the create window is used this time, so both windows with a search field are
    // covered.
    Open<CreateRoomWindow>(1);
    run->StepFrames(2);
    Search<CreateRoomWindow>(1, "pair");
    shownAndLoadingGone();
    EXPECT_EQ(Box(1), full);
    run->Run(1, [&](engine::World&) {
        EXPECT_TRUE(Live<CreateRoomWindow>()->_searchRoomResult->GetText().empty()) << "only a missing room is written there";
        EXPECT_FALSE(Room(1).InRoom());
        // Any other failure shows no message.
        InfoBoxPopup::Instance()->Hide();
        // The error handler is called directly with a code that has no message. The box is hidden
        // first, so it would be seen if it came up again.
        RoomListSettings::HandleRealtimeErrorCode(realtime::RoomErrorCode::NoMatchFound);
        EXPECT_FALSE(InfoBoxPopup::Instance()->IsActive());
    });
}

}  // namespace

// The in-match scoreboard, driven through frames and the bus: the pool split, the fill of a row,
// the row-by-row changes while open, the room line and the game-end countdown.
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "backend/PlayerBackendData.h"
#include "core/EventManager.h"
#include "core/JsonHelper.h"
#include "core/events/EventPlayerDisconnect.h"
#include "core/events/EventPlayerJoinTeam.h"
#include "core/events/EventPlayerSpawn.h"
#include "hud/RoomUI.h"
#include "hud/ScoreBoardItem.h"
#include "hud/Scoreboard.h"
#include "match/EloSettings.h"
#include "match/EventPlayerKilled.h"
#include "match/PlayerStatManager.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/Widgets.h"
#include "tests/match/TeamDeathmatchRoom.h"
#include "tests/support/LoadoutWorld.h"
#include "tests/support/OwnAssetsWorld.h"

namespace {

using Rows = std::vector<engine::Ref<ScoreBoardItem>>;

// Fills the player registry by hand, opens the scoreboard and reads its rows back as lists of
// names, so that ranking, team split and live changes compare as plain vectors. Opening ranks the
// players and fills the rows from their records; while the board is open, bus events add, move,
// refill or empty single rows, and while it is closed they leave the rows alone until the next
// opening. Further tests cover the game-end countdown and panel, the errors from reading the
// settings asset, and the room line in a room of three players.
class ScoreboardScreen : public torvex::test::LoadoutWorld {
protected:
    Scoreboard& Board() { return *Scoreboard::Instance(); }

    // StartMatch has to run first, because the local player's record is then looked up in the
    // registry. The local player becomes "Me" on Red with no kills set here, a health that shows
    // no death mark and a ping that is not 0, since a zero ping would be shown as a random number.
    void Start() {
        StartMatch();
        SetEloDebug(false);
        PlayerStats* local = PlayerStatManager::Instance()->TryFind(kLocalId);
        local->Name = "Me";
        local->SetPlayerTeamValue(PlayerTeam::RedTeam);
        local->Health = 100;
        local->Ping = 40;
    }

    // Writes into the shared settings instance, so the value outlasts the call. Start switches it
    // off again for each test.
    static void SetEloDebug(bool on) { JsonHelper::FromJson(nlohmann::json{{"_debugMode", on}}, Settings<EloSettings>::Instance()); }

    // Adds a record with values the tests can predict: id 3 gets the backend id "b3", and the 1500
    // is the elo that the debug mode shows. No event is sent, so a board that is already open
    // learns of the player only once a spawn follows. The record is returned so that a test can
    // still change its health.
    PlayerStats* Player(int32_t id, const std::string& name, PlayerTeam team, int16_t kills = 0, int16_t ping = 50) {
        auto backend = std::make_shared<PlayerService::Data::PlayerBackendData>("b" + std::to_string(id));
        backend->InitializePlayerInfo("b" + std::to_string(id), "", "", name, "", 1, 0, 0, 0, 0, 1500, false);
        PlayerStats* record = PlayerStatManager::Instance()->Add(id, backend, name);
        record->SetPlayerTeamValue(team);
        record->KillCount = kills;
        record->Health = 100;
        record->Ping = ping;
        return record;
    }

    // The names a list shows, in its order; "" for a row that holds nobody.
    static std::vector<std::string> Names(const Rows& rows) {
        std::vector<std::string> out;
        // HoldsPlayer decides, so a text left behind in a vacated row is not taken for a player.
        for (const auto& row : rows) out.push_back(row->HoldsPlayer() ? row->_playerName->GetText() : "");
        return out;
    }
    // The names under a list's parent in on-screen order.
    static std::vector<std::string> OnScreen(const Rows& rows) {
        std::vector<std::string> out;
        // The parent is taken from the first row, so the list must not be empty. Walking the
        // children gives the order in the transform tree, which can differ from the order of the
        // list.
        engine::Transform* parent = rows.front()->GetTransform()->Parent();
        for (int i = 0; i < parent->ChildCount(); ++i) {
            const auto* row = parent->GetChild(i)->GetGameObject()->GetComponent<ScoreBoardItem>();
            out.push_back(row->HoldsPlayer() ? row->_playerName->GetText() : "");
        }
        return out;
    }
    static ScoreBoardItem& RowOf(const Rows& rows, const std::string& name) {
        for (const auto& row : rows) {
            if (row->HoldsPlayer() && row->_playerName->GetText() == name) return *row;
        }
        // Throwing ends the test with the missing name in the message, and no caller has to check
        // for a row that is not there.
        throw std::runtime_error("no row of " + name);
    }
    // Opens as a player would during the match: no game end and no countdown.
    void Open() { Board().ChangeActivation(true, false, 0.0f); }
    // The pool made with that many rows, then opened.
    void ExpectSplit(int32_t rows, size_t red, size_t blue, size_t single) {
        // The count is changed on a copy, so the settings object the board held before stays as it
        // was. The copy must be in place before Open, which makes the rows.
        auto settings = std::make_shared<ScoreBoardSettings>(*Board()._scoreBoardSettings);
        settings->MaxPlayerCount = rows;
        Board()._scoreBoardSettings = settings;
        Open();
        EXPECT_EQ(Board().RedTeamRows().size(), red);
        EXPECT_EQ(Board().BlueTeamRows().size(), blue);
        EXPECT_EQ(Board().NonTeamRows().size(), single);
        // The three lists together must account for the whole pool, with no row left over.
        EXPECT_EQ(Board().AllRows().size(), static_cast<size_t>(rows));
        Close();
    }
    void Close() { Board().ChangeActivation(false, false, 0.0f); }
    const std::string& RoomLine() { return Board()._textRoomInfo->GetText(); }
};

}  // namespace

WORLD_TEST_F(ScoreboardScreen, TenRowsInATeamModeGiveFiveRedAndFiveBlueAlternating) {
    Start();
    ExpectSplit(10, 5, 5, 0);
    // The rows are dealt out in turn starting with Red, so AllRows holds Red, Blue, Red, Blue and
    // so on.
    EXPECT_EQ(Board().AllRows()[1].Get(), Board().BlueTeamRows()[0].Get()) << "the second row is Blue's first";
    EXPECT_TRUE(Board()._redTeamParent->ActiveSelf());
    EXPECT_FALSE(Board()._nonTeamParent->ActiveSelf());
}

WORLD_TEST_F(ScoreboardScreen, NineRowsInATeamModeGiveFiveRedAndFourBlue) {
    Start();
    // Dealing in turn from Red puts rows 0, 2, 4, 6 and 8 on Red and 1, 3, 5 and 7 on Blue, so an
    // odd count gives Red the extra row.
    ExpectSplit(9, 5, 4, 0);
}

WORLD_TEST_F(ScoreboardScreen, FreeForAllHasOneList) {
    // Set before Start, because Start is what starts the match in this mode.
    Mode = GameModeTypes::FFA;
    Start();
    ExpectSplit(10, 0, 0, 10);
    EXPECT_TRUE(Board()._nonTeamParent->ActiveSelf());
    EXPECT_FALSE(Board()._blueTeamParent->ActiveSelf());
    // Ann keeps a team and Bob has none, yet both land in the single list, ranked by kills alone:
    // 2 before 1.
    Player(2, "Ann", PlayerTeam::BlueTeam, 2);
    Player(3, "Bob", PlayerTeam::None, 1);
    Open();
    EXPECT_EQ(Names(Board().NonTeamRows())[0], "Ann");
    EXPECT_EQ(Names(Board().NonTeamRows())[1], "Bob") << "free-for-all lists a player without a team too";
}

WORLD_TEST_F(ScoreboardScreen, OpeningFillsTheRankedRowsAndTheRoomLine) {
    Start();
    Player(2, "Ann", PlayerTeam::BlueTeam, 3);
    // Bob and Cid tie at five kills, so their order comes from the registry, where Bob was added
    // first. Their health values of 0 and 1 sit on either side of the limit for the death mark.
    Player(3, "Bob", PlayerTeam::RedTeam, 5)->Health = 0;
    Player(4, "Cid", PlayerTeam::RedTeam, 5, 0)->Health = 1;
    // Nine kills would top either list, so Dee's absence from both is due to having no team. Dee
    // is still the fifth player in the room line's count, after Me, Ann, Bob and Cid.
    Player(5, "Dee", PlayerTeam::None, 9);
    Open();
    EXPECT_TRUE(Board().IsOpen());
    EXPECT_EQ(Names(Board().RedTeamRows()), (std::vector<std::string>{"Bob", "Cid", "Me", "", ""}))
        << "most kills first, ties in registry order";
    EXPECT_EQ(Names(Board().BlueTeamRows()), (std::vector<std::string>{"Ann", "", "", "", ""}));
    EXPECT_EQ(RoomLine(), " - 5/0") << "no room: no name and no maximum; a player without a team still counts";

    ScoreBoardItem& bob = RowOf(Board().RedTeamRows(), "Bob");
    EXPECT_EQ(bob._playerKill->GetText(), "5");
    EXPECT_EQ(bob._playerPing->GetText(), "50");
    EXPECT_TRUE(bob._deathImage->Enabled()) << "health 0";
    EXPECT_FALSE(RowOf(Board().RedTeamRows(), "Cid")._deathImage->Enabled()) << "health 1";
    EXPECT_EQ(bob._backendID, "b3");
    EXPECT_EQ(bob.PlayerID, 3);
    EXPECT_TRUE(bob._countryFlag->Enabled());
    EXPECT_FALSE(bob._countryFlag->SpriteName().empty());

    ScoreBoardItem& me = RowOf(Board().RedTeamRows(), "Me");
    const ScoreBoardSettings& look = *Board()._scoreBoardSettings;
    EXPECT_TRUE(me._backGroundImage->Enabled());
    // The colour is set on local and remote rows alike, but the image is enabled on the local row
    // only, so both properties are checked.
    EXPECT_EQ(me._backGroundImage->Color(), look.LocalPlayerBackground);
    EXPECT_FALSE(bob._backGroundImage->Enabled()) << "only the local player's row shows its background";
    EXPECT_EQ(bob._backGroundImage->Color(), look.RemotePlayerBackground);
}

WORLD_TEST_F(ScoreboardScreen, AZeroPingShowsAMadeUpOneDrawnAtEveryFill) {
    Start();
    Player(2, "Bot", PlayerTeam::BlueTeam, 0, 0);
    std::set<int> pings;
    // The range 80 to 149 holds 70 values, so twenty evenly drawn pings all coming out equal is
    // practically impossible. Each pass closes and opens the board again, because the ping is
    // drawn when a row is filled.
    for (int i = 0; i < 20; ++i) {
        Open();
        const int ping = std::stoi(RowOf(Board().BlueTeamRows(), "Bot")._playerPing->GetText());
        EXPECT_GE(ping, 80);
        EXPECT_LE(ping, 149);
        pings.insert(ping);
        Close();
        StepFrames(1);
    }
    EXPECT_GT(pings.size(), 1u);
}

WORLD_TEST_F(ScoreboardScreen, TheEloDebugModeAddsTheEloToTheName) {
    Start();
    Player(2, "Ann", PlayerTeam::BlueTeam);
    // Must come after Start, which switches the mode off, and before Open, which writes the names.
    SetEloDebug(true);
    Open();
    EXPECT_EQ(Board().BlueTeamRows()[0]->_playerName->GetText(), "Ann(E:1500)");
}

WORLD_TEST_F(ScoreboardScreen, OpeningWithoutRecordsLeavesTheRowsAndTheRoomLine) {
    Start();
    Player(2, "Ann", PlayerTeam::BlueTeam);
    // The first opening fills the rows, so that there is something to be left standing once the
    // records are gone.
    Open();
    Close();
    // A marker the board would not write itself: if the second opening rewrote the line, it would
    // be lost.
    Board()._textRoomInfo->SetText("kept");
    PlayerStatManager::Instance()->Remove(2);
    PlayerStatManager::Instance()->Remove(kLocalId);
    Open();
    EXPECT_EQ(RoomLine(), "kept");
    EXPECT_EQ(Names(Board().BlueTeamRows())[0], "Ann");
    EXPECT_EQ(Names(Board().RedTeamRows())[0], "Me");
}

WORLD_TEST_F(ScoreboardScreen, WhileOpenRowsFollowSpawnsKillsAndTeamChangesAndWhileClosedNothing) {
    Start();
    Player(2, "Ann", PlayerTeam::BlueTeam);
    Player(3, "Bob", PlayerTeam::RedTeam);
    Open();
    // A kill refills the victim's row.
    EventManager::Send(EventPlayerKilled::Create(PlayerKilldData(2, PlayerTeam::BlueTeam, 3, PlayerTeam::RedTeam, 0, 0, 2)));
    // The row shows 1, so the death is already counted by the time the row is refilled.
    EXPECT_EQ(RowOf(Board().RedTeamRows(), "Bob")._playerDeaths->GetText(), "1");
    // A player made after the opening comes in with his spawn, after the others.
    Player(4, "Cid", PlayerTeam::BlueTeam);
    // The new record alone does not reach the open board; this event brings Cid in, behind Ann.
    EventManager::Send(EventPlayerSpawn::Create(PlayerSpawnData(4)));
    EXPECT_EQ(Names(Board().BlueTeamRows()), (std::vector<std::string>{"Ann", "Cid", "", "", ""}));
    // A team change moves the row.
    EventManager::Send(EventPlayerJoinTeam::Create(PlayerJoinTeamData(2, PlayerTeam::RedTeam)));
    // Cid moves up into the row Ann left, so held rows stay together at the front of the list.
    EXPECT_EQ(Names(Board().BlueTeamRows()), (std::vector<std::string>{"Cid", "", "", "", ""}));
    // Ann joins behind the rows Red already holds.
    EXPECT_EQ(Names(Board().RedTeamRows()), (std::vector<std::string>{"Me", "Bob", "Ann", "", ""}));
    EXPECT_TRUE(RowOf(Board().RedTeamRows(), "Ann")._deathImage->Enabled()) << "a team change kills";
    // A player going without a team leaves both lists.
    EventManager::Send(EventPlayerJoinTeam::Create(PlayerJoinTeamData(4, PlayerTeam::None)));
    EXPECT_EQ(Names(Board().BlueTeamRows())[0], "");

    Close();
    // Bob's move and Ann's death happen while the board is closed. They reach the records but not
    // the rows, which is why Ann's row still shows 0 deaths below.
    EventManager::Send(EventPlayerJoinTeam::Create(PlayerJoinTeamData(3, PlayerTeam::BlueTeam)));
    EventManager::Send(EventPlayerKilled::Create(PlayerKilldData(1, PlayerTeam::RedTeam, 2, PlayerTeam::RedTeam, 0, 0, 2)));
    EXPECT_EQ(Names(Board().RedTeamRows()), (std::vector<std::string>{"Me", "Bob", "Ann", "", ""})) << "closed: unchanged";
    EXPECT_EQ(RowOf(Board().RedTeamRows(), "Ann")._playerDeaths->GetText(), "0");
    // Opening again fills everything from the records: Bob now stands under Blue, Ann stays on
    // Red, and Cid, who has no team, is in neither list.
    Open();
    EXPECT_EQ(Names(Board().RedTeamRows()), (std::vector<std::string>{"Me", "Ann", "", "", ""}));
    EXPECT_EQ(Names(Board().BlueTeamRows()), (std::vector<std::string>{"Bob", "", "", "", ""}));
}

WORLD_TEST_F(ScoreboardScreen, AfterADisconnectTheNextPlayerLandsJustAfterTheRowsStillHoldingPlayers) {
    Start();
    // Different kill counts fix the order Ann, Bob, Cid, Me. Bob then leaves from the middle,
    // which opens a gap that has to be closed.
    Player(2, "Ann", PlayerTeam::RedTeam, 9);
    Player(3, "Bob", PlayerTeam::RedTeam, 8);
    Player(4, "Cid", PlayerTeam::RedTeam, 7);
    Open();
    EXPECT_EQ(Names(Board().RedTeamRows()), (std::vector<std::string>{"Ann", "Bob", "Cid", "Me", ""}));
    EventManager::Send(EventPlayerDisconnect::Create(PlayerDisconnectedData("Bob", 3, PlayerTeam::RedTeam, false, "b3")));
    EXPECT_EQ(Names(Board().RedTeamRows()), (std::vector<std::string>{"Ann", "Cid", "Me", "", ""}));
    EXPECT_EQ(OnScreen(Board().RedTeamRows()), Names(Board().RedTeamRows())) << "the screen order follows the list";
    // The index is the next free row. Ann, Cid and Me hold rows 0 to 2, so Dee must go to row 3;
    // an index left at 4 would put her behind an empty row.
    EXPECT_EQ(Board().RedTeamIndex(), 3);
    Player(5, "Dee", PlayerTeam::RedTeam);
    EventManager::Send(EventPlayerSpawn::Create(PlayerSpawnData(5)));
    EXPECT_EQ(Names(Board().RedTeamRows()), (std::vector<std::string>{"Ann", "Cid", "Me", "Dee", ""}));
    // Checked again because adding a player must keep the list and the screen order in step, just
    // as removing one does.
    EXPECT_EQ(OnScreen(Board().RedTeamRows()), Names(Board().RedTeamRows()));
    // An unknown leaver changes nothing.
    EventManager::Send(EventPlayerDisconnect::Create(PlayerDisconnectedData("X", 40, PlayerTeam::RedTeam, false, "")));
    EXPECT_EQ(Names(Board().RedTeamRows()), (std::vector<std::string>{"Ann", "Cid", "Me", "Dee", ""}));
}

WORLD_TEST_F(ScoreboardScreen, TheButtonTogglesAndTheCloseButtonCloses) {
    Start();
    engine::GameObject* hud = Scene().Screen->GetGameObject();
    // Found by its path and clicked, so the test also covers the link from the button to the
    // board.
    auto* button = ui::FindWidget<ui::Button>(hud, "HUD/Scoreboard/ScoreboardButton");
    ASSERT_NE(button, nullptr);
    button->Click();
    EXPECT_TRUE(Scene().Screen->ScoreboardOpen());
    EXPECT_EQ(Names(Board().RedTeamRows())[0], "Me");
    button->Click();
    EXPECT_FALSE(Scene().Screen->ScoreboardOpen());
    // The third click opens the board again so that the exit button has something to close.
    button->Click();
    ui::FindWidget<ui::Button>(hud, "HUD/Scoreboard/Panel/ExitButton")->Click();
    EXPECT_FALSE(Board().IsOpen());
}

WORLD_TEST_F(ScoreboardScreen, TheGameEndCountdownRunsOnceThenGivesTheCloseButtonBack) {
    Start();
    // The second argument marks the game end and the third is the countdown in seconds. The exit
    // button goes away at once, so the player cannot close the board while the countdown runs.
    Board().ChangeActivation(true, true, 3.0f);
    EXPECT_EQ(Board()._textRoomInfo->Color(), Board()._roundEndInfoColor);
    EXPECT_FALSE(Board()._exitButton->ActiveSelf());
    // The countdown text is read only after a frame has run.
    StepFrames(1);
    // A search from position 0 that must match at 0 tests for the prefix alone and leaves the
    // number open.
    EXPECT_EQ(RoomLine().rfind("GAME OVER ", 0), 0u) << RoomLine();
    Board().ChangeActivation(true, true, 30.0f);  // ignored while one runs
    StepSeconds(1.1f);
    // Had the second call replaced the countdown, the number would be near 29 and not 2.
    EXPECT_EQ(RoomLine(), "GAME OVER 2");
    EXPECT_LE(Board().CurrentCounter(), 2.0f);
    // A little over three seconds have now passed in all, so the countdown has ended: the button
    // and the white colour are back, while the text stays at 0.
    StepSeconds(2.0f);
    EXPECT_TRUE(Board()._exitButton->ActiveSelf());
    EXPECT_EQ(Board()._textRoomInfo->Color(), RoomUI::kWhite);
    EXPECT_EQ(RoomLine(), "GAME OVER 0");
}

WORLD_TEST_F(ScoreboardScreen, TheGameEndPanelShowsTheTeamResultInPlaceOfTheRoomLine) {
    Start();
    // Blue's score comes first, then Red's, then whether the local side won. Unequal scores reveal
    // a swap.
    Board().ShowGameEndPanel(7, 4, true);
    EXPECT_TRUE(Board().IsOpen());
    EXPECT_FALSE(Board()._exitButton->ActiveSelf());
    EXPECT_FALSE(Board()._textRoomInfo->GetGameObject()->ActiveSelf());
    EXPECT_TRUE(Board()._gameEndPanelParent->ActiveSelf());
    EXPECT_EQ(Board()._blueTeamScoreText->GetText(), "7");
    EXPECT_EQ(Board()._redTeamScoreText->GetText(), "4");
    EXPECT_TRUE(Board()._victoryText->ActiveSelf());
    EXPECT_FALSE(Board()._defeatText->ActiveSelf());
    // Hiding closes the board and also undoes each change the panel made, so that a later normal
    // opening has its exit button and room line again.
    Board().HideGameEndPanel();
    EXPECT_FALSE(Board().IsOpen());
    EXPECT_TRUE(Board()._exitButton->ActiveSelf());
    EXPECT_TRUE(Board()._textRoomInfo->GetGameObject()->ActiveSelf());
    EXPECT_FALSE(Board()._gameEndPanelParent->ActiveSelf());
}

namespace {

// An assets folder holding only the scoreboard's settings, as the test writes them.
class ScoreboardAsset : public torvex::test::OwnAssetsWorld {
protected:
    // The text is written exactly as given, so a test can also store JSON that does not parse.
    void Write(const std::string& text) { WriteAsset(ScoreBoardSettings::kAsset, text); }
};

}  // namespace

WORLD_TEST_F(ScoreboardAsset, AnAssetThatDoesNotReadNamesTheFileAndTheField) {
    struct Case {
        const char* text;
        const char* field;
    };
    // The counts 0 and 65 lie just outside the accepted range. The last text breaks off, so there
    // is no field to blame and the file name is looked for instead.
    for (const Case c : {Case{R"({"Template": "", "MaxPlayerCount": 10})", "Template"},
                         Case{R"({"Template": "row", "MaxPlayerCount": 0})", "MaxPlayerCount"},
                         Case{R"({"Template": "row", "MaxPlayerCount": 65})", "MaxPlayerCount"},
                         Case{R"({"Template": "row", "MaxPlayerCount": "ten"})", "MaxPlayerCount"},
                         Case{R"({"Template": "row", )", "hud/ScoreBoardSettings.json"}}) {
        SCOPED_TRACE(c.text);
        Write(c.text);
        // Load has to turn the JSON library's own errors into std::runtime_error. They do not
        // derive from it, so one let through unchanged would pass this catch and fail the test.
        try {
            ScoreBoardSettings::Load();
            // Reached only if Load accepted the text.
            ADD_FAILURE() << "read";
        } catch (const std::runtime_error& e) {
            const std::string what = e.what();
            EXPECT_EQ(what.rfind("Asset hud/ScoreBoardSettings.json: ", 0), 0u) << what;
            EXPECT_NE(what.find(c.field), std::string::npos) << what;
        }
    }
    // 64 is the largest count accepted, one below the 65 refused above.
    Write(R"({"Template": "row", "MaxPlayerCount": 64})");
    EXPECT_EQ(ScoreBoardSettings::Load().MaxPlayerCount, 64);
}

namespace torvex::test {

TEST(ScoreboardRoom, TheRoomLineReadsTheRoomNameTheRankedCountAndTheRoomMaximum) {
    TdmRoom room(3, {});
    room.OpenInTurn();
    // The count comes from the players known on this side, so the room gets some frames to settle
    // before it is read.
    room.match.StepFrames(10);
    room.match.Run(1, [&](engine::World&) {
        const std::string name = GameNetworkManager::Instance().GetRoomName();
        // Without a room the line starts with an empty name, so this check makes sure the
        // comparison below really tests a name.
        EXPECT_FALSE(name.empty());
        Scoreboard::Instance()->ChangeActivation(true, false, 0.0f);
        // Three players in a room for four: the two numbers differ, so neither can stand in for
        // the other unnoticed.
        EXPECT_EQ(Scoreboard::Instance()->_textRoomInfo->GetText(), name + " - 3/4");
    });
}

}  // namespace torvex::test

// The match screen's event and chat feeds, driven through frames: kill, join, team and leave
// lines, the pools that come a frame at a time, the reuse of the oldest line, and the chat lines.
#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "backend/BackendDataManager.h"
#include "backend/CatalogWeaponData.h"
#include "backend/OwnerProfile.h"
#include "backend/PlayerInventoryHelper.h"
#include "backend/PlayerWeaponData.h"
#include "combat/WeaponRosterLoader.h"
#include "combat/WeaponsSettings.h"
#include "core/EventManager.h"
#include "core/ScriptLocalization.h"
#include "core/events/EventChatMessageSend.h"
#include "core/events/EventPlayerDisconnect.h"
#include "core/events/EventPlayerJoinRoom.h"
#include "core/events/EventPlayerJoinTeam.h"
#include "hud/GameLogManager.h"
#include "hud/GameLogManagerSettings.h"
#include "match/EventPlayerKilled.h"
#include "match/PlayerStatManager.h"
#include "match/RoomController.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Widgets.h"
#include "tests/support/LoadoutWorld.h"
#include "tests/support/MatchWorld.h"

namespace {

using PlayerService::Data::PlayerWeaponData;
using Logs = ScriptLocalization::InGame_Information_Logs;

// Body part numbers for Kill: a kill with 3 shows the headshot marker, one with 2 does not.
constexpr uint8_t kHead = 3;
constexpr uint8_t kTorso = 2;

// The tests send events through EventManager as the game would, then read the result back from the
// feed's pooled lines. Shown, TopColors and ChatShown turn those lines into plain values that can
// be compared.
class GameLog : public torvex::test::LoadoutWorld {
protected:
    // The widget is looked up on each call, so the result stays right after RestartWorld. A match
    // must have been started.
    GameLogManager& Feed() { return *ui::FindWidget<GameLogManager>(Scene().Room->GetGameObject(), "HUD/GameLog"); }
    // Expected colours and counts are read from the settings the feed itself uses, so the tests
    // need not repeat the asset's values.
    const GameLogManagerSettings& Looks() { return *Feed()._gameLogManagerData; }

    // The match with the local player "Ann" (Blue) and the remote players "Bob" (2, Red) and
    // "Cid" (3, Blue), stepped until both feeds are made.
    void Ready(GameModeTypes mode = GameModeTypes::TDM) {
        Mode = mode;
        StartMatch();
        torvex::test::RemoveTeamPanel(Scene());  // nobody joins a team unless the test says so
        PlayerStatManager::Instance()->LocalPlayerStats()->Name = "Ann";
        PlayerStatManager::Instance()->LocalPlayerStats()->SetPlayerTeamValue(PlayerTeam::BlueTeam);
        Name(AddRemoteAvatar(2).Stats, "Bob", PlayerTeam::RedTeam);
        Name(AddRemoteAvatar(3).Stats, "Cid", PlayerTeam::BlueTeam);
        // The pools fill one line a frame and events sent before that are lost, so a test may send
        // its first event only after this wait.
        ASSERT_TRUE(StepUntil([&] { return Feed().AllReady(); }, 20));
    }
    static void Name(PlayerStats* stats, const char* name, PlayerTeam team) {
        stats->Name = name;
        stats->SetPlayerTeamValue(team);
    }

    // A weapon instance of the killer's, registered, of a weapon whose kill-feed icon is "KillIcon".
    int64_t LoggedWeapon(int16_t owner) {
        constexpr uint8_t kLogged = 40;
        // The weapon and its catalogue entry are added once. A later call finds weapon 40 in the
        // roster and goes straight on to creating an instance.
        if (!Settings<WeaponsSettings>::Instance().GetWeapon(kLogged)) {
            WeaponRosterLoader loader(World().GetAssets());
            const auto loaded = loader.ReadWeapon({{"ID", kLogged},
                                                   {"Name", "Logged"},
                                                   {"WeaponType", "Rifle"},
                                                   {"SlotType", "Primary"},
                                                   {"LoggerSprite", "KillIcon"},
                                                   {"FPSTemplate", torvex::test::FirstPersonTemplate(kRifle)},
                                                   {"TPSTemplate", torvex::test::ThirdPersonTemplate(kRifle)},
                                                   {"Skins", nlohmann::json::array({torvex::test::SkinJson(kLogged, 0, "Factory")})}},
                                                  "log test weapon");
            Settings<WeaponsSettings>::Instance().AllWeaponData.push_back(loaded.Weapon);
            PlayerService::Data::CustomDataTable table{{"Total_Level_Count", "1"}, {"Price", "100"}};
            // The keys are built from a level prefix and the field, as in "L1_Damage", each with
            // the value 1.
            for (const char* field : {"Damage", "AmmoPerClip", "MaxAmmo", "FireRate", "Range", "SC", "R_PlayerLevel"})
                table[std::string("L1_") + field] = "1";
            table["L1_HC"] = "-1";
            PlayerService::Data::BackendDataManager::Instance()->WeaponCatalogItems()[kLogged] =
                std::make_shared<PlayerService::Data::CatalogWeaponData>("Logged", loaded.Weapon, std::vector<std::string>{},
                                                                        table);
        }
        const auto profile = std::make_shared<PlayerService::Data::OwnerProfile>("Owner", "owner", owner);
        const auto instance = PlayerWeaponData::Create(kLogged, 5, owner, 1, 0, profile);
        // This id is what Kill passes as the weapon. The feed has to get from it to the instance,
        // and from there to the weapon's icon.
        return instance->UniqueId();
    }

    // The event carries no team for either player, so the colours a test sees come from the
    // players' records or from who is local. A weapon of 0 means a death without a weapon.
    static void Kill(int32_t killer, int32_t victim, int64_t weapon, uint8_t part = kTorso) {
        EventManager::Send(EventPlayerKilled::Create(
            PlayerKilldData(killer, PlayerTeam::None, victim, PlayerTeam::None, weapon, 0, part)));
    }

    // The shown event lines, top first: "left|right", then "*" for the headshot marker, the icon's
    // sprite in brackets, and "L" on the local background.
    std::vector<std::string> Shown() {
        std::vector<std::pair<int, std::string>> lines;
        for (const auto& ref : Feed().LogPool()) {
            LogItem& line = *ref.Get();
            // Lines stay in the pool after they leave the screen, and the animator's flag tells
            // which ones are showing.
            if (!line._animator->GetBool("Activation")) continue;
            std::string text = line._leftText->GetText() + "|" + line._rightText->GetText();
            if (line._headshotImage->GetGameObject()->ActiveSelf()) text += "*";
            if (line._weaponImage->GetGameObject()->ActiveSelf()) text += "[" + line._weaponImage->SpriteName() + "]";
            if (line._backGroundImage->SpriteName() == line._localSprite) text += "L";
            lines.emplace_back(line.GetTransform()->GetSiblingIndex(), std::move(text));
        }
        // Pool order is not screen order once a line has been reused, so the lines are sorted by
        // sibling index, where 0 is the top.
        std::sort(lines.begin(), lines.end());
        std::vector<std::string> out;
        for (auto& [index, text] : lines) out.push_back(std::move(text));
        return out;
    }
    // The colours of the top line.
    std::pair<glm::vec4, glm::vec4> TopColors() {
        for (const auto& ref : Feed().LogPool()) {
            // The top line is taken whether or not it is showing, so the colours mean something
            // only after an event has produced a line.
            if (ref->GetTransform()->GetSiblingIndex() == 0)
                return {ref->_leftText->Color(), ref->_rightText->Color()};
        }
        return {};
    }

    // The shown chat lines, top first.
    std::vector<std::string> ChatShown() {
        std::vector<std::pair<int, std::string>> lines;
        for (const auto& ref : Feed().ChatLogPool()) {
            // As in Shown, the animator's flag picks the lines and the sibling index orders them.
            if (ref->_animator->GetBool("Activation"))
                lines.emplace_back(ref->GetTransform()->GetSiblingIndex(), ref->_messageText->GetText());
        }
        std::sort(lines.begin(), lines.end());
        std::vector<std::string> out;
        for (auto& [index, text] : lines) out.push_back(std::move(text));
        return out;
    }
    std::string Hex(const glm::vec4& color) { return GameLogManagerSettings::ToHex(color); }
};

WORLD_TEST_F(GameLog, AKillLineNamesKillerAndVictimInTheirTeamColoursWithTheWeaponsIcon) {
    Ready();
    const int64_t weapon = LoggedWeapon(1);
    // Player 9 has no record. Either side missing drops the whole line, rather than leaving a line
    // with an empty name.
    Kill(9, 2, weapon);  // a killer without a record
    Kill(1, 9, weapon);  // a victim without a record
    EXPECT_TRUE(Shown().empty());

    Kill(1, 2, weapon, kHead);
    // The local background appears because Ann, player 1, is the local player. The next kill
    // involves only remote players and has no "L".
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Ann|Bob*[KillIcon]L"}));
    EXPECT_EQ(TopColors(), std::make_pair(Looks().BlueTeamColor, Looks().RedTeamColor));
    Kill(2, 3, weapon);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Bob|Cid[KillIcon]", "Ann|Bob*[KillIcon]L"})) << "the newest on top";
    EXPECT_EQ(TopColors(), std::make_pair(Looks().RedTeamColor, Looks().BlueTeamColor));
}

WORLD_TEST_F(GameLog, InFreeForAllOnlyTheLocalPlayerIsBlue) {
    Ready(GameModeTypes::FFA);
    const int64_t weapon = LoggedWeapon(3);
    // Cid and Bob are on different teams in their records, yet both names come out red, so the
    // mode overrides the team.
    Kill(3, 2, weapon);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Cid|Bob[KillIcon]"}));
    EXPECT_EQ(TopColors(), std::make_pair(Looks().RedTeamColor, Looks().RedTeamColor)) << "Cid is Blue, yet not local";
    // Here the local player is the victim, so the blue moves to the right-hand name.
    Kill(2, 1, weapon);
    EXPECT_EQ(TopColors(), std::make_pair(Looks().RedTeamColor, Looks().BlueTeamColor));
}

WORLD_TEST_F(GameLog, ADeathWithoutAWeaponShowsTheMarkerAndTheVictimAlone) {
    Ready();
    // Killer and victim are the same and there is no weapon, so the left text stays empty. The
    // marker shows although the body part is kTorso, so on this kind of line it does not mean a
    // headshot.
    Kill(1, 1, 0);  // the local player falls
    EXPECT_EQ(Shown(), (std::vector<std::string>{"|Ann*L"}));
    EXPECT_EQ(TopColors().second, Looks().BlueTeamColor);
    // The id is not zero but leads to no instance, and the line comes out the same as for a weapon
    // of 0.
    Kill(3, 3, PlayerService::Helper::PlayerInventoryHelper::CalculateUniqueId(3, 99, kRifle));  // no such instance
    EXPECT_EQ(Shown().front(), "|Cid*");
    // Cid is on the blue team and the mode is a team mode, yet the name is red: this kind of line
    // asks only whether the victim is local.
    EXPECT_EQ(TopColors().second, Looks().RedTeamColor) << "anyone but the local player";
}

WORLD_TEST_F(GameLog, JoinsLeavesAndTeamJoinsReadTheirTerms) {
    Ready();
    // Player 7 has no record, so the line falls back to the name "Player" instead of being dropped
    // as a kill line would be.
    EventManager::Send(EventPlayerJoinRoom::Create(PlayerJoinRoomData(7)));
    EventManager::Send(EventPlayerDisconnect::Create(PlayerDisconnectedData("Bob", 2, PlayerTeam::RedTeam, false, "b")));
    EventManager::Send(EventPlayerJoinTeam::Create(PlayerJoinTeamData(3, PlayerTeam::BlueTeam)));
    EXPECT_EQ(TopColors().first, Looks().BlueTeamColor);
    // Ready put Ann on the blue team and the event says red. The line is red, so it takes the team
    // being joined.
    EventManager::Send(EventPlayerJoinTeam::Create(PlayerJoinTeamData(1, PlayerTeam::RedTeam)));
    EXPECT_EQ(TopColors().first, Looks().RedTeamColor);
    EventManager::Send(EventPlayerJoinTeam::Create(PlayerJoinTeamData(2, PlayerTeam::Spectator)));  // no line
    // The newest line comes first. A line for the spectator would stand at the top, so this
    // comparison also shows that there was none.
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Ann| " + Logs::JoinedRedTeam() + "L", "Cid| " + Logs::JoinedBlueTeam(),
                                                 "Bob| " + Logs::LeftRoom(), "Player| " + Logs::JoinedRoom()}));
    // The expected lines above use the same lookup as the feed, so a missing translation would
    // match itself. This check compares with a literal.
    EXPECT_EQ(Logs::JoinedRoom(), "joined the room") << "the English term, not its key";
}

WORLD_TEST_F(GameLog, NoTeamLinesInFreeForAllAndNoLinesAtAllInTheTraining) {
    for (const GameModeTypes mode : {GameModeTypes::FFA, GameModeTypes::TUTORIAL}) {
        SCOPED_TRACE(ToString(mode));
        // Ready waits for the pools in both modes, so an empty feed in the training is not down to
        // lines that do not exist yet.
        Ready(mode);
        EventManager::Send(EventPlayerJoinTeam::Create(PlayerJoinTeamData(3, PlayerTeam::BlueTeam)));
        EventManager::Send(EventPlayerJoinRoom::Create(PlayerJoinRoomData(3)));
        // The free-for-all shows one line, the room join, because the team join gives none there.
        // The training shows neither.
        EXPECT_EQ(Shown().size(), mode == GameModeTypes::FFA ? 1u : 0u);
        // Each mode needs a match of its own, so the world is started again before the next call
        // of Ready.
        RestartWorld();
    }
}

WORLD_TEST_F(GameLog, AFifthEventTakesTheOldestLineToTheTopAndCancelsItsExit) {
    // The match is started by hand because Ready would wait for the pools, and this test has to
    // send an event before they are complete.
    Mode = GameModeTypes::TDM;
    StartMatch();
    torvex::test::RemoveTeamPanel(Scene());
    for (int32_t id = 11; id <= 15; ++id)
        PlayerStatManager::Instance()->Add(id, OwningRecord(id, "r" + std::to_string(id)))->Name = "P" + std::to_string(id);
    Kill(11, 11, 0);  // before the pools: lost
    ASSERT_FALSE(Feed().AllReady());
    // The count starts at 1, so the four event lines and four chat lines are reached after seven
    // steps here. The limit of 50 ends the loop if the pools never fill.
    int frames = 1;
    while (!Feed().AllReady() && frames < 50) {
        StepFrames(1);
        ++frames;
    }
    EXPECT_EQ(frames, Looks().LogMaxCount + Looks().ChatLogMaxCount) << "one line a frame";
    EXPECT_TRUE(Shown().empty());

    // The kills come at 0, 1, 2 and 3 s, and the loop ends at 4 s, so each line's exit falls at a
    // different time.
    for (int32_t id = 11; id <= 14; ++id) {
        Kill(id, id, 0);
        StepSeconds(1.0f);
    }
    EXPECT_EQ(Shown(), (std::vector<std::string>{"|P14*", "|P13*", "|P12*", "|P11*"}));
    // Before the fifth kill the front of the pool is P11's line. Keeping the pointer shows that
    // the same object is rewritten, not replaced.
    LogItem* oldest = Feed().LogPool().front().Get();
    Kill(15, 15, 0);
    EXPECT_EQ(oldest->_rightText->GetText(), "P15");
    EXPECT_EQ(Shown(), (std::vector<std::string>{"|P15*", "|P14*", "|P13*", "|P12*"}));
    StepSeconds(3.5f);  // 7.5 s after the line's first use
    // P12's line is the oldest by now at 6.5 s and still shows. P11's exit was due before this
    // moment, so had it stayed pending it would have taken P15 off and left three lines.
    EXPECT_EQ(Shown().size(), 4u) << "its first exit was cancelled";
    // At 10.5 s P14's line is 7.5 s old and gone, while P15's is 6.5 s old. One more second brings
    // P15 to 7.5 s and empties the feed.
    StepSeconds(3.0f);  // the other three are out
    EXPECT_EQ(Shown(), (std::vector<std::string>{"|P15*"}));
    StepSeconds(1.0f);
    EXPECT_TRUE(Shown().empty());
}

WORLD_TEST_F(GameLog, AChatLineColoursNameAndMessageAndCutsALongMessage) {
    Ready();
    const std::string blue = Hex(Looks().BlueTeamColor);
    const std::string red = Hex(Looks().RedTeamColor);
    const std::string none = Hex(Looks().NonTeamColor);
    const auto say = [](PlayerTeam team, const char* name, std::string text, MessageTypes type) {
        EventManager::Send(EventChatMessageSend::Create(MessageInfo(team, name, std::move(text)), type));
    };
    // A message to all has its sender's name in the team colour and its text in the neutral
    // colour. A team message has both in the team colour.
    say(PlayerTeam::RedTeam, "Bob", "to all", MessageTypes::All);
    say(PlayerTeam::BlueTeam, "Cid", "to us", MessageTypes::Team);
    say(PlayerTeam::RedTeam, "Bob", "to them", MessageTypes::Team);  // the other team's: nothing changes
    // Exactly 80 characters are shown whole. The 81 characters sent further down are cut to the
    // first 80, followed by three dots.
    say(PlayerTeam::None, "Dan", std::string(80, 'a'), MessageTypes::All);
    EXPECT_EQ(ChatShown(), (std::vector<std::string>{
                               "<color='#" + none + "'>Dan:</color> <color='#" + none + "'>" + std::string(80, 'a') + "</color>",
                               "<color='#" + blue + "'>Cid:</color> <color='#" + blue + "'>to us</color>",
                               "<color='#" + red + "'>Bob:</color> <color='#" + none + "'>to all</color>"}));
    say(PlayerTeam::None, "Dan", std::string(80, 'b') + "c", MessageTypes::All);
    EXPECT_EQ(ChatShown().front(), "<color='#" + none + "'>Dan:</color> <color='#" + none + "'>" + std::string(80, 'b') +
                                       "...</color>");
    EXPECT_EQ(ChatShown().size(), 4u);
    // The angle brackets are taken out of the name, leaving "Ebve/b", so a name cannot add tags of
    // its own to the line's markup. As the fifth line, it also reuses the oldest one.
    say(PlayerTeam::None, "E<b>ve</b>", "hi", MessageTypes::All);
    EXPECT_EQ(ChatShown().size(), 4u) << "four lines in the pool";
    EXPECT_EQ(ChatShown().front(), "<color='#" + none + "'>Ebve/b:</color> <color='#" + none + "'>hi</color>");
    // No time has passed since the first message, so all four lines are 7.1 s old here and have
    // left together.
    StepSeconds(7.1f);
    EXPECT_TRUE(ChatShown().empty());
}

}  // namespace

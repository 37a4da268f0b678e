// The in-match chat: what the window stores and shows per tab, and lines typed and forged between
// three clients on Harbor.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/EventManager.h"
#include "core/events/EventChatMessageSend.h"
#include "hud/GameLogManagerSettings.h"
#include "hud/RoomUI.h"
#include "match/PlayerStatManager.h"
#include "match/RoomController.h"
#include "menu/InGameChatWindow.h"
#include "network/GameNetworkManager.h"
#include "platform/engine/GameObject.h"
#include "platform/realtime/RoomTypes.h"
#include "platform/ui/PointerEventData.h"
#include "platform/ui/Widgets.h"
#include "tests/match/TeamDeathmatchRoom.h"
#include "tests/support/LoadoutWorld.h"
#include "tests/support/MatchWorld.h"

namespace {

using realtime::RpcTarget;
using realtime::Value;

// Looks the window up below the screen's "HUD" object. Both lookups are dereferenced unchecked, so
// the screen must already hold that object with a chat window under it.
InGameChatWindow& ChatOf(RoomUI& screen) {
    engine::GameObject* hud = ui::Widgets::Find(screen.GetGameObject(), "HUD");
    return *hud->GetComponentInChildren<InGameChatWindow>(true);
}

// Keeps the order of the lines, so comparing the result checks their place on screen as well as
// their words.
std::vector<std::string> Texts(const std::vector<ui::Text*>& lines) {
    std::vector<std::string> out;
    for (const ui::Text* line : lines) out.push_back(line->GetText());
    return out;
}

// Takes the bare message without sender or colour, so stored lists can be compared with the text
// that was sent, while Texts compares what is drawn.
std::vector<std::string> Messages(const std::vector<MessageInfo>& list) {
    std::vector<std::string> out;
    for (const MessageInfo& info : list) out.push_back(info.Message);
    return out;
}

// ---- one client: the window's lists, tabs and taps, fed through the bus as the session raises lines

class ChatWindow : public torvex::test::LoadoutWorld {
protected:
    InGameChatWindow& Chat() { return ChatOf(*Scene().Screen); }

    // Puts the local player on Blue, which is also the default team of Say, so a Team line said
    // without a team counts as his own side's. The last click opens the panel, so the tests start
    // with the window shown.
    void Ready(GameModeTypes mode = GameModeTypes::TDM) {
        Mode = mode;
        StartMatch();
        torvex::test::RemoveTeamPanel(Scene());
        PlayerStatManager::Instance()->LocalPlayerStats()->SetPlayerTeamValue(PlayerTeam::BlueTeam);
        Scene().Screen->chatButton->GetComponent<ui::Button>()->Click();
    }
    // Raises the line on the event bus as a finished message from "Ann". The input field takes no
    // part, so nothing here depends on what typing does to a text.
    static void Say(const std::string& text, MessageTypes type = MessageTypes::All, PlayerTeam team = PlayerTeam::BlueTeam) {
        EventManager::Send(EventChatMessageSend::Create(MessageInfo(team, "Ann", text), type));
    }
    // Builds the expected rich text: the name in the team's colour, then the plain message. The
    // colour comes from the window's own settings, so a changed palette does not break the tests.
    std::string Line(const std::string& text, PlayerTeam team = PlayerTeam::BlueTeam) {
        return "<color='#" + GameLogManagerSettings::ToHex(Chat()._gameLogManagerSettings->NameColor(team)) +
               "'>Ann:</color> " + text;
    }
    std::vector<ui::Button*> Tabs() { return Chat()._tabViewController->Buttons(); }
};

WORLD_TEST_F(ChatWindow, TheButtonOpensThePanelAndATapOnItsBackgroundAloneClosesIt) {
    Ready();
    InGameChatWindow& chat = Chat();
    EXPECT_TRUE(chat.Shown());
    // Leaves unsent text in the field, so that the empty field found after closing proves that
    // hiding cleared it.
    chat._inputField->Type("half a line");
    ui::PointerEventData tap;
    tap.pointerPress = chat._inputField->GetGameObject();
    chat.OnPointerClick(tap);
    EXPECT_TRUE(chat.Shown()) << "a child of the panel";
    // The same tap, now pressed on the panel object itself. What was pressed decides whether the
    // panel closes, not the tap alone.
    tap.pointerPress = chat._chatPanel.Get();
    chat.OnPointerClick(tap);
    EXPECT_FALSE(chat.Shown());
    EXPECT_EQ(chat._inputField->GetText(), "") << "hiding clears the line";
    EXPECT_EQ(chat._inputField->CharacterLimit(), 300);
}

WORLD_TEST_F(ChatWindow, TheTenthLineDropsTheOldestStoredAndTheWindowShowsTheNewestEight) {
    Ready();
    // Ten lines against a store of nine: m1 falls out and m2 to m10 remain.
    for (int i = 1; i <= 10; ++i) Say("m" + std::to_string(i));
    EXPECT_EQ(Messages(Chat().AllMessages()),
              (std::vector<std::string>{"m2", "m3", "m4", "m5", "m6", "m7", "m8", "m9", "m10"}));
    // The window has one line fewer than the store, so m2 is still stored but no longer drawn, and
    // the expected lines run from m3 to m10.
    std::vector<std::string> expected;
    for (int i = 3; i <= 10; ++i) expected.push_back(Line("m" + std::to_string(i)));
    EXPECT_EQ(Texts(Chat().ShownLines()), expected) << "oldest at the top";
}

WORLD_TEST_F(ChatWindow, ATeamLineIsStoredOnlyForOnesOwnTeamAndShownOnlyUnderItsTab) {
    Ready();
    ASSERT_EQ(Tabs().size(), 2u);
    // One line for all, one for the local Blue team and one for Red. The Red one must not even be
    // stored, so a later tab change could not bring it up.
    Say("to all");
    Say("ours", MessageTypes::Team);
    Say("theirs", MessageTypes::Team, PlayerTeam::RedTeam);
    EXPECT_EQ(Messages(Chat().TeamMessages()), std::vector<std::string>{"ours"});
    EXPECT_EQ(Texts(Chat().ShownLines()), std::vector<std::string>{Line("to all")});

    Tabs()[1]->Click();
    EXPECT_EQ(Chat().OpenTab(), MessageTypes::Team);
    EXPECT_EQ(Texts(Chat().ShownLines()), std::vector<std::string>{Line("ours")}) << "the spare lines hidden";
    // Two lines arrive while the Team tab is open. The first joins the drawn lines at once; the
    // second goes to the other list and must wait for its tab.
    Say("second", MessageTypes::Team);
    Say("not here");
    EXPECT_EQ(Texts(Chat().ShownLines()), (std::vector<std::string>{Line("ours"), Line("second")}));
    // Going back draws from the stored list, so "not here" appears although it came in while its
    // tab was closed.
    Tabs()[0]->Click();
    EXPECT_EQ(Texts(Chat().ShownLines()), (std::vector<std::string>{Line("to all"), Line("not here")}))
        << "redrawn oldest first";
}

WORLD_TEST_F(ChatWindow, FreeForAllHasNoTeamTab) {
    Ready(GameModeTypes::FFA);
    ASSERT_EQ(Tabs().size(), 1u);
    // A sender without a team still gets a name colour, the one the settings give for None.
    Say("hello", MessageTypes::All, PlayerTeam::None);
    EXPECT_EQ(Texts(Chat().ShownLines()), std::vector<std::string>{Line("hello", PlayerTeam::None)});
}

// ---- three clients on Harbor

void Forge(torvex::test::MatchSession& match, int client, std::vector<Value> args) {
    // Sends the chat call straight from the client's room connection. The chat window is passed
    // by, so whatever it does to a typed text is not done here, and the receivers have to cope
    // with the raw arguments: the text, then the type as a byte.
    match.Run(client, [&](engine::World&) {
        match.RoomClient(client).SendCall(GameNetworkManager::kNetworkViewId, "RPC_SendChatMessage", RpcTarget::AllViaServer,
                                          std::move(args), 0);
    });
}

// Three clients in one room, sorted by team. Clients count from 0 and their players from 1, so
// client c plays as player c + 1. Open must run before the other methods are used, since it opens
// the room and fills the team lists.
class ThreeOnHarbor {
public:
    ThreeOnHarbor() : room(3, {.roundDuration = 600.0f}) {}

    void Open() {
        room.OpenInTurn();
        for (int c = 0; c < 3; ++c) teams.push_back(room.TeamOf(c, c + 1));
        // Two of one team and one of the other.
        for (int c = 0; c < 3; ++c) {
            // Counts how many share the client's team. Teams Blue, Red, Blue give 2, 1, 2, so the
            // pair becomes clients 0 and 2 and client 1 is alone. With all three on one team the
            // count is 3, the pair stays empty and the checks below fail.
            const auto same = std::count(teams.begin(), teams.end(), teams[static_cast<size_t>(c)]);
            (same == 2 ? pair : alone).push_back(c);
        }
        ASSERT_EQ(pair.size(), 2u);
        ASSERT_EQ(alone.size(), 1u);
    }

    // The client opens its chat, picks the tab and submits the text.
    void Type(int client, const std::string& text, MessageTypes tab = MessageTypes::All) {
        room.match.Run(client, [&](engine::World&) {
            InGameChatWindow& chat = ChatOf(*room.match.Scene(client).Screen);
            room.match.Scene(client).Screen->chatButton->GetComponent<ui::Button>()->Click();
            // The tab is clicked on each call, so the tab picked for an earlier line does not
            // carry over to this one.
            chat._tabViewController->Buttons().at(tab == MessageTypes::Team ? 1 : 0)->Click();
            chat._inputField->Type(text);
            chat._inputField->EndEdit();
        });
    }
    template <class F>
    void WithChat(int client, F fn) {
        room.match.Run(client, [&](engine::World&) { fn(ChatOf(*room.match.Scene(client).Screen)); });
    }
    std::string NameLine(int sender, const std::string& text) {
        std::string line;
        // Reads name and colour in the sender's own world, then hands the line out through the
        // captured string. Comparing it with another client's window shows that both draw the
        // sender alike.
        room.match.Run(sender, [&](engine::World&) {
            InGameChatWindow& chat = ChatOf(*room.match.Scene(sender).Screen);
            const PlayerStats* record = PlayerStatManager::Instance()->TryFind(sender + 1);
            line = "<color='#" + GameLogManagerSettings::ToHex(chat._gameLogManagerSettings->NameColor(teams[static_cast<size_t>(sender)])) +
                   "'>" + record->Name + ":</color> " + text;
        });
        return line;
    }

    torvex::test::TdmRoom room;
    // Indexed by client, while pair and alone hold client indexes rather than player numbers.
    std::vector<PlayerTeam> teams;
    std::vector<int> pair;
    std::vector<int> alone;
};

TEST(InGameChat, ATypedLineReachesEveryoneWithoutItsBracketsAndATeamLineOnlyTheTeam) {
    ThreeOnHarbor three;
    three.Open();
    const int sender = three.pair[0];
    const int mate = three.pair[1];
    const int other = three.alone[0];

    three.Type(sender, "a <b>x</b>");
    three.room.match.StepFrames(10);
    // Just the four angle brackets go; the letters and the slash between them stay, so "<b>x</b>"
    // becomes "bx/b".
    const std::string line = three.NameLine(sender, "a bx/b");
    for (int c = 0; c < 3; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(three.room.match.Probe(c).chat, std::vector<std::string>{"a bx/b"});
        three.WithChat(c, [&](InGameChatWindow& chat) { EXPECT_EQ(Texts(chat.ShownLines()), std::vector<std::string>{line}); });
    }
    three.WithChat(sender, [](InGameChatWindow& chat) { EXPECT_FALSE(chat.Shown()) << "sending closes the panel"; });

    // Sending this line closes the panel and the next call opens it again. The panel found open
    // afterwards therefore shows that the empty line did not count as sent.
    three.Type(sender, "rush B", MessageTypes::Team);
    three.Type(sender, "");  // an empty line sends nothing and leaves the panel open
    three.room.match.StepFrames(10);
    three.WithChat(sender, [](InGameChatWindow& chat) { EXPECT_TRUE(chat.Shown()); });
    for (const int c : {sender, mate}) {
        SCOPED_TRACE(c);
        EXPECT_EQ(three.room.match.Probe(c).chat, (std::vector<std::string>{"a bx/b", "rush B"}));
        three.WithChat(c, [&](InGameChatWindow& chat) { EXPECT_EQ(Messages(chat.TeamMessages()), std::vector<std::string>{"rush B"}); });
    }
    EXPECT_EQ(three.room.match.Probe(other).chat, std::vector<std::string>{"a bx/b"}) << "no call reached the other team";
    const std::string rush = three.NameLine(sender, "rush B");
    three.WithChat(mate, [&](InGameChatWindow& chat) {
        // The mate has not opened his chat yet, so he opens it and picks the Team tab before his
        // drawn lines are compared.
        three.room.match.Scene(mate).Screen->chatButton->GetComponent<ui::Button>()->Click();
        chat._tabViewController->Buttons().at(1)->Click();
        EXPECT_EQ(Texts(chat.ShownLines()), std::vector<std::string>{rush});
    });
}

TEST(InGameChat, AForgedLineLosesItsMarkupAndItsExcessAndAnUnknownTypeIsDropped) {
    ThreeOnHarbor three;
    three.Open();
    const int forger = three.alone[0];
    // The type byte is 0 for All and 1 for Team. These calls cover markup, a text of 400
    // characters that must arrive as 300, and a type outside the two.
    Forge(three.room.match, forger, {std::string("<color=#FF0000>pwn</color>"), uint8_t{0}});
    Forge(three.room.match, forger, {std::string(400, 'z'), uint8_t{0}});
    Forge(three.room.match, forger, {std::string("sideways"), uint8_t{7}});
    // A modified client sends its Team line to everybody: the other team still shows nothing.
    Forge(three.room.match, forger, {std::string("psst"), uint8_t{1}});
    three.room.match.StepFrames(10);
    for (const int c : three.pair) {
        SCOPED_TRACE(c);
        // The probe lists "psst" because its call arrives with a valid type. The window then drops
        // it by team, so it is missing from the team list and from the lines expected below.
        EXPECT_EQ(three.room.match.Probe(c).chat, (std::vector<std::string>{"color=#FF0000pwn/color", std::string(300, 'z'), "psst"}));
        EXPECT_TRUE(three.room.match.Logs(c).Contains("Dropped remote call RPC_SendChatMessage from player " +
                                                      std::to_string(forger + 1) + ": message type 7 is neither All nor Team"));
        const std::vector<std::string> lines{three.NameLine(forger, "color=#FF0000pwn/color"),
                                             three.NameLine(forger, std::string(300, 'z'))};
        three.WithChat(c, [&](InGameChatWindow& chat) {
            EXPECT_TRUE(chat.TeamMessages().empty());
            EXPECT_EQ(Texts(chat.ShownLines()), lines);
        });
    }
}

}  // namespace

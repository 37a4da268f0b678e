// What the room list makes of the service's rooms: the order (free rooms first, then more players,
// then a higher maximum, otherwise the service's order), what it leaves out (private, hidden,
// closed, locked-mode rooms, and rooms another client made without the room values), and the
// plain text a row shows of another client's name.
#include "core/JsonHelper.h"
#include "match/GameModeSettings.h"
#include "menu/RoomListItem.h"
#include "network/RoomListSettings.h"
#include "platform/engine/Assets.h"
#include "platform/engine/Log.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using UIWindowHandler::Torvex2::MainMenu::Extra::RoomListItem;

// Loads the mode catalogue from the settings file, because listing a room looks up its mode and
// that mode's lock level there.
class RoomListOrder : public torvex::test::WorldFixture {
protected:
    void SetUpWorld() override {
        // The base set-up runs first, since the lines after it read a file through the current
        // assets.
        WorldFixture::SetUpWorld();
        auto settings = std::make_shared<GameModeSettings>();
        JsonHelper::FromJson(engine::Assets::Current()->ReadJson("settings/GameModeSettings.json"), *settings);
        Settings<GameModeSettings>::Init(settings, true);
    }
};

// Builds a room that passes the checks of the list. The value types matter as much as the values:
// C0 is a byte holding the mode, C1 a string with the map, and C2 an int32 that is 0 for a public
// room.
realtime::RoomInfo Room(const std::string& name, int32_t players, uint8_t max, GameModeTypes mode = GameModeTypes::TDM) {
    realtime::RoomInfo room;
    room.Name = name;
    room.PlayerCount = players;
    room.MaxPlayers = max;
    room.CustomProperties = {{"C0", static_cast<uint8_t>(mode)}, {"C1", std::string("Harbor")}, {"C2", int32_t{0}}};
    return room;
}

// Takes the room by value and returns the changed copy, so each case differs from a listed room in
// just the one thing its lambda touches.
template <class F>
realtime::RoomInfo With(realtime::RoomInfo room, F change) {
    change(room);
    return room;
}

std::vector<std::string> Names(const std::vector<RoomListSettings::RoomDetails>& rows) {
    std::vector<std::string> names;
    for (const auto& row : rows) names.push_back(row.Name);
    return names;
}

}  // namespace

WORLD_TEST_F(RoomListOrder, FullRoomsComeLastThenMorePlayersThenAHigherMaximumAndTiesKeepTheServiceOrder) {
    // E and D lead with 5 players, E first for its maximum of 10 against 8. A, C and B tie at 2 of
    // 10 and keep their input order. FULL10 has the most players of all but no free place, so it
    // comes after them, and FULL1 follows with fewer players.
    const std::vector<realtime::RoomInfo> rooms = {
        Room("A", 2, 10), Room("FULL10", 10, 10), Room("C", 2, 10, GameModeTypes::FFA), Room("D", 5, 8),
        Room("E", 5, 10), Room("FULL1", 1, 1), Room("B", 2, 10),
    };
    const auto rows = RoomListSettings::ListedRooms(rooms);
    EXPECT_EQ(Names(rows), (std::vector<std::string>{"E", "D", "A", "C", "B", "FULL10", "FULL1"}));
    ASSERT_EQ(rows.size(), 7u);
    // The last two numbers are the maximum and then the player count. C is the only FFA room, so
    // this also shows that the mode is read from the room.
    EXPECT_EQ(rows[3], (RoomListSettings::RoomDetails{"C", GameModeTypes::FFA, "Harbor", 10, 2}));
}

WORLD_TEST_F(RoomListOrder, PrivateHiddenClosedLockedAndMalformedRoomsAreLeftOut) {
    using R = realtime::RoomInfo;
    // Each room after LISTED has one reason to be left out. The cases with a wrong type, such as
    // INTMODE with an int32 where a byte belongs, hold a plausible number, so it is the type that
    // gets them refused.
    const std::vector<realtime::RoomInfo> rooms = {
        Room("LISTED", 1, 10),
        With(Room("PRIVATE", 1, 10), [](R& r) { r.CustomProperties["C2"] = int32_t{1}; }),
        With(Room("HIDDEN", 1, 10), [](R& r) { r.IsVisible = false; }),
        With(Room("CLOSED", 1, 10), [](R& r) { r.IsOpen = false; }),
        Room("BOMB", 1, 10, GameModeTypes::DEFUSE),  // needs level 5
        With(Room("NOMODE", 1, 10), [](R& r) { r.CustomProperties.erase("C0"); }),
        With(Room("NOMAP", 1, 10), [](R& r) { r.CustomProperties.erase("C1"); }),
        With(Room("NOPRIVATE", 1, 10), [](R& r) { r.CustomProperties.erase("C2"); }),
        With(Room("INTMODE", 1, 10), [](R& r) { r.CustomProperties["C0"] = int32_t{0}; }),
        With(Room("BYTEPRIVATE", 1, 10), [](R& r) { r.CustomProperties["C2"] = uint8_t{0}; }),
        With(Room("NUMBERMAP", 1, 10), [](R& r) { r.CustomProperties["C1"] = int32_t{3}; }),
        With(Room("ODDMODE", 1, 10), [](R& r) { r.CustomProperties["C0"] = uint8_t{200}; }),
        Room("TOURNAMENT", 1, 10, GameModeTypes::Tournament),  // no such mode in the catalogue
    };
    EXPECT_EQ(Names(RoomListSettings::ListedRooms(rooms)), (std::vector<std::string>{"LISTED"}));
    // Each malformed room is logged once, however often the list comes.
    RoomListSettings::ListedRooms(rooms);
    // PRIVATE, HIDDEN, CLOSED and BOMB are ordinary rooms and are skipped without an error. The
    // other eight are malformed; two passes over the list would give 16 errors if each pass logged
    // them again.
    EXPECT_EQ(Logs().Count(engine::LogType::Error), 8);
    for (const char* name : {"NOMODE", "NOMAP", "NOPRIVATE", "INTMODE", "BYTEPRIVATE", "NUMBERMAP", "ODDMODE", "TOURNAMENT"}) {
        EXPECT_EQ(Logs().CountContaining(std::string("room \"") + name + "\" left out"), 1) << name;
    }
    EXPECT_EQ(Logs().CountContaining("Please add unlock details"), 0) << "no lock level is read for a mode the catalogue lacks";
}

TEST(RoomListRow, ARowShowsAnotherClientsNameAsPlainTextOfBoundedLength) {
    struct Case {
        std::string name, shown;
    };
    // Angle brackets and control characters are dropped one by one while the text between them
    // stays. Ill-formed UTF-8 ends the text instead, so TAIL is lost. The last case shows that
    // dropped characters do not count toward the length limit. Some literals are split because a
    // hex escape would otherwise take in the letters B and E that follow it.
    const std::vector<Case> cases = {
        {"FRIENDS", "FRIENDS"},
        {"<color=red>BIG</color>", "color=redBIG/color"},
        {"TWO\nLINES\tAND\x7f" "BELL\a", "TWOLINESANDBELL"},
        {"\xC3\x9C" "BER \xE2\x82\xAC", "\xC3\x9C" "BER \xE2\x82\xAC"},
        {"CUT\xC3", "CUT"},            // a sequence broken at the end
        {"BAD\xFFTAIL", "BAD"},        // a byte no sequence starts with
        {std::string(40, 'X'), std::string(RoomListItem::kMaxShownCharacters, 'X')},
        {std::string(40, '<') + "OK", "OK"},
    };
    for (const Case& c : cases) EXPECT_EQ(RoomListItem::PlainText(c.name), c.shown) << c.name;
}

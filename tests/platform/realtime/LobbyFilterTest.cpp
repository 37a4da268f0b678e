// The lobby filter: our own grammar, parsed into a tree and tested on lobby-visible keys only.
#include "platform/realtime/LobbyFilter.h"

#include <gtest/gtest.h>

namespace {

using realtime::LobbyFilter;
using realtime::Properties;

// The values differ in type, so a plain number in a filter is tested against several integer
// widths: C0 is a byte, C2 and C5 are int32, Small is int16 and Big is int64 (1 << 40 =
// 1099511627776, the number the last case writes out).
const Properties kRoom = {
    {"C0", uint8_t{0}}, {"C1", std::string("Harbor")}, {"C2", int32_t{0}}, {"C5", int32_t{1500}},
    {"C4", true}, {"Hidden", int32_t{1}}, {"Big", int64_t{1} << 40}, {"Small", int16_t{-3}},
};
// Every key of kRoom except Hidden. A filter on Hidden therefore fails because of this list,
// although the room does hold the value 1 it asks for; Missing is in neither.
const std::vector<std::string> kLobbyKeys = {"C0", "C1", "C2", "C4", "C5", "Big", "Small"};

TEST(LobbyFilter, MatchesByTheGrammarOnLobbyVisibleKeys) {
    const std::pair<const char*, bool> cases[] = {
        {"", true},
        {"C0=0 AND C5 BETWEEN 1400 AND 1600 AND C2=0", true},
        {"C0 = 0 and C5 between 1500 and 1500", true},  // words in any case, both ends included
        {"C5 BETWEEN 1501 AND 1600", false},
        {"C5 BETWEEN 1300 AND 1499", false},
        {"C5 <> 1500", false},
        {"C5 < 1501 AND C5 <= 1500 AND C5 > 1499 AND C5 >= 1500", true},
        {"C1 = 'Harbor'", true},
        {"C1 = \"Harbor\" AND C1 < 'Z' AND C1 > 'A'", true},
        {"C1 = 'harbor'", false},
        {"C1 = 0", false},         // a number never equals a string
        {"C5 = '1500'", false},    // nor a string a number
        {"C4 = 1", false},         // a bool is neither
        {"Hidden = 1", false},     // not a lobby key
        {"Missing = 0", false},
        {"Missing = 0 OR C0 = 0", true},
        {"(C0 = 1 OR C2 = 0) AND (C5 > 2000 OR C1 = 'Harbor')", true},
        {"C0 = 1 OR C2 = 0 AND C5 > 2000", false},  // AND binds tighter
        {"Big = 1099511627776 AND Small = -3", true},
    };
    for (const auto& [text, expected] : cases) {
        std::string error;
        const auto filter = LobbyFilter::Parse(text, &error);
        // Matches goes through the parsed filter, so a text that fails to parse must stop the test
        // here and show the parser's reason.
        ASSERT_TRUE(filter) << text << ": " << error;
        EXPECT_EQ(filter->Matches(kRoom, kLobbyKeys), expected) << text;
    }
}

TEST(LobbyFilter, TextThatIsNotTheGrammarDoesNotParse) {
    // Each text breaks one rule: an unknown operator, a missing operand, an unclosed bracket or
    // quote, BETWEEN bounds of two types, text left over after a full condition, a keyword as a
    // key, or a number beyond int64 (20 digits, where the largest has 19).
    const char* cases[] = {
        "C0 == 0", "C0 = ", "= 0", "C0 = 0 AND", "C0 = 0 OR OR C1 = 1", "(C0 = 0", "C0 = 0)", "C5 BETWEEN 1 2",
        "C5 BETWEEN 1 AND 'x'", "C1 = 'open", "C0 = 0; DROP TABLE rooms", "C0 = 99999999999999999999",
        "C0 = 1x", "AND = 1", "C0 LIKE 'a%'", "C0 = -",
    };
    for (const char* text : cases) {
        std::string error;
        EXPECT_FALSE(LobbyFilter::Parse(text, &error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
    // The brackets balance, so it is the nesting 40 deep that is refused. The second text is one
    // character over kMaxLength.
    EXPECT_FALSE(LobbyFilter::Parse(std::string(40, '(') + "C0=0" + std::string(40, ')')));
    EXPECT_FALSE(LobbyFilter::Parse(std::string(LobbyFilter::kMaxLength + 1, ' ')));
}

}  // namespace

/*
 * Pins down the exact JSON text that JsonHelper writes, what it accepts when reading, and how it
 * keeps records as lines in data files. Each sample struct lists its stored members in
 * JsonFields(), and that one list drives both directions: Serialize writes the members in list
 * order, Deserialize looks them up by name. A failed Deserialize gives an empty optional and logs
 * an error, while FromJson throws, so the reading tests look at the result and the log together.
 * Two small class hierarchies cover the rules for "$type" names. The file tests compare raw file
 * content with what the helper reads and writes, using one world's data files.
 */
#include "core/JsonHelper.h"

#include "platform/engine/DataFiles.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <bit>
#include <chrono>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace JsonTest {

struct WeaponStat {
    int32_t weaponID = 0;
    int32_t skinID = 0;
    int32_t Level = 0;
    int32_t UseCount = 0;
    float Accuracy = 0.0f;
    int32_t Kill = 0;
    // Left out of JsonFields() on purpose: SampleProfile sets it to 99, yet the written text has
    // no trace of it and reading back gives 0.
    int32_t notStored = 0;

    static auto JsonFields() {
        return JsonHelper::Fields(JsonHelper::Field("weaponID", &WeaponStat::weaponID),
                                  JsonHelper::Field("skinID", &WeaponStat::skinID),
                                  JsonHelper::Field("Level", &WeaponStat::Level),
                                  JsonHelper::Field("UseCount", &WeaponStat::UseCount),
                                  JsonHelper::Field("Accuracy", &WeaponStat::Accuracy),
                                  JsonHelper::Field("Kill", &WeaponStat::Kill));
    }
};

struct Profile {
    // Shows up in the logged error when a read fails, as in "Cannot read JSON as
    // JsonTest::Profile".
    static constexpr const char* kTypeName = "JsonTest::Profile";
    int32_t Kill = 0;
    int32_t StatisticsKill = 0;
    int32_t Death = 0;
    int32_t StatisticsDeath = 0;
    int32_t Win = 0;
    int32_t Lose = 0;
    int32_t Match = 0;
    int32_t Headshot = 0;
    float ShotAccuracy = 0.0f;
    float TimePlayed = 0.0f;
    // JSON object names are strings, so the integer key 3 is written as "3". On reading, a name
    // that is not a number, such as "three", fails the whole record.
    std::map<int32_t, WeaponStat> UsedWeapons;

    static auto JsonFields() {
        return JsonHelper::Fields(
            JsonHelper::Field("Kill", &Profile::Kill), JsonHelper::Field("StatisticsKill", &Profile::StatisticsKill),
            JsonHelper::Field("Death", &Profile::Death), JsonHelper::Field("StatisticsDeath", &Profile::StatisticsDeath),
            JsonHelper::Field("Win", &Profile::Win), JsonHelper::Field("Lose", &Profile::Lose),
            JsonHelper::Field("Match", &Profile::Match), JsonHelper::Field("Headshot", &Profile::Headshot),
            JsonHelper::Field("ShotAccuracy", &Profile::ShotAccuracy),
            JsonHelper::Field("TimePlayed", &Profile::TimePlayed),
            JsonHelper::Field("UsedWeapons", &Profile::UsedWeapons));
    }
};

// The vectors are written as nested objects with x, y and, for the vec3, z members, so a single
// component can be found in the text by name.
struct HudElement {
    int32_t UniqueId = 0;
    glm::vec3 AnchoredPosition{0.0f};
    glm::vec2 AnchoredMin{0.0f};
    glm::vec2 AnchoredMax{0.0f};

    static auto JsonFields() {
        return JsonHelper::Fields(JsonHelper::Field("UniqueId", &HudElement::UniqueId),
                                  JsonHelper::Field("AnchoredPosition", &HudElement::AnchoredPosition),
                                  JsonHelper::Field("AnchoredMin", &HudElement::AnchoredMin),
                                  JsonHelper::Field("AnchoredMax", &HudElement::AnchoredMax));
    }
};

// Written as its number, so Epic becomes 2. Renumbering a value would change what stored records
// mean.
enum class Tier : uint8_t { Common = 0, Epic = 2 };

// Gathers one member of each remaining kind: text, flag, enum, narrow and wide integers, double,
// optional, pointer, list, and values that go through methods.
struct Mixed {
    std::string Text;
    bool Flag = false;
    Tier Rank = Tier::Common;
    uint8_t Small = 0;
    int64_t Big = 0;
    double Precise = 0.0;
    std::optional<int32_t> Maybe;
    std::shared_ptr<WeaponStat> Stat;
    std::vector<std::string> Tags;
    int32_t secret = 0;

    // Registered with a getter alone, so it is written but has nothing to read into. Text that
    // contains "Summary" must still deserialize, which the round trip below relies on.
    std::string Summary() const { return Text + "!"; }
    int32_t Secret() const { return secret; }
    void SetSecret(int32_t value) { secret = value; }

    static auto JsonFields() {
        return JsonHelper::Fields(
            JsonHelper::Field("Text", &Mixed::Text), JsonHelper::Field("Flag", &Mixed::Flag),
            JsonHelper::Field("Rank", &Mixed::Rank), JsonHelper::Field("Small", &Mixed::Small),
            JsonHelper::Field("Big", &Mixed::Big), JsonHelper::Field("Precise", &Mixed::Precise),
            JsonHelper::Field("Maybe", &Mixed::Maybe), JsonHelper::Field("Stat", &Mixed::Stat),
            JsonHelper::Field("Tags", &Mixed::Tags), JsonHelper::Property("Summary", &Mixed::Summary),
            JsonHelper::Property("Secret", &Mixed::Secret, &Mixed::SetSecret));
    }
};

struct Timed {
    engine::DateTime EndTime;
    static auto JsonFields() { return JsonHelper::Fields(JsonHelper::Field("EndTime", &Timed::EndTime)); }
};

// A small hierarchy for the type-name rules.
struct Shape {
    static constexpr const char* kTypeName = "JsonTest::Shape";
    virtual ~Shape() = default;
    int32_t Id = 0;
    static auto JsonFields() { return JsonHelper::Fields(JsonHelper::Field("Id", &Shape::Id)); }
};

// The base fields are joined in front of its own, so Id comes before Radius in the text.
struct Circle : Shape {
    static constexpr const char* kTypeName = "JsonTest::Circle";
    float Radius = 0.0f;
    static auto JsonFields() {
        return std::tuple_cat(Shape::JsonFields(), JsonHelper::Fields(JsonHelper::Field("Radius", &Circle::Radius)));
    }
};

// Named in no member's list of derived types, which makes it the sample for a real type that is
// still refused in both directions.
struct Square : Shape {
    static constexpr const char* kTypeName = "JsonTest::Square";
    float Side = 0.0f;
    static auto JsonFields() {
        return std::tuple_cat(Shape::JsonFields(), JsonHelper::Fields(JsonHelper::Field("Side", &Square::Side)));
    }
};

// Polymorphic<Circle> lets Shapes hold a Circle besides a plain Shape, and nothing else. Plain is
// an ordinary field, so even a Circle is refused there.
struct Drawing {
    std::vector<std::shared_ptr<Shape>> Shapes;  // may hold circles and squares
    std::shared_ptr<Shape> Plain;                 // shapes only
    static auto JsonFields() {
        return JsonHelper::Fields(JsonHelper::Polymorphic<Circle>("Shapes", &Drawing::Shapes),
                                  JsonHelper::Field("Plain", &Drawing::Plain));
    }
};

// Cannot be constructed itself, so an Item without a "$type" leaves the reader with nothing to
// build.
struct Abstract {
    virtual ~Abstract() = default;
    virtual int32_t Kind() const = 0;
    static auto JsonFields() { return JsonHelper::Fields(); }
};

struct Concrete : Abstract {
    static constexpr const char* kTypeName = "JsonTest::Concrete";
    int32_t Kind() const override { return 1; }
    static auto JsonFields() { return JsonHelper::Fields(); }
};

struct AbstractHolder {
    std::shared_ptr<Abstract> Item;
    static auto JsonFields() {
        return JsonHelper::Fields(JsonHelper::Polymorphic<Concrete>("Item", &AbstractHolder::Item));
    }
};

}  // namespace JsonTest

namespace {

using namespace JsonTest;

const char* const kProfileLine =
    R"({"Kill":12,"StatisticsKill":40,"Death":9,"StatisticsDeath":31,"Win":3,"Lose":2,"Match":5,"Headshot":4,)"
    R"("ShotAccuracy":0.25,"TimePlayed":0.5,"UsedWeapons":{"3":{"weaponID":3,"skinID":1,"Level":2,"UseCount":5,)"
    R"("Accuracy":0.3,"Kill":8}}})";

const char* const kHudLine =
    R"({"UniqueId":7,"AnchoredPosition":{"x":-160.5,"y":120.0,"z":0.0},"AnchoredMin":{"x":1.0,"y":0.0},)"
    R"("AnchoredMax":{"x":1.0,"y":0.0}})";

// Must stay in step with kProfileLine, which is the text expected for exactly these values.
// WeaponStat is filled by position, so reordering its members would silently shift the numbers.
Profile SampleProfile() {
    Profile p;
    p.Kill = 12;
    p.StatisticsKill = 40;
    p.Death = 9;
    p.StatisticsDeath = 31;
    p.Win = 3;
    p.Lose = 2;
    p.Match = 5;
    p.Headshot = 4;
    p.ShotAccuracy = 0.25f;
    p.TimePlayed = 0.5f;
    p.UsedWeapons[3] = WeaponStat{3, 1, 2, 5, 0.3f, 8, 99};
    return p;
}

// --- writing ----------------------------------------------------------------------------------

TEST(JsonHelperWrite, StoredRecordsKeepTheirExactForm) {
    // Whole strings are compared, so a change in member order, spacing or number format fails
    // here. Such a change would also alter the form of records already stored.
    EXPECT_EQ(JsonHelper::Serialize(SampleProfile()), kProfileLine);

    HudElement hud;
    hud.UniqueId = 7;
    hud.AnchoredPosition = {-160.5f, 120.0f, 0.0f};
    hud.AnchoredMin = {1.0f, 0.0f};
    hud.AnchoredMax = {1.0f, 0.0f};
    EXPECT_EQ(JsonHelper::Serialize(hud), kHudLine);

    const std::optional<Profile> back = JsonHelper::Deserialize<Profile>(kProfileLine);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->Headshot, 4);
    ASSERT_EQ(back->UsedWeapons.count(3), 1u);
    // Exact equality holds because 0.3 is the shortest text that parses back to the very same
    // float; no tolerance is needed.
    EXPECT_EQ(back->UsedWeapons.at(3).Accuracy, 0.3f);
    EXPECT_EQ(back->UsedWeapons.at(3).notStored, 0);
}

// The text has the fewest digits that still give the same float back. That is why the smallest
// denormal, roughly 1.4e-45, is written as 1e-45: no other float lies closer to it.
TEST(JsonHelperWrite, FloatsUseTheShortestRoundTripFormWithAPointZeroOnWholeNumbers) {
    struct Case {
        float value;
        const char* text;
    };
    const Case cases[] = {
        {1.0f, "1.0"},           {0.1f, "0.1"},
        {-0.0f, "-0.0"},         {16777216.0f, "16777216.0"},
        {0.3f, "0.3"},           {1e-7f, "1e-07"},
        {3.4028235e38f, "3.4028235e+38"},
        {std::numeric_limits<float>::denorm_min(), "1e-45"},
    };
    for (const Case& c : cases) {
        HudElement hud;
        hud.AnchoredMin.x = c.value;
        const std::string json = JsonHelper::Serialize(hud);
        // The match runs from the member name to the comma after the number, so extra digits such
        // as 1.05 for 1.0 cannot slip through.
        EXPECT_NE(json.find(std::string("\"AnchoredMin\":{\"x\":") + c.text + ","), std::string::npos) << json;
        const auto back = JsonHelper::Deserialize<HudElement>(json);
        ASSERT_TRUE(back.has_value()) << json;
        // Bits are compared because -0.0f == 0.0f is true, and a lost sign would otherwise go
        // unnoticed.
        EXPECT_EQ(std::bit_cast<uint32_t>(back->AnchoredMin.x), std::bit_cast<uint32_t>(c.value)) << c.text;
    }
    // Every float comes back with the same bits, not only the friendly ones.
    for (float f = 1e-6f; f < 1e7f; f = std::nextafter(f * 1.37f, 1e8f)) {
        // Multiplying by 1.37 and stepping to the next float gives values with no tidy decimal
        // form. The sweep covers about 95 of them between 1e-6 and 1e7, negated so that the sign
        // is tested too.
        HudElement hud;
        hud.AnchoredPosition.y = -f;
        const auto back = JsonHelper::Deserialize<HudElement>(JsonHelper::Serialize(hud));
        ASSERT_TRUE(back.has_value());
        ASSERT_EQ(std::bit_cast<uint32_t>(back->AnchoredPosition.y), std::bit_cast<uint32_t>(-f));
    }
}

// JSON has no number for infinity or NaN, so these are written as quoted words, and a float member
// has to accept those words when reading. NaN is checked with isnan because it never compares
// equal, even to itself.
TEST(JsonHelperWrite, NonFiniteFloatsAreNamedAndReadBack) {
    HudElement hud;
    hud.AnchoredMin = {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()};
    hud.AnchoredMax.x = std::numeric_limits<float>::quiet_NaN();
    const std::string json = JsonHelper::Serialize(hud);
    EXPECT_NE(json.find(R"("AnchoredMin":{"x":"Infinity","y":"-Infinity"})"), std::string::npos) << json;
    EXPECT_NE(json.find(R"("AnchoredMax":{"x":"NaN",)"), std::string::npos) << json;
    const auto back = JsonHelper::Deserialize<HudElement>(json);
    ASSERT_TRUE(back.has_value());
    EXPECT_TRUE(std::isinf(back->AnchoredMin.x) && back->AnchoredMin.x > 0);
    EXPECT_TRUE(std::isinf(back->AnchoredMin.y) && back->AnchoredMin.y < 0);
    EXPECT_TRUE(std::isnan(back->AnchoredMax.x));
}

TEST(JsonHelperWrite, CompactTextWithEscapesNullsAndProperties) {
    // Maybe and Stat stay unset for the first comparison so that null is covered; they are filled
    // before the round trip.
    Mixed m;
    m.Text = "two\nlines \"quoted\" \xC3\xA9";
    m.Flag = true;
    m.Rank = Tier::Epic;
    // The largest value a uint8_t holds. It must come out as the number 255, not as a character.
    m.Small = 255;
    // This is -(2^53 + 1), which a double cannot hold. A detour through floating point would give
    // -9007199254740992 and fail the test.
    m.Big = -9007199254740993;
    m.Precise = 0.1;
    m.Tags = {"a", "b"};
    m.secret = 5;
    EXPECT_EQ(JsonHelper::Serialize(m),
              "{\"Text\":\"two\\nlines \\\"quoted\\\" \xC3\xA9\",\"Flag\":true,\"Rank\":2,\"Small\":255,"
              "\"Big\":-9007199254740993,\"Precise\":0.1,\"Maybe\":null,\"Stat\":null,\"Tags\":[\"a\",\"b\"],"
              "\"Summary\":\"two\\nlines \\\"quoted\\\" \xC3\xA9!\",\"Secret\":5}");

    m.Maybe = 4;
    m.Stat = std::make_shared<WeaponStat>();
    m.Stat->Kill = 2;
    const auto back = JsonHelper::Deserialize<Mixed>(JsonHelper::Serialize(m));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->Text, m.Text);
    EXPECT_EQ(back->Rank, Tier::Epic);
    EXPECT_EQ(back->Big, m.Big);
    EXPECT_EQ(back->Maybe, 4);
    ASSERT_TRUE(back->Stat);
    EXPECT_EQ(back->Stat->Kill, 2);
    EXPECT_EQ(back->secret, 5);  // through the setter
}

// The byte FF cannot occur in valid UTF-8, and nlohmann's dump throws on such input by default.
// Here it must become U+FFFD, the bytes EF BF BD, so that one bad byte does not lose the record.
TEST(JsonHelperWrite, InvalidUtf8IsReplacedNotFatal) {
    Mixed m;
    m.Text = "bad \xFF byte";
    const std::string json = JsonHelper::Serialize(m);
    EXPECT_NE(json.find("bad \xEF\xBF\xBD byte"), std::string::npos) << json;
}

TEST(JsonHelperWrite, DateTimesAreLocalIsoTextWithTheirOffset) {
    using namespace std::chrono;
    struct Case {
        int64_t utcMillis;
        int offsetMinutes;
        const char* text;
    };
    // 2024-03-05T11:07:09Z
    const int64_t base = 1709636829000;
    // The text shows local time, UTC plus the offset: 11:07:09 with -330 minutes gives 05:37:09.
    // Trailing zeros of the fraction are cut, so 250 ms becomes .25, and a zero offset is written
    // +00:00, not Z. The last case starts 11 h 8 min earlier, at 23:59:09 UTC the day before, and
    // one hour of offset carries it past midnight to 5 March.
    const Case cases[] = {
        {base + 250, 180, "2024-03-05T14:07:09.25+03:00"},
        {base, 0, "2024-03-05T11:07:09+00:00"},
        {base, -330, "2024-03-05T05:37:09-05:30"},
        {base - 11 * 3600 * 1000 - 8 * 60 * 1000, 60, "2024-03-05T00:59:09+01:00"},
    };
    for (const Case& c : cases) {
        Timed t;
        t.EndTime.utc = system_clock::time_point(milliseconds(c.utcMillis));
        t.EndTime.utcOffset = minutes(c.offsetMinutes);
        const std::string json = JsonHelper::Serialize(t);
        EXPECT_EQ(json, std::string("{\"EndTime\":\"") + c.text + "\"}");
        const auto back = JsonHelper::Deserialize<Timed>(json);
        ASSERT_TRUE(back.has_value()) << json;
        // The instant and the offset are checked separately, since a reader could get the moment
        // right and still lose the zone it was written in.
        EXPECT_EQ(back->EndTime.utc, t.EndTime.utc) << c.text;
        EXPECT_EQ(back->EndTime.utcOffset, t.EndTime.utcOffset) << c.text;
    }
    // Z is accepted on reading although it is not written. Seven fraction digits are steps of 100
    // ns, so .1234567 is 123456700 ns; the comparison needs a system_clock at least that fine.
    const auto utc = JsonHelper::Deserialize<Timed>(R"({"EndTime":"2024-03-05T11:07:09.1234567Z"})");
    ASSERT_TRUE(utc.has_value());
    EXPECT_EQ(utc->EndTime.utc, system_clock::time_point(milliseconds(base)) + nanoseconds(123456700));
}

// --- reading ----------------------------------------------------------------------------------

TEST(JsonHelperRead, TrimsTextAndMatchesNamesLeniently) {
    // White space around the text is ignored, names match without regard to case, an unknown
    // member is skipped with everything nested in it, and a member the text lacks keeps its
    // initial value, like Win.
    const auto p = JsonHelper::Deserialize<Profile>(
        " \r\n\t{\"kill\":7,\"DEATH\":2,\"Unknown\":{\"deep\":[1,2]},\"UsedWeapons\":{}}\n  ");
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(p->Kill, 7);
    EXPECT_EQ(p->Death, 2);
    EXPECT_EQ(p->Win, 0);

    // An exact match wins over one that differs only in case.
    const auto exact = JsonHelper::Deserialize<Profile>(R"({"kill":1,"Kill":2})");
    ASSERT_TRUE(exact.has_value());
    EXPECT_EQ(exact->Kill, 2);

    // Whole numbers in float form fit integer members.
    const auto whole = JsonHelper::Deserialize<Profile>(R"({"Kill":3.0})");
    // 3.0 loses nothing as an integer, so it is accepted; 1.5 would, and is refused in the failure
    // table further down.
    ASSERT_TRUE(whole.has_value());
    EXPECT_EQ(whole->Kill, 3);
}

// FromJson fills an object the caller already has and throws on a misfit, where Deserialize logs
// and returns none. The message gives the path to the value, map key included, so an author can
// find the mistake in a large document.
TEST(JsonHelperRead, AuthoredJsonFailsNamingTheMember) {
    Profile p;
    JsonHelper::FromJson(nlohmann::json::parse(R"({"kill":5,"UsedWeapons":{"2":{"Level":3}}})"), p);
    EXPECT_EQ(p.Kill, 5);
    EXPECT_EQ(p.UsedWeapons.at(2).Level, 3);
    try {
        JsonHelper::FromJson(nlohmann::json::parse(R"({"UsedWeapons":{"2":{"Level":[]}}})"), p);
        // Reached when nothing was thrown; without it the test would pass silently.
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "UsedWeapons.2.Level: expected a number, found array");
    }
}

// A JSON null is a valid way to say there is no value, so it gives none like a failed read does,
// but an error in the log would be misleading.
TEST(JsonHelperRead, JsonNullIsNoneWithoutAnError) {
    engine::LogCapture logs;
    EXPECT_FALSE(JsonHelper::Deserialize<Profile>(" null ").has_value());
    EXPECT_EQ(logs.Count(engine::LogType::Error), 0);
}

TEST(JsonHelperRead, TextThatDoesNotFitIsNoneAndALoggedErrorNamingTheMember) {
    struct Case {
        const char* text;
        const char* logged;  // part of the error
    };
    // Text that does not parse can name just the type asked for; text that parses but does not fit
    // names the member as well. 4294967296 is 2^32, too large for an int32_t, and 1e39 lies above
    // the largest float, about 3.4e38: both must fail instead of wrapping or turning into
    // infinity.
    const Case cases[] = {
        {"", "Cannot read JSON as JsonTest::Profile"},
        {"   ", "Cannot read JSON as JsonTest::Profile"},
        {"{\"Kill\":12", "Cannot read JSON as JsonTest::Profile"},
        {"[1,2]", "expected an object"},
        {R"({"Kill":"12"})", "Kill: expected a number"},
        {R"({"Kill":1.5})", "Kill: expected a whole number"},
        {R"({"Kill":4294967296})", "Kill: number 4294967296 out of range"},
        {R"({"ShotAccuracy":1e39})", "ShotAccuracy: number out of range for a float"},
        {R"({"UsedWeapons":{"3":{"Accuracy":true}}})", "UsedWeapons.3.Accuracy: expected a number"},
        {R"({"UsedWeapons":{"three":{}}})", "UsedWeapons: member name \"three\" is not a key number"},
        {R"({"UsedWeapons":[]})", "UsedWeapons: expected an object"},
    };
    for (const Case& c : cases) {
        // A fresh capture for each case, so an error from an earlier one cannot satisfy this
        // check.
        engine::LogCapture logs;
        EXPECT_FALSE(JsonHelper::Deserialize<Profile>(c.text).has_value()) << c.text;
        EXPECT_TRUE(logs.Contains(engine::LogType::Error, c.logged)) << c.text << "\n" << logs.Dump();
    }

    engine::LogCapture logs;
    // One more than a uint8_t can hold; it must fail, not wrap to 0.
    EXPECT_FALSE(JsonHelper::Deserialize<Mixed>(R"({"Small":256})").has_value());
    EXPECT_FALSE(JsonHelper::Deserialize<Mixed>(R"({"Tags":["a",3]})").has_value());
    // List elements are named by a zero-based index, so the 3 after "a" is Tags[1].
    EXPECT_TRUE(logs.Contains("Tags[1]: expected a string")) << logs.Dump();
    // February has no 30th day, so matching the digit pattern is not enough. The next text has a
    // space in place of the T and no offset.
    EXPECT_FALSE(JsonHelper::Deserialize<Timed>(R"({"EndTime":"2024-02-30T00:00:00Z"})").has_value());
    EXPECT_FALSE(JsonHelper::Deserialize<Timed>(R"({"EndTime":"2024-03-05 11:07:09"})").has_value());

    // A value record that does not read falls back to its zero state.
    const HudElement zero = JsonHelper::Deserialize<HudElement>("{\"UniqueId\":\"x\"}").value_or(HudElement{});
    EXPECT_EQ(zero.UniqueId, 0);
}

TEST(JsonHelperRead, TablesOfTextAndArraysAtTheTop) {
    // Containers can be read directly, without a struct around them. Text keys are taken as they
    // are, and an empty array gives an empty vector under its key, not a missing entry.
    const auto counts = JsonHelper::Deserialize<std::map<std::string, std::vector<int32_t>>>(
        R"({"HardCurrency":[1,2],"SoftCurrency":[3],"Experience":[]})");
    ASSERT_TRUE(counts.has_value());
    EXPECT_EQ(counts->at("HardCurrency"), (std::vector<int32_t>{1, 2}));
    EXPECT_TRUE(counts->at("Experience").empty());

    const auto stats = JsonHelper::Deserialize<std::vector<WeaponStat>>(R"([{"Kill":1},{"Kill":2}])");
    ASSERT_TRUE(stats.has_value());
    ASSERT_EQ(stats->size(), 2u);
    EXPECT_EQ((*stats)[1].Kill, 2);
    // A single object is not taken as a list of one.
    EXPECT_FALSE(JsonHelper::Deserialize<std::vector<WeaponStat>>(R"({"Kill":1})").has_value());
}

// --- type names -------------------------------------------------------------------------------

TEST(JsonHelperTypes, DeclaredMembersCarryTheNamesOfDerivedObjects) {
    Drawing d;
    auto circle = std::make_shared<Circle>();
    circle->Id = 1;
    circle->Radius = 2.5f;
    auto shape = std::make_shared<Shape>();
    shape->Id = 2;
    d.Shapes = {circle, shape};
    d.Plain = std::make_shared<Shape>();
    const std::string json = JsonHelper::Serialize(d);
    // "$type" is written when an object's real type differs from the one the member declares, so
    // the circle carries it and the plain shapes do not. It stands first in the object.
    EXPECT_EQ(json, R"({"Shapes":[{"$type":"JsonTest::Circle","Id":1,"Radius":2.5},{"Id":2}],"Plain":{"Id":0}})");

    const auto back = JsonHelper::Deserialize<Drawing>(json);
    ASSERT_TRUE(back.has_value());
    ASSERT_EQ(back->Shapes.size(), 2u);
    const auto* readCircle = dynamic_cast<const Circle*>(back->Shapes[0].get());
    ASSERT_NE(readCircle, nullptr);
    EXPECT_EQ(readCircle->Radius, 2.5f);
    // typeid is needed here because a Circle would also pass as a Shape in a dynamic_cast; the
    // entry without a name must be exactly a Shape.
    EXPECT_EQ(typeid(*back->Shapes[1]), typeid(Shape));

    // A member's own type may be named too.
    const auto named = JsonHelper::Deserialize<Drawing>(R"({"Plain":{"$type":"JsonTest::Shape","Id":4}})");
    ASSERT_TRUE(named.has_value());
    EXPECT_EQ(named->Plain->Id, 4);
}

// A name in the text may pick the member's own type or one listed in its declaration, nothing
// more. Otherwise the content of a file could decide which classes get created.
TEST(JsonHelperTypes, NamesOutsideTheDeclarationAreReadFailures) {
    const char* const cases[] = {
        R"({"Shapes":[{"$type":"Evil::Payload","Id":1}]})",      // unknown
        R"({"Shapes":[{"$type":"JsonTest::Square","Side":1}]})",  // a real type the member does not allow
        R"({"Shapes":[{"$type":7}]})",                            // not a name
        R"({"Plain":{"$type":"JsonTest::Circle","Radius":1}})",   // a member without derived types
        R"({"$type":"JsonTest::Circle","Shapes":[]})",            // the outermost object
    };
    for (const char* text : cases) {
        engine::LogCapture logs;
        EXPECT_FALSE(JsonHelper::Deserialize<Drawing>(text).has_value()) << text;
        EXPECT_TRUE(logs.Contains(engine::LogType::Error, "is not allowed here")) << text << "\n" << logs.Dump();
    }
    // The outermost object naming a type derived from the one asked for is not that type.
    EXPECT_FALSE(JsonHelper::Deserialize<Shape>(R"({"$type":"JsonTest::Circle","Id":1})").has_value());
    // Naming exactly the type asked for is allowed at the top, just as it is inside a member.
    EXPECT_TRUE(JsonHelper::Deserialize<Shape>(R"({"$type":"JsonTest::Shape","Id":1})").has_value());

    // An abstract member type can only be read by name.
    EXPECT_FALSE(JsonHelper::Deserialize<AbstractHolder>(R"({"Item":{}})").has_value());
    const auto concrete = JsonHelper::Deserialize<AbstractHolder>(R"({"Item":{"$type":"JsonTest::Concrete"}})");
    ASSERT_TRUE(concrete.has_value());
    EXPECT_EQ(concrete->Item->Kind(), 1);
}

// Writing stops with a logic_error because the text could not be read back: the reader refuses a
// type the member does not list, and leaving the name out would turn the object into a plain Shape
// and lose Radius or Side.
TEST(JsonHelperTypes, WritingAnUndeclaredDerivedObjectFails) {
    Drawing d;
    d.Plain = std::make_shared<Circle>();
    EXPECT_THROW(JsonHelper::Serialize(d), std::logic_error);
    // Plain has to be emptied first, or the second throw could still come from it and say nothing
    // about Shapes.
    d.Plain.reset();
    d.Shapes = {std::make_shared<Square>()};
    EXPECT_THROW(JsonHelper::Serialize(d), std::logic_error);
}

// --- line files -------------------------------------------------------------------------------

struct Line {
    int32_t N = 0;
    static auto JsonFields() { return JsonHelper::Fields(JsonHelper::Field("N", &Line::N)); }
};

// Reduces the record to its number so that a table can compare it with std::nullopt. The name is
// passed without its extension; the helper adds .dat.
std::optional<int32_t> ReadN(const char* name) {
    const auto line = JsonHelper::ReadFromDisk<Line>(name);
    return line ? std::optional<int32_t>(line->N) : std::nullopt;
}

WORLD_TEST(JsonHelperFiles, TheLastLineBeforeTheFirstEmptyOneWins) {
    engine::DataFiles& files = World().GetDataFiles();
    struct Case {
        const char* content;
        std::optional<int32_t> expected;
    };
    // Reading stops at the first empty line and takes the line before it, so 1, empty, 2 gives 1,
    // and a file that starts with an empty line gives none. LF, CRLF and a lone CR all end a line,
    // the last line may lack its ending, and a UTF-8 byte order mark in front is skipped. A line
    // of spaces counts as a line: in last place it is the one that gets read, and it gives none.
    const Case cases[] = {
        {"", std::nullopt},
        {"{\"N\":1}\n", 1},
        {"{\"N\":1}\n{\"N\":2}\n", 2},
        {"{\"N\":1}\n{\"N\":2}", 2},
        {"{\"N\":1}\n\n{\"N\":2}\n", 1},
        {"\n{\"N\":2}\n", std::nullopt},
        {"{\"N\":1}\r\n{\"N\":2}\r\n\r\n{\"N\":3}", 2},
        {"{\"N\":1}\r{\"N\":2}", 2},
        {"{\"N\":1}\n   \n{\"N\":3}\n", 3},      // white space is not an empty line
        {"{\"N\":1}\n{\"N\":2}\n   \n", std::nullopt},
        {"\xEF\xBB\xBF{\"N\":4}\n", 4},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(files.WriteAll("lines.dat", c.content));
        EXPECT_EQ(ReadN("lines"), c.expected) << c.content;
    }
    // Reading a file that does not exist gives none and must not create it.
    EXPECT_FALSE(ReadN("missing").has_value());
    EXPECT_FALSE(files.Exists("missing.dat"));
}

WORLD_TEST(JsonHelperFiles, ACorruptLastLineIsALoggedErrorAndGivesNone) {
    // The hex escape ends at the g, which is not a hex digit; a following letter from a to f would
    // be taken into it. The reader does not fall back to the good first line when the last one is
    // corrupt.
    ASSERT_TRUE(World().GetDataFiles().WriteAll("daily.dat", "{\"N\":1}\n{\"N\":\x01garbage\n"));
    Logs().Clear();
    EXPECT_FALSE(ReadN("daily").has_value());
    EXPECT_TRUE(Logs().Contains(engine::LogType::Error, "line 2 of daily.dat")) << Logs().Dump();
    // A corrupt line before a good one costs nothing.
    ASSERT_TRUE(World().GetDataFiles().WriteAll("daily.dat", "{\"N\":1\n{\"N\":5}\n"));
    EXPECT_EQ(ReadN("daily"), 5);
}

WORLD_TEST(JsonHelperFiles, WritersAppendOneLineEachAndClearEmptiesTheFile) {
    engine::DataFiles& files = World().GetDataFiles();
    // The first write also creates the file. Each record ends with a newline, so the next one can
    // be appended without looking at what is there.
    EXPECT_TRUE(JsonHelper::WriteToDisk("TimeRecords", Line{1}));
    EXPECT_TRUE(JsonHelper::WriteToDisk("TimeRecords", Line{2}));
    EXPECT_EQ(files.ReadAll("TimeRecords.dat"), "{\"N\":1}\n{\"N\":2}\n");
    EXPECT_EQ(ReadN("TimeRecords"), 2);

    EXPECT_TRUE(JsonHelper::ClearData("TimeRecords"));
    EXPECT_EQ(files.ReadAll("TimeRecords.dat"), "");
    EXPECT_FALSE(ReadN("TimeRecords").has_value());

    EXPECT_TRUE(JsonHelper::WriteToDisk("TimeRecords", Line{7}));
    EXPECT_EQ(files.ReadAll("TimeRecords.dat"), "{\"N\":7}\n");
    EXPECT_EQ(ReadN("TimeRecords"), 7);

    // Clearing something never written counts as success but leaves no empty file behind.
    EXPECT_TRUE(JsonHelper::ClearData("never_written_timer"));
    EXPECT_FALSE(files.Exists("never_written_timer.dat"));
}

// Unlike WriteToDisk, this drops the earlier records, so the file does not grow with each save. It
// also works when there is no file yet.
WORLD_TEST(JsonHelperFiles, ReplacingLeavesExactlyTheOneRecord) {
    engine::DataFiles& files = World().GetDataFiles();
    ASSERT_TRUE(files.WriteAll("Offer_timer.dat", "{\"N\":1}\n{\"N\":2}\n"));
    EXPECT_TRUE(JsonHelper::ReplaceOnDisk("Offer_timer", Line{3}));
    EXPECT_EQ(files.ReadAll("Offer_timer.dat"), "{\"N\":3}\n");
    EXPECT_TRUE(JsonHelper::ReplaceOnDisk("fresh", Line{4}));
    EXPECT_EQ(ReadN("fresh"), 4);
}

// All four entry points must refuse the name, since one that let it through could read or change
// files outside the data folder.
WORLD_TEST(JsonHelperFiles, NamesThatLeaveTheDataFolderAreRefused) {
    EXPECT_FALSE(JsonHelper::ReplaceOnDisk("../escape", Line{1}));
    EXPECT_FALSE(JsonHelper::WriteToDisk("../escape", Line{1}));
    EXPECT_FALSE(JsonHelper::ClearData("../escape"));
    EXPECT_FALSE(JsonHelper::ReadFromDisk<Line>("../escape").has_value());
    // Looks at the real file system beside the data folder, because a false return alone would not
    // prove that nothing was written.
    EXPECT_FALSE(std::filesystem::exists(DataDir().parent_path() / "escape.dat"));
    EXPECT_TRUE(Logs().Contains("Invalid data file name")) << Logs().Dump();
}

}  // namespace

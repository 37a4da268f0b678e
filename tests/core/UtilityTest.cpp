/*
 * Pins the results of the Utility helpers to literal values, from number packing and text codes to
 * angles and time strings. Many tests walk a table of cases and often print the input on failure,
 * so a broken row can be found. Letter codes, Base64 and 32-bit packing are checked in both
 * directions, and the literal packed values fix the format itself, which a round trip alone would
 * not. The tests share no state and can run in any order.
 */
#include "core/Utility.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

namespace {

// The result is from2 + (value - from1) * (to2 - from2) / (to1 - from1): 2.5 in 0..10 mapped to
// 100..0 gives 100 - 25 = 75. Values outside the source range extrapolate, so a caller that needs
// a bounded result must clamp it.
TEST(UtilityRemap, MapsLinearlyWithoutClamping) {
    struct Case {
        float value, from1, to1, from2, to2, expected;
    };
    const Case cases[] = {
        {5, 0, 10, 0, 100, 50},
        {15, 0, 10, 0, 100, 150},
        {-5, 0, 10, 0, 100, -50},
        {2.5f, 0, 10, 100, 0, 75},  // falling target range
        {0, 0, 30, 120, 20, 120},   // bomb damage at the centre
        {30, 0, 30, 120, 20, 20},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(Utility::Remap(c.value, c.from1, c.to1, c.from2, c.to2), c.expected) << c.value;
    }
}

// The two values cast from integers must get the neutral factor 1, as None does; a fallback of 0
// would cancel the damage.
TEST(UtilityDamage, BodyPartMultipliers) {
    const std::pair<BodyParts, float> cases[] = {
        {BodyParts::Limbs, 0.5f},
        {BodyParts::Torso, 1.0f},
        {BodyParts::Head, 2.0f},
        {BodyParts::None, 1.0f},
        {static_cast<BodyParts>(0), 1.0f},
        {static_cast<BodyParts>(7), 1.0f},
    };
    for (const auto& [part, multiplier] : cases) {
        EXPECT_EQ(Utility::GetDamageMultiplier(part), multiplier) << static_cast<int>(part);
    }
}

// The arguments are point, centre and half size: centre 1 with half size 2 covers -1 to 3, limits
// included. One axis out of range puts the point outside.
TEST(UtilityIsInside, EdgesAreInside) {
    EXPECT_TRUE(Utility::IsInside(glm::vec2(3, -1), glm::vec2(1, 1), glm::vec2(2, 2)));
    EXPECT_TRUE(Utility::IsInside(glm::vec2(-1, 3), glm::vec2(1, 1), glm::vec2(2, 2)));
    EXPECT_FALSE(Utility::IsInside(glm::vec2(3.01f, 1), glm::vec2(1, 1), glm::vec2(2, 2)));
    EXPECT_FALSE(Utility::IsInside(glm::vec2(1, -1.01f), glm::vec2(1, 1), glm::vec2(2, 2)));
    EXPECT_TRUE(Utility::IsInside(5.0f, 4.0f, 1.0f));
    EXPECT_FALSE(Utility::IsInside(2.9f, 4.0f, 1.0f));
}

// Length is the place value of a field's highest digit, not a digit count: 100 reserves three
// digits, 0 to 999. Each field is multiplied by the product of Length * 10 over the fields before
// it. In the damage row the factors are 1, 1000 and 100000, so 7 + 3 * 1000 + 2 * 100000 = 203007.
TEST(UtilityMerge, PacksAndUnpacksNetworkArguments) {
    struct Case {
        std::vector<MergeValue> values;
        int32_t merged;
    };
    const Case cases[] = {
        {{}, 0},
        {{{7, 100}, {3, 10}, {2, 10}}, 203007},  // damage, shooter id, body part
        {{{999, 100}, {99, 10}, {3, 10}}, 399999},
        {{{0, 100}, {0, 10}, {9, 10}}, 900000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Utility::MergeValues(c.values), c.merged);
        // Unpacking needs the same lengths in the same order, since the merged number does not
        // record its layout.
        std::vector<int32_t> lengths;
        std::vector<int32_t> expected;
        for (const MergeValue& v : c.values) {
            lengths.push_back(v.Length);
            expected.push_back(v.Value);
        }
        EXPECT_EQ(Utility::UnmergeValues(c.merged, lengths), expected) << c.merged;
    }
}

// Packing does not check ranges, so callers must keep values below Length * 10. Here one digit is
// reserved, and 15 reads back as 15 % 10 = 5 and 15 / 10 = 1.
TEST(UtilityMerge, ValueOutsideItsRangeSpillsIntoTheNext) {
    EXPECT_EQ(Utility::MergeValues({{15, 1}, {0, 1}}), 15);
    EXPECT_EQ(Utility::UnmergeValues(15, {1, 1}), (std::vector<int32_t>{5, 1}));
}

// C++ division and remainder truncate toward zero: -203007 % 1000 is -7, then -203 % 100 is -3,
// and -2 remains.
TEST(UtilityMerge, NegativePackedValueKeepsItsSign) {
    EXPECT_EQ(Utility::UnmergeValues(-7, {100, 10}), (std::vector<int32_t>{-7, 0}));
    EXPECT_EQ(Utility::UnmergeValues(-203007, {100, 10, 10}), (std::vector<int32_t>{-7, -3, -2}));
}

TEST(UtilityMerge, OverflowWrapsAtThirtyTwoBits) {
    // 3000 * 10^6 passes INT32_MAX and wraps; so does the factor 10^6 * 10^6.
    EXPECT_EQ(Utility::MergeValues({{0, 100000}, {3000, 1}}), -1294967296);
    EXPECT_EQ(Utility::MergeValues({{0, 100000}, {0, 100000}, {1, 1}}), -727379968);
    // The maximum survives while the next field adds 0. With 1 there, the factor 10 is added, and
    // 2147483657 - 2^32 is -2147483639.
    EXPECT_EQ(Utility::MergeValues({{std::numeric_limits<int32_t>::max(), 1}, {0, 1}}),
              std::numeric_limits<int32_t>::max());
    EXPECT_EQ(Utility::MergeValues({{std::numeric_limits<int32_t>::max(), 1}, {1, 1}}), -2147483639);
}

TEST(UtilityMerge, UnpackingNeverDividesByAWrappedZeroRange) {
    // 10 * 2^30 wraps to 2^31; times 10 again wraps the running range to 0.
    EXPECT_EQ(Utility::UnmergeValues(12345, {1 << 30, 1}), (std::vector<int32_t>{12345, 0}));
    EXPECT_TRUE(Utility::UnmergeValues(12345, {}).empty());
}

// The factors are 1, 10^5 and 10^9, so the first row is 12 * 10^9 + 1 * 10^5 + 3. In decimal, the
// last five digits are the room player, the four before them the instance, and the rest the
// weapon.
TEST(UtilityMergeLong, PacksWeaponUniqueIds) {
    struct Case {
        int64_t roomPlayerId, instanceId, weaponId, expected;
    };
    const Case cases[] = {
        {3, 1, 12, 12000100003},
        {1234, 567, 21, 21056701234},
        {0, 0, 255, 255000000000},
        {9999, 999, 99, 99099909999},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Utility::MergeLongValues({{c.roomPlayerId, 10000}, {c.instanceId, 1000}, {c.weaponId, 100}}),
                  c.expected);
    }
    EXPECT_EQ(Utility::MergeLongValues({}), 0);
}

// Only the values are 64 bits wide. The factor 10^12 wraps in 32 bits to -727379968 and stays
// negative when widened.
TEST(UtilityMergeLong, FactorWrapsAtThirtyTwoBitsAndWidensWithItsSign) {
    EXPECT_EQ(Utility::MergeLongValues({{0, 100000}, {0, 100000}, {1, 1}}), -727379968);
    // A 64-bit value times a factor that still fits.
    EXPECT_EQ(Utility::MergeLongValues({{0, 10000}, {5000000000, 1}}), 500000000000000);
}

// Length is a character count here, unlike in MergeValues: {5, 3} becomes 005. Fields are padded
// but not cut, so an overlong value shifts every field after it.
TEST(UtilityMergeText, FixedWidthFields) {
    EXPECT_EQ(Utility::MergeValuesToString({{5, 3}, {12, 2}}), "00512");
    EXPECT_EQ(Utility::MergeValuesToString({}), "");
    EXPECT_EQ(Utility::MergeValuesToString({{1234, 2}, {7, 1}}), "12347");  // too long: kept whole
    EXPECT_EQ(Utility::UnmergeStringValuesToInt("00512", {3, 2}), (std::vector<int32_t>{5, 12}));
    EXPECT_EQ(Utility::UnmergeStringValuesToInt("00512", {}), std::vector<int32_t>{});
}

// In turn: the text ends before the second field, 0x5 is not a whole decimal number (std::stoi
// alone would read it as 0), the value exceeds int32_t, and a zero-width field has no digits.
TEST(UtilityMergeText, BadTextThrows) {
    EXPECT_THROW(Utility::UnmergeStringValuesToInt("005", {3, 2}), std::out_of_range);
    EXPECT_THROW(Utility::UnmergeStringValuesToInt("0x512", {3, 2}), std::invalid_argument);
    EXPECT_THROW(Utility::UnmergeStringValuesToInt("99999999999", {11}), std::out_of_range);
    EXPECT_THROW(Utility::UnmergeStringValuesToInt("12", {0, 2}), std::invalid_argument);
}

// The pair becomes two variable-length integers, whose bytes form one little-endian number written
// in base 26 with A as 0. For 1 and 2 that is 1 + 2 * 256 = 513 = 19 + 19 * 26, and letter 19 is
// T.
TEST(UtilityLetterCode, EncodesPairsAndDecodesThemBack) {
    EXPECT_EQ(Utility::Encode(0, 0), "A");
    EXPECT_EQ(Utility::Encode(1, 2), "TT");  // bytes 01 02 = 513
    const std::pair<int32_t, int32_t> cases[] = {
        {0, 0}, {1, 2}, {127, 0}, {128, 300}, {2000000, 42}, {std::numeric_limits<int32_t>::max(), 5},
    };
    for (const auto& [first, second] : cases) {
        const std::optional<std::string> code = Utility::Encode(first, second);
        // ASSERT ends the test here, because the optional is dereferenced below.
        ASSERT_TRUE(code.has_value()) << first << "," << second;
        int32_t a = -1;
        int32_t b = -1;
        EXPECT_TRUE(Utility::Decode(*code, a, b));
        EXPECT_EQ(a, first);
        EXPECT_EQ(b, second);
    }
}

// Each byte carries seven bits, so the 31-bit maximum takes five bytes and two of them ten. Paired
// with 5 it needs only six and is accepted above.
TEST(UtilityLetterCode, PairsThatNeedMoreThanEightBytesGiveNoText) {
    EXPECT_EQ(Utility::Encode(std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::max()),
              std::nullopt);
}

TEST(UtilityLetterCode, DecodingIsCaseInsensitiveAndRejectsNonLetters) {
    int32_t a = -1;
    int32_t b = -1;
    EXPECT_TRUE(Utility::Decode("tt", a, b));
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    // Failure also resets both outputs, so the 1 and 2 of the previous call cannot pass for a
    // result.
    EXPECT_FALSE(Utility::Decode("T1", a, b));
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 0);
    // -1 cannot clash with a decoded number, because Encode rejects negative values.
    EXPECT_EQ(Utility::Decode("A1"), -1);
    EXPECT_EQ(Utility::Decode("ba"), 1);
}

TEST(UtilityLetterCode, SixtyFourBitNumbers) {
    const int64_t cases[] = {0, 1, 25, 26, 513, 123456789012345, std::numeric_limits<int64_t>::max()};
    for (const int64_t value : cases) {
        EXPECT_EQ(Utility::Decode(Utility::Encode(value)), value);
    }
    EXPECT_EQ(Utility::Encode(int64_t{26}), "AB");  // least significant letter first
    // EXPECT_THROW would not check the message, hence the explicit try and catch.
    try {
        Utility::Encode(int64_t{-1});
        FAIL() << "negative value accepted";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "not implemented for negative numbers");
    }
}

// Each call advances the offset, so values can follow one another in one buffer. 300 is split
// lowest bits first: 44 with the continuation bit 0x80 is 0xAC, then 300 >> 7 is 2.
TEST(UtilityVarInt, WritesAndReadsWithOffsets) {
    std::vector<uint8_t> buffer(6, 0);
    int32_t offset = 0;
    Utility::EncodeVarInt(300, buffer, offset);
    EXPECT_EQ(offset, 2);
    EXPECT_EQ(buffer[0], 0xAC);
    EXPECT_EQ(buffer[1], 0x02);
    // It reads back as 127 below, so negative numbers do not survive the round trip.
    Utility::EncodeVarInt(-1, buffer, offset);  // one byte of the low 7 bits
    EXPECT_EQ(offset, 3);
    EXPECT_EQ(buffer[2], 0x7F);
    // 29 bits need five bytes, and only three are left after offset 3.
    EXPECT_THROW(Utility::EncodeVarInt(1 << 28, buffer, offset), std::out_of_range);

    int32_t readOffset = 0;
    EXPECT_EQ(Utility::DecodeVarInt(buffer, readOffset), 300);
    EXPECT_EQ(Utility::DecodeVarInt(buffer, readOffset), 127);
    // A run of continuation bytes stops at the end of the buffer.
    const std::vector<uint8_t> open = {0xFF, 0xFF};
    int32_t openOffset = 0;
    EXPECT_EQ(Utility::DecodeVarInt(open, openOffset), 0x3FFF);
    EXPECT_EQ(openOffset, 2);
    // The end of the buffer reads as 0, just like an encoded zero; only the offset tells them
    // apart.
    EXPECT_EQ(Utility::DecodeVarInt(open, openOffset), 0);
}

TEST(UtilityBase64, EncodesAndDecodesUtf8Text) {
    const std::pair<const char*, const char*> cases[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"},
        {"\xC3\xBC", "w7w="}, {"{\"e\":\"a/b?\"}", "eyJlIjoiYS9iPyJ9"},
    };
    for (const auto& [text, encoded] : cases) {
        EXPECT_EQ(Utility::Base64Encode(text), encoded);
        EXPECT_EQ(Utility::Base64Decode(encoded), text);
    }
    // Line breaks do not count towards the length: ten characters here, but eight of Base64, a
    // multiple of four.
    EXPECT_EQ(Utility::Base64Decode("Zm9v\r\nYmFy"), "foobar");
}

// In turn: length not a multiple of four, character outside the alphabet, data after padding,
// padding first, and too much padding.
TEST(UtilityBase64, InvalidTextThrows) {
    for (const char* bad : {"Zm9", "Zm9v!A==", "Zg=a", "=Zg=", "Z==="}) {
        EXPECT_THROW(Utility::Base64Decode(bad), std::invalid_argument) << bad;
    }
}

// These run while compiling, so a mistake breaks the build. const and references are ignored, but
// signedness and width are not.
TEST(UtilityTypes, ExactTypesOnly) {
    static_assert(Utility::IsInt16<int16_t>() && !Utility::IsInt16<int32_t>());
    static_assert(Utility::IsInt32<const int32_t&>() && !Utility::IsInt32<int64_t>() && !Utility::IsInt32<uint32_t>());
    static_assert(Utility::IsInt64<int64_t>() && !Utility::IsInt64<int32_t>());
    static_assert(Utility::IsFloat<float>() && !Utility::IsFloat<double>());
    static_assert(Utility::IsDouble<double>() && !Utility::IsDouble<float>());
    static_assert(Utility::IsString<std::string>() && !Utility::IsString<const char*>());
}

// With forward along +z, targets towards +x give positive angles and towards -x negative ones.
TEST(UtilityLookAt, SignedAngles) {
    const glm::vec3 origin(0, 0, 0);
    const glm::vec3 forward(0, 0, 1);
    struct Case {
        glm::vec3 target;
        float expected;
    };
    const Case cases[] = {
        {{0, 0, 5}, 0},      {{3, 0, 0}, 90},    {{-3, 0, 0}, -90},
        {{-2, 0, 2}, -45},   {{0, 0, -4}, 180},  {{0, 0, 0}, 0},  // behind is +180; on top of us 0
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(Utility::LookAtAngle(origin, forward, c.target), c.expected, 1e-3f)
            << c.target.x << "," << c.target.z;
    }
    // Height matters in 3D, not in the horizontal form.
    const glm::vec3 aboveRight(1, 10, 1);
    // Both vectors lose their y first, leaving (0, 1) against (1, 1) in x and z, which is 45
    // degrees.
    EXPECT_NEAR(Utility::LookAtAngleHorizontal(glm::vec3(0, 3, 0), glm::vec3(0, -1, 1), aboveRight), 45, 1e-3f);
    EXPECT_GT(Utility::LookAtAngle(origin, forward, aboveRight), 80);
    EXPECT_EQ(Utility::HorizontalVector(glm::vec3(1, 2, 3)), glm::vec3(1, 0, 3));
}

// The underscore of NULL_ does not reach the key, and a value without a name is written as its
// number.
TEST(UtilityKeys, LockLevelKeyIsModeNameThenLockLevel) {
    const std::pair<GameModeTypes, const char*> cases[] = {
        {GameModeTypes::TDM, "TDMLockLevel"},
        {GameModeTypes::FFA, "FFALockLevel"},
        {GameModeTypes::DEFUSE, "DEFUSELockLevel"},
        {GameModeTypes::AI, "AILockLevel"},
        {GameModeTypes::NULL_, "NULLLockLevel"},
        {GameModeTypes::Tournament, "TournamentLockLevel"},
        {static_cast<GameModeTypes>(42), "42LockLevel"},
    };
    for (const auto& [mode, key] : cases) {
        EXPECT_EQ(Utility::GetLockLevelKey(mode), key);
    }
}

// Whole hours are dropped, so 3661 prints 1:01. Rounding before the split turns 59.5 into 1:00
// rather than 0:60.
TEST(UtilityTime, MinutesAndSeconds) {
    const std::pair<float, const char*> cases[] = {
        {0, "0:00"},     {9, "0:09"},    {59, "0:59"},    {65, "1:05"},   {600, "10:00"},
        {3599, "59:59"}, {3600, "0:00"}, {3661, "1:01"},
        // The time is rounded half to even before it is split.
        {2.5f, "0:02"},  {3.5f, "0:04"}, {0.4f, "0:00"},  {59.5f, "1:00"}, {60.5f, "1:00"}, {61.5f, "1:02"},
    };
    for (const auto& [seconds, text] : cases) {
        EXPECT_EQ(Utility::GetMMSSTimeFormat(seconds), text) << seconds;
    }
}

// Hours are padded to two digits but neither wrap at a day nor stop at 99.
TEST(UtilityTime, HoursMinutesAndSeconds) {
    const std::pair<float, const char*> cases[] = {
        {0, "00:00:00"},        {3661, "01:01:01"},    {90061, "25:01:01"},  {359999, "99:59:59"},
        {360000, "100:00:00"},  {3599.5f, "01:00:00"}, {3598.5f, "00:59:58"},
    };
    for (const auto& [seconds, text] : cases) {
        EXPECT_EQ(Utility::GetHHMMSSTimeFormat(seconds), text) << seconds;
    }
}

// The inputs are exact in binary, so rounding plays no part: 0.75 * 60 gives the 45 minutes of
// 26.75 hours.
TEST(UtilityTime, FractionalHours) {
    const std::pair<float, const char*> cases[] = {
        {0, "00:00:00"}, {1.5f, "01:30:00"}, {0.25f, "00:15:00"}, {26.75f, "26:45:00"}, {100.5f, "100:30:00"},
    };
    for (const auto& [hours, text] : cases) {
        EXPECT_EQ(Utility::GetHHMMSSTimeFormatFromHour(hours), text) << hours;
    }
}

}  // namespace

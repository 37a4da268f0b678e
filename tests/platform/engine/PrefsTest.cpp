/*
 * Checks the store behind the saved preferences: typed values in memory, a JSON file on disk, and
 * a writer that works in the background. Save hands the content over and returns, so tests that
 * look at the file or at IsDirty call WaitForWrites first, and those that reopen the file may
 * instead let the store go out of scope. Loading either takes a file whole, sets a damaged one
 * aside, or leaves an unreadable one alone. The last two tests go through a world, where the
 * static Prefs calls reach that world's store and frames trigger the saves.
 */
#include "tests/support/TestFiles.h"
#include "tests/support/WorldFixture.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/PrefsStore.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using engine::LogCapture;
using engine::LogType;
using engine::Prefs;
using engine::PrefsStore;

using torvex::test::ReadBytes;
using torvex::test::TempFolder;
using torvex::test::FileNames;
using torvex::test::WriteBytes;

TEST(PrefsStore, MissingFileIsEmptyWithoutError) {
    TempFolder dir;
    LogCapture log;
    PrefsStore store(dir.Path() / "prefs.json");
    EXPECT_EQ(store.Count(), 0u);
    EXPECT_FALSE(store.IsDirty());
    EXPECT_EQ(log.Count(LogType::Error), 0) << log.Dump();
    EXPECT_FALSE(fs::exists(dir.Path() / "prefs.json"));
}

TEST(PrefsStore, ValuesSurviveANewStoreAfterSave) {
    TempFolder dir;
    const fs::path file = dir.Path() / "prefs.json";
    {
        PrefsStore store(file);
        store.SetInt("LaunchNumber", 42);
        // The lowest int32 value, whose magnitude does not fit into a positive int32; a parser
        // that negates afterwards would fail on it.
        store.SetInt("Negative", std::numeric_limits<int32_t>::min());
        store.SetFloat("MouseSensitivity", 0.35f);
        // The quotes need escaping in JSON, and the bytes above 0x7F must come back unchanged.
        store.SetString("LastLogin", "2024-05-01 \"quoted\" \xC3\xA7\xE4\xB8\xAD");
        store.SetString("Empty", "");
        EXPECT_TRUE(store.IsDirty());
        ASSERT_TRUE(store.Save());
        // The store counts as dirty until the write has succeeded, so the check below has to wait
        // for it.
        store.WaitForWrites();
        EXPECT_FALSE(store.IsDirty());
    }
    LogCapture log;
    PrefsStore again(file);
    EXPECT_EQ(log.Count(LogType::Error), 0) << log.Dump();
    EXPECT_EQ(again.GetInt("LaunchNumber"), 42);
    EXPECT_EQ(again.GetInt("Negative"), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(again.GetFloat("MouseSensitivity"), 0.35f);
    EXPECT_EQ(again.GetString("LastLogin"), "2024-05-01 \"quoted\" \xC3\xA7\xE4\xB8\xAD");
    EXPECT_TRUE(again.HasKey("Empty"));
    // A stored empty string is a value and not a missing key, so the default is not used.
    EXPECT_EQ(again.GetString("Empty", "default"), "");
    EXPECT_EQ(again.Count(), 5u);
    EXPECT_FALSE(again.IsDirty());
}

TEST(PrefsStore, UnsavedChangesAreNotWritten) {
    TempFolder dir;
    const fs::path file = dir.Path() / "prefs.json";
    {
        PrefsStore store(file);
        store.SetInt("a", 1);
        ASSERT_TRUE(store.Save());
        // Set after the save and not saved again, so it must not reach the file. Nothing waits for
        // the writer here: that the new store reads 1 also shows that the first store finishes its
        // pending write when it is destroyed.
        store.SetInt("a", 2);
    }
    PrefsStore again(file);
    EXPECT_EQ(again.GetInt("a"), 1);
}

TEST(PrefsStore, DefaultsForMissingKeys) {
    // Without a path the store works in memory only.
    PrefsStore store;
    EXPECT_EQ(store.GetInt("x"), 0);
    EXPECT_EQ(store.GetInt("x", 7), 7);
    EXPECT_EQ(store.GetFloat("x"), 0.0f);
    EXPECT_EQ(store.GetFloat("x", 1.5f), 1.5f);
    EXPECT_EQ(store.GetString("x"), "");
    EXPECT_EQ(store.GetString("x", "d"), "d");
    EXPECT_FALSE(store.HasKey("x"));
}

TEST(PrefsStore, SettingAnotherTypeReplacesTheValue) {
    TempFolder dir;
    const fs::path file = dir.Path() / "prefs.json";
    PrefsStore store(file);
    store.SetInt("k", 5);
    EXPECT_EQ(store.GetInt("k"), 5);
    // Reading a key as another type gives the default; the int 5 is not converted to 5.0.
    EXPECT_EQ(store.GetFloat("k", -1.0f), -1.0f);
    EXPECT_EQ(store.GetString("k", "none"), "none");

    store.SetString("k", "text");
    EXPECT_EQ(store.GetInt("k", 9), 9);
    EXPECT_EQ(store.GetString("k"), "text");

    store.SetFloat("k", 2.5f);
    EXPECT_EQ(store.GetString("k", "none"), "none");
    EXPECT_EQ(store.GetFloat("k"), 2.5f);
    // The three types share one set of keys, so setting "k" as string and then as float replaced
    // the entry each time.
    EXPECT_EQ(store.Count(), 1u);

    ASSERT_TRUE(store.Save());
    store.WaitForWrites();
    PrefsStore again(file);
    EXPECT_EQ(again.GetFloat("k"), 2.5f);
    EXPECT_EQ(again.GetInt("k", 9), 9);
    EXPECT_EQ(again.GetString("k", "none"), "none");
}

TEST(PrefsStore, FloatsRoundTripExactly) {
    TempFolder dir;
    const fs::path file = dir.Path() / "prefs.json";
    // The edges of the format: both zeros, the largest values, the smallest normal and denormal
    // ones, the infinities, and the neighbours of 1. 16777217 is 2^24 + 1, which a float cannot
    // hold, so that literal is already rounded to 16777216 here.
    std::vector<float> values = {0.1f,
                                 1.0f / 3.0f,
                                 -0.0f,
                                 0.0f,
                                 16777217.0f,
                                 3.4028235e38f,
                                 -3.4028235e38f,
                                 std::numeric_limits<float>::min(),
                                 std::numeric_limits<float>::denorm_min(),
                                 std::numeric_limits<float>::epsilon(),
                                 std::numeric_limits<float>::infinity(),
                                 -std::numeric_limits<float>::infinity(),
                                 std::nextafter(1.0f, 2.0f),
                                 std::nextafter(1.0f, 0.0f)};
    // A fixed seed, so each run tests the same values and a failure can be repeated.
    std::mt19937 bits(7);
    // Fills the 14 chosen values up to 2000 with random bit patterns, which spread over all
    // exponents. Patterns that are NaN or infinite are left out.
    while (values.size() < 2000) {
        const float f = std::bit_cast<float>(static_cast<uint32_t>(bits()));
        if (std::isfinite(f)) values.push_back(f);
    }
    {
        PrefsStore store(file);
        for (size_t i = 0; i < values.size(); ++i) store.SetFloat("f" + std::to_string(i), values[i]);
        // Kept out of the list because that is compared bit by bit, while for NaN the test asks
        // only that it is still NaN.
        store.SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
        ASSERT_TRUE(store.Save());
    }
    LogCapture log;
    PrefsStore again(file);
    EXPECT_EQ(log.Count(LogType::Error), 0) << log.Dump();
    for (size_t i = 0; i < values.size(); ++i) {
        // The unusual default makes a lost key show up as 12345 in the failure message.
        const float read = again.GetFloat("f" + std::to_string(i), 12345.0f);
        // Compares the bits, since == would take -0.0 and 0.0 for the same value.
        EXPECT_EQ(std::bit_cast<uint32_t>(read), std::bit_cast<uint32_t>(values[i]))
            << "value " << i << " = " << values[i] << " read back as " << read;
    }
    EXPECT_TRUE(std::isnan(again.GetFloat("nan")));
}

TEST(PrefsStore, DirtyOnlyWhenSomethingChanges) {
    TempFolder dir;
    const fs::path file = dir.Path() / "prefs.json";
    PrefsStore store(file);
    EXPECT_FALSE(store.IsDirty());
    // With nothing changed, Save succeeds without creating a file.
    EXPECT_TRUE(store.Save());  // nothing to write
    EXPECT_FALSE(fs::exists(file));

    // Deleting what is not there changes nothing, so it must not cause a write.
    store.DeleteKey("missing");
    store.DeleteAll();
    EXPECT_FALSE(store.IsDirty());

    store.SetInt("a", 1);
    EXPECT_TRUE(store.IsDirty());
    ASSERT_TRUE(store.Save());
    store.WaitForWrites();
    EXPECT_FALSE(store.IsDirty());

    store.SetInt("a", 1);  // the same value
    EXPECT_FALSE(store.IsDirty());
    // Equal as a number, but the type is part of what the file keeps, so this counts as a change.
    store.SetFloat("a", 1.0f);  // another type
    EXPECT_TRUE(store.IsDirty());
    ASSERT_TRUE(store.Save());
    store.SetFloat("a", -0.0f);
    store.SetFloat("a", 1.0f);
    EXPECT_TRUE(store.IsDirty());  // changed and changed back: still written on the next save
}

TEST(PrefsStore, DeleteKeyAndDeleteAllAreSaved) {
    TempFolder dir;
    const fs::path file = dir.Path() / "prefs.json";
    {
        PrefsStore store(file);
        store.SetInt("a", 1);
        store.SetInt("b", 2);
        store.SetString("c", "3");
        ASSERT_TRUE(store.Save());
        store.DeleteKey("b");
        EXPECT_TRUE(store.IsDirty());
        EXPECT_FALSE(store.HasKey("b"));
        // The write of the first save may still be under way. Whatever the timing, the file must
        // end up with the content of the last save, without "b".
        ASSERT_TRUE(store.Save());
    }
    {
        PrefsStore store(file);
        EXPECT_TRUE(store.HasKey("a"));
        EXPECT_FALSE(store.HasKey("b"));
        EXPECT_TRUE(store.HasKey("c"));
        store.DeleteAll();
        EXPECT_EQ(store.Count(), 0u);
        // An emptied store is written like any other change; otherwise "a" and "c" would be back
        // at the next load.
        ASSERT_TRUE(store.Save());
    }
    PrefsStore store(file);
    EXPECT_EQ(store.Count(), 0u);
}

TEST(PrefsStore, SaveLeavesNoTemporaryFile) {
    TempFolder dir;
    PrefsStore store(dir.Path() / "prefs.json");
    for (int i = 0; i < 5; ++i) {
        store.SetInt("i", i);
        ASSERT_TRUE(store.Save());
    }
    store.WaitForWrites();
    // The whole folder listing is compared, so a leftover file of any name fails the test.
    EXPECT_EQ(FileNames(dir.Path()), std::vector<std::string>{"prefs.json"});
}

TEST(PrefsStore, SaveCreatesTheFolder) {
    TempFolder dir;
    const fs::path file = dir.Path() / "nested" / "deeper" / "prefs.json";
    // Neither of the two folders exists yet; the save has to create both.
    PrefsStore store(file);
    store.SetInt("a", 1);
    ASSERT_TRUE(store.Save());
    store.WaitForWrites();
    EXPECT_TRUE(fs::is_regular_file(file));
}

TEST(PrefsStore, FailedSaveIsReportedAndKeepsTheChanges) {
    TempFolder dir;
    WriteBytes(dir.Path() / "blocker", "a file where a folder should be");
    // The path leads through a regular file, so its folder cannot be created. Unlike a removed
    // write permission, this also fails for a privileged user.
    PrefsStore store(dir.Path() / "blocker" / "prefs.json");
    store.SetInt("a", 1);
    LogCapture log;
    // The first save hands the write over; once it has failed, a save reports it.
    store.Save();
    store.WaitForWrites();
    EXPECT_FALSE(store.Save());
    // The failed write leaves the value in memory and the store dirty, so a later save can try
    // again.
    EXPECT_TRUE(store.IsDirty());
    EXPECT_EQ(store.GetInt("a"), 1);
    EXPECT_TRUE(log.Contains(LogType::Error, "prefs.json")) << log.Dump();
}

// One damaged file. The label becomes part of the test's name, so it must be unique and made of
// letters and digits; the bytes are a std::string because they may contain a zero byte.
struct CorruptCase {
    const char* label;
    std::string bytes;
};

// Runs the same checks on each damaged file listed below.
class PrefsStoreCorrupt : public testing::TestWithParam<CorruptCase> {};

TEST_P(PrefsStoreCorrupt, IsReportedMovedAsideUnchangedAndTheStoreStartsEmpty) {
    TempFolder dir;
    const fs::path file = dir.Path() / "prefs.json";
    const fs::path aside = dir.Path() / "prefs.json.corrupt";
    // A file is already in the place where the damaged one goes, so the move has to replace it.
    WriteBytes(aside, "an older corrupt file, replaced");
    WriteBytes(file, GetParam().bytes);

    LogCapture log;
    PrefsStore store(file);
    EXPECT_EQ(store.Count(), 0u);
    EXPECT_FALSE(store.HasKey("a"));
    EXPECT_FALSE(store.IsDirty());
    // One error for the whole incident, and it names both the original path and the place the file
    // was moved to.
    EXPECT_EQ(log.Count(LogType::Error), 1) << log.Dump();
    EXPECT_TRUE(log.Contains(LogType::Error, file.string())) << log.Dump();
    EXPECT_TRUE(log.Contains(LogType::Error, aside.string())) << log.Dump();

    EXPECT_FALSE(fs::exists(file));
    ASSERT_TRUE(fs::exists(aside));
    // The bytes are kept exactly as found, so a user's data can still be recovered by hand.
    EXPECT_EQ(ReadBytes(aside), GetParam().bytes);

    // The store works on, and its next save does not disturb the kept bytes.
    store.SetInt("fresh", 1);
    ASSERT_TRUE(store.Save());
    store.WaitForWrites();
    EXPECT_EQ(ReadBytes(aside), GetParam().bytes);
    PrefsStore again(file);
    EXPECT_EQ(again.GetInt("fresh"), 1);
}

// Each case breaks one rule of the format, from bytes that are no JSON to a single value of the
// wrong type. "Binary" passes its length of 4 because the text starts with a zero byte and would
// otherwise come out empty. 2147483648 is one more than the largest int32, and 1e300 is far above
// the largest float, about 3.4e38. Several cases hold a valid "a" as well, and the test expects it
// to be absent: a file is not loaded in part.
INSTANTIATE_TEST_SUITE_P(
    Files, PrefsStoreCorrupt,
    testing::Values(CorruptCase{"CutShort", R"({"version": 1, "int": {"a": 1, "b": 2}, "float": {"c")"},
                    CorruptCase{"Empty", ""},
                    CorruptCase{"NotJson", "LaunchNumber=3\n"},
                    CorruptCase{"Binary", std::string("\0\x01\xff\xfe", 4)},
                    CorruptCase{"TopLevelArray", "[1, 2, 3]"},
                    CorruptCase{"NoVersion", R"({"int": {"a": 1}})"},
                    CorruptCase{"WrongVersion", R"({"version": 2, "int": {"a": 1}})"},
                    CorruptCase{"IntIsString", R"({"version": 1, "int": {"a": "1"}})"},
                    CorruptCase{"IntIsFraction", R"({"version": 1, "int": {"a": 1.5}})"},
                    CorruptCase{"IntOutOfRange", R"({"version": 1, "int": {"a": 2147483648}})"},
                    CorruptCase{"FloatIsBool", R"({"version": 1, "float": {"a": true}})"},
                    CorruptCase{"FloatOutOfRange", R"({"version": 1, "float": {"a": 1e300}})"},
                    CorruptCase{"StringIsNumber", R"({"version": 1, "string": {"a": 3}})"},
                    CorruptCase{"SectionIsArray", R"({"version": 1, "string": ["a"]})"},
                    CorruptCase{"KeyUnderTwoTypes", R"({"version": 1, "int": {"a": 1}, "string": {"a": "x"}})"},
                    CorruptCase{"UnknownMember", R"({"version": 1, "ints": {"a": 1}})"}),
    [](const testing::TestParamInfo<CorruptCase>& param) { return std::string(param.param.label); });

TEST(PrefsStore, AFileThatCannotBeReadIsNeverOverwritten) {
    TempFolder dir;
    const fs::path file = dir.Path() / "prefs.json";
    // The folder is not empty, so it cannot be removed by accident as an empty one could.
    fs::create_directories(file / "inside");  // a folder in the file's place cannot be read
    LogCapture log;
    PrefsStore store(file);
    EXPECT_EQ(store.Count(), 0u);
    EXPECT_TRUE(log.Contains(LogType::Error, file.string())) << log.Dump();
    store.SetInt("a", 1);
    // The store could not learn what is in that place, so it refuses to save at all. Unlike a
    // damaged file, nothing is moved aside.
    EXPECT_FALSE(store.Save());
    EXPECT_TRUE(fs::is_directory(file / "inside"));
}

TEST(PrefsStore, WellFormedFileWithEmptySectionsLoads) {
    TempFolder dir;
    const fs::path file = dir.Path() / "prefs.json";
    // The "string" section is absent, which is allowed. A float may be written as a whole number,
    // and infinity is written as a string because JSON has no number for it.
    WriteBytes(file, R"({"version": 1, "int": {"a": -5}, "float": {"b": 2, "c": "Infinity"}})");
    LogCapture log;
    PrefsStore store(file);
    EXPECT_EQ(log.Count(LogType::Error), 0) << log.Dump();
    EXPECT_EQ(store.GetInt("a"), -5);
    EXPECT_EQ(store.GetFloat("b"), 2.0f);
    EXPECT_EQ(store.GetFloat("c"), std::numeric_limits<float>::infinity());
}

WORLD_TEST(Prefs, UsesTheStoreOfTheWorld) {
    // Held by reference, so the checks see what the static calls change in the world's own store.
    PrefsStore& store = World().GetPrefs();
    Prefs::SetInt("i", 3);
    Prefs::SetFloat("f", 0.5f);
    Prefs::SetString("s", "x");
    EXPECT_EQ(store.GetInt("i"), 3);
    EXPECT_EQ(Prefs::GetFloat("f"), 0.5f);
    EXPECT_EQ(Prefs::GetString("s"), "x");
    EXPECT_TRUE(Prefs::HasKey("i"));
    Prefs::DeleteKey("i");
    EXPECT_FALSE(store.HasKey("i"));
    EXPECT_TRUE(Prefs::Save());
    // Save only hands the write over, so the file is sure to exist only after this.
    store.WaitForWrites();
    EXPECT_TRUE(fs::exists(DataDir() / World().Config().prefsFileName));
    Prefs::DeleteAll();
    EXPECT_EQ(store.Count(), 0u);
    EXPECT_EQ(&Prefs::Store(), &store);
}

// prefs.json is a folder: every end-of-frame save fails the same way until the folder goes. Each
// frame waits for the writer, so every result is in before the next frame, as on a quick disk.
WORLD_TEST(Prefs, AFailingSaveIsLoggedOnceAndRetriedWithBackOff) {
    const auto stepSecondsAwaitingWrites = [this](float seconds) {
        // The small margin keeps rounding in the summed frame times from adding one frame too
        // many.
        const double end = World().GetTime().unscaledTimeExact + seconds - 1e-6;
        while (World().GetTime().unscaledTimeExact < end) {
            StepFrames(1);
            World().GetPrefs().WaitForWrites();
        }
    };
    const fs::path file = DataDir() / World().Config().prefsFileName;
    // Placed after the world has started, so the trouble begins with the saves. With content in
    // it, the folder cannot simply be replaced by the file.
    fs::create_directories(file / "in-the-way");
    Prefs::SetInt("LaunchNumber", 1);
    stepSecondsAwaitingWrites(20.0f);
    // Six saves have failed by now, but only the first one is logged.
    EXPECT_EQ(Logs().CountContaining("Saved preferences not written"), 1) << Logs().Dump();
    EXPECT_TRUE(World().GetPrefs().IsDirty());

    fs::remove_all(file);
    // Failed at 0, 0.5, 1.5, 3.5, 7.5 and 15.5 s: the next try is due 16 s after the last.
    stepSecondsAwaitingWrites(5.0f);
    // At 25 s the way has been clear for 5 s, yet nothing is written: the store is dirty, but the
    // next try is due only at 15.5 + 16 = 31.5 s.
    EXPECT_FALSE(fs::exists(file));
    // Brings the time to 32 s, just past that try.
    stepSecondsAwaitingWrites(7.0f);
    ASSERT_TRUE(fs::is_regular_file(file));
    EXPECT_FALSE(World().GetPrefs().IsDirty());
    EXPECT_EQ(Logs().CountContaining("Saved preferences written again"), 1);
    // Still the one message from the start, so the whole outage left two lines: one when it began
    // and one when it ended.
    EXPECT_EQ(Logs().CountContaining("Saved preferences not written"), 1);
}

/*
 * Drives the remote config service through the static Services accessors, inside a world that the
 * test steps frame by frame. Data takes one path: a test writes remote_config.json into the
 * world's data folder, sets defaults, starts a fetch and steps frames until the callback runs.
 * Activate then moves the fetched values to where the getters read them, and a key that was not
 * fetched falls back to its default. LocalRemoteConfig gives access to the in-process
 * implementation for choosing outcomes and looking at stored values. Setting the service to
 * nullptr between cases discards defaults, status and fetched values.
 */
#include "platform/services/InProcessRemoteConfig.h"
#include "platform/services/Services.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <fstream>
#include <memory>
#include <thread>

using platform::services::ConfigValue;
using platform::services::FetchFailureReason;
using platform::services::FetchOutcome;
using platform::services::FetchStatus;
using platform::services::InProcessRemoteConfig;
using platform::services::Services;

namespace {

// The stream is a temporary, so it is flushed and closed when the statement ends, and a fetch
// started on the next line finds the complete text. Binary mode keeps the bytes as given.
void WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// The default of 1 for ai_difficulty differs from the 3, 4 and 5 that the tests put in the data
// file, so one read tells which source was served. Spelling out int64_t and std::string fixes the
// type held by those values.
void SetGameDefaults() {
    Services::RemoteConfig().SetDefaults({
        {"churn_predicted", false},
        {"ai_difficulty", int64_t{1}},
        {"ai_match_time", int64_t{120}},
        {"ai_damage_enemy_target_kda", std::string("5,4,3,2,2")},
        {"ratio", 0.25},
    });
}

}  // namespace

WORLD_TEST(RemoteConfig, ReadsFallBackToDefaultsThenToZero) {
    auto& config = Services::RemoteConfig();
    config.SetDefaults({{"flag", true}, {"count", int64_t{3}}, {"count", int64_t{4}}, {"name", std::string("x")}});
    EXPECT_TRUE(config.GetBoolean("flag"));
    EXPECT_EQ(config.GetLong("count"), 4) << "a repeated key keeps its later value";
    EXPECT_EQ(config.GetString("name"), "x");
    // An unknown key is not an error: each getter returns the zero of its own type, which is
    // false, 0, 0.0 or the empty string.
    EXPECT_FALSE(config.GetBoolean("missing"));
    EXPECT_EQ(config.GetLong("missing"), 0);
    EXPECT_EQ(config.GetDouble("missing"), 0.0);
    EXPECT_EQ(config.GetString("missing"), "");
    const auto& defaults = Services::LocalRemoteConfig().Defaults();
    // Four entries went in and three remain, because the two for count merged into one with the
    // value 4. It sits in second place, between flag and name.
    ASSERT_EQ(defaults.size(), 3u);
    EXPECT_EQ(defaults[1], (std::pair<std::string, ConfigValue>{"count", int64_t{4}}));

    config.SetDefaults({{"other", false}});  // replaces all earlier defaults
    EXPECT_FALSE(config.GetBoolean("flag"));
    // Setting defaults does not touch the fetch state, so a service that has not fetched still
    // reports Pending with no failure reason.
    EXPECT_EQ(config.LastFetchStatus(), FetchStatus::Pending);
    EXPECT_EQ(config.LastFetchFailureReason(), FetchFailureReason::None);
}

WORLD_TEST(RemoteConfig, FetchedValuesFromTheDataFileApplyOnlyAfterActivate) {
    // Three of these keys override a default, extra has no default at all, and ai_match_time is
    // left out so that its default of 120 must survive activation.
    WriteFile(DataDir() / "remote_config.json",
              R"({"churn_predicted": true, "ai_difficulty": 3, "ai_damage_enemy_target_kda": "9,9", "extra": 1.5})");
    SetGameDefaults();
    auto& config = Services::RemoteConfig();
    int answers = 0;
    int answerFrame = -1;
    std::thread::id answerThread;
    config.Fetch([&] {
        ++answers;
        // The frame and thread are taken inside the callback, so they describe the moment of the
        // answer and not of the Fetch call.
        answerFrame = World().GetTime().frameCount;
        answerThread = std::this_thread::get_id();
        EXPECT_EQ(Services::RemoteConfig().LastFetchStatus(), FetchStatus::Success) << "status set before the answer";
    });
    EXPECT_EQ(answers, 0) << "never inside the call";
    EXPECT_EQ(config.LastFetchStatus(), FetchStatus::Pending);

    // More frames are stepped than the answer needs. It arrives in frame 1, and a count that is
    // still 1 after the third frame shows that the callback is not repeated.
    StepFrames(3);
    ASSERT_EQ(answers, 1);
    EXPECT_EQ(answerFrame, 1);
    EXPECT_EQ(answerThread, std::this_thread::get_id());
    // A successful fetch only stores the new values. Getters keep serving defaults until Activate,
    // so settings do not change under a caller merely because an answer arrived.
    EXPECT_FALSE(config.GetBoolean("churn_predicted")) << "not before activation";

    EXPECT_TRUE(config.Activate());
    EXPECT_TRUE(config.GetBoolean("churn_predicted"));
    EXPECT_EQ(config.GetLong("ai_difficulty"), 3);
    EXPECT_EQ(config.GetString("ai_damage_enemy_target_kda"), "9,9");
    EXPECT_EQ(config.GetDouble("extra"), 1.5);
    EXPECT_EQ(config.GetLong("ai_match_time"), 120) << "a key the file lacks keeps its default";
    // Activate returns whether it put newly fetched values into use, so a second call without
    // another fetch returns false.
    EXPECT_FALSE(config.Activate()) << "nothing new to activate";
}

WORLD_TEST(RemoteConfig, FetchOutcomesSetTheStatusAndReason) {
    // The first two fields are the input for SetFetchOutcome, and the other three are what the
    // caller must then see.
    struct Case {
        FetchOutcome outcome;
        FetchFailureReason reason;
        int answers;
        FetchStatus status;
        FetchFailureReason reportedReason;
    };
    // Only the Failure row passes its reason through. The other rows are given Error and must
    // still report None. Pending and Never end in the same status, but Pending runs the callback
    // once and Never does not run it.
    const Case cases[] = {
        {FetchOutcome::Failure, FetchFailureReason::Throttled, 1, FetchStatus::Failure, FetchFailureReason::Throttled},
        {FetchOutcome::Pending, FetchFailureReason::Error, 1, FetchStatus::Pending, FetchFailureReason::None},
        {FetchOutcome::Never, FetchFailureReason::Error, 0, FetchStatus::Pending, FetchFailureReason::None},
        {FetchOutcome::Success, FetchFailureReason::Error, 1, FetchStatus::Success, FetchFailureReason::None},
    };
    // The file is valid in every case, so only the configured outcome decides whether its value of
    // 5 can be activated.
    WriteFile(DataDir() / "remote_config.json", R"({"ai_difficulty": 5})");
    for (const Case& c : cases) {
        Services::SetRemoteConfig(nullptr);  // a fresh service for each case
        // The defaults went with the replaced service and must be set again, otherwise
        // ai_difficulty would read as 0 instead of 1 in the cases that activate nothing.
        SetGameDefaults();
        Services::LocalRemoteConfig().SetFetchOutcome(c.outcome, c.reason);
        int answers = 0;
        Services::RemoteConfig().Fetch([&] { ++answers; });
        // Five frames leave room for a late answer, which gives the expected count of 0 for Never
        // some meaning.
        StepFrames(5);
        EXPECT_EQ(answers, c.answers) << static_cast<int>(c.outcome);
        EXPECT_EQ(Services::RemoteConfig().LastFetchStatus(), c.status) << static_cast<int>(c.outcome);
        EXPECT_EQ(Services::RemoteConfig().LastFetchFailureReason(), c.reportedReason);
        const bool activated = Services::RemoteConfig().Activate();
        EXPECT_EQ(activated, c.outcome == FetchOutcome::Success);
        EXPECT_EQ(Services::RemoteConfig().GetLong("ai_difficulty"), activated ? 5 : 1);
    }
}

WORLD_TEST(RemoteConfig, AMalformedFileIsLoggedAndServesNothing) {
    // The first and third texts do not parse. The second and fourth are valid JSON, but their root
    // is an array or a string instead of an object, and they are refused in the same way.
    const char* files[] = {"not json", "[1, 2]", R"({"ai_difficulty": )", "\"text\""};
    for (const char* text : files) {
        Services::SetRemoteConfig(nullptr);
        WriteFile(DataDir() / "remote_config.json", text);
        // Cleared before the fetch, so an error logged for the previous text cannot satisfy the
        // check at the end of this round.
        Logs().Clear();
        SetGameDefaults();
        int answers = 0;
        Services::RemoteConfig().Fetch([&] { ++answers; });
        StepFrames(2);
        EXPECT_EQ(answers, 1) << text;
        // A bad file does not count as a failed fetch: the status is Success and the callback
        // runs. A caller notices only that the defaults stay in force, and the details are in the
        // log.
        EXPECT_EQ(Services::RemoteConfig().LastFetchStatus(), FetchStatus::Success) << text;
        Services::RemoteConfig().Activate();
        EXPECT_EQ(Services::RemoteConfig().GetLong("ai_difficulty"), 1) << text;
        EXPECT_TRUE(Logs().Contains(engine::LogType::Error, "remote_config.json")) << text;
    }
}

WORLD_TEST(RemoteConfig, EntriesOfOtherKindsAreDroppedAndTheRestServed) {
    // Null, arrays and objects have no matching value type. The number under d is 2^64 - 1, which
    // is above the int64_t maximum of 2^63 - 1. Each of these is dropped alone, and ai_difficulty
    // still arrives.
    WriteFile(DataDir() / "remote_config.json",
              R"({"a": null, "b": [1], "c": {"x": 1}, "d": 18446744073709551615, "ai_difficulty": 4})");
    SetGameDefaults();
    // The callback may be empty when the caller does not need to know about the answer.
    Services::RemoteConfig().Fetch({});
    StepFrames(2);
    ASSERT_TRUE(Services::RemoteConfig().Activate());
    EXPECT_EQ(Services::RemoteConfig().GetLong("ai_difficulty"), 4);
    for (const char* key : {"a", "b", "c", "d"}) {
        EXPECT_FALSE(Services::LocalRemoteConfig().ActiveValue(key)) << key;
        // The quotes are part of the searched text, so a one-letter key cannot match a letter
        // elsewhere in the message.
        EXPECT_TRUE(Logs().Contains(engine::LogType::Error, std::string("'") + key + "'")) << key;
    }
}

WORLD_TEST(RemoteConfig, ValuesConvertOnlyWhereExact) {
    WriteFile(DataDir() / "remote_config.json", R"({
        "whole_double": 2.0, "half": 2.5, "one": 1, "seven": 7, "text_true": "true", "text_num": "42",
        "text_bad": "abc", "flag": true, "huge": 1e300, "text_float": "0.5"})");
    // These defaults would be valid answers for the two reads below that must throw. They show
    // that a fetched value which cannot be converted hides the default instead of falling back to
    // it.
    Services::RemoteConfig().SetDefaults({{"half", int64_t{9}}, {"text_bad", true}});
    Services::RemoteConfig().Fetch({});
    StepFrames(2);
    Services::RemoteConfig().Activate();
    auto& c = Services::RemoteConfig();
    Logs().Clear();

    // 2.0 has no fractional part, so it reads as the integer 2, and its text form is "2" without a
    // decimal point.
    EXPECT_EQ(c.GetLong("whole_double"), 2);
    EXPECT_EQ(c.GetString("whole_double"), "2");
    EXPECT_EQ(c.GetDouble("seven"), 7.0);
    EXPECT_EQ(c.GetString("seven"), "7");
    EXPECT_TRUE(c.GetBoolean("one"));
    EXPECT_TRUE(c.GetBoolean("text_true"));
    EXPECT_EQ(c.GetLong("text_num"), 42);
    EXPECT_EQ(c.GetDouble("text_float"), 0.5);
    EXPECT_EQ(c.GetString("flag"), "true");
    EXPECT_EQ(c.GetLong("flag"), 1);
    EXPECT_EQ(Logs().Count(engine::LogType::Error), 0);

    // Not exact: the read fails, naming the key, so a caller stops there; the service logs nothing.
    for (const auto& [key, read] : std::vector<std::pair<std::string, std::function<void()>>>{
             {"half", [&] { c.GetLong("half"); }},
             {"text_bad", [&] { c.GetBoolean("text_bad"); }},
             {"seven", [&] { c.GetBoolean("seven"); }},
             {"huge", [&] { c.GetLong("huge"); }}}) {
        // None of these has an exact result: 2.5 is not whole, "abc" is not a boolean, 7 is
        // neither 0 nor 1, and 1e300 is far outside the int64_t range. Catching by hand allows the
        // message to be checked for the key.
        try {
            read();
            ADD_FAILURE() << key << " read without an error";
        } catch (const platform::services::RemoteConfigReadError& e) {
            EXPECT_NE(std::string(e.what()).find("'" + key + "'"), std::string::npos) << e.what();
        }
    }
    EXPECT_EQ(Logs().Count(engine::LogType::Error), 0);
}

WORLD_TEST(RemoteConfig, AReplacedServiceNeverAnswers) {
    int answers = 0;
    Services::RemoteConfig().Fetch([&] { ++answers; });
    // The swap comes before any frame is stepped, while the answer is still pending. Dropping the
    // service must drop that callback too, since the objects it refers to may be gone by then.
    Services::SetRemoteConfig(std::make_unique<InProcessRemoteConfig>());
    StepFrames(3);
    EXPECT_EQ(answers, 0);
}

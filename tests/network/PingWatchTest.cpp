// The ping watch of an online match driven by the round trips the room server measures: when the
// warning, its end and the disconnection request come, what the match screen's icon shows, and
// where the watch stays off.
#include <algorithm>
#include <functional>
#include <limits>
#include <optional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <gtest/gtest.h>

#include "core/GameSettings.h"
#include "core/events/EventPingDisconnectRequest.h"
#include "core/events/EventPingStartWarn.h"
#include "core/events/EventPingStopWarn.h"
#include "match/GameModeSettings.h"
#include "network/GameNetworkManager.h"
#include "network/PingChecker.h"
#include "network/PingCheckerSettings.h"
#include "network/PingIndicator.h"
#include "platform/engine/World.h"
#include "tests/support/BusRecorder.h"
#include "tests/support/MatchSession.h"

namespace {

using torvex::test::BusRecorder;
using torvex::test::MatchSession;

// The limit itself already counts as bad: 200 is a bad sample and kLimit - 1 = 199 a good one.
constexpr int32_t kLimit = 200;
constexpr float kDisconnectIn = 2.5f;

using MakeSettings = std::function<std::shared_ptr<PingCheckerSettings>()>;

// The authored settings with the test's limit, ring, warned checks and delay, made in the client's world.
MakeSettings Tuning(int32_t ringSize, int32_t warnFor) {
    // Returns a function and not the settings, because the loading has to happen inside the
    // client's world. PingRoom calls it there.
    return [ringSize, warnFor] {
        // Works on a copy, so the overrides below do not reach the loaded settings, which a test
        // may load again to compare with.
        auto settings = std::make_shared<PingCheckerSettings>(*PingCheckerSettings::Load());
        settings->_pingLimit = kLimit;
        settings->_checkInterval = 4;  // longer than the server's probe interval, so each sample is a fresh figure
        settings->_collectPingCount = ringSize;
        settings->_warnFor = warnFor;
        settings->_disconnectIn = kDisconnectIn;
        return settings;
    };
}

// Neither this nor Icon checks for null. Call them only inside match.Run, once the client's scene
// has been built.
PingChecker& Watch() { return *engine::World::Get().FindObjectOfType<PingChecker>(); }
PingIndicator& Icon() { return *engine::World::Get().FindObjectOfType<PingIndicator>(); }

torvex::test::MatchSessionOptions FramesTimed() {
    torvex::test::MatchSessionOptions options;
    options.networkTimeFollowsFrames = true;
    return options;
}

// One client alone in an online room, its match scene built and its watch tuned before it starts.
class PingRoom {
public:
    // prepare runs on the client before the scene's first frame.
    explicit PingRoom(const MakeSettings& settings, const std::function<void()>& prepare = {})
        : match(1, FramesTimed()) {
        // The order matters. The watch exists only after BuildScene, and it must have its settings
        // before the handshake and the first frames start it. The recorders are also in place by
        // then, so no message is missed.
        match.EnterRoom(0);
        match.BuildScene(0);
        match.Run(0, [&](engine::World&) {
            Watch()._settings = settings();
            if (prepare) prepare();
            m_messages = std::make_unique<Messages>();
        });
        match.StartHandshake(0);
        match.StepFrames(2);
    }
    // The recorders were made in the client's world and are released there too. Left to the
    // member's own destruction, this would happen outside match.Run.
    ~PingRoom() {
        match.Run(0, [&](engine::World&) { m_messages.reset(); });
    }

    // The server measures the client at that round trip; steps until the watch's next check took it.
    void Sample(int32_t ms) {
        // First waits until the client knows the new figure, then counts checks from that moment,
        // so the next check reads it. When the same figure is sampled twice the first wait ends at
        // once and only the check is awaited. 300 frames are 5 s at 60 frames a second, enough for
        // the 4 s check interval.
        match.Server().SetRoundTripOverride(match.Clients().Rooms().ConnectionOf(0), ms);
        ASSERT_TRUE(match.StepUntil([&] { return match.On(0, [](GameNetworkManager& s) { return s.Ping(); }) == ms; }, 300));
        const int32_t before = Checks();
        ASSERT_TRUE(match.StepUntil([&] { return Checks() > before; }, 300)) << "no check came";
    }
    int32_t Checks() {
        int32_t checks = 0;
        match.Run(0, [&](engine::World&) { checks = Watch().ChecksMade(); });
        return checks;
    }
    // What the bus carried since the last read, oldest first.
    std::vector<std::string> Said() {
        // Reading also empties the list, so each call gives only what came after the one before.
        std::vector<std::string> said;
        match.Run(0, [&](engine::World&) { said = m_messages->Take(); });
        return said;
    }
    // Copies the result out of the client's world, so T must be default-constructible and
    // assignable. Callers name T themselves because it cannot be deduced from a lambda.
    template <class T>
    T On(const std::function<T()>& fn) {
        T value{};
        match.Run(0, [&](engine::World&) { value = fn(); });
        return value;
    }

    MatchSession match;

private:
    // All three recorders write to one list, which keeps the order between different kinds of
    // message. The handlers capture this, so the object must stay where it was made; the
    // unique_ptr sees to that. said is declared first and so outlives the recorders.
    struct Messages {
        std::vector<std::string> said;
        BusRecorder<EventPingStartWarn, int> start{[this](const EventPingStartWarn&) { return Note("warn"); }};
        BusRecorder<EventPingStopWarn, int> stop{[this](const EventPingStopWarn&) { return Note("stop"); }};
        BusRecorder<EventPingDisconnectRequest, int> disconnect{
            [this](const EventPingDisconnectRequest& m) { return Note("disconnect in " + std::to_string(m.DisconnectIn())); }};
        // The returned 0 only satisfies the recorders' int result type; the text in said is what
        // the tests read.
        int Note(const std::string& what) {
            said.push_back(what);
            return 0;
        }
        std::vector<std::string> Take() { return std::exchange(said, {}); }
    };
    std::unique_ptr<Messages> m_messages;
};

// Built with the same std::to_string call as in the recorder, so the texts match exactly:
// "disconnect in 2.500000".
const std::string kDisconnect = "disconnect in " + std::to_string(kDisconnectIn);

struct Case {
    const char* name;
    int32_t ringSize;
    int32_t warnFor;
    // Each sample with what the check that took it said.
    std::vector<std::pair<int32_t, std::vector<std::string>>> samples;
};

TEST(PingWatch, WarnsAfterAFullRingOfBadSamplesEndsAtAGoodOneAndAsksForTheDisconnectionAfterWarnForChecks) {
    const std::vector<std::string> none;
    const std::vector<std::string> warn = {"warn"};
    const std::vector<std::string> stop = {"stop"};
    // In the first case the ring of 3 is full of bad samples at the third, and the request follows
    // at 3 + 2 = 5. In the last case sample 4 says nothing, since the request would need a fifth
    // bad sample in a row. The good sample 5 ends the warning, and samples 7 and 8 must fill the
    // ring of 2 again before the second warning.
    const std::vector<Case> cases = {
        {"the ring's N-th bad sample warns, the (N + WarnFor)-th asks for the disconnection", 3, 2,
         {{250, none}, {250, none}, {250, warn}, {250, none}, {250, {kDisconnect}}}},
        {"a sample equal to the limit is bad; WarnFor 0 asks right after the warning", 2, 0,
         {{kLimit, none}, {kLimit, {"warn", kDisconnect}}}},
        {"a good sample ends the warning once and starts the count again; good samples while idle say nothing", 2, 3,
         {{kLimit - 1, none}, {250, none}, {250, warn}, {250, none}, {kLimit - 1, stop}, {kLimit - 1, none}, {250, none},
          {250, warn}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PingRoom room(Tuning(c.ringSize, c.warnFor));
        // Drops whatever was said during the setup, so that the first sample is judged alone.
        room.Said();
        for (size_t i = 0; i < c.samples.size(); ++i) {
            room.Sample(c.samples[i].first);
            EXPECT_EQ(room.Said(), c.samples[i].second) << "sample " << i + 1;
        }
        // Takes the last message of the last sample, so every case has to end with a sample that
        // says something; back() on an empty list is undefined.
        const bool asked = c.samples.back().second.back() == kDisconnect;
        EXPECT_EQ(room.On<bool>([] { return Watch().IsChecking(); }), !asked) << "sampling ends with the request";
    }
}

TEST(PingWatch, TheIconBlinksWhileWarnedHidesAtTheEndAndKeepsTheDisconnectColour) {
    // With a ring of 1 and one warned check, the first bad sample warns and the next one asks for
    // the disconnection.
    PingRoom room(Tuning(1, 1));
    // Tuning leaves the colours, the faint end and the blink time as authored, so the authored
    // values are the ones to expect on the icon.
    const PingCheckerSettings authored = room.On<PingCheckerSettings>([] { return *PingCheckerSettings::Load(); });
    const auto shown = [&] { return room.On<bool>([] { return Icon().IconShown(); }); };
    const auto colour = [&] { return room.On<glm::vec4>([] { return Icon().IconColor(); }); };
    EXPECT_FALSE(shown());

    room.Sample(250);
    ASSERT_TRUE(shown());
    // The blink runs from the warning colour to its faint end and starts again from the warning colour.
    float faintest = 1.0f;
    float brightest = 0.0f;
    // Three blink times in frames: a blink time of 0.5 s gives about 90. The loop must end before
    // the next check, 4 s after the last, because the client is still measured at 250 and another
    // bad sample would already bring the request.
    const int frames = static_cast<int>(authored.BlinkTime() * 3.0f / (1.0f / 60.0f));
    for (int i = 0; i < frames; ++i) {
        room.match.StepFrames(1);
        const glm::vec4 now = colour();
        // Only red, green and blue are held to the warning colour; alpha is what the blink moves.
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(now[k], authored.WarningColor()[k], 1e-5f);
        faintest = std::min(faintest, now.a);
        brightest = std::max(brightest, now.a);
    }
    // The alpha is seen only once a frame and may step past its exact ends, hence the wide
    // tolerance.
    EXPECT_NEAR(faintest, authored.MinAlpha(), 0.05f);
    EXPECT_NEAR(brightest, authored.WarningColor().a, 0.05f);

    room.Sample(100);
    EXPECT_FALSE(shown());
    room.Sample(250);
    room.Sample(250);
    // Nothing has read the messages since the room was made, so this list covers the whole test.
    ASSERT_EQ(room.Said(), (std::vector<std::string>{"warn", "stop", "warn", kDisconnect}));
    EXPECT_TRUE(shown());
    EXPECT_EQ(colour(), authored.DisconnectColor());
    // A blink still running would have moved the alpha within this second, and the exact
    // comparison below would fail.
    room.match.StepSeconds(1.0f);
    EXPECT_TRUE(shown());
    EXPECT_EQ(colour(), authored.DisconnectColor()) << "no blink is left running";
}

TEST(PingWatch, WithoutSettingsTheWatchLogsAndStaysIdle) {
    // The watch gets a null settings pointer in place of tuned ones, before its first frame.
    PingRoom room([] { return nullptr; });
    room.match.StepSeconds(10.0f);
    EXPECT_TRUE(room.match.Logs(0).Contains(engine::LogType::Error, "No Ping Checker Settings is assigned!"));
    EXPECT_FALSE(room.On<bool>([] { return Watch().IsChecking(); }));
}

TEST(PingWatch, NothingRunsInTheTrainingLevelOrABotMatch) {
    // Both switches are thrown through prepare, in the client's world and before the handshake, so
    // the watch finds them set when it starts.
    const std::vector<std::pair<const char*, std::function<void()>>> offs = {
        {"bot match", [] { GameSettings::IsAIMode() = true; }},
        {"training level", [] { Settings<GameModeSettings>::Instance()._selectedGameMode = GameModeTypes::TUTORIAL; }},
    };
    for (const auto& [name, off] : offs) {
        SCOPED_TRACE(name);
        // The most eager tuning: a single bad sample would warn and ask for the disconnection at
        // the same check, so silence here means that no check ran.
        PingRoom room(Tuning(1, 0), off);
        // Sample cannot be used here, since it waits for a check and fails when none comes. The 12
        // s below would hold about three checks at the 4 s interval.
        room.match.Server().SetRoundTripOverride(room.match.Clients().Rooms().ConnectionOf(0), 900);
        room.match.StepSeconds(12.0f);
        EXPECT_FALSE(room.On<bool>([] { return Watch().IsChecking(); }));
        EXPECT_EQ(room.Checks(), 0);
        EXPECT_TRUE(room.Said().empty());
    }
}

}  // namespace

namespace {

// An authored value out of range is refused, naming its field.
TEST(PingWatchSettings, AValueOutOfRangeIsRefusedNamingItsField) {
    // This set must pass first, so that each refusal below comes from the one field changed. It
    // also shows that a _warnFor of 0 is allowed.
    PingCheckerSettings good;
    good._pingLimit = 250;
    good._checkInterval = 2;
    good._collectPingCount = 5;
    good._warnFor = 0;
    good._minAlpha = 0.2f;
    good._blinkTime = 0.5f;
    ASSERT_EQ(good.CheckValues(), std::nullopt);
    // NaN compares false with every number, so a plain test such as value < 0 would let it
    // through.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<std::pair<const char*, std::function<void(PingCheckerSettings&)>>> bad = {
        {"_pingLimit", [](PingCheckerSettings& s) { s._pingLimit = 0; }},
        {"_checkInterval", [](PingCheckerSettings& s) { s._checkInterval = 0; }},
        {"_collectPingCount", [](PingCheckerSettings& s) { s._collectPingCount = 0; }},
        {"_collectPingCount", [](PingCheckerSettings& s) { s._collectPingCount = PingCheckerSettings::kMaxCollectPingCount + 1; }},
        {"_warnFor", [](PingCheckerSettings& s) { s._warnFor = -1; }},
        {"_disconnectIn", [nan](PingCheckerSettings& s) { s._disconnectIn = nan; }},
        {"_minAlpha", [](PingCheckerSettings& s) { s._minAlpha = 1.5f; }},
        {"_warningColor", [nan](PingCheckerSettings& s) { s._warningColor.g = nan; }},
        {"_blinkTime", [](PingCheckerSettings& s) { s._blinkTime = -1.0f; }},
        {"_disconnectColor", [nan](PingCheckerSettings& s) { s._disconnectColor.a = nan; }},
    };
    for (const auto& [field, breakIt] : bad) {
        // A fresh copy for each entry keeps one broken field from carrying over into the next.
        PingCheckerSettings settings = good;
        breakIt(settings);
        const std::optional<std::string> problem = settings.CheckValues();
        ASSERT_TRUE(problem.has_value()) << field;
        // Searching backwards from position 0 can match only at the start, so the message has to
        // begin with the field's name.
        EXPECT_EQ(problem->rfind(field, 0), 0u) << *problem;
    }
}

}  // namespace

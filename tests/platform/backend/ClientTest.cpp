/*
 * Tests the client the game uses to talk to the local backend: a call returns at once, the server
 * works on its own thread, and the answer is delivered by callback on the world's thread when a
 * later frame is stepped. The tests therefore send, step frames, then look at what the callbacks
 * captured. What the server really stored is read past the client, by direct calls with the
 * session ticket. Delays, made-up failures and lost answers are switched on in the client, and a
 * ServerGate holds the server's thread where a slow server is needed.
 */
#include "tests/platform/backend/BackendTestSupport.h"

#include "platform/backend/IBackendClient.h"
#include "platform/backend/LocalBackendClient.h"
#include "platform/engine/World.h"
#include "tests/support/LockstepRunner.h"

#include <chrono>
#include <optional>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace torvex::test {
namespace {

using platform::backend::BackendError;
using platform::backend::BackendErrorCode;
using platform::backend::BackendOperation;

class BackendClient : public WorldFixture {
protected:
    void SetUpWorld() override {
        // Set-up that runs again after RestartWorld keeps the existing server and client, so a
        // test can check what a surviving client does in a new world.
        if (!server) server = std::make_unique<TestBackend>();
        if (!client) client = std::make_unique<platform::backend::LocalBackendClient>(server->Server());
    }

    // Logs in through the client and steps until the answer is in.
    platform::backend::LoginResult LogIn(const std::string& device = "TX-client") {
        std::optional<platform::backend::LoginResult> result;
        client->LoginWithDeviceId(DeviceLogin(device), [&](const platform::backend::LoginResult& r) { result = r; }, nullptr);
        // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that
        // returns a value; on a timeout the caller gets an empty LoginResult.
        EXPECT_TRUE(StepUntil([&] { return result.has_value(); }));
        return result.value_or(platform::backend::LoginResult{});
    }

    platform::backend::UpdateUserDataRequest Write(const std::string& key, const std::string& value) {
        platform::backend::UpdateUserDataRequest r;
        r.Data = {{key, value}};
        return r;
    }

    // Asks the server directly, so it neither takes a frame nor adds to the client's call record.
    // It must not be used while a ServerGate is closed, or it waits for the gate.
    uint32_t ServerDataVersion(const std::string& ticket) { return (*server)->GetUserData(ticket, {}).Value().DataVersion; }

    std::unique_ptr<TestBackend> server;
    std::unique_ptr<platform::backend::LocalBackendClient> client;
};

WORLD_TEST_F(BackendClient, AnswersArriveInALaterFrameOnTheWorldsThread) {
    std::vector<std::string> events;
    std::thread::id answeredOn;
    client->LoginWithDeviceId(
        DeviceLogin("TX-a"),
        [&](const platform::backend::LoginResult&) {
            answeredOn = std::this_thread::get_id();
            events.push_back("login@" + std::to_string(World().GetTime().frameCount));
            // A call made while answers are delivered is answered in a later frame too.
            client->GetServerTime([&](auto) { events.push_back("time@" + std::to_string(World().GetTime().frameCount)); },
                                  nullptr);
        },
        nullptr);
    EXPECT_TRUE(events.empty()) << "never inside the call";
    EXPECT_FALSE(client->IsLoggedIn()) << "the session arrives with the answer";
    StepFrames(1);
    EXPECT_EQ(events, (std::vector<std::string>{"login@1"}));
    EXPECT_EQ(answeredOn, std::this_thread::get_id());
    EXPECT_TRUE(client->IsLoggedIn());
    // The time request was sent during frame 1, so its answer is due in frame 2, not in the frame
    // still delivering.
    StepFrames(1);
    EXPECT_EQ(events, (std::vector<std::string>{"login@1", "time@2"}));
}

WORLD_TEST_F(BackendClient, CallsActAsTheLoggedInPlayerUntilTheSessionEnds) {
    std::optional<BackendError> error;
    client->GetUserData({}, nullptr, [&](const BackendError& e) { error = e; });
    StepFrames(1);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->Code, BackendErrorCode::NotAuthenticated);
    EXPECT_EQ(error->Endpoint, "GetUserData");

    const auto login = LogIn();
    std::optional<uint32_t> version;
    client->UpdateUserData(Write("IsTutorialsFinished", "1"), [&](uint32_t v) { version = v; }, nullptr);
    StepFrames(1);
    EXPECT_EQ(version, 1u);
    EXPECT_EQ((*server)->GetUserData(login.SessionTicket, {}).Value().Data.at("IsTutorialsFinished").Value, "1");

    // Sessions last 24 hours by default in TestBackend, so 25 hours put the ticket past its end.
    // After the refused call the client no longer counts as logged in.
    server->Advance(std::chrono::hours(25));
    error.reset();
    client->GetServerTime(nullptr, [&](const BackendError& e) { error = e; });
    StepFrames(1);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->Code, BackendErrorCode::NotAuthenticated);
    EXPECT_FALSE(client->IsLoggedIn());
}

WORLD_TEST_F(BackendClient, LatencyDelaysAnswersByFramesAndSeconds) {
    LogIn();
    int answers = 0;
    client->SetLatencyFrames(3);
    client->GetServerTime([&](auto) { ++answers; }, nullptr);
    StepFrames(2);
    EXPECT_EQ(answers, 0);
    StepFrames(1);
    EXPECT_EQ(answers, 1);

    client->SetLatencyFrames(1);
    // With both delays set, the later one decides: one frame is long over when half a second has
    // passed.
    client->SetLatencySeconds(0.5);
    const double calledAt = World().GetTime().unscaledTimeExact;
    // Zero stands for no answer yet; LogIn has already moved the clock past it.
    double answeredAt = 0.0;
    client->GetServerTime([&](auto) { answeredAt = World().GetTime().unscaledTimeExact; }, nullptr);
    StepSeconds(0.45f);
    EXPECT_EQ(answeredAt, 0.0);
    StepSeconds(0.1f);
    // The slack of 1e-6 absorbs rounding in the summed frame times. The upper bound allows two
    // frames, as an answer can only arrive on a frame boundary after the half second.
    EXPECT_GE(answeredAt - calledAt, 0.5 - 1e-6);
    EXPECT_LT(answeredAt - calledAt, 0.5 + 2 * kFrame);
}

WORLD_TEST_F(BackendClient, SteppedTimeWaitsInTheDueFrameForASlowServer) {
    LogIn();
    const int32_t calledAt = World().GetTime().frameCount;
    int32_t answeredAt = -1;
    {
        ServerGate gate(**server);
        client->GetServerTime([&](auto) { answeredAt = World().GetTime().frameCount; }, nullptr);
        // The next StepFrames blocks this thread until the answer is in, so the gate has to be
        // opened from another one.
        std::thread opener([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            gate.Open();
        });
        StepFrames(1);
        // Joined inside the gate's scope, because the opener's lambda holds a reference to the
        // gate.
        opener.join();
    }
    EXPECT_EQ(answeredAt, calledAt + 1) << "the same frame as an instant server";
}

WORLD_TEST_F(BackendClient, RealTimeTakesAnswersWhenReadyAndInTheOrderSent) {
    LogIn();
    // With a running clock instead of stepped time, a frame takes only the answers that are ready
    // and does not wait for the server.
    World().SetStopwatch(std::make_unique<engine::SteadyStopwatch>());
    std::vector<std::string> order;
    auto gate = std::make_unique<ServerGate>(**server);
    // Opens the gate if the frames below ever waited for the server, so the test fails instead of hanging.
    std::mutex mutex;
    std::condition_variable cancelled;
    bool done = false;
    std::thread watchdog([&] {
        std::unique_lock lock(mutex);
        // The wait ends early once done is set. If two seconds pass first, the gate opens, answers
        // come in and the check for an empty order fails.
        if (!cancelled.wait_for(lock, std::chrono::seconds(2), [&] { return done; })) gate->Open();
    });
    client->GetUserData({}, [&](const auto&) { order.push_back("data"); }, nullptr);
    client->GetServerTime([&](auto) { order.push_back("time"); }, nullptr);
    // Ready at once, but it must not overtake the answers sent before it.
    client->FailNext(BackendOperation::GetTitleNews, 1, BackendError(BackendErrorCode::InternalServerError, "Down"));
    client->GetTitleNews(std::nullopt, nullptr, [&](const BackendError&) { order.push_back("news"); });
    StepFrames(5);
    EXPECT_TRUE(order.empty()) << "the frames went on while the server was busy";
    {
        const std::lock_guard lock(mutex);
        // Set under the mutex, so the change cannot fall between the watchdog's test of done and
        // its wait, where the notification would be lost.
        done = true;
    }
    cancelled.notify_all();
    watchdog.join();
    gate->Open();
    // The server now answers in real time, so the loop gives it up to 2000 short sleeps and stops
    // as soon as the three answers are in.
    for (int i = 0; i < 2000 && order.size() < 3; ++i) {
        StepFrames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(order, (std::vector<std::string>{"data", "time", "news"}));
}

WORLD_TEST_F(BackendClient, TheCallRecordKeepsTheLatestCallsUnlessRecordingAll) {
    const int calls = 3 * static_cast<int>(platform::backend::LocalBackendClient::kKeptCalls);
    for (int i = 0; i < calls; ++i) client->GetTitleNews(i, nullptr, nullptr);
    // No frame has been stepped and nobody is logged in: calls are recorded when made, not when
    // answered.
    const auto& kept = client->Calls();
    EXPECT_GE(kept.size(), platform::backend::LocalBackendClient::kKeptCalls);
    EXPECT_LE(kept.size(), 2 * platform::backend::LocalBackendClient::kKeptCalls);
    for (size_t k = 0; k < kept.size(); ++k) {
        // Count is the loop index. If 15 of 30 calls were kept, kept[0] must hold 30 - 15 = 15 and
        // kept[14] must hold 30 - 1 = 29.
        ASSERT_EQ(kept[k].Arguments["Count"], calls - static_cast<int>(kept.size() - k)) << "the newest, in order";
    }

    client->ClearCalls();
    client->SetRecordAllCalls(true);
    for (int i = 0; i < calls; ++i) client->GetTitleNews(i, nullptr, nullptr);
    EXPECT_EQ(client->Calls().size(), static_cast<size_t>(calls));
    StepFrames(1);
}

WORLD_TEST_F(BackendClient, FailNextAnswersTheGivenErrorWithoutReachingTheServer) {
    const auto login = LogIn();
    client->FailNext(BackendOperation::UpdateUserData, 2, BackendError(BackendErrorCode::InternalServerError, "Down"));
    std::vector<std::string> outcomes;
    for (int i = 0; i < 3; ++i) {
        client->UpdateUserData(
            Write("k", std::to_string(i)), [&](uint32_t v) { outcomes.push_back("version " + std::to_string(v)); },
            [&](const BackendError& e) { outcomes.push_back(e.Message + " " + e.CodeName()); });
    }
    StepFrames(1);
    // Had a failed call reached the server too, the version would be 2 or 3.
    EXPECT_EQ(ServerDataVersion(login.SessionTicket), 1u) << "only the third call reached the server";
    EXPECT_EQ(outcomes, (std::vector<std::string>{"Down InternalServerError", "Down InternalServerError", "version 1"}));

    std::optional<BackendErrorCode> other;
    client->GetServerTime([&](auto) { other = BackendErrorCode::InvalidParams; }, nullptr);
    StepFrames(1);
    EXPECT_TRUE(other) << "other operations are not affected";
}

WORLD_TEST_F(BackendClient, NeverAnswerDropsTheAnswerButTheServerStillApplies) {
    const auto login = LogIn();
    client->SetNeverAnswer(BackendOperation::UpdateUserData, true);
    bool answered = false;
    client->UpdateUserData(Write("k", "v"), [&](uint32_t) { answered = true; }, [&](const BackendError&) { answered = true; });
    StepFrames(30);
    EXPECT_FALSE(answered);
    EXPECT_EQ(ServerDataVersion(login.SessionTicket), 1u);

    // The single-operation switch is cleared first, so the silence that follows is due to
    // SetNeverAnswerAll alone.
    client->SetNeverAnswer(BackendOperation::UpdateUserData, false);
    client->SetNeverAnswerAll(true);
    client->GetServerTime([&](auto) { answered = true; }, nullptr);
    StepFrames(5);
    EXPECT_FALSE(answered);
    client->SetNeverAnswerAll(false);
    client->GetServerTime([&](auto) { answered = true; }, nullptr);
    StepFrames(1);
    EXPECT_TRUE(answered);
}

WORLD_TEST_F(BackendClient, CallsAreRecordedAndSecretsAppearNowhere) {
    const auto login = LogIn();
    std::string token;
    client->GetRoomServiceAuthToken("room-app", [&](const std::string& t) { token = t; }, nullptr);
    client->UpdateDisplayName({"Player-" + login.PlayerId, "req-name"}, nullptr, nullptr);
    client->GetUserData({"FFFFFFFFFFFFFFFF", {}}, nullptr, nullptr);  // an error answer, logged nowhere secret
    StepFrames(1);
    ASSERT_FALSE(token.empty());

    ASSERT_EQ(client->Calls().size(), 4u);
    EXPECT_EQ(client->Calls()[0].Operation, BackendOperation::LoginWithDeviceId);
    EXPECT_EQ(client->Calls()[0].Arguments["DeviceId"], "TX-client");
    EXPECT_EQ(client->Calls()[1].Arguments["ApplicationId"], "room-app");
    EXPECT_EQ(client->Calls()[2].Arguments["RequestId"], "req-name");
    EXPECT_EQ(client->CountCalls(BackendOperation::GetUserData), 1);
    // Searches the whole dumped arguments, not chosen fields, so the ticket or token turning up
    // under any name fails.
    for (const auto& call : client->Calls()) {
        const std::string text = call.Arguments.dump();
        EXPECT_EQ(text.find(login.SessionTicket), std::string::npos) << text;
        EXPECT_EQ(text.find(token), std::string::npos) << text;
    }
    for (const auto& entry : Logs().Entries()) {
        EXPECT_EQ(entry.message.find(login.SessionTicket), std::string::npos) << entry.message;
        EXPECT_EQ(entry.message.find(token), std::string::npos) << entry.message;
    }
    client->ClearCalls();
    EXPECT_TRUE(client->Calls().empty());
}

WORLD_TEST_F(BackendClient, RequestsInFlightKeepTheirOwnCallbacks) {
    const auto login = LogIn();
    ASSERT_TRUE((*server)->UpdateUserData(login.SessionTicket, Write("DailyMissions", "d")).Ok());
    ASSERT_TRUE((*server)->UpdateUserData(login.SessionTicket, Write("MainMissions", "m")).Ok());
    std::string first;
    std::string second;
    // The request names one key, so the first entry is the only one expected. If calls of the same
    // operation shared a callback, both values would land in one variable.
    client->GetUserData({{}, {"DailyMissions"}}, [&](const platform::backend::UserDataResult& r) { first = r.Data.begin()->second.Value; },
                        nullptr);
    client->GetUserData({{}, {"MainMissions"}}, [&](const platform::backend::UserDataResult& r) { second = r.Data.begin()->second.Value; },
                        nullptr);
    client->GetUserData({{}, {"MainMissions"}}, nullptr, nullptr);  // absent callbacks are skipped
    client->GetUserData({"FFFFFFFFFFFFFFFF", {}}, nullptr, nullptr);
    StepFrames(1);
    EXPECT_EQ(first, "d");
    EXPECT_EQ(second, "m");
}

WORLD_TEST_F(BackendClient, AnswersForAGoneClientOrWorldAreDropped) {
    LogIn();
    bool answered = false;
    // Three frames keep the answer pending while the world restarts.
    client->SetLatencyFrames(3);
    client->GetServerTime([&](auto) { answered = true; }, nullptr);
    RestartWorld();
    // Five frames go past the latency of three, so a kept answer would have shown by now.
    StepFrames(5);
    EXPECT_FALSE(answered) << "the world that asked has ended";

    client->GetServerTime([&](auto) { answered = true; }, nullptr);
    // The latency of three frames still holds, so the request is pending when its client is
    // destroyed.
    client.reset();
    StepFrames(5);
    EXPECT_FALSE(answered);
}

// The catalog's custom data reaches the game parsed as well as in its wire form (text), so the
// game thread does not parse it again; the two say the same.
WORLD_TEST_F(BackendClient, CatalogCustomDataArrivesParsedBesideItsText) {
    LogIn();
    std::optional<std::vector<platform::backend::CatalogItem>> items;
    client->GetCatalogItems("OfflineCatalog", [&](const auto& answer) { items = answer; }, nullptr);
    ASSERT_TRUE(StepUntil([&] { return items.has_value(); }));
    int32_t withData = 0;
    for (const platform::backend::CatalogItem& item : *items) {
        if (!item.CustomData) {
            EXPECT_FALSE(item.ParsedCustomData) << item.ItemId;
            continue;
        }
        ++withData;
        ASSERT_TRUE(item.ParsedCustomData) << item.ItemId;
        EXPECT_EQ(*item.ParsedCustomData, nlohmann::json::parse(*item.CustomData)) << item.ItemId;
    }
    EXPECT_GT(withData, 0);
}

WORLD_TEST_F(BackendClient, TheGameReachesTheClientOfItsThread) {
    EXPECT_EQ(platform::backend::IBackendClient::Current(), nullptr);
    platform::backend::IBackendClient::SetCurrent(client.get());
    EXPECT_EQ(platform::backend::IBackendClient::Current(), client.get());
    // The new thread runs no world, so asking there throws instead of answering null.
    std::thread other([] { EXPECT_THROW(platform::backend::IBackendClient::Current(), std::logic_error); });
    other.join();
    // SetCurrent hands back the client it replaces; passing null also takes the fixture's client
    // out of the slot.
    EXPECT_EQ(platform::backend::IBackendClient::SetCurrent(nullptr), client.get());
}

WORLD_TEST_F(BackendClient, TheInstalledClientEndsWithItsWorld) {
    platform::backend::IBackendClient::SetCurrent(client.get());
    // The client object outlives the restart, so a null slot can only come from the old world's
    // end.
    RestartWorld();
    EXPECT_EQ(platform::backend::IBackendClient::Current(), nullptr);
}

TEST(BackendClientSlot, TwoWorldsOnTwoThreadsInstallTheirOwn) {
    TestBackend server;
    platform::backend::LocalBackendClient first(server.Server());
    platform::backend::LocalBackendClient second(server.Server());
    // Declared after the clients, so the runner is torn down first and the installed pointers stay
    // valid until then.
    LockstepRunner runner(2);
    runner.Run(0, [&](engine::World&) { platform::backend::IBackendClient::SetCurrent(&first); });
    // Steps alternate between the worlds: a slot shared by the whole process would already show
    // the first client here.
    runner.Run(1, [&](engine::World&) { EXPECT_EQ(platform::backend::IBackendClient::Current(), nullptr); });
    runner.Run(1, [&](engine::World&) { platform::backend::IBackendClient::SetCurrent(&second); });
    runner.Run(0, [&](engine::World&) { EXPECT_EQ(platform::backend::IBackendClient::Current(), &first); });
    runner.Run(1, [&](engine::World&) { EXPECT_EQ(platform::backend::IBackendClient::Current(), &second); });
}

}  // namespace
}  // namespace torvex::test

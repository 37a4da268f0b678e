// Several game clients, each a world on its own thread, against one shared backend server.
#include "backend/BackendDataManager.h"
#include "backend/BackendLoginManager.h"
#include "platform/backend/BackendOperation.h"
#include "platform/backend/GetUserDataRequest.h"
#include "platform/backend/IBackendClient.h"
#include "platform/backend/UpdateUserDataRequest.h"
#include "platform/backend/UserDataResult.h"
#include "platform/engine/Device.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/WorldLocal.h"
#include "tests/support/MultiClientFixture.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace torvex::test {
namespace {

using platform::backend::BackendOperation;
using platform::backend::UserDataPermission;
using BackendDataManager = PlayerService::Data::BackendDataManager;
using BackendLoginManager = PlayerService::Login::BackendLoginManager;

// Gives distinct names to different clients and the same name on every call, so a relaunched
// client comes back as the same device.
std::string DeviceOf(int client) { return "multi-device-" + std::to_string(client); }

// Starts the game's own device login on the client's world; done turns true once the launch is told to go on.
void StartGameLogin(int client, bool& done) {
    // The device id has to be set before the login is tried, since it decides which account the
    // login reaches.
    engine::Device::Current()->deviceUniqueIdentifier = DeviceOf(client);
    engine::GameObject::Create("BackendDataManager")->AddComponent<BackendDataManager>();
    auto* manager = engine::GameObject::Create("BackendLoginManager")->AddComponent<BackendLoginManager>();
    // Both slots set the same flag, so a wait ends whether the account is new or known; callers
    // tell the two apart with `NewCreated()`. The slots keep a reference, so `done` must outlive
    // the manager.
    manager->Slots().OnResultLoginBackendWithDeviceId = [&done] { done = true; };
    manager->Slots().OnNewCreatedPlayer = [&done] { done = true; };
    // Called last, when the device id, the data manager and both slots are in place, so no result
    // can arrive before its slot is filled.
    manager->TryLoginBackend();
}

// Three clients log in side by side and must end up with three accounts. Client 1 is then
// relaunched with the same device id and must get its old account back, this time not reported as
// new.
TEST(MultiClientBackend, EachClientLogsInWithItsOwnDeviceAsItsOwnAccount) {
    // One slot per client, each written on that client's thread only; made before the clients,
    // whose login slots hold them, so they outlive them.
    bool done[3] = {false, false, false};
    // Sized up front, so each client's thread assigns its own element and nothing is reallocated.
    // The test's thread reads the ids after `RunAll` has returned.
    std::vector<std::string> ids(3);
    MultiClientFixture run(3);
    run.RunAll([&](int client, engine::World&) { StartGameLogin(client, done[client]); });
    ASSERT_TRUE(run.StepUntil([&] { return done[0] && done[1] && done[2]; })) << run.Logs(0).Dump();
    run.RunAll([&](int client, engine::World&) {
        ids[static_cast<size_t>(client)] = BackendDataManager::LocalPlayerBackendID();
        EXPECT_TRUE(BackendLoginManager::NewCreated()) << "client " << client;
        EXPECT_EQ(run.Backend().Client(client).CountCalls(BackendOperation::LoginWithDeviceId), 1)
            << "each world calls through its own client";
    });
    // A set drops duplicates, so two clients sharing an account would leave fewer than three
    // entries.
    EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), 3u);
    // Needed beside the set check: one empty id and two real ones would also count as three
    // different values.
    for (const std::string& id : ids) EXPECT_FALSE(id.empty());

    // A relaunch connects a fresh client to the same server, which still links the device to its account.
    run.RestartClient(1);
    // Still true from the first login; left that way, the wait below would end before the
    // relaunched client had logged in.
    done[1] = false;
    run.Run(1, [&](engine::World&) {
        ASSERT_EQ(platform::backend::IBackendClient::Current(), &run.Backend().Client(1));
        // The fresh client starts without a session, so the id read afterwards must come from the
        // new login and not from a leftover one.
        EXPECT_FALSE(run.Backend().Client(1).IsLoggedIn());
        StartGameLogin(1, done[1]);
    });
    ASSERT_TRUE(run.StepUntil([&] { return done[1]; })) << run.Logs(1).Dump();
    run.Run(1, [&](engine::World&) {
        EXPECT_EQ(BackendDataManager::LocalPlayerBackendID(), ids[1]);
        EXPECT_FALSE(BackendLoginManager::NewCreated());
    });
}

// The writer stores one public entry and one without a stated permission. The reader then asks for
// the writer's data and for its own, and a last look at the server shows what was really stored.
TEST(MultiClientBackend, OneClientsPublicDataIsReadByAnotherThroughTheServer) {
    MultiClientFixture run(2);
    const auto writer = run.LogInDevice(0, DeviceOf(0));
    const auto reader = run.LogInDevice(1, DeviceOf(1));
    ASSERT_TRUE(writer && reader);

    std::optional<uint32_t> written;
    run.Run(0, [&](engine::World&) {
        auto& client = run.Backend().Client(0);
        platform::backend::UpdateUserDataRequest motto;
        motto.Data = {{"Motto", "hold the line"}};
        motto.Permission = UserDataPermission::Public;
        // No callback here: the wait below is for the second update, and relies on this one, sent
        // earlier by the same client, having been served by then.
        client.UpdateUserData(motto, nullptr, nullptr);
        platform::backend::UpdateUserDataRequest secret;
        // The permission is left at the request's default, which must keep the entry from other
        // players.
        secret.Data = {{"Secret", "left flank"}};
        client.UpdateUserData(secret, [&](const uint32_t& version) { written = version; }, nullptr);
    });
    ASSERT_TRUE(run.StepUntil([&] { return written.has_value(); }));

    std::optional<platform::backend::UserDataResult> theirs;
    std::optional<platform::backend::UserDataResult> own;
    run.Run(1, [&](engine::World&) {
        auto& client = run.Backend().Client(1);
        platform::backend::GetUserDataRequest request;
        request.PlayerId = writer->PlayerId;
        client.GetUserData(request, [&](const platform::backend::UserDataResult& r) { theirs = r; }, nullptr);
        // A request without a `PlayerId` is for the caller's own account.
        client.GetUserData({}, [&](const platform::backend::UserDataResult& r) { own = r; }, nullptr);
    });
    ASSERT_TRUE(run.StepUntil([&] { return theirs && own; }));
    ASSERT_EQ(theirs->Data.count("Motto"), 1u);
    EXPECT_EQ(theirs->Data.at("Motto").Value, "hold the line");
    EXPECT_EQ(theirs->Data.count("Secret"), 0u) << "the reader asks as itself, not as the writer";
    EXPECT_TRUE(own->Data.empty()) << "the reader's own data is its own account's";

    // The server itself, read on the test's thread with the writer's session.
    const auto stored = run.Backend().Server().GetUserData(writer->SessionTicket, {});
    ASSERT_TRUE(stored.Ok());
    EXPECT_EQ(stored.Value().Data.size(), 2u);
}

// A type used by this test alone; its 0 is what a world that never wrote to it must read.
struct Tally {
    int32_t value = 0;
};

// Client 0 logs in and writes a world-local value and a preference. Client 1 must then see neither
// of them, nor the login, and must have a backend client and a data directory of its own.
TEST(MultiClientBackend, AClientsWorldStateNeverShowsInAnother) {
    MultiClientFixture run(2);
    ASSERT_TRUE(run.LogInDevice(0, DeviceOf(0)));
    run.Run(0, [](engine::World&) {
        engine::WorldLocal<Tally>::Get().value = 7;
        engine::Prefs::SetInt("OnlyInZero", 1);
    });
    run.StepFrames(3);
    platform::backend::IBackendClient* installed[2] = {nullptr, nullptr};
    run.RunAll([&](int client, engine::World&) {
        installed[client] = platform::backend::IBackendClient::Current();
        EXPECT_EQ(installed[client], &run.Backend().Client(client));
    });
    EXPECT_NE(installed[0], installed[1]);
    // Client 1 wrote neither value. Shared storage would show here as a tally of 7 or as the key
    // being present.
    run.Run(1, [&](engine::World&) {
        EXPECT_EQ(engine::WorldLocal<Tally>::Get().value, 0);
        EXPECT_FALSE(engine::Prefs::HasKey("OnlyInZero"));
        EXPECT_FALSE(run.Backend().Client(1).IsLoggedIn()) << "client 0's login is its own";
    });
    EXPECT_NE(run.DataDir(0), run.DataDir(1));
}

// Each client logs five numbered lines in its own world, then every log is searched for the lines
// of all three clients.
TEST(MultiClientBackend, EachClientsLogHoldsOnlyItsOwnLines) {
    MultiClientFixture run(3);
    for (int client = 0; client < 3; ++client) ASSERT_TRUE(run.LogInDevice(client, DeviceOf(client)));
    for (int frame = 0; frame < 5; ++frame) {
        run.RunAll([frame](int client, engine::World&) {
            engine::Log("frame " + std::to_string(frame) + " of client " + std::to_string(client));
        });
        run.StepFrames(1);
    }
    // A request the server refuses: the server logs that on its own thread, so in no client's log.
    engine::LogCapture serverLog;  // made where no world runs: the lines logged outside every world
    run.Run(1, [&](engine::World&) { run.Backend().Client(1).UpdateUserData({}, nullptr, nullptr); });
    // Frames are needed for the request to reach the server and be refused before the capture is
    // checked.
    run.StepFrames(2);
    EXPECT_EQ(serverLog.CountContaining("UpdateUserData refused"), 1);
    // Client 2 is relaunched after its five lines, so finding both those and the new line proves
    // that one capture covers both runs. "relaunched client 2" does not contain "of client 2", so
    // the count below stays at 5.
    run.RestartClient(2);
    run.Run(2, [](engine::World&) { engine::Log("relaunched client 2"); });

    for (int client = 0; client < 3; ++client) {
        SCOPED_TRACE("client " + std::to_string(client));
        // Nine pairs are checked: 5 lines where the log belongs to the client, 0 in the other six.
        for (int other = 0; other < 3; ++other) {
            EXPECT_EQ(run.Logs(client).CountContaining("of client " + std::to_string(other)), other == client ? 5 : 0);
        }
        EXPECT_EQ(run.Logs(client).CountContaining("UpdateUserData refused"), 0);
    }
    EXPECT_TRUE(run.Logs(2).Contains("relaunched client 2")) << "the capture spans the relaunch";
}

}  // namespace
}  // namespace torvex::test

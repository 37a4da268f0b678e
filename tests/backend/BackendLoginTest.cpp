// The device-id login against the real backend: account creation on the first launch, the same
// account on every later launch of the data folder, a changed device id linked to it, the
// room-service authentication, and the retries of each step.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backend/BackendLogin.h"
#include "backend/BackendMainMenuManager.h"
#include "backend/RetryBackoff.h"
#include "core/Ruvelle_Library.h"
#include "core/events/EventGameReadyToStart.h"
#include "platform/engine/Prefs.h"
#include "platform/realtime/InProcessRoomClient.h"
#include "platform/realtime/RoomDirectory.h"
#include "platform/realtime/RoomServer.h"
#include "platform/ui/Text.h"
#include "tests/backend/BackendWorld.h"
#include "tests/support/TestFiles.h"

namespace torvex::test {
namespace {

using platform::backend::BackendError;
using platform::backend::BackendErrorCode;
using platform::backend::BackendOperation;
using PlayerService::Login::RoomServiceAuthValues;
using Prefs = Ruvelle::Ruvelle_Library::PlayerPrefs;

// Drives the login through whole app launches and checks it from both ends: the calls the client
// recorded and what the backend, the preferences and the log hold afterwards. A test sets the
// system device id, launches, and reads the results; RestartWorld then stands for closing and
// reopening the app on the same data folder. Call counts and recorded announcements start anew
// with each world, so they describe one launch. Retry tests arm failures first, start the login
// with a single frame, and then collect the times of the calls. InterruptedSignUp swaps the
// fixture's own login slots for the real launch manager.
class DeviceLogin : public BackendWorld {
protected:
    // Set in the constructor, so it holds before the first world is set up. The restart tests rest
    // on it: the saved device id and the account must outlive RestartWorld.
    DeviceLogin() { PersistInDataDir = true; }

    // The arguments of the last recorded call of the operation.
    nlohmann::json LastCall(BackendOperation operation) const {
        // Searched from the newest call back, so after a retry or a second login the arguments are
        // those of the latest attempt.
        for (auto it = client->Calls().rbegin(); it != client->Calls().rend(); ++it) {
            if (it->Operation == operation) return it->Arguments;
        }
        ADD_FAILURE() << "no " << platform::backend::ToString(operation) << " call";
        // The null value keeps the helper from crashing, but a caller's at() on it throws, so a
        // missing call still ends the test after the failure above is reported.
        return {};
    }

    // The gaps between consecutive times.
    static std::vector<double> Gaps(const std::vector<double>& times) {
        std::vector<double> gaps;
        // Starts at the second time, so none or one gives no gaps. Times 0, 0.5 and 1.5 give the
        // gaps 0.5 and 1.0.
        for (size_t i = 1; i < times.size(); ++i) gaps.push_back(times[i] - times[i - 1]);
        return gaps;
    }

    // Each gap is the back-off after that many failures, give or take the answer's frame.
    static void ExpectBackoff(const std::vector<double>& gaps) {
        // An empty list passes without a check, which is why callers first assert how many calls
        // were timed.
        for (size_t i = 0; i < gaps.size(); ++i) {
            // Gap 0 follows the first failure, hence the + 1: the gaps are held against Delay(1) =
            // 0.5, Delay(2) = 1, Delay(3) = 2 and so on. The tiny lower tolerance absorbs rounding
            // in the subtraction of times; the upper one leaves room for the frames an answer and
            // the next request take.
            const double delay = RetryBackoff::Delay(static_cast<int32_t>(i) + 1);
            EXPECT_GE(gaps[i], delay - 1e-6) << "gap " << i;
            EXPECT_LE(gaps[i], delay + 0.1) << "gap " << i;
        }
    }
};

WORLD_TEST_F(DeviceLogin, TheFirstLaunchCreatesTheAccountAndLaterLaunchesLogIntoIt) {
    SetSystemDeviceId("device-one");
    // The room service checks its connections with the backend that issued their tokens.
    auto rooms = std::make_shared<realtime::RoomServer>();
    // The capture copies the server handle into the callback, so checking a token does not go
    // through the fixture.
    rooms->SetAuthenticator([backend = server](const std::string& account, const std::string& key) {
        return backend->VerifyRoomServiceToken(account, key);
    });
    realtime::InProcessRoomClient room(rooms);
    // Installed before the launch, so that the login finds this client when it hands over the
    // room-service credentials. The previous client is kept to be put back further down.
    realtime::IRoomClient* before = realtime::IRoomClient::SetCurrent(&room);
    ASSERT_TRUE(Launch()) << Logs().Dump();
    const std::string id = BackendDataManager::LocalPlayerBackendID();
    ASSERT_FALSE(id.empty());
    EXPECT_TRUE(BackendLoginManager::NewCreated());
    // The request carries the id with a "TX" prefix, while the preferences keep it bare, as the
    // check of AndroidDeviceID below shows.
    EXPECT_EQ(LastCall(BackendOperation::LoginWithDeviceId).at("DeviceId"), "TXdevice-one");
    EXPECT_EQ(LastCall(BackendOperation::LoginWithDeviceId).at("CreateAccount"), true);
    EXPECT_EQ(LastCall(BackendOperation::LoginWithDeviceId).at("TitleId"), BackendLoginManager::BACKEND_TITLE_ID());
    EXPECT_EQ(engine::Prefs::GetString(Prefs::AndroidDeviceID), "device-one");
    EXPECT_EQ(engine::Prefs::GetString(Prefs::UserCreatedVersion), engine::Device::Current()->appVersion);
    EXPECT_EQ(client->CountCalls(BackendOperation::LinkDevice), 0) << "nothing to link on the first launch";
    ASSERT_EQ(signUps.size(), 1u);
    EXPECT_EQ(signUps[0].method, 0);
    EXPECT_EQ(signUps[0].backendId, id);
    // A launch that creates the account announces a sign-up and no login; the later launches do
    // the reverse.
    EXPECT_TRUE(logins.empty());
    // The launch goes on only after the name request has answered.
    EXPECT_EQ(nameResult, DisplayNameResultType::Success);
    EXPECT_EQ(ServerDisplayName(), "Player-" + id);

    // The room service authenticates this player with the token the backend issued; the token
    // stays out of the log.
    const RoomServiceAuthValues& auth = loginManager->RoomServiceAuthentication();
    EXPECT_EQ(auth.AuthType, RoomServiceAuthValues::AuthenticationType::Custom);
    EXPECT_EQ(auth.Parameters.at("username"), id);
    const std::string token = auth.Parameters.at("token");
    EXPECT_TRUE(server->VerifyRoomServiceToken(id, token));
    EXPECT_FALSE(Logs().Contains(token));
    // The room-service client's next connection proves the account.
    room.Connect("v3.0.6");
    ASSERT_TRUE(StepUntil([&] { return room.InLobby(); }, 10));
    room.CreateRoom("Mine", {}, {});
    ASSERT_TRUE(StepUntil([&] { return room.InRoom(); }, 10));
    // Asks the server's directory instead of the client, so the membership and the master are
    // recorded under the account the server accepted, not under what the client believes.
    const auto mine = static_cast<const realtime::RoomDirectory&>(*rooms).RoomsWithMember(id);
    ASSERT_EQ(mine.size(), 1u);
    EXPECT_EQ(mine[0].MasterAccount, id);
    EXPECT_FALSE(Logs().Contains(token));
    room.Disconnect();
    // The room client is a local of this test, so the global pointer must stop referring to it
    // before the test's scope ends and before the restarts below.
    realtime::IRoomClient::SetCurrent(before);

    // Asked again while logged in, the login only reports itself.
    auto* status = engine::GameObject::Create("Status")->AddComponent<ui::Text>();
    loginManager->status = status;
    // Still true from the launch above; without the reset the next check would pass whatever the
    // login did. No frame is stepped in between, so the report has to come from within the call
    // itself.
    launched = false;
    loginManager->TryLoginBackend();
    EXPECT_TRUE(launched);
    EXPECT_NE(status->GetText().find("\nAlready logged in"), std::string::npos);
    EXPECT_EQ(client->CountCalls(BackendOperation::LoginWithDeviceId), 1);
    EXPECT_EQ(signUps.size(), 1u);
    EXPECT_TRUE(logins.empty());

    // The second launch shows that the saved data leads back to the account, the third that a
    // plain login leaves that data fit for another one.
    for (int launch = 2; launch <= 3; ++launch) {
        RestartWorld();
        SetSystemDeviceId("device-one");
        ASSERT_TRUE(Launch()) << "launch " << launch << "\n" << Logs().Dump();
        EXPECT_EQ(BackendDataManager::LocalPlayerBackendID(), id) << "launch " << launch;
        EXPECT_FALSE(BackendLoginManager::NewCreated());
        EXPECT_TRUE(signUps.empty()) << "no new account";
        EXPECT_EQ(logins, std::vector<int32_t>{0});
        EXPECT_EQ(client->CountCalls(BackendOperation::LinkDevice), 0);
        // The first launch did send a name request, but the count belongs to the new world, so
        // zero here means that an existing account is not named again.
        EXPECT_EQ(client->CountCalls(BackendOperation::UpdateDisplayName), 0);
        EXPECT_TRUE(server->VerifyRoomServiceToken(id, loginManager->RoomServiceAuthentication().Parameters.at("token")));
    }
}

WORLD_TEST_F(DeviceLogin, AChangedDeviceIdLogsInWithTheSavedOneAndLinksTheNewOne) {
    SetSystemDeviceId("old-id");
    ASSERT_TRUE(Launch());
    const std::string id = BackendDataManager::LocalPlayerBackendID();

    RestartWorld();
    SetSystemDeviceId("new-id");
    ASSERT_TRUE(Launch()) << Logs().Dump();
    EXPECT_EQ(BackendDataManager::LocalPlayerBackendID(), id);
    // The login must use the saved id: the backend does not know the new one yet, and with
    // CreateAccount set it would lead to a second account.
    EXPECT_EQ(LastCall(BackendOperation::LoginWithDeviceId).at("DeviceId"), "TXold-id");
    const nlohmann::json link = LastCall(BackendOperation::LinkDevice);
    EXPECT_EQ(link.at("DeviceId"), "TXnew-id");
    EXPECT_EQ(link.at("ForceLink"), true);
    EXPECT_EQ(link.at("DeviceModel"), engine::Device::Current()->deviceModel);
    EXPECT_EQ(link.at("OS"), engine::Device::Current()->operatingSystem);
    // The new id replaces the saved one after the link, so the next launch can log in with it
    // directly.
    EXPECT_EQ(engine::Prefs::GetString(Prefs::AndroidDeviceID), "new-id");
    EXPECT_EQ(logins, std::vector<int32_t>{0});

    RestartWorld();
    SetSystemDeviceId("new-id");
    ASSERT_TRUE(Launch());
    // The same account reached through the new id alone proves that the link took hold in the
    // backend, not just in the preferences.
    EXPECT_EQ(BackendDataManager::LocalPlayerBackendID(), id);
    EXPECT_EQ(LastCall(BackendOperation::LoginWithDeviceId).at("DeviceId"), "TXnew-id");
    EXPECT_EQ(client->CountCalls(BackendOperation::LinkDevice), 0);
}

WORLD_TEST_F(DeviceLogin, AnEmptySavedDeviceIdFallsBackToTheSystemIdAndIsLinked) {
    engine::Prefs::SetString(Prefs::AndroidDeviceID, "");
    SetSystemDeviceId("system-id");
    ASSERT_TRUE(Launch());
    EXPECT_EQ(LastCall(BackendOperation::LoginWithDeviceId).at("DeviceId"), "TXsystem-id");
    // The key exists, so its value counts as a changed id and is linked. On a first launch, where
    // the key is missing, no link is sent.
    EXPECT_EQ(LastCall(BackendOperation::LinkDevice).at("DeviceId"), "TXsystem-id");
    EXPECT_EQ(engine::Prefs::GetString(Prefs::AndroidDeviceID), "system-id");
}

WORLD_TEST_F(DeviceLogin, ASavedDeviceIdTheBackendRefusesIsLoggedAndReplacedByTheSystemId) {
    // With the prefix this makes 502 bytes against a limit of 128, so the id has to be dropped
    // before a login request is built from it.
    engine::Prefs::SetString(Prefs::AndroidDeviceID, std::string(500, 'x'));
    SetSystemDeviceId("system-id");
    ASSERT_TRUE(Launch()) << Logs().Dump();
    EXPECT_EQ(LastCall(BackendOperation::LoginWithDeviceId).at("DeviceId"), "TXsystem-id");
    EXPECT_EQ(engine::Prefs::GetString(Prefs::AndroidDeviceID), "system-id");
    EXPECT_EQ(client->CountCalls(BackendOperation::LinkDevice), 0) << "replaced as a missing one is";
    EXPECT_EQ(Logs().CountContaining("can never log in"), 1) << Logs().Dump();

    // The longest id the backend takes ("TX" and 126 bytes) is kept.
    const std::vector<std::pair<size_t, bool>> lengths = {{1, false}, {126, false}, {127, true}};
    // With the two bytes of "TX", 126 gives exactly 128 and stays, while 127 gives 129 and goes.
    // Each round saves a fresh id, so a key removed in one round does not affect the next.
    for (const auto& [length, dropped] : lengths) {
        engine::Prefs::SetString(Prefs::AndroidDeviceID, std::string(length, 'y'));
        EXPECT_EQ(PlayerService::Login::BackendLogin::DropUnusableSavedDeviceID(), dropped) << length;
        EXPECT_EQ(engine::Prefs::HasKey(Prefs::AndroidDeviceID), !dropped) << length;
    }
}

WORLD_TEST_F(DeviceLogin, TheCreatedVersionIsOnDiskBeforeTheNamingRequestGoesOut) {
    // What the preferences file holds when the launch would send the naming request: once the
    // account is named, only the saved version tells that this device created it.
    const auto versionOnDisk = [] {
        // Reads the file instead of asking Prefs, whose value in memory would not show whether the
        // write has reached the disk.
        const std::string text = ReadBytes(engine::Prefs::Store().File());
        // Parsing without exceptions turns an absent or half-written file into a discarded value.
        // That is no object, so the result falls through to an empty string and the comparison in
        // the test fails with a readable message.
        const nlohmann::json saved = nlohmann::json::parse(text, nullptr, false);
        const nlohmann::json strings = saved.is_object() ? saved.value("string", nlohmann::json::object()) : nlohmann::json();
        return strings.is_object() ? strings.value(Prefs::UserCreatedVersion, std::string()) : std::string();
    };
    const auto launchRecordingTheNaming = [&](std::string& seen, int maxFrames) {
        loginManager = engine::GameObject::Create("BackendLoginManager")->AddComponent<BackendLoginManager>();
        // Takes the snapshot at the moment Launch() would ask for the name, and sends no request.
        // The other slot stays unset, so a launch treated as a plain login runs out of frames and
        // fails.
        loginManager->Slots().OnNewCreatedPlayer = [&] {
            seen = versionOnDisk();
            launched = true;
        };
        launched = false;
        loginManager->TryLoginBackend();
        return StepUntil([this] { return launched; }, maxFrames);
    };
    const std::string version = engine::Device::Current()->appVersion;

    // A new account, in real time: the frames go on while the preferences' writer works.
    World().SetStopwatch(std::make_unique<engine::SteadyStopwatch>());
    SetSystemDeviceId("device-one");
    std::string seen;
    // The limit counts frames, not seconds. On the real clock frames can pass very quickly, so it
    // is set high enough for the writer to finish.
    ASSERT_TRUE(launchRecordingTheNaming(seen, 1000000)) << Logs().Dump();
    EXPECT_EQ(seen, version);

    // An account whose first launch never heard of its creation: the version owed is saved first too.
    RestartWorld();
    SetSystemDeviceId("device-two");
    // Removes the device id and version left by the first account, so that device-two starts as a
    // new player.
    engine::Prefs::DeleteAll();
    client->SetNeverAnswer(BackendOperation::LoginWithDeviceId, true);
    // The result is ignored because this launch cannot finish; the assertion below makes sure that
    // the request was sent.
    Launch(120);
    ASSERT_EQ(client->CountCalls(BackendOperation::LoginWithDeviceId), 1);
    RestartWorld();
    SetSystemDeviceId("device-two");
    // Cleared so that the version seen in the first half cannot satisfy the check below.
    seen.clear();
    ASSERT_TRUE(launchRecordingTheNaming(seen, 600)) << Logs().Dump();
    EXPECT_EQ(seen, version);
}

WORLD_TEST_F(DeviceLogin, AFailedLinkIsTriedAgainWithABackoffAndTheLoginWaitsForIt) {
    engine::Prefs::SetString(Prefs::AndroidDeviceID, "saved-id");
    SetSystemDeviceId("system-id");
    client->FailNext(BackendOperation::LinkDevice, 4, BackendError(BackendErrorCode::InternalServerError, "link down"));
    // One frame is enough to start the login. CallTimes stamps calls made before it with the
    // current time, so a longer launch here would blur the first gap.
    Launch(1);
    // Four failures and the success make five calls, with gaps of about 0.5, 1, 2 and 4 seconds.
    const std::vector<double> times = CallTimes(BackendOperation::LinkDevice, 5);
    ASSERT_EQ(times.size(), 5u);
    ExpectBackoff(Gaps(times));
    EXPECT_EQ(Logs().CountContaining("OnErrorLinkAndroidDeviceID :"), 4);
    // CallTimes returns as soon as the fifth call is sent, before its answer is handled, so the
    // login must still be waiting.
    EXPECT_FALSE(launched) << "reported before the link succeeded";
    ASSERT_TRUE(StepUntil([this] { return launched; }, 10));
    EXPECT_EQ(engine::Prefs::GetString(Prefs::AndroidDeviceID), "system-id");
    EXPECT_EQ(client->CountCalls(BackendOperation::LoginWithDeviceId), 1);
}

WORLD_TEST_F(DeviceLogin, AFailedRoomServiceTokenIsAskedAgainBeforeTheLoginIsReported) {
    client->FailNext(BackendOperation::GetRoomServiceAuthToken, 3,
                     BackendError(BackendErrorCode::InternalServerError, "token service down"));
    Launch(1);
    const std::vector<double> times = CallTimes(BackendOperation::GetRoomServiceAuthToken, 4);
    ASSERT_EQ(times.size(), 4u);
    ExpectBackoff(Gaps(times));
    EXPECT_FALSE(launched);
    ASSERT_TRUE(StepUntil([this] { return launched; }, 10));
    EXPECT_TRUE(loginManager->RoomServiceAuthentication().IsSet());
    EXPECT_EQ(client->CountCalls(BackendOperation::LoginWithDeviceId), 1) << "the session held: no new login";
    EXPECT_EQ(Logs().CountContaining("OnErrorLoginWithDeviceID : token service down"), 3);
}

WORLD_TEST_F(DeviceLogin, ATokenRequestThatLostItsSessionLogsInAgain) {
    client->FailNext(BackendOperation::GetRoomServiceAuthToken, 1,
                     BackendError(BackendErrorCode::NotAuthenticated, "session expired"));
    // The error code decides the path: NotAuthenticated leads back to the device login, whereas
    // the server error in the test above repeats just the token request.
    ASSERT_TRUE(Launch(2000));
    EXPECT_EQ(client->CountCalls(BackendOperation::LoginWithDeviceId), 2);
    EXPECT_TRUE(loginManager->RoomServiceAuthentication().IsSet());
}

WORLD_TEST_F(DeviceLogin, AFailedLoginIsTriedAgainEveryFiveSeconds) {
    client->FailNext(BackendOperation::LoginWithDeviceId, 2,
                     BackendError(BackendErrorCode::InternalServerError, "backend down", "maintenance"));
    Launch(1);
    const std::vector<double> times = CallTimes(BackendOperation::LoginWithDeviceId, 3);
    ASSERT_EQ(times.size(), 3u);
    // Unlike the link and token retries, the wait does not grow with the number of failures.
    for (const double gap : Gaps(times)) EXPECT_NEAR(gap, BackendLoginManager::kLoginRetryDelay, 0.1);
    for (const char* line : {"OnErrorLoginWithDeviceID : backend down", "OnErrorLoginWithDeviceID : maintenance",
                             "OnErrorLoginWithDeviceID : InternalServerError", "STATUS : ", "CODE : 500"}) {
        // Each failed attempt writes one of each line, so two failures give two of each.
        EXPECT_EQ(Logs().CountContaining(line), 2) << line;
    }
    ASSERT_TRUE(StepUntil([this] { return launched; }, 10));
    EXPECT_EQ(signUps.size(), 1u);
}

// The launch as the game runs it: the real launch manager, from the hand-over to the game-ready
// event, so a naming step that never continues the launch shows.
class InterruptedSignUp : public DeviceLogin {
protected:
    void SetUpWorld() override {
        DeviceLogin::SetUpWorld();
        // Every world has to start from zero; a count left over from the previous launch would end
        // the wait in LaunchToGameReady at once.
        gameReady = 0;
        EventManager::RegisterHandler<EventGameReadyToStart>(this, &InterruptedSignUp::OnGameReady);
    }
    void TearDownWorld() override {
        // The registration refers to this fixture, so it is taken back before the base class tears
        // down its part.
        EventManager::UnregisterHandler<EventGameReadyToStart>(this, &InterruptedSignUp::OnGameReady);
        DeviceLogin::TearDownWorld();
    }

    void StartLaunch() {
        SetSystemDeviceId("device-one");
        engine::GameObject::Create("BackendLoginManager")->AddComponent<BackendLoginManager>();
        // No slots are filled here, unlike in Launch(): the main menu manager does that itself,
        // and a step it fails to continue keeps gameReady at zero.
        engine::GameObject::Create("BackendMainMenuManager")->AddComponent<BackendMainMenuManager>()->StartReceivingData();
    }
    bool LaunchToGameReady() {
        StartLaunch();
        return StepUntil([this] { return gameReady > 0; }, 2000);
    }

    // The relaunch after the cut (an updated app): the account gets its name, the launch reaches
    // the game, and it is a login of the existing account; the launch after that leaves the name
    // alone.
    static constexpr const char* kUpdatedVersion = "5.6";
    void ExpectTheNextLaunchesNameItOnce() {
        RestartWorld();
        // A version different from the first launch's shows afterwards which launch saved
        // UserCreatedVersion.
        engine::Device::Current()->appVersion = kUpdatedVersion;
        ASSERT_TRUE(LaunchToGameReady()) << Logs().Dump();
        const std::string id = BackendDataManager::LocalPlayerBackendID();
        EXPECT_EQ(client->CountCalls(BackendOperation::UpdateDisplayName), 1);
        EXPECT_EQ(ServerDisplayName(), "Player-" + id);
        EXPECT_TRUE(signUps.empty()) << "not a second sign-up";
        EXPECT_EQ(logins, std::vector<int32_t>{0});
        EXPECT_FALSE(BackendLoginManager::NewCreated());

        RestartWorld();
        // By now the account has a name and a saved version, so this launch must pass the naming
        // step without a request and still reach the game.
        ASSERT_TRUE(LaunchToGameReady()) << Logs().Dump();
        EXPECT_EQ(BackendDataManager::LocalPlayerBackendID(), id);
        EXPECT_EQ(client->CountCalls(BackendOperation::UpdateDisplayName), 0) << "a named account is not renamed";
        EXPECT_EQ(ServerDisplayName(), "Player-" + id);
    }

    int gameReady = 0;

private:
    void OnGameReady(EventGameReadyToStart&) { ++gameReady; }
};

WORLD_TEST_F(InterruptedSignUp, AnAccountWhoseLoginAnswerWasLostIsNamedAtTheNextLaunch) {
    // The backend creates the account; the app dies before it hears of it.
    client->SetNeverAnswer(BackendOperation::LoginWithDeviceId, true);
    StartLaunch();
    StepSeconds(2.0f);
    // Confirms that the cut falls after the request was sent; otherwise the next launch would be
    // an ordinary first one.
    ASSERT_EQ(client->CountCalls(BackendOperation::LoginWithDeviceId), 1);
    EXPECT_EQ(gameReady, 0);
    // With no answer the app does not know that it created an account, so nothing about it may be
    // saved.
    EXPECT_FALSE(engine::Prefs::HasKey(Prefs::UserCreatedVersion));

    ExpectTheNextLaunchesNameItOnce();
    EXPECT_EQ(engine::Prefs::GetString(Prefs::UserCreatedVersion), kUpdatedVersion)
        << "the launch that finished the sign-up saves its version";
}

WORLD_TEST_F(InterruptedSignUp, AnAccountWhoseNamingNeverAnsweredIsNamedAtTheNextLaunch) {
    // The name request never reaches the backend and never answers: the launch hangs there.
    client->FailNext(BackendOperation::UpdateDisplayName, 1, BackendError(BackendErrorCode::InternalServerError, "cut"));
    client->SetNeverAnswer(BackendOperation::UpdateDisplayName, true);
    StartLaunch();
    // Steps up to the name request, so that the two seconds after it test the hang itself and not
    // a slow login.
    ASSERT_TRUE(StepUntil([this] { return client->CountCalls(BackendOperation::UpdateDisplayName) == 1; }));
    StepSeconds(2.0f);
    EXPECT_EQ(gameReady, 0);
    ASSERT_EQ(signUps.size(), 1u);
    const std::string version = engine::Device::Current()->appVersion;
    // The version is saved although the naming is unfinished, so the next launch cannot take a
    // saved version as proof that the account has a name.
    ASSERT_EQ(engine::Prefs::GetString(Prefs::UserCreatedVersion), version);

    // If both versions were equal, the last check could not tell a kept version from one written
    // again.
    ASSERT_NE(version, kUpdatedVersion);
    ExpectTheNextLaunchesNameItOnce();
    EXPECT_EQ(engine::Prefs::GetString(Prefs::UserCreatedVersion), version) << "a saved version is kept";
}

TEST(RetryBackoff, DoublesFromHalfASecondToThirtySeconds) {
    const std::vector<std::pair<int32_t, float>> table = {{1, 0.5f}, {2, 1.0f}, {3, 2.0f},  {6, 16.0f},
                                                          {7, 30.0f}, {8, 30.0f}, {1000, 30.0f}};
    // Seven failures would double to 32 and are held at 30; 1000 shows that a huge count stays at
    // the cap instead of overflowing. Exact comparison works because these values have exact float
    // forms.
    for (const auto& [failures, delay] : table) EXPECT_EQ(RetryBackoff::Delay(failures), delay) << failures;
}

}  // namespace
}  // namespace torvex::test

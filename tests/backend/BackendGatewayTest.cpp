// The gateway against the real backend: each request keeps its own record and callbacks, absent
// callbacks are skipped, user data of other players is limited to their public keys, the catalog
// fills the tables or fails as a whole, the unlimited retries back off, and the cloud-script frame.
#include "tests/backend/ScriptOnlyClient.h"
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "backend/BackendDataSettings.h"
#include "backend/CatalogSkinData.h"
#include "backend/CatalogWeaponData.h"
#include "backend/PlayerLeaderboardEntryDataContainer.h"
#include "backend/RetryBackoff.h"
#include "backend/StoreItemData.h"
#include "backend/WeaponCustomDataRequestData.h"
#include "combat/WeaponsSettings.h"
#include "core/JsonHelper.h"
#include "tests/backend/BackendWorld.h"

namespace torvex::test {
namespace {

using platform::backend::BackendError;
using platform::backend::BackendErrorCode;
using platform::backend::BackendOperation;
using PlayerService::Data::RequestData;
using PlayerService::Data::WeaponCustomDataRequestData;

// Makes an error for FailNext or a script's error callback. Tests that care only about the message
// leave the code at its default.
BackendError Failure(const std::string& message, BackendErrorCode code = BackendErrorCode::InternalServerError) {
    return BackendError(code, message);
}

// Starts each test with a launched world, the local player's id and an empty call log. OtherPlayer
// and As together let a test act as a second account on the same server: the first logs that
// account in, the second makes its client the current one for a while.
class GatewayRequests : public BackendWorld {
protected:
    void SetUpWorld() override {
        BackendWorld::SetUpWorld();
        ASSERT_TRUE(Launch()) << Logs().Dump();
        id = BackendDataManager::LocalPlayerBackendID();
        // Drops the calls recorded during the launch, so the counts in the tests cover their own
        // requests only.
        client->ClearCalls();
    }

    // Another account on the same server, with its own client.
    std::unique_ptr<platform::backend::LocalBackendClient> OtherPlayer(const std::string& deviceId, std::string& otherId) {
        auto other = std::make_unique<platform::backend::LocalBackendClient>(server);
        platform::backend::DeviceLoginRequest request;
        request.DeviceId = deviceId;
        request.CreateAccount = true;
        request.TitleId = BackendLoginManager::BACKEND_TITLE_ID();
        // The callback fills the caller's string by reference, and the wait below runs until it
        // has, so the id can be used as soon as this method returns.
        other->LoginWithDeviceId(request, [&](const platform::backend::LoginResult& r) { otherId = r.PlayerId; }, nullptr);
        EXPECT_TRUE(StepUntil([&] { return !otherId.empty(); }));
        return other;
    }

    // Runs body with the other client as the world's backend client, until its answers are in.
    void As(platform::backend::LocalBackendClient& other, const std::function<void()>& body) {
        platform::backend::IBackendClient::SetCurrent(&other);
        body();
        // The frames run before the switch back, so the answers arrive while the other client is
        // still the current one.
        StepFrames(2);
        platform::backend::IBackendClient::SetCurrent(client.get());
    }

    std::string id;
};

// First a write of two keys, whose reported version must match the server's, then three
// overlapping reads, where a record shared between requests would mix up names, keys or callbacks.
WORLD_TEST_F(GatewayRequests, TwoRequestsInFlightKeepTheirOwnRecordsAndCallbacks) {
    std::optional<std::string> version;
    Gateway().RequestUpdatePlayerCustomData({{"DailyMissions", "daily"}, {"MainMissions", "main"}},
                                            [&](const std::string& v) { version = v; }, nullptr);
    ASSERT_TRUE(StepUntil([&] { return version.has_value(); }));
    EXPECT_EQ(client->CountCalls(BackendOperation::UpdateUserData), 1) << "two keys, one request";
    std::optional<uint32_t> serverVersion;
    // Asks the client directly, past the gateway, so the expected version does not depend on the
    // code under test.
    client->GetUserData({}, [&](const platform::backend::UserDataResult& r) { serverVersion = r.DataVersion; }, nullptr);
    ASSERT_TRUE(StepUntil([&] { return serverVersion.has_value(); }));
    EXPECT_EQ(version, std::to_string(*serverVersion));

    // Three reads of the same kind at once; the first one fails.
    client->FailNext(BackendOperation::GetUserData, 1, Failure("first one fails"));
    std::vector<std::string> events;
    // The name is captured by value because the answers come after this lambda has returned;
    // events outlives them and is captured by reference.
    const auto read = [&](const std::string& name, const std::string& key) {
        Gateway().RequestGetPlayerCustomData(
            id, key, [&, name](const std::optional<std::string>& v) { events.push_back(name + ":" + v.value_or("none")); },
            [&, name](const std::string& e) { events.push_back(name + " error:" + e); });
    };
    read("A", "DailyMissions");
    read("B", "MainMissions");
    read("C", "DailyMissions");
    StepFrames(3);
    // Only the first read fails, and the other two still get the values of their own keys, in the
    // order they were sent.
    EXPECT_EQ(events, (std::vector<std::string>{"A error:first one fails", "B:main", "C:daily"}));
}

// Passing null for every callback must neither crash nor stop the gateway from doing its own work,
// so the checks look at the state each request leaves behind: tables, flags, the kept time and the
// name on the server.
WORLD_TEST_F(GatewayRequests, AbsentCallbacksAreSkipped) {
    Gateway().RequestCatalog(nullptr, nullptr);
    Gateway().RequestTitleData(nullptr, nullptr);
    Gateway().RequestBackendServerTime(nullptr, nullptr);
    Gateway().RequestUpdatePlayerCustomData("T:Intro", "1", nullptr, nullptr, platform::backend::UserDataPermission::Private);
    Gateway().RequestUpdateLocalPlayerDisplayName("Quiet One", nullptr);
    Gateway().RequestGetPlayerCustomData(id, "T:Intro", nullptr, nullptr);
    Gateway().RequestGetPlayerCustomDataList(id, {"T:Intro"}, nullptr, nullptr);
    Gateway().RequestLeaderBoard("Kill", nullptr, 10, 0);
    Gateway().RequestLeaderBoardAroundUser("Kill", nullptr, 10, 0);
    StepFrames(3);
    EXPECT_FALSE(Gateway().WeaponCatalogItems().empty());
    EXPECT_TRUE(Gateway().IsTitleDataReady());
    EXPECT_TRUE(Gateway().LastServerTime().has_value());
    EXPECT_FALSE(Gateway().IsDisplayNameRequestInFlight());
    EXPECT_EQ(ServerDisplayName(), "Quiet One");

    // Errors without an error callback, and one with only an error callback.
    client->FailNext(BackendOperation::GetServerTime, 1, Failure("no clock"));
    // Two failures, one for the single read and one for the list read below.
    client->FailNext(BackendOperation::GetUserData, 2, Failure("no data"));
    client->FailNext(BackendOperation::UpdateUserData, 1, Failure("no write"));
    bool called = false;
    Gateway().RequestBackendServerTime([&](const engine::DateTime&) { called = true; }, nullptr);
    Gateway().RequestGetPlayerCustomData(id, "T:Intro", nullptr, nullptr);
    Gateway().RequestGetPlayerCustomDataList(id, {"T:Intro"}, [&](const auto&) { called = true; }, nullptr);
    Gateway().RequestUpdatePlayerCustomData({{"T:Intro", "2"}}, nullptr, nullptr);
    StepFrames(3);
    // Both result callbacks share this flag; a failed request must not fall back to them when no
    // error callback is given.
    EXPECT_FALSE(called);
}

WORLD_TEST_F(GatewayRequests, AnotherPlayersPublicDataIsReadableAndTheirPrivateDataIsNot) {
    std::string otherId;
    auto other = OtherPlayer("TXother", otherId);
    As(*other, [&] {
        Gateway().RequestUpdatePlayerCustomData("ProfileData", "{\"kills\":3}", nullptr, nullptr,
                                                platform::backend::UserDataPermission::Public);
        // No permission is passed here, and the reads below show that such a key ends up private.
        Gateway().RequestUpdatePlayerCustomData({{"CustomFlag", "227"}}, nullptr, nullptr);
    });

    // The map tells two outcomes apart: no entry means the callback never ran, while an entry
    // without a value means the backend answered that there is nothing to see.
    std::map<std::string, std::optional<std::string>> single;
    for (const char* key : {"ProfileData", "CustomFlag", "NeverWritten"}) {
        Gateway().RequestGetPlayerCustomData(
            otherId, key, [&, key](const std::optional<std::string>& v) { single[key] = v; },
            [](const std::string& e) { ADD_FAILURE() << e; });
    }
    std::optional<std::map<std::string, std::string>> several;
    Gateway().RequestGetPlayerCustomDataList(otherId, {"CustomFlag", "ProfileData"},
                                             [&](const std::map<std::string, std::string>& v) { several = v; }, nullptr);
    StepFrames(2);
    // Has to come before the lookups below, since operator[] would create the missing entries and
    // make an unanswered read look like an empty one.
    ASSERT_EQ(single.size(), 3u);
    EXPECT_EQ(single["ProfileData"], "{\"kills\":3}");
    EXPECT_EQ(single["CustomFlag"], std::nullopt) << "private";
    EXPECT_EQ(single["NeverWritten"], std::nullopt) << "absent, not an error";
    // The list form leaves the private key out and still delivers the public one.
    EXPECT_EQ(several, (std::map<std::string, std::string>{{"ProfileData", "{\"kills\":3}"}}));

    // The owner reads its private keys; an unknown player is an error.
    std::optional<std::string> ownFlag;
    As(*other, [&] {
        Gateway().RequestGetPlayerCustomData(otherId, "CustomFlag",
                                             [&](const std::optional<std::string>& v) { ownFlag = v; }, nullptr);
    });
    // The same key that read as empty for the local player, so the value was stored and only
    // hidden from others.
    EXPECT_EQ(ownFlag, "227");
    std::optional<std::string> error;
    // An unknown account differs from an unknown key: the key gave an empty result, the account
    // must give an error.
    Gateway().RequestGetPlayerCustomDataList("0000000000000000", {"ProfileData"}, nullptr,
                                             [&](const std::string& e) { error = e; });
    StepFrames(2);
    EXPECT_TRUE(error.has_value());
}

WORLD_TEST_F(GatewayRequests, DisplayNameChangesReportEveryOutcome) {
    std::vector<DisplayNameResultType> results;
    const auto record = [&](const DisplayNameResultType& r) { results.push_back(r); };
    Gateway().RequestUpdateLocalPlayerDisplayName("First Name", record);
    // Sent while the first change is still under way. It is turned down at once and never reaches
    // the backend, which is why only one call is counted and the first name wins.
    Gateway().RequestUpdateLocalPlayerDisplayName("Second Name", record);
    EXPECT_EQ(results, std::vector<DisplayNameResultType>{DisplayNameResultType::StillProcessing}) << "at once";
    StepFrames(2);
    EXPECT_EQ(results, (std::vector<DisplayNameResultType>{DisplayNameResultType::StillProcessing,
                                                           DisplayNameResultType::Success}));
    EXPECT_EQ(client->CountCalls(BackendOperation::UpdateDisplayName), 1);
    EXPECT_EQ(ServerDisplayName(), "First Name");

    std::string otherId;
    auto other = OtherPlayer("TXother", otherId);
    // Takes the name as another account. The loop asks for it in lower case, so the backend's
    // refusal has to ignore case.
    As(*other, [&] { Gateway().RequestUpdateLocalPlayerDisplayName("Taken Name", nullptr); });
    const std::vector<std::pair<std::optional<BackendErrorCode>, DisplayNameResultType>> cases = {
        {std::nullopt, DisplayNameResultType::NameNotAvailable},  // the real backend's refusal
        {BackendErrorCode::UsernameNotAvailable, DisplayNameResultType::UsernameNotAvailable},
        {BackendErrorCode::InvalidPartnerResponse, DisplayNameResultType::InvalidPartnerResponse},
        {BackendErrorCode::ProfaneDisplayName, DisplayNameResultType::ProfaneDisplayName},
        {BackendErrorCode::InternalServerError, DisplayNameResultType::UndefiniedError},
        {BackendErrorCode::InvalidParams, DisplayNameResultType::UndefiniedError},
    };
    // Without an injected code the request goes through to the real backend. With one, the next
    // call fails with that code, and codes without a result type of their own, such as
    // InvalidParams, come out as UndefiniedError.
    for (const auto& [injected, expected] : cases) {
        if (injected) client->FailNext(BackendOperation::UpdateDisplayName, 1, Failure("refused", *injected));
        // Results and log are emptied for each case, so neither check can pass on what an earlier
        // case left.
        results.clear();
        Logs().Clear();
        Gateway().RequestUpdateLocalPlayerDisplayName("taken name", record);
        StepFrames(2);
        EXPECT_EQ(results, std::vector<DisplayNameResultType>{expected}) << static_cast<int>(expected);
        EXPECT_TRUE(Logs().Contains(engine::LogType::Error, "OnErrorUpdateLocalPlayerDisplayName :"));
        // The flag must fall after a failure too; if it stayed up, the next case would get
        // StillProcessing instead of its own result.
        EXPECT_FALSE(Gateway().IsDisplayNameRequestInFlight());
    }
}

WORLD_TEST_F(GatewayRequests, LeaderboardPagesCarryTheirStatistic) {
    std::optional<PlayerLeaderboardEntryDataContainer> page;
    Gateway().RequestLeaderBoard("KillWeekly", [&](const PlayerLeaderboardEntryDataContainer& p) { page = p; }, 5, 0);
    std::optional<std::vector<platform::backend::LeaderboardEntry>> around;
    Gateway().RequestLeaderBoardAroundUser("Kill", [&](const auto& entries) { around = entries; }, 5, 99);
    StepFrames(2);
    ASSERT_TRUE(page && around);
    EXPECT_EQ(page->Leaderboard, "KillWeekly");
    // Up to five entries were asked for, but the answer holds the local player alone.
    ASSERT_EQ(around->size(), 1u);
    EXPECT_EQ(around->front().PlayerId, id);
    // The last recorded call is the around-player one, and the 5 passed to the gateway must arrive
    // there as the maximum count.
    EXPECT_EQ(client->Calls().back().Arguments.at("MaxResultsCount"), 5);

    client->FailNext(BackendOperation::GetLeaderboardAroundPlayer, 1, Failure("board down"));
    client->FailNext(BackendOperation::GetLeaderboard, 1, Failure("board down"));
    bool called = false;
    // This overload names the player explicitly, where the call above leaves that to the gateway.
    Gateway().RequestLeaderBoardAroundUser(id, "Kill", [&](const auto&) { called = true; }, 5, 0);
    Gateway().RequestLeaderBoard("Kill", [&](const auto&) { called = true; }, 5, 0);
    StepFrames(2);
    // These requests take no error callback, so a failure must leave the result callback alone;
    // for the around-player request it shows in the log.
    EXPECT_FALSE(called);
    EXPECT_EQ(Logs().CountContaining("ErrorLeaderboardAroundPlayer"), 1);
}

WORLD_TEST_F(GatewayRequests, TitleDataIsRetriedWithABackoffAndEveryFailureReachesTheCaller) {
    // Three failures followed by a normal answer make four calls in all, with three pauses between
    // them.
    client->FailNext(BackendOperation::GetTitleData, 3, Failure("title data down"));
    int errors = 0;
    int results = 0;
    Gateway().RequestTitleData([&](const std::map<std::string, std::string>&) { ++results; },
                               [&](const std::string& e) {
                                   EXPECT_EQ(e, "title data down");
                                   ++errors;
                               });
    const std::vector<double> times = CallTimes(BackendOperation::GetTitleData, 4);
    ASSERT_EQ(times.size(), 4u);
    // The pause before call i is held against Delay(i): the first against Delay(1), the third
    // against Delay(3). The lower bound leaves room for rounding only, the upper one a further 0.1
    // because a retry can start only when a frame runs.
    for (size_t i = 1; i < times.size(); ++i) {
        const double delay = RetryBackoff::Delay(static_cast<int32_t>(i));
        EXPECT_GE(times[i] - times[i - 1], delay - 1e-6);
        EXPECT_LE(times[i] - times[i - 1], delay + 0.1);
    }
    // The fourth call has gone out by now, but its answer is not in yet, so the data must not
    // count as ready.
    EXPECT_FALSE(Gateway().IsTitleDataReady());
    StepFrames(2);
    // The caller's record has to survive the retries: its error callback runs once per failed try
    // and its result callback once at the end.
    EXPECT_EQ(errors, 3);
    EXPECT_EQ(results, 1);
    EXPECT_TRUE(Gateway().IsTitleDataReady());
    EXPECT_TRUE(Gateway().TitleData().contains("NetworkLobbySettings_v5.5"));
    EXPECT_EQ(Logs().CountContaining("The title-data request failed"), 3);
}

WORLD_TEST_F(GatewayRequests, TheServerTimeIsKeptAndNotRetried) {
    std::optional<engine::DateTime> time;
    Gateway().RequestBackendServerTime([&](const engine::DateTime& t) { time = t; }, nullptr);
    StepFrames(2);
    ASSERT_TRUE(time && Gateway().LastServerTime());
    // The kept time must be the very value handed to the callback, not a second reading of the
    // clock.
    EXPECT_EQ(Gateway().LastServerTime()->utc, time->utc);
    // A wide margin, as this only shows that the server's time is a real one.
    EXPECT_LE(std::chrono::abs(time->utc - std::chrono::system_clock::now()), std::chrono::minutes(1));

    client->FailNext(BackendOperation::GetServerTime, 1, Failure("no clock"));
    std::optional<std::string> error;
    Gateway().RequestBackendServerTime(nullptr, [&](const std::string& e) { error = e; });
    // Runs on well past the failure, so that a retry would have time to show up in the count
    // below.
    StepSeconds(3);
    EXPECT_EQ(error, "no clock");
    // One call that succeeded and one that failed; a third would be a retry.
    EXPECT_EQ(client->CountCalls(BackendOperation::GetServerTime), 2);
}

// Adds what reading the catalog needs. The weapon settings are registered before the base class
// launches the world, the store sprites only once the gateway is there to take them.
class CatalogRead : public GatewayRequests {
protected:
    void SetUpWorld() override {
        auto weapons = std::make_shared<WeaponsSettings>();
        JsonHelper::FromJson(World().GetAssets().ReadJson("settings/WeaponsSettings.json"), *weapons);
        Settings<WeaponsSettings>::Init(weapons, false);
        GatewayRequests::SetUpWorld();
        auto settings = std::make_shared<BackendDataSettings>();
        settings->_defaultSprite = "store/default";
        // Only gold_100 gets a sprite of its own, so any other store item, such as gold_250, shows
        // the fallback to the default.
        settings->_storeSprites = {{"gold_100", "store/gold_100"}};
        Gateway().SetSettings(settings);
    }
};

WORLD_TEST_F(CatalogRead, TheCatalogFillsTheWeaponSkinAndStoreTables) {
    std::optional<int32_t> count;
    Gateway().RequestCatalog([&](const int32_t& n) { count = n; }, nullptr);
    ASSERT_TRUE(StepUntil([&] { return count.has_value(); }));
    EXPECT_EQ(client->Calls().back().Arguments.at("CatalogVersion"), "OfflineCatalog");
    // This number and the sizes below belong to the catalog the test server offers, so they change
    // whenever items are added there.
    EXPECT_EQ(count, 13);
    EXPECT_EQ(Gateway().WeaponCatalogItems().size(), 13u);
    // There are 13 weapons and yet one with the id 21: the table is keyed by weapon id, not by
    // position, and the ids have gaps.
    ASSERT_TRUE(Gateway().WeaponCatalogItems().contains(21));
    EXPECT_NE(Gateway().WeaponCatalogItems().at(1)->WeaponData, nullptr);
    EXPECT_EQ(Gateway().SkinCatalogItems().at(1).size(), 6u);
    EXPECT_EQ(Gateway().StoreItemDatas().size(), 11u);
    EXPECT_EQ(Gateway().StoreItemDatas().at("gold_100")->Sprite, "store/gold_100");
    EXPECT_EQ(Gateway().StoreItemDatas().at("gold_250")->Sprite, "store/default");

    const auto& skins = Gateway().SkinCatalogItems().at(7);
    EXPECT_EQ(Gateway().FindSkin(7, 9), skins.at(0)) << "an unknown index finds the default skin";
    // The text form joins weapon id and skin index with an underscore, so "7_2" is index 2 of
    // weapon 7.
    EXPECT_EQ(Gateway().FindSkin("7_2"), skins.at(2));
    // An unknown weapon has no default skin to fall back on, so unlike an unknown index it gives
    // nullptr.
    EXPECT_EQ(Gateway().FindSkin(99, 0), nullptr);

    // A second read keeps the records the game already points at.
    const auto weapon = Gateway().WeaponCatalogItems().at(1);
    // Emptied first, or the wait below would end at once on the count of the first read.
    count.reset();
    Gateway().RequestCatalog([&](const int32_t& n) { count = n; }, nullptr);
    ASSERT_TRUE(StepUntil([&] { return count.has_value(); }));
    EXPECT_EQ(count, 13);
    // Compares the pointers, so a new record with equal content would fail.
    EXPECT_EQ(Gateway().WeaponCatalogItems().at(1), weapon);
}

// Covers both ways to ask. RequestCatalog with an error callback reports the failure and leaves
// the next try to the caller, while RequestCatalogData has nobody to tell and repeats the request
// itself until it works.
WORLD_TEST_F(CatalogRead, ACatalogErrorGoesToTheCallerOrElseIsRetriedWithABackoff) {
    client->FailNext(BackendOperation::GetCatalogItems, 1, Failure("catalog down"));
    std::optional<std::string> error;
    Gateway().RequestCatalog([](const int32_t&) { ADD_FAILURE() << "no result expected"; },
                             [&](const std::string& e) { error = e; });
    StepSeconds(3);
    EXPECT_EQ(error, "catalog down");
    EXPECT_EQ(client->CountCalls(BackendOperation::GetCatalogItems), 1) << "the caller retries, not the gateway";
    EXPECT_TRUE(Gateway().WeaponCatalogItems().empty());

    // The failed call above must not be taken for the first of the four whose times are read
    // below.
    client->ClearCalls();
    client->FailNext(BackendOperation::GetCatalogItems, 3, Failure("catalog down"));
    Gateway().RequestCatalogData();
    const std::vector<double> times = CallTimes(BackendOperation::GetCatalogItems, 4);
    ASSERT_EQ(times.size(), 4u);
    // Measured as for the title data: each pause must match the backoff for its number, with up to
    // 0.1 on top for the frame.
    for (size_t i = 1; i < times.size(); ++i) {
        const double delay = RetryBackoff::Delay(static_cast<int32_t>(i));
        EXPECT_GE(times[i] - times[i - 1], delay - 1e-6);
        EXPECT_LE(times[i] - times[i - 1], delay + 0.1);
    }
    StepFrames(2);
    EXPECT_EQ(Logs().CountContaining("Requesting catalog again."), 3);
    EXPECT_EQ(Gateway().WeaponCatalogItems().size(), 13u);
}

// The shipped catalog with one authoring error appended, served by a server of its own.
WORLD_TEST_F(CatalogRead, AMalformedItemFailsTheWholeReadAndLeavesTheTables) {
    const nlohmann::json shipped = World().GetAssets().ReadJson("backend/catalog.json");
    // Used as it is by item 300, which must fail all the same. The other cases break something
    // else: 40 has a list where an object belongs, 41 lacks the price, 42_1 is a skin that refers
    // to weapon 42, and the store item has no custom data to read.
    const nlohmann::json weaponData = {{"Total_Level_Count", "1"}, {"Price", "100"}};
    // The text the error names, and the item.
    const std::vector<std::pair<std::string, nlohmann::json>> cases = {
        {"300", {{"ItemId", "300"}, {"ItemClass", "Weapon"}, {"CustomData", weaponData.dump()}}},
        {"40", {{"ItemId", "40"}, {"ItemClass", "Weapon"}, {"CustomData", "[1, 2]"}}},
        {"41", {{"ItemId", "41"}, {"ItemClass", "Weapon"}, {"CustomData", "{\"Total_Level_Count\":\"1\"}"}}},
        {"weapon 42", {{"ItemId", "42_1"}, {"ItemClass", "WeaponSkin"}, {"CustomData", "{\"Id\":\"1\",\"WeaponId\":\"42\"}"}}},
        {"shop", {{"ItemId", "shop"}, {"ItemClass", "Store"}, {"CustomData", "{}"}}},
    };
    int file = 0;
    for (const auto& [named, item] : cases) {
        // Starts from the shipped catalog each time, so a case contains its own error and not
        // those before it.
        nlohmann::json catalog = shipped;
        catalog["Catalog"].push_back(item);
        const std::filesystem::path path = DataDir() / ("catalog-" + std::to_string(file++) + ".json");
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before the backend opens it.
        std::ofstream(path) << catalog.dump();
        platform::backend::LocalBackendOptions options;
        options.CatalogFile = path;
        // The login below sends this same title id, so server and request agree.
        options.TitleId = BackendLoginManager::BACKEND_TITLE_ID();
        auto broken = platform::backend::LocalBackend::Open(options);
        ASSERT_TRUE(broken);
        platform::backend::LocalBackendClient brokenClient(broken.Value());
        bool loggedIn = false;
        platform::backend::DeviceLoginRequest login;
        login.DeviceId = "TXcatalog";
        login.CreateAccount = true;
        login.TitleId = options.TitleId;
        brokenClient.LoginWithDeviceId(login, [&](const auto&) { loggedIn = true; }, nullptr);
        // The client logs in before it becomes the current one, so the catalog request comes from
        // a logged-in player and can fail only over its content.
        ASSERT_TRUE(StepUntil([&] { return loggedIn; }));

        platform::backend::IBackendClient::SetCurrent(&brokenClient);
        Logs().Clear();
        std::optional<std::string> error;
        Gateway().RequestCatalog([](const int32_t&) { ADD_FAILURE() << "no result expected"; },
                                 [&](const std::string& e) { error = e; });
        StepFrames(2);
        // Put back before the first assertion, because ASSERT_TRUE leaves the test on failure and
        // brokenClient ends with this round of the loop.
        platform::backend::IBackendClient::SetCurrent(client.get());
        ASSERT_TRUE(error.has_value()) << named;
        EXPECT_NE(error->find(named), std::string::npos) << *error;
        EXPECT_TRUE(Logs().Contains(engine::LogType::Error, "The catalog does not read")) << named;
        // The bad item stands last in the catalog, after all the valid ones, so empty tables mean
        // that nothing is stored until every item has been read.
        EXPECT_TRUE(Gateway().WeaponCatalogItems().empty()) << named;
        EXPECT_TRUE(Gateway().SkinCatalogItems().empty()) << named;
        EXPECT_TRUE(Gateway().StoreItemDatas().empty()) << named;
    }
}

// A client that only takes cloud-script calls and lets the test answer them.
class ScriptClient final : public torvex::test::ScriptOnlyClient {
public:
    // Runs the stored callback at once, without any frame in between, so a test decides both the
    // order and the moment of the answers. An index without a call throws, through at().
    void Answer(size_t index, nlohmann::json functionResult) {
        platform::backend::CloudScriptResult result;
        result.FunctionName = calls.at(index).request.FunctionName;
        result.FunctionResult = std::move(functionResult);
        calls.at(index).onResult(result);
    }
    void Fail(size_t index, const std::string& message) { calls.at(index).onError(Failure(message)); }
};

// One field for each kind of value a script argument may hold here: text, integer, fraction, truth
// value and list.
struct ScriptParameter {
    std::string PlayFabId;
    int32_t Kill = 0;
    float Multiplier = 0.0f;
    bool IsWon = false;
    std::vector<std::string> PlayFabIdList;

    static auto JsonFields() {
        return JsonHelper::Fields(JsonHelper::Field("PlayFabId", &ScriptParameter::PlayFabId),
                                  JsonHelper::Field("Kill", &ScriptParameter::Kill),
                                  JsonHelper::Field("Multiplier", &ScriptParameter::Multiplier),
                                  JsonHelper::Field("IsWon", &ScriptParameter::IsWon),
                                  JsonHelper::Field("PlayFabIdList", &ScriptParameter::PlayFabIdList));
    }
};

// Checks what a script request carries, that answers find their own record in whatever order they
// come, and what happens when a result cannot be read. The scripted client answers all but the
// last request, which goes to the real backend.
WORLD_TEST_F(GatewayRequests, TheCloudScriptFrameSendsTheRevisionAndHandsEachAnswerItsOwnRecord) {
    ScriptClient scripts;
    platform::backend::IBackendClient::SetCurrent(&scripts);
    using Data = RequestData<bool>;
    std::vector<std::string> events;
    // Asking a JSON text for a bool makes get throw, which is how the third request below gets its
    // unreadable result. The callback is tested first because a record may come without one.
    const auto readBool = [](const platform::backend::CloudScriptResult& result, const Data& record) {
        if (record.ResultCallback) record.ResultCallback(result.FunctionResult.get<bool>());
    };
    const auto send = [&](const std::string& name, bool eventOption) {
        Gateway().ExecuteCloudScript<Data>(
            "RequestMultiplyReward",
            BackendDataManager::ScriptArgument(ScriptParameter{"abc", 3, 2.0f, true, {"x", "y"}}), eventOption,
            Data{name, [&, name](const bool& v) { events.push_back(name + (v ? ":true" : ":false")); },
                 [&, name](const std::string& e) { events.push_back(name + " error:" + e); }},
            readBool);
    };
    send("first", true);
    send("second", false);
    ASSERT_EQ(scripts.calls.size(), 2u);
    const platform::backend::CloudScriptRequest& request = scripts.calls[0].request;
    EXPECT_EQ(request.FunctionName, "RequestMultiplyReward");
    EXPECT_EQ(request.Revision, platform::backend::CloudScriptRequest::RevisionSelection::Specific);
    EXPECT_EQ(request.SpecificRevision, 360);
    EXPECT_EQ(request.GenerateEvent, true);
    // The event option sets the field to true or leaves it out; false is never sent.
    EXPECT_EQ(scripts.calls[1].request.GenerateEvent, std::nullopt);
    EXPECT_EQ(request.FunctionParameter, nlohmann::json::parse(R"({"PlayFabId":"abc","Kill":3,"Multiplier":2.0,
                                                                   "IsWon":true,"PlayFabIdList":["x","y"]})"));

    // Answered in reverse, so an answer matched by order of sending would land in the wrong
    // record.
    scripts.Answer(1, false);
    scripts.Fail(0, "script failed");
    EXPECT_EQ(events, (std::vector<std::string>{"second:false", "first error:script failed"}));

    // A result of the wrong shape is logged and dropped; a weapon record gets its weapon id back.
    send("third", true);
    scripts.Answer(2, "not a boolean");
    // Still two entries: an unreadable result reaches neither the result callback nor the error
    // callback.
    EXPECT_EQ(events.size(), 2u);
    EXPECT_TRUE(Logs().Contains(engine::LogType::Error, "Cloud script RequestMultiplyReward: its result could not be read"));
    Gateway().ExecuteCloudScript<WeaponCustomDataRequestData>(
        "RequestEquipSkin", nullptr, true,
        WeaponCustomDataRequestData{7, [&](int32_t w, const std::string& r) { events.push_back(std::to_string(w) + ":" + r); },
                                    [&](int32_t w, const std::string& e) { events.push_back(std::to_string(w) + "!" + e); }},
        [](const platform::backend::CloudScriptResult& result, const WeaponCustomDataRequestData& record) {
            // The answer holds only the text "5"; the 7 comes from the record, which is how the
            // result becomes "7:5". The error callback would write "!" instead of ":", so a mix-up
            // of the two would show.
            record.RaiseResult(BackendDataManager::ScriptResultText(result).value_or(""));
        });
    EXPECT_TRUE(scripts.calls[3].request.FunctionParameter.is_null()) << "no arguments";
    scripts.Answer(3, "5");
    EXPECT_EQ(events.back(), "7:5");
    // The request below must go to the real backend, and scripts must not stay the current client
    // once the test is over.
    platform::backend::IBackendClient::SetCurrent(client.get());

    // The real backend's refusal of a script it does not have reaches the record's error callback.
    std::optional<std::string> error;
    // The record has no result callback, so the refusal has to arrive through its error callback
    // alone.
    Gateway().ExecuteCloudScript<Data>("NoSuchScript", nullptr, true,
                                       Data{id, nullptr, [&](const std::string& e) { error = e; }}, readBool);
    StepFrames(2);
    EXPECT_TRUE(error.has_value());
}

}  // namespace
}  // namespace torvex::test

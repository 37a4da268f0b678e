/*
 * Tests how the backend server runs cloud scripts: which calls it refuses, how a request id ties a
 * repeat to its first result, and what one player may read of another. The first fixture calls the
 * server directly with a session ticket and checks its answers and the state it holds. The second
 * goes through the game's client inside a world, where answers arrive by callback, so its tests
 * step frames until one is in.
 */
#include "tests/platform/backend/ScriptTestSupport.h"

#include "platform/backend/LocalBackendClient.h"

#include <algorithm>

namespace torvex::test {
namespace {

using platform::backend::BackendErrorCode;
using Json = nlohmann::json;

class CloudScripts : public ::testing::Test {
protected:
    ScriptServer server;
    // Login returns the session ticket that calls are made with. The player id is a different
    // value, read with PlayerId, and is what scripts take to name a player. The initializer uses
    // server, so server must be declared first.
    std::string player = server.Login("TX-scripts");
};

TEST_F(CloudScripts, BadCallsAreAnsweredWithAClearErrorAndALogLineAndChangeNothing) {
    const Json before = server.Snapshot(player);
    // Each row is one call to refuse: logged is a part of the expected error line, and what only
    // labels a failing check.
    struct Case {
        const char* what;
        const char* script;
        Json arguments;
        const char* logged;
    };
    const Case cases[] = {
        {"an unknown script", "RequestFreeGold", nullptr, "Unknown cloud script: RequestFreeGold"},
        {"a name in another letter case", "requestrewardcounts", nullptr, "Unknown cloud script"},
        {"a developer script", "RequestAddCoinGold", nullptr, "for development only"},
        {"a developer script", "RequestUpgradeLevel", nullptr, "for development only"},
        {"a developer script", "RequestResetUpgradeWeapons", nullptr, "for development only"},
        {"arguments that are no object", "RequestEquipSkin", Json::array({1, 2}), "must be a JSON object"},
        {"a missing argument", "RequestEquipSkin", {{"WeaponId", 1}}, "\"SkinId\" is missing"},
        {"an argument in another letter case", "RequestEquipSkin", {{"weaponId", 1}, {"SkinId", 0}}, "\"WeaponId\""},
        {"a number with a fraction", "RequestEquipSkin", {{"WeaponId", 1.5}, {"SkinId", 0}}, "whole number"},
        {"a text too long", "RequestPlayfabData", {{"PlayFabId", std::string(200, 'A')}}, "too long"},
    };
    for (const Case& c : cases) {
        // A new capture per row, so a line logged for an earlier row cannot satisfy this one.
        const engine::LogCapture logs;
        const auto result = server.Run(player, c.script, c.arguments);
        ASSERT_FALSE(result.Ok()) << c.what;
        EXPECT_EQ(result.Error().Code, BackendErrorCode::InvalidParams) << c.what;
        EXPECT_TRUE(logs.Contains(engine::LogType::Error, c.logged)) << c.what;
    }
    // One comparison after the loop covers the ten rows: a change to the compared state by any of
    // them fails here.
    EXPECT_EQ(server.Snapshot(player), before);

    platform::backend::CloudScriptRequest otherRevision;
    otherRevision.FunctionName = "RequestRewardCounts";
    otherRevision.Revision = platform::backend::CloudScriptRequest::RevisionSelection::Specific;
    otherRevision.SpecificRevision = 359;
    EXPECT_EQ(server->ExecuteCloudScript(player, otherRevision).Error().Code, BackendErrorCode::InvalidParams);
    // SpecificRevision still says 359 here. Live ignores it and the server answers with 360, the
    // revision it runs.
    otherRevision.Revision = platform::backend::CloudScriptRequest::RevisionSelection::Live;
    const auto live = server->ExecuteCloudScript(player, otherRevision);
    ASSERT_TRUE(live.Ok());
    EXPECT_EQ(live.Value().Revision, 360);
    EXPECT_EQ(live.Value().FunctionName, "RequestRewardCounts");

    EXPECT_EQ(server.Run("not-a-ticket", "RequestRewardCounts").Error().Code, BackendErrorCode::NotAuthenticated);
}

TEST_F(CloudScripts, ARepeatedRequestIdIsAnsweredFromTheFirstResultAndAppliedOnce) {
    server.SetStatistic(player, "Level", 5);
    server.SetCurrency(player, "SC", 20000);
    const Json upgrade = {{"WeaponId", 1}, {"CurrencyType", "SC"}, {"CatalogVersion", "OfflineCatalog"}};
    EXPECT_EQ(CodeOf(server.Run(player, "RequestUpgradeWeapon", upgrade, "upgrade-1")), "5");
    // The same id and arguments again: the upgrade costs 4000, so 16000 left of 20000 means it was
    // charged once; a second charge would leave less.
    EXPECT_EQ(CodeOf(server.Run(player, "RequestUpgradeWeapon", upgrade, "upgrade-1")), "5");
    EXPECT_EQ(server.Weapon(player, "1").at("Level"), "2");
    EXPECT_EQ(server.Currencies(player).at("SC"), 16000);
    // The id is bound to the call it was first used for, so using it for another script is a
    // conflict and not a repeat.
    EXPECT_EQ(server.Run(player, "RequestEquipSkin", {{"WeaponId", 1}, {"SkinId", 0}}, "upgrade-1").Error().Code,
              BackendErrorCode::RequestIdConflict);

    // A refusal is a first result as well: its repeat is refused the same way.
    server.SetCurrency(player, "SC", 0);
    EXPECT_EQ(CodeOf(server.Run(player, "RequestUpgradeWeapon", upgrade, "upgrade-2")), "0");
    // Raised well past what the first upgrade needed, so that the repeated 0 shows the stored
    // refusal and not a lack of money.
    server.SetStatistic(player, "Level", 40);
    server.SetCurrency(player, "SC", 100000);
    EXPECT_EQ(CodeOf(server.Run(player, "RequestUpgradeWeapon", upgrade, "upgrade-2")), "0");
    EXPECT_EQ(server.Weapon(player, "1").at("Level"), "2");
}

TEST_F(CloudScripts, OtherPlayersAreReadWithTheirPublicDataOnly) {
    const std::string other = server.Login("TX-other");
    const std::string otherId = server.PlayerId(other);
    ASSERT_TRUE(server->UpdateDisplayName(other, {"Rival", {}}).Ok());
    platform::backend::UpdateUserDataRequest write;
    write.Data = {{"ProfileData", "{}"}};
    write.Permission = platform::backend::UserDataPermission::Public;
    ASSERT_TRUE(server->UpdateUserData(other, write).Ok());
    write.Data = {{"MainMissions", "[]"}};
    write.Permission = platform::backend::UserDataPermission::Private;
    ASSERT_TRUE(server->UpdateUserData(other, write).Ok());
    // The skin and the chest are there to be filtered out: the inventory holds them beside the
    // four weapons, yet only weapons may be reported.
    server.Grant(other, "1_2", "WeaponSkin");
    server.Grant(other, "PremiumChest", "Chest", {}, 2);
    server.SetStatistic(other, "Level", 7);

    const auto read = server.Run(player, "RequestPlayfabData", {{"PlayFabId", otherId}});
    ASSERT_TRUE(read.Ok()) << read.Error().Report();
    const Json& form = read.Value();
    EXPECT_EQ(form.at("PlayFabId"), otherId);
    const Json& payload = form.at("InfoResultPayload");
    EXPECT_EQ(payload.at("PlayerProfile").at("DisplayName"), "Rival");
    EXPECT_TRUE(payload.at("AccountInfo").at("Created").is_string());
    EXPECT_EQ(payload.at("PlayerStatistics").size(), server.Snapshot(other).at("Statistics").size());
    const Json& statistics = payload.at("PlayerStatistics");
    // Matches the whole entry wherever it stands, so the order of the statistics is left open.
    EXPECT_NE(std::find(statistics.begin(), statistics.end(), Json{{"StatisticName", "Level"}, {"Value", 7}}),
              statistics.end());
    ASSERT_EQ(payload.at("UserInventory").size(), 4u) << "the four weapons of a new account, nothing else";
    for (const Json& item : payload.at("UserInventory")) EXPECT_EQ(item.at("ItemClass"), "Weapon");
    EXPECT_EQ(payload.at("UserInventory")[0].at("CustomData"), (Json{{"Level", "1"}, {"Skin", "0"}}));
    EXPECT_TRUE(payload.at("UserData").contains("ProfileData"));
    EXPECT_FALSE(payload.at("UserData").contains("MainMissions"));
    // Searches the text of the whole answer, so a currency balance nested anywhere under that name
    // would be found.
    EXPECT_FALSE(form.dump().find("VirtualCurrency") != std::string::npos);

    EXPECT_EQ(server.Run(player, "RequestPlayfabData", {{"PlayFabId", "0123456789ABCDEF"}}).Error().Code,
              BackendErrorCode::AccountNotFound);
    // Of the three ids the middle one has no account. The answer holds two entries, and the first
    // is still the first id asked for.
    const auto all = server.Run(player, "RequestAllPlayfabData",
                                {{"PlayFabIdList", {otherId, "0123456789ABCDEF", server.PlayerId(player)}}, {"Length", 3}});
    ASSERT_TRUE(all.Ok());
    ASSERT_EQ(all.Value().size(), 2u) << "an unknown id is left out";
    EXPECT_EQ(all.Value()[0].at("PlayFabId"), otherId);
    // One id with a Length of 2: the two must agree.
    EXPECT_EQ(server.Run(player, "RequestAllPlayfabData", {{"PlayFabIdList", {otherId}}, {"Length", 2}}).Error().Code,
              BackendErrorCode::InvalidParams);
    // Length agrees with the list here, so what is refused is the list itself, 33 entries long.
    EXPECT_EQ(server.Run(player, "RequestAllPlayfabData",
                         {{"PlayFabIdList", std::vector<std::string>(33, otherId)}, {"Length", 33}})
                  .Error()
                  .Code,
              BackendErrorCode::InvalidParams);
}

class CloudScriptClient : public WorldFixture {
protected:
    void SetUpWorld() override { client = std::make_unique<platform::backend::LocalBackendClient>(server.Server()); }

    // Declared before client, so the client is destroyed first, while its server is still there.
    ScriptServer server;
    std::unique_ptr<platform::backend::LocalBackendClient> client;
};

WORLD_TEST_F(CloudScriptClient, ScriptsAndPurchasesAreAnsweredThroughTheClientInALaterFrame) {
    bool loggedIn = false;
    client->LoginWithDeviceId(DeviceLogin("TX-client"), [&](const platform::backend::LoginResult&) { loggedIn = true; }, nullptr);
    ASSERT_TRUE(StepUntil([&] { return loggedIn; }));

    platform::backend::CloudScriptRequest request;
    // This script pays the one RC that the purchase below spends, so it has to come first.
    request.FunctionName = "RequestRewardedFreeChest";
    request.Revision = platform::backend::CloudScriptRequest::RevisionSelection::Specific;
    request.SpecificRevision = 360;
    std::optional<platform::backend::CloudScriptResult> script;
    client->ExecuteCloudScript(request, [&](const platform::backend::CloudScriptResult& r) { script = r; }, nullptr);
    EXPECT_FALSE(script.has_value());
    ASSERT_TRUE(StepUntil([&] { return script.has_value(); }));
    EXPECT_EQ(script->FunctionResult, Json(true));

    platform::backend::PurchaseItemRequest purchase;
    purchase.ItemId = "DailyChest";
    purchase.VirtualCurrency = "RC";
    purchase.Price = 1;
    std::optional<std::vector<platform::backend::ItemInstance>> items;
    client->PurchaseItem(purchase, [&](const std::vector<platform::backend::ItemInstance>& r) { items = r; }, nullptr);
    ASSERT_TRUE(StepUntil([&] { return items.has_value(); }));
    ASSERT_EQ(items->size(), 1u);
    EXPECT_EQ(items->front().ItemId, "DailyChest");

    std::optional<platform::backend::BackendError> refused;
    // Price 0 could be paid even with the RC gone, so the refusal is about the price not fitting
    // the item rather than the balance.
    purchase.Price = 0;
    client->PurchaseItem(purchase, nullptr, [&](const platform::backend::BackendError& e) { refused = e; });
    ASSERT_TRUE(StepUntil([&] { return refused.has_value(); }));
    EXPECT_EQ(refused->Code, BackendErrorCode::InvalidParams);
    EXPECT_EQ(refused->Endpoint, "PurchaseItem");
}

// A hostile client through the game's own client: fresh request ids buy nothing more.
WORLD_TEST_F(CloudScriptClient, ReplayedPaymentsAndMadeUpClaimsAreAnsweredWithAnErrorAndPayNothing) {
    std::string playerId;
    client->LoginWithDeviceId(DeviceLogin("TX-hostile"), [&](const platform::backend::LoginResult& r) { playerId = r.PlayerId; },
                              nullptr);
    ASSERT_TRUE(StepUntil([&] { return !playerId.empty(); }));
    // Sends one script call and steps until it is answered either way. The pair holds the result
    // first and the error second, and callers check has_value on the side they expect.
    const auto run = [&](const std::string& script, const Json& arguments, const std::string& requestId) {
        platform::backend::CloudScriptRequest request;
        request.FunctionName = script;
        request.FunctionParameter = arguments;
        request.Revision = platform::backend::CloudScriptRequest::RevisionSelection::Specific;
        request.SpecificRevision = 360;
        request.RequestId = requestId;
        std::optional<Json> answer;
        std::optional<platform::backend::BackendError> error;
        client->ExecuteCloudScript(
            request, [&](const platform::backend::CloudScriptResult& r) { answer = r.FunctionResult; },
            [&](const platform::backend::BackendError& e) { error = e; });
        EXPECT_TRUE(StepUntil([&] { return answer || error; }));
        return std::make_pair(answer, error);
    };
    const Json reward = {{"PlayfabId", playerId}, {"IsWon", true}, {"KillCount", 300}};
    const auto first = run("RequestUpdateMatchRewardSoftCurrency", reward, "match-1");
    ASSERT_TRUE(first.first.has_value());
    const Json paid = first.first.value();
    // Two fresh ids and an empty one. The stored answer to match-1 cannot serve these, so the
    // script has to refuse the payment itself, and the message shows it did so because of the
    // match already paid.
    for (const char* requestId : {"match-2", "match-3", ""}) {
        const auto replay = run("RequestUpdateMatchRewardSoftCurrency", reward, requestId);
        ASSERT_TRUE(replay.second.has_value()) << requestId;
        EXPECT_EQ(replay.second->Code, BackendErrorCode::InvalidParams);
        EXPECT_NE(replay.second->Message.find("last match was paid"), std::string::npos) << replay.second->Message;
    }
    // The first id still gets its stored answer after three refusals, with the same result and no
    // error.
    EXPECT_EQ(run("RequestUpdateMatchRewardSoftCurrency", reward, "match-1").first, paid) << "the first answer, once";

    const Json madeUp = {{"MissionId", "freeGems_0"},  {"MissionType", "Daily"},
                         {"MissionStep", 0},           {"RewardedVideo", true},
                         {"CatalogVersion", "OfflineCatalog"}};
    // The request id is new, so the claim is judged on its contents and not as a repeat.
    const auto claim = run("RequestCollectMissionReward", madeUp, "claim-1");
    ASSERT_TRUE(claim.second.has_value());
    EXPECT_EQ(claim.second->Code, BackendErrorCode::InvalidParams);
}

}  // namespace
}  // namespace torvex::test

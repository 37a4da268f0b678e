// The local player data load against the real backend: a fresh account's answer read into a new
// record that the local cache takes before the caller; the defaults and data-integrity events of
// the missing parts; the level and Elo rules; incomplete and unreadable answers asked for again
// after a back-off, never at once; and a backend error that reaches the caller and is not retried.
//
// Odd answers are shaped by ShapingClient, which forwards every call to the world's
// LocalBackendClient (so its test controls and call record still apply) and lets a test edit the
// combined player information before the gateway sees it.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "backend/BackendLocalLayer.h"
#include "backend/CountryCode.h"
#include "backend/LinkedAccounts.h"
#include "backend/PlayerBackendData.h"
#include "backend/PlayerWeaponData.h"
#include "backend/RetryBackoff.h"
#include "combat/WeaponsSettings.h"
#include "core/JsonHelper.h"
#include "match/EloSettings.h"
#include "platform/engine/GameObject.h"
#include "platform/services/InProcessMobileAnalytics.h"
#include "platform/services/Services.h"
#include "platform/ui/Text.h"
#include "tests/backend/BackendWorld.h"

namespace torvex::test {
namespace {

using platform::backend::BackendError;
using platform::backend::BackendErrorCode;
using platform::backend::BackendOperation;
using platform::backend::PlayerCombinedInfo;
using PlayerService::Data::CountryCode;
using PlayerService::Data::LinkedAccounts;
using PlayerService::Data::PlayerBackendData;
using PlayerService::Local::BackendLocalLayer;

// Logged once for each answer with a missing or empty required part, however many parts are wrong.
// The tests count it to tell an incomplete answer from one that throws while being read, which
// must not log it.
constexpr const char* kResetLine = "ERROR: Since the info payload is null we need to reset whole data process.";
// The FunctionName that EloWrites looks for, so other cloud script calls in the record are not
// taken for Elo writes.
constexpr const char* kStatisticsScript = "RequestUpdatePlayerStatistics";

// Forwards every call to the inner client; the answers of GetPlayerCombinedInfo pass through Edit.
class ShapingClient final : public platform::backend::IBackendClient {
public:
    using Edit = std::function<void(PlayerCombinedInfo&)>;

    // Only a reference is kept, so the inner client must outlive this object.
    explicit ShapingClient(platform::backend::IBackendClient& inner) : m_inner(inner) {}

    // Applied to every combined-information answer; none: the answer passes unchanged.
    Edit edit;

    void GetPlayerCombinedInfo(const platform::backend::PlayerCombinedInfoRequest& request,
                               platform::backend::ResultCallback<PlayerCombinedInfo> onResult,
                               platform::backend::ErrorCallback onError) override {
        // The callback captures this, so the object must live until every request in flight has
        // been answered. Because edit is looked up when the answer arrives and not when the
        // request is sent, an edit set between the two still applies.
        m_inner.GetPlayerCombinedInfo(
            request,
            [this, onResult = std::move(onResult)](const PlayerCombinedInfo& info) {
                // The answer arrives as const, so the edit works on a copy. Each answer therefore
                // starts from what the backend sent, and one edit never carries over into the next
                // answer.
                PlayerCombinedInfo shaped = info;
                // Calling an empty std::function throws, so a test may leave edit unset, or set it
                // to nullptr, to get the answer unchanged.
                if (edit) edit(shaped);
                if (onResult) onResult(shaped);
            },
            std::move(onError));
    }

    // From here on every override hands its arguments to the inner client unchanged. An operation
    // that was not forwarded would drop out of the call record and out of reach of FailNext.
    bool IsLoggedIn() const override { return m_inner.IsLoggedIn(); }
    void LoginWithDeviceId(const platform::backend::DeviceLoginRequest& request,
                           platform::backend::ResultCallback<platform::backend::LoginResult> r, platform::backend::ErrorCallback e) override {
        m_inner.LoginWithDeviceId(request, std::move(r), std::move(e));
    }
    void GetRoomServiceAuthToken(const std::string& applicationId, platform::backend::ResultCallback<std::string> r,
                                 platform::backend::ErrorCallback e) override {
        m_inner.GetRoomServiceAuthToken(applicationId, std::move(r), std::move(e));
    }
    void LinkDevice(const platform::backend::LinkDeviceRequest& request, platform::backend::DoneCallback r,
                    platform::backend::ErrorCallback e) override {
        m_inner.LinkDevice(request, std::move(r), std::move(e));
    }
    void UnlinkDevice(const std::string& deviceId, platform::backend::DoneCallback r, platform::backend::ErrorCallback e) override {
        m_inner.UnlinkDevice(deviceId, std::move(r), std::move(e));
    }
    void GetCatalogItems(const std::string& version, platform::backend::ResultCallback<std::vector<platform::backend::CatalogItem>> r,
                         platform::backend::ErrorCallback e) override {
        m_inner.GetCatalogItems(version, std::move(r), std::move(e));
    }
    void GetTitleData(const std::vector<std::string>& keys,
                      platform::backend::ResultCallback<std::map<std::string, std::string>> r,
                      platform::backend::ErrorCallback e) override {
        m_inner.GetTitleData(keys, std::move(r), std::move(e));
    }
    void GetTitleNews(std::optional<int32_t> count, platform::backend::ResultCallback<std::vector<platform::backend::TitleNewsItem>> r,
                      platform::backend::ErrorCallback e) override {
        m_inner.GetTitleNews(count, std::move(r), std::move(e));
    }
    void GetServerTime(platform::backend::ResultCallback<std::chrono::system_clock::time_point> r,
                       platform::backend::ErrorCallback e) override {
        m_inner.GetServerTime(std::move(r), std::move(e));
    }
    void GetUserData(const platform::backend::GetUserDataRequest& request, platform::backend::ResultCallback<platform::backend::UserDataResult> r,
                     platform::backend::ErrorCallback e) override {
        m_inner.GetUserData(request, std::move(r), std::move(e));
    }
    void UpdateUserData(const platform::backend::UpdateUserDataRequest& request, platform::backend::ResultCallback<uint32_t> r,
                        platform::backend::ErrorCallback e) override {
        m_inner.UpdateUserData(request, std::move(r), std::move(e));
    }
    void UpdateDisplayName(const platform::backend::UpdateDisplayNameRequest& request, platform::backend::ResultCallback<std::string> r,
                           platform::backend::ErrorCallback e) override {
        m_inner.UpdateDisplayName(request, std::move(r), std::move(e));
    }
    void GetLeaderboard(const platform::backend::LeaderboardRequest& request,
                        platform::backend::ResultCallback<std::vector<platform::backend::LeaderboardEntry>> r,
                        platform::backend::ErrorCallback e) override {
        m_inner.GetLeaderboard(request, std::move(r), std::move(e));
    }
    void GetLeaderboardAroundPlayer(const platform::backend::LeaderboardAroundPlayerRequest& request,
                                    platform::backend::ResultCallback<std::vector<platform::backend::LeaderboardEntry>> r,
                                    platform::backend::ErrorCallback e) override {
        m_inner.GetLeaderboardAroundPlayer(request, std::move(r), std::move(e));
    }
    void ExecuteCloudScript(const platform::backend::CloudScriptRequest& request,
                            platform::backend::ResultCallback<platform::backend::CloudScriptResult> r, platform::backend::ErrorCallback e) override {
        m_inner.ExecuteCloudScript(request, std::move(r), std::move(e));
    }
    void PurchaseItem(const platform::backend::PurchaseItemRequest& request,
                      platform::backend::ResultCallback<std::vector<platform::backend::ItemInstance>> r,
                      platform::backend::ErrorCallback e) override {
        m_inner.PurchaseItem(request, std::move(r), std::move(e));
    }

private:
    // Not owned: the fixture passes the world's client and keeps both.
    platform::backend::IBackendClient& m_inner;
};

// Sets (or adds) a statistic of the answer's statistics list.
void SetStatistic(PlayerCombinedInfo& info, const std::string& name, int32_t value) {
    // ASSERT needs a void function and returns from this helper only. The calling lambda and the
    // load go on, but the test is marked as failed.
    ASSERT_TRUE(info.PlayerStatistics.has_value());
    // Changes the first entry of that name and stops there. That is the entry the gateway reads,
    // so a later duplicate stays in the list without effect.
    for (auto& statistic : *info.PlayerStatistics) {
        if (statistic.StatisticName == name) {
            statistic.Value = value;
            return;
        }
    }
    info.PlayerStatistics->push_back({name, value});
}

void RemoveStatistic(PlayerCombinedInfo& info, const std::string& name) {
    ASSERT_TRUE(info.PlayerStatistics.has_value());
    // Removes every entry of the name, so no duplicate is left to take the place of the removed
    // one.
    std::erase_if(*info.PlayerStatistics, [&](const platform::backend::StatisticValue& s) { return s.StatisticName == name; });
}

platform::services::InProcessMobileAnalytics& Analytics() { return platform::services::Services::LocalMobileAnalytics(); }

// Every test starts from a launched world with a fresh account, a loaded catalog, an optional
// local cache and the shaping client as the current backend. The call record and the logs are
// empty at that point, so the counts in the tests are absolute.
class LocalPlayerLoad : public BackendWorld {
protected:
    // A fixture without the local cache sets this before the world is made.
    bool WithLocalCache = true;

    // The order matters: settings first, then the world, then the cache component, then the launch
    // that gives the account its id, and the shaping client last.
    void SetUpWorld() override {
        auto weapons = std::make_shared<WeaponsSettings>();
        JsonHelper::FromJson(World().GetAssets().ReadJson("settings/WeaponsSettings.json"), *weapons);
        Settings<WeaponsSettings>::Init(weapons, false);
        auto elo = std::make_shared<EloSettings>();
        JsonHelper::FromJson(World().GetAssets().ReadJson("settings/EloSettings.json"), *elo);
        Settings<EloSettings>::Init(elo, false);
        // The record's default Elo is 1200. If the starter Elo were the same, the tests could not
        // tell a kept default from the value written to the backend.
        ASSERT_EQ(Settings<EloSettings>::Instance().Data.StarterElo(), 1000) << "the tests tell it from 1200";

        BackendWorld::SetUpWorld();
        if (WithLocalCache) {
            // Created before the launch and so before any load, because the tests expect the cache
            // to have the record by the time the caller's callback runs.
            layer = engine::GameObject::Create("BackendLocalLayer")->AddComponent<BackendLocalLayer>();
        }
        ASSERT_TRUE(Launch()) << Logs().Dump();
        id = BackendDataManager::LocalPlayerBackendID();
        ASSERT_FALSE(id.empty());
        // A precondition and not a result: several tests check exactly when a load clears this
        // flag, which means nothing unless it starts out set.
        ASSERT_TRUE(BackendLoginManager::NewCreated()) << "a fresh account";
        // The inventory's weapons are read against the catalog.
        std::optional<int32_t> catalogWeapons;
        // No error callback is given, so a failed catalog request shows as a timeout in the
        // StepUntil below, with the logs dumped.
        Gateway().RequestCatalog([&](const int32_t& n) { catalogWeapons = n; }, nullptr);
        ASSERT_TRUE(StepUntil([&] { return catalogWeapons.has_value(); })) << Logs().Dump();

        // Put in place only now, so the launch and the catalog request go straight to the inner
        // client and only the loads under test pass through edit.
        shaping = std::make_unique<ShapingClient>(*client);
        platform::backend::IBackendClient::SetCurrent(shaping.get());
        // Forgets the calls of the launch and the catalog. Tests rely on this when they expect
        // CombinedCalls() to be 1 after one load, or read the first recorded call as the load's
        // request.
        client->ClearCalls();
        Logs().Clear();
    }

    void TearDownWorld() override {
        // Unset before the base class takes the world down, so nothing reaches the shaping client,
        // which refers to the world's client, during teardown.
        platform::backend::IBackendClient::SetCurrent(nullptr);
        BackendWorld::TearDownWorld();
        // Reached through a static call and not through the world, so it is cleared by hand to
        // keep one test's weapon data out of the next.
        PlayerService::Data::PlayerWeaponData::DeleteAllData();
    }

    // Valid only when WithLocalCache was true during set-up; otherwise layer was never assigned.
    BackendLocalLayer& Layer() { return *layer.Get(); }

    // Starts a load whose callbacks record what they get.
    void StartLoad() {
        // Both callbacks append and never overwrite, so a callback that runs twice shows up in the
        // size of the list.
        Gateway().RequestLocalPlayerData([this](const std::shared_ptr<PlayerBackendData>& r) { results.push_back(r); },
                                         [this](const std::string& e) { errors.push_back(e); });
    }

    // Starts a load and steps until a callback has been called; the record, or null.
    std::shared_ptr<PlayerBackendData> Load(int maxFrames = 600) {
        // The lists keep the entries of earlier loads, so the wait compares sizes. In a test's
        // second load, results already holds one record and the wait ends when it holds two.
        const size_t resultsBefore = results.size();
        const size_t errorsBefore = errors.size();
        StartLoad();
        // The outcome is not asserted here: an error and a timeout both return null, and callers
        // check for that. The frame limit also has to cover the back-off when the first answer is
        // rejected and asked for again.
        StepUntil([&] { return results.size() > resultsBefore || errors.size() > errorsBefore; }, maxFrames);
        return results.size() > resultsBefore ? results.back() : nullptr;
    }

    // The Elo writes sent: each script call's argument.
    std::vector<nlohmann::json> EloWrites() const {
        // Built from the client's call record, so it shows what was sent whether or not the write
        // was answered.
        std::vector<nlohmann::json> writes;
        for (const platform::backend::BackendCall& call : client->Calls()) {
            // The operation is tested first because at() throws on a missing key, and only script
            // calls are relied on to have a FunctionName.
            if (call.Operation == BackendOperation::ExecuteCloudScript &&
                call.Arguments.at("FunctionName") == kStatisticsScript) {
                writes.push_back(call.Arguments.at("FunctionParameter"));
            }
        }
        return writes;
    }

    // Counts requests sent, not answers received, so a request again is seen as soon as it goes
    // out.
    int CombinedCalls() const { return client->CountCalls(BackendOperation::GetPlayerCombinedInfo); }

    std::unique_ptr<ShapingClient> shaping;
    engine::Ref<BackendLocalLayer> layer;
    std::string id;
    // Grows over all loads of a test; StartLoad adds to it, while tests that pass their own
    // callbacks leave it empty.
    std::vector<std::shared_ptr<PlayerBackendData>> results;
    std::vector<std::string> errors;
};

// Follows one load from request to cache, callback and flag, then loads again to show that the
// starter Elo written by the first load was stored by the backend.
WORLD_TEST_F(LocalPlayerLoad, AFreshAccountIsReadAndCachedBeforeTheCallerGetsIt) {
    // A status text, so the account-information line can be seen.
    auto* status = engine::GameObject::Create("Status")->AddComponent<ui::Text>();
    loginManager->status = status;
    // Taking Elo out of the answer makes the load use its default and send the write that is
    // checked further down.
    shaping->edit = [](PlayerCombinedInfo& info) { RemoveStatistic(info, "Elo"); };

    // The values are copied inside the callback. Looking at the cache after the load could not
    // show whether it was filled before or after the caller was told.
    std::vector<std::string> seenInCallback;
    bool newCreatedInCallback = false;
    // The optional tells a callback that has not run from one that ran with a null record.
    std::optional<std::shared_ptr<PlayerBackendData>> result;
    Gateway().RequestLocalPlayerData(
        [&](const std::shared_ptr<PlayerBackendData>& record) {
            // The cache has taken the record already.
            seenInCallback = {Layer().Id, Layer().DisplayName(), std::to_string(Layer().Weapons.size()),
                              std::to_string(Layer().PlayerCurrencies.at(CurrencyTypes::SoftCurrency))};
            newCreatedInCallback = BackendLoginManager::NewCreated();
            result = record;
        },
        [](const std::string& e) { ADD_FAILURE() << "no error expected: " << e; });
    ASSERT_TRUE(StepUntil([&] { return result.has_value(); })) << Logs().Dump();
    const std::shared_ptr<PlayerBackendData> record = *result;
    ASSERT_NE(record, nullptr);

    // The request asks for everything the data model lists.
    ASSERT_EQ(CombinedCalls(), 1);
    // The call record was cleared in set-up, so its first entry is this load's request.
    const nlohmann::json& asked = client->Calls().front().Arguments;
    for (const char* part : {"GetUserAccountInfo", "GetUserInventory", "GetUserVirtualCurrency", "GetPlayerProfile",
                             "GetPlayerStatistics", "GetUserData"}) {
        EXPECT_EQ(asked.at(part), true) << part;
    }
    for (const char* shown : {"ShowDisplayName", "ShowCreated", "ShowLocations", "ShowAvatarUrl", "ShowStatistics",
                              "ShowTotalValueToDateInUsd"}) {
        EXPECT_EQ(asked.at("ProfileConstraints").at(shown), true) << shown;
    }
    EXPECT_TRUE(asked.at("PlayerStatisticNames").empty());
    EXPECT_TRUE(asked.at("UserDataKeys").empty());

    // The record.
    const std::string name = "Player-" + id;
    EXPECT_EQ(record->ID(), id);
    // The name is cut at kDisplayNameLength. substr gives back the whole string when it is
    // shorter, so the check holds for either length.
    EXPECT_EQ(record->DisplayName(), name.substr(0, PlayerBackendData::kDisplayNameLength));
    EXPECT_EQ(record->CreatedTime(), "");
    EXPECT_EQ(record->UserName(), "");
    EXPECT_EQ(record->AvatarUrl(), "");
    EXPECT_EQ(record->Level(), 1);
    EXPECT_EQ(record->Experience(), 0);
    EXPECT_EQ(record->TotalKillCount(), 0);
    EXPECT_EQ(record->TotalDeathCount(), 0);
    EXPECT_EQ(record->TotalRoundCount(), 0);
    EXPECT_EQ(record->Elo(), 1200) << "the record keeps 1200, not the starter Elo";
    EXPECT_FALSE(record->Had2400Elo());
    EXPECT_EQ(record->TotalValueToDateInUSD(), 0);
    EXPECT_EQ(record->CountryCode(), CountryCode::TR);
    EXPECT_EQ(record->HardCurrency(), 10);
    EXPECT_EQ(record->SoftCurrency(), 1000);
    EXPECT_EQ(record->SpinTicket(), 1);
    EXPECT_TRUE(record->VirtualCurrencyRechargeTime().contains("ST"));
    EXPECT_EQ(record->Weapons().size(), 4u);
    // Together with the size check above, this shows that the record holds exactly these four
    // weapons. The cast prints the id as a number, since uint8_t would print as a character.
    for (uint8_t weaponId : {1, 8, 9, 21}) EXPECT_TRUE(record->Weapons().contains(weaponId)) << int(weaponId);
    EXPECT_FALSE(Gateway().BackendDataList().contains(id)) << "the record is not stored in the gateway's table";

    // The cache took it before the callback, and the flag was cleared after it.
    EXPECT_EQ(seenInCallback, (std::vector<std::string>{id, record->DisplayName(), "4", "1000"}));
    EXPECT_TRUE(newCreatedInCallback);
    EXPECT_FALSE(BackendLoginManager::NewCreated());
    // Compares addresses, not contents: the cache must point at the record's own table and not at
    // a copy.
    EXPECT_EQ(Layer().VirtualCurrencyRechargeTime(), &record->VirtualCurrencyRechargeTime());
    // Both entries must be there with the value false. An account without links still gets its
    // flags written, unlike an answer without account information, which leaves the map empty.
    EXPECT_EQ(Layer().LinkedAccounts, (std::map<LinkedAccounts, bool>{{LinkedAccounts::Google, false},
                                                                      {LinkedAccounts::SocialNetwork, false}}));
    EXPECT_NE(status->GetText().find("\n account info is not null"), std::string::npos) << status->GetText();

    // The missing Elo: one write with the starter Elo, no callbacks, and no data-integrity event.
    StepFrames(3);
    // The frames stepped before this give a second or late write time to appear in the record, so
    // a size of 1 means the write was not repeated.
    const std::vector<nlohmann::json> writes = EloWrites();
    ASSERT_EQ(writes.size(), 1u);
    // The other statistics go along with the values the record read, all 0 here. Elo is 1000
    // although the record itself says 1200.
    EXPECT_EQ(writes[0], (nlohmann::json{{"PlayFabId", id}, {"Kill", 0}, {"Death", 0}, {"Round", 0}, {"Elo", 1000}}));
    EXPECT_TRUE(Analytics().Events().empty());
    EXPECT_EQ(Logs().CountContaining(kResetLine), 0);

    // The backend took the write: the next load reads the starter Elo and sends nothing.
    shaping->edit = nullptr;
    // Clearing the calls keeps the first load's write out of the EloWrites check at the end.
    client->ClearCalls();
    const auto again = Load();
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, record) << "each answer builds a new record";
    // With the edit gone, the answer carries the stored Elo, so the record shows 1000 and not its
    // default of 1200.
    EXPECT_EQ(again->Elo(), 1000);
    StepFrames(3);
    EXPECT_TRUE(EloWrites().empty());
}

// Loads once for each statistic value. No level here, however odd, may make the load fail or
// report the level as missing.
WORLD_TEST_F(LocalPlayerLoad, TheLevelIsTheLowByteAndFiftyOrMoreReadsAsFortyNine) {
    // The cut to a byte comes before the cap. 300 becomes 300 - 256 = 44, which is under 50 and
    // stays, while capping first would give 49. 256 becomes 0, and 77 fits in a byte and is capped
    // to 49.
    const std::vector<std::pair<int32_t, int>> levels = {{49, 49}, {50, 49}, {77, 49}, {300, 44}, {1, 1}, {256, 0}};
    for (const auto& [statistic, expected] : levels) {
        shaping->edit = [statistic = statistic](PlayerCombinedInfo& info) {
            SetStatistic(info, "Level", statistic);
            // 1350 is neither the record's default of 1200 nor the starter Elo of 1000, so it can
            // only have come from the answer.
            SetStatistic(info, "Elo", 1350);
        };
        const auto record = Load();
        ASSERT_NE(record, nullptr) << statistic;
        EXPECT_EQ(record->Level(), expected) << statistic;
        EXPECT_EQ(record->Elo(), 1350) << statistic;
    }
    StepFrames(3);
    EXPECT_TRUE(EloWrites().empty()) << "an Elo that is there is not written";
    EXPECT_EQ(Analytics().Count("Player_Level_Null"), 0);
}

// A statistic that is present with the value 0 is treated like a missing one: the record keeps
// 1200 and the backend is sent 1000.
WORLD_TEST_F(LocalPlayerLoad, AnEloOfZeroIsWrittenWithTheStarterElo) {
    shaping->edit = [](PlayerCombinedInfo& info) { SetStatistic(info, "Elo", 0); };
    const auto record = Load();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->Elo(), 1200);
    StepFrames(3);
    const std::vector<nlohmann::json> writes = EloWrites();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].at("Elo"), 1000);
    EXPECT_EQ(writes[0].at("PlayFabId"), id);
}

WORLD_TEST_F(LocalPlayerLoad, WithoutEloSettingsAMissingEloIsNotWrittenAndTheLoadStillEnds) {
    // Set-up installs these settings again for every test, so removing them here does not affect
    // the others.
    Settings<EloSettings>::DestroyInstance();
    shaping->edit = [](PlayerCombinedInfo& info) { RemoveStatistic(info, "Elo"); };
    const auto record = Load();
    ASSERT_NE(record, nullptr) << Logs().Dump();
    EXPECT_EQ(record->Elo(), 1200);
    StepFrames(3);
    EXPECT_TRUE(EloWrites().empty());
    EXPECT_TRUE(Logs().Contains(engine::LogType::Error, "without EloSettings no starter Elo is written"));
    EXPECT_EQ(CombinedCalls(), 1) << "not the answer's fault: it is not asked for again";
}

WORLD_TEST_F(LocalPlayerLoad, MissingLevelAndExperienceAreReportedAndDefaulted) {
    shaping->edit = [](PlayerCombinedInfo& info) {
        // Three different values, so a mix-up between kills, deaths and rounds would show in the
        // record.
        SetStatistic(info, "Kill", 12);
        SetStatistic(info, "Death", 5);
        SetStatistic(info, "Round", 9);
        // The first entry of a name counts.
        info.PlayerStatistics->push_back({"Kill", 99});
        RemoveStatistic(info, "Level");
        RemoveStatistic(info, "Experience");
    };
    const auto record = Load();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->Level(), 1);
    EXPECT_EQ(record->Experience(), 0);
    EXPECT_EQ(record->TotalKillCount(), 12);
    EXPECT_EQ(record->TotalDeathCount(), 5);
    EXPECT_EQ(record->TotalRoundCount(), 9);
    // Unlike a missing Elo, which is written without an event, a missing level or experience is
    // reported once and nothing more is asked of the backend.
    EXPECT_EQ(Analytics().Count("Player_Level_Null"), 1);
    EXPECT_EQ(Analytics().Count("Player_Experience_Null"), 1);
    // Parts that have a default are logged as warnings and the load goes on. Parts the record
    // cannot do without are logged as errors and make the gateway ask again.
    EXPECT_TRUE(Logs().Contains(engine::LogType::Warning, "WARNING: Player_Level_Null"));
    EXPECT_TRUE(Logs().Contains(engine::LogType::Warning, "WARNING: Player_Experience_Null"));
}

WORLD_TEST_F(LocalPlayerLoad, AnAnswerWithoutStatisticsGetsTheDefaultsAndNoEloWrite) {
    shaping->edit = [](PlayerCombinedInfo& info) {
        info.PlayerStatistics.reset();
        // The profile carries a statistics list of its own. It is emptied too, so the answer holds
        // no statistics at all.
        if (info.PlayerProfile) info.PlayerProfile->Statistics.clear();
    };
    const auto record = Load();
    ASSERT_NE(record, nullptr) << Logs().Dump();
    EXPECT_EQ(record->Level(), 1);
    EXPECT_EQ(record->Experience(), 0);
    EXPECT_EQ(record->TotalKillCount(), 0);
    EXPECT_EQ(record->Elo(), 1200);
    StepFrames(3);
    // Only a statistics list without a usable Elo leads to a write. When the whole list is absent,
    // the record still says 1200 but nothing is sent, so stored statistics are not overwritten.
    EXPECT_TRUE(EloWrites().empty());
    EXPECT_EQ(Analytics().Count("InfoResultPayload.PlayerStatistics_Null"), 1);
    EXPECT_TRUE(Logs().Contains(engine::LogType::Warning, "WARNING: InfoResultPayload.PlayerStatistics_Null"));
    EXPECT_EQ(Analytics().Count("Player_Level_Null"), 0) << "no statistics list: no per-statistic events";
    EXPECT_EQ(Analytics().Count("Player_Experience_Null"), 0);
    EXPECT_EQ(results.size(), 1u);
}

// Checks the timing of the requests as well as their number: two rejected answers, two growing
// counts of failures, and one callback at the end.
WORLD_TEST_F(LocalPlayerLoad, AnIncompleteAnswerIsAskedForAgainAfterABackoffNotAtOnce) {
    // The first two answers have an empty inventory, the third is whole.
    int answers = 0;
    shaping->edit = [&](PlayerCombinedInfo& info) {
        // clear() leaves the list present but empty, which is reported as Count_0; reset() would
        // be reported as Null. The counter goes up once for each answer, so the third passes
        // unchanged.
        if (++answers <= 2) info.UserInventory->clear();
    };
    StartLoad();
    // Noted before any frame is stepped, so it is the time of the first request.
    const double sent = World().GetTime().unscaledTimeExact;

    // The first answer: reported, the reset line, no callback, and no second request in that frame.
    ASSERT_TRUE(StepUntil([&] { return answers == 1; }));
    // The shaping client passes the answer on right after the edit, so by the time the step that
    // raised the counter is over, the gateway has already dealt with it.
    EXPECT_EQ(Analytics().Count("InfoResultPayload.UserInventory_Count_0"), 1);
    EXPECT_TRUE(Logs().Contains(engine::LogType::Error, "ERROR: InfoResultPayload.UserInventory_Count_0"));
    EXPECT_EQ(Logs().CountContaining(kResetLine), 1);
    // The balances were left alone, so only the part that is really empty is reported.
    EXPECT_EQ(Analytics().Count("InfoResultPayload.UserVirtualCurrency_Null"), 0);
    EXPECT_EQ(CombinedCalls(), 1);
    EXPECT_FALSE(BackendLoginManager::NewCreated()) << "an incomplete answer clears the flag too";
    StepFrames(2);
    EXPECT_EQ(CombinedCalls(), 1) << "not asked again at once";
    EXPECT_TRUE(results.empty());
    EXPECT_TRUE(errors.empty());

    // The second and third requests, each after the back-off of the answers that failed so far.
    std::vector<double> times = CallTimes(BackendOperation::GetPlayerCombinedInfo, 3);
    ASSERT_EQ(times.size(), 3u);
    // The first request went out before CallTimes was called, so its time is replaced by the one
    // noted at the start.
    times[0] = sent;
    for (size_t i = 1; i < times.size(); ++i) {
        // The number of failed answers so far picks the delay: the gap between requests 1 and 2 is
        // checked against Delay(1), and the gap between 2 and 3 against Delay(2).
        const double delay = RetryBackoff::Delay(static_cast<int32_t>(i));
        EXPECT_GE(times[i] - times[i - 1], delay) << i;
        // The upper bound leaves 0.1 seconds, because a request can only go out on a frame and so
        // lands a little after the delay has passed.
        EXPECT_LE(times[i] - times[i - 1], delay + 0.1) << i;
    }
    ASSERT_TRUE(StepUntil([&] { return !results.empty(); })) << Logs().Dump();
    // Waits longer than the delay that a third failure would bring. If the load had not ended, a
    // fourth request or a second callback would show up in the checks below.
    StepSeconds(RetryBackoff::Delay(3) + 1.0f);
    EXPECT_EQ(results.size(), 1u) << "a complete answer reaches the callback once and ends the load";
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(CombinedCalls(), 3);
    // One event for each rejected answer, not one for the whole load.
    EXPECT_EQ(Analytics().Count("InfoResultPayload.UserInventory_Count_0"), 2);
    EXPECT_EQ(Logs().CountContaining(kResetLine), 2);
    EXPECT_EQ(results[0]->Weapons().size(), 4u);
}

// The checks do not stop at the first missing part: both are reported from the same answer, and
// only then is one request sent for the two of them.
WORLD_TEST_F(LocalPlayerLoad, EveryMissingPartIsReportedBeforeTheSingleRequestAgain) {
    int answers = 0;
    shaping->edit = [&](PlayerCombinedInfo& info) {
        if (++answers > 1) return;
        // reset() removes the part altogether, so the events end in Null and not in Count_0.
        info.UserInventory.reset();
        info.UserVirtualCurrencyRechargeTimes.reset();
    };
    StartLoad();
    ASSERT_TRUE(StepUntil([&] { return answers == 1; }));
    EXPECT_EQ(Analytics().Count("InfoResultPayload.UserInventory_Null"), 1);
    EXPECT_EQ(Analytics().Count("InfoResultPayload.UserVirtualCurrencyRechargeTimes_Null"), 1);
    // The balances are whole in this answer, so neither of their two events may appear.
    EXPECT_EQ(Analytics().Count("InfoResultPayload.UserVirtualCurrency_Null"), 0);
    EXPECT_EQ(Analytics().Count("InfoResultPayload.UserVirtualCurrency_Count_0"), 0);
    EXPECT_TRUE(Logs().Contains(engine::LogType::Error, "ERROR: InfoResultPayload.UserInventory_Null"));
    EXPECT_TRUE(
        Logs().Contains(engine::LogType::Error, "ERROR: InfoResultPayload.UserVirtualCurrencyRechargeTimes_Null"));
    // One reset line for the answer, although two parts are missing.
    EXPECT_EQ(Logs().CountContaining(kResetLine), 1);
    EXPECT_EQ(CombinedCalls(), 1);

    ASSERT_TRUE(StepUntil([&] { return !results.empty(); })) << Logs().Dump();
    EXPECT_EQ(CombinedCalls(), 2) << "one request again for both missing parts";
    EXPECT_EQ(results.size(), 1u);
}

WORLD_TEST_F(LocalPlayerLoad, AnEmptyBalanceListAndEmptyRechargeTimesAreReportedByName) {
    int answers = 0;
    shaping->edit = [&](PlayerCombinedInfo& info) {
        if (++answers > 1) return;
        // Both are present but empty, the other way in which a part counts as missing. The
        // inventory stays whole and must not be reported.
        info.UserVirtualCurrency->clear();
        info.UserVirtualCurrencyRechargeTimes->clear();
    };
    // Load waits through the rejected first answer and its back-off, and returns the record from
    // the second.
    ASSERT_NE(Load(), nullptr);
    EXPECT_EQ(Analytics().Count("InfoResultPayload.UserVirtualCurrency_Count_0"), 1);
    EXPECT_EQ(Analytics().Count("InfoResultPayload.UserVirtualCurrencyRechargeTimes_Count_0"), 1);
    EXPECT_EQ(Analytics().Count("InfoResultPayload.UserInventory_Count_0"), 0);
    EXPECT_EQ(CombinedCalls(), 2);
}

WORLD_TEST_F(LocalPlayerLoad, AnAnswerThatCannotBeReadIsReportedAndAskedForAgain) {
    // Balances without "ST" cannot be read into the record.
    int answers = 0;
    shaping->edit = [&](PlayerCombinedInfo& info) {
        // The other balances remain, so the list is neither missing nor empty and passes those
        // checks. The failure comes later, when the values are read into the record.
        if (++answers == 1) info.UserVirtualCurrency->erase("ST");
    };
    StartLoad();
    const double sent = World().GetTime().unscaledTimeExact;
    ASSERT_TRUE(StepUntil([&] { return answers == 1; }));
    // Unlike a missing part, which has an event named after it, any failure while reading shares
    // this one event, and the details are in its values.
    const platform::services::MobileAnalyticsEvent* event = Analytics().FindLastEvent("OnResultDataException");
    ASSERT_NE(event, nullptr);
    ASSERT_TRUE(event->values.contains("Message"));
    ASSERT_TRUE(event->values.contains("StackTrace"));
    EXPECT_EQ(event->values.size(), 2u);
    const std::string& message = event->values.at("Message");
    EXPECT_FALSE(message.empty());
    // The log line joins the same two values that the event carries, with a full stop between
    // them, so log and event can be matched.
    EXPECT_TRUE(Logs().Contains(engine::LogType::Error, "ERROR: " + message + "." + event->values.at("StackTrace")))
        << Logs().Dump();
    // An unreadable answer is asked for again like an incomplete one, but it does not go through
    // the reset branch.
    EXPECT_EQ(Logs().CountContaining(kResetLine), 0);
    EXPECT_TRUE(BackendLoginManager::NewCreated()) << "an unreadable answer leaves the flag";
    StepFrames(2);
    EXPECT_EQ(CombinedCalls(), 1) << "not asked again at once";
    EXPECT_TRUE(results.empty());

    const std::vector<double> times = CallTimes(BackendOperation::GetPlayerCombinedInfo, 2);
    ASSERT_EQ(times.size(), 2u);
    // One failed answer, so the wait is Delay(1), measured from the time of sending noted above.
    EXPECT_GE(times[1] - sent, RetryBackoff::Delay(1));
    EXPECT_LE(times[1] - sent, RetryBackoff::Delay(1) + 0.1);
    ASSERT_TRUE(StepUntil([&] { return !results.empty(); })) << Logs().Dump();
    EXPECT_EQ(results.size(), 1u);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(results[0]->SpinTicket(), 1);
    // The flag outlived the unreadable answer and is cleared by the whole one that followed.
    EXPECT_FALSE(BackendLoginManager::NewCreated());
    EXPECT_EQ(Analytics().Count("OnResultDataException"), 1);
}

WORLD_TEST_F(LocalPlayerLoad, TheProfilesFirstLocationSetsTheCountryAndNoLocationKeepsTheDefault) {
    // Two locations, so the test shows that the first one is taken and not the last.
    shaping->edit = [](PlayerCombinedInfo& info) { info.PlayerProfile->Locations = {{"US"}, {"DE"}}; };
    auto record = Load();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->CountryCode(), CountryCode::US);
    EXPECT_EQ(Layer().Country, CountryCode::US);

    shaping->edit = [](PlayerCombinedInfo& info) { info.PlayerProfile->Locations.clear(); };
    record = Load();
    ASSERT_NE(record, nullptr);
    // The load before this one set US. Each load builds a new record, so the default TR comes
    // back, and the cache follows it.
    EXPECT_EQ(record->CountryCode(), CountryCode::TR);
    EXPECT_EQ(Layer().Country, CountryCode::TR);

    // The second location is a usable one on purpose: an empty first code must lead to the default
    // and not to a search further down the list.
    shaping->edit = [](PlayerCombinedInfo& info) { info.PlayerProfile->Locations = {{""}, {"US"}}; };
    record = Load();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->CountryCode(), CountryCode::TR) << "the first location's code is not set";

    // The total value to date comes from the profile too.
    shaping->edit = [](PlayerCombinedInfo& info) {
        info.PlayerProfile->TotalValueToDateInUsd = 25;
        // An empty name in the profile is taken as it is; the default "Player" is only for an
        // answer without a profile.
        info.PlayerProfile->DisplayName = "";
    };
    record = Load();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->TotalValueToDateInUSD(), 25);
    EXPECT_EQ(Layer().TotalValueToDateInUSD, 25);
    EXPECT_EQ(record->DisplayName(), "") << "the profile's name, even when empty";
    EXPECT_EQ(Analytics().Count("InfoResultPayload.PlayerProfile_Null"), 0);
}

// A missing title part costs only the avatar address. The user name and the links come from the
// account information around it and must still be read.
WORLD_TEST_F(LocalPlayerLoad, AccountInformationWithoutTitleInfoStillUpdatesTheLinkedAccounts) {
    shaping->edit = [](PlayerCombinedInfo& info) {
        info.AccountInfo->Title.reset();
        info.AccountInfo->Username = "shooter";
        info.AccountInfo->SocialLinked = true;
        info.AccountInfo->GoogleLinked = false;
    };
    auto record = Load();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->AvatarUrl(), "");
    EXPECT_EQ(record->UserName(), "shooter");
    EXPECT_EQ(Analytics().Count("InfoResultPayload.AccountInfo.TitleInfo_Null"), 1);
    EXPECT_TRUE(
        Logs().Contains(engine::LogType::Warning, "WARNING: InfoResultPayload.AccountInfo.TitleInfo_Null"));
    // The values differ, so exchanged flags would be noticed. The second load below turns both of
    // them round.
    EXPECT_EQ(Layer().LinkedAccounts, (std::map<LinkedAccounts, bool>{{LinkedAccounts::Google, false},
                                                                      {LinkedAccounts::SocialNetwork, true}}));

    // With the title-specific part the avatar address is read from it.
    shaping->edit = [](PlayerCombinedInfo& info) {
        // The title part is there again, because the earlier edit removed it from a copy of that
        // one answer only.
        info.AccountInfo->Title->AvatarUrl = "https://avatars.example/1.png";
        info.AccountInfo->GoogleLinked = true;
    };
    record = Load();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->AvatarUrl(), "https://avatars.example/1.png");
    EXPECT_EQ(Layer().AvatarUrl, "https://avatars.example/1.png");
    EXPECT_EQ(Layer().LinkedAccounts, (std::map<LinkedAccounts, bool>{{LinkedAccounts::Google, true},
                                                                      {LinkedAccounts::SocialNetwork, false}}));
    // The count runs over both loads: still 1, so the second load reported nothing.
    EXPECT_EQ(Analytics().Count("InfoResultPayload.AccountInfo.TitleInfo_Null"), 1);
}

WORLD_TEST_F(LocalPlayerLoad, WithoutAccountInformationAndProfileTheNamesKeepTheirDefaults) {
    auto* status = engine::GameObject::Create("Status")->AddComponent<ui::Text>();
    loginManager->status = status;
    // Gives the text a known starting value, so the check below shows that the load added no
    // account-information line.
    status->SetText("");
    shaping->edit = [](PlayerCombinedInfo& info) {
        info.AccountInfo.reset();
        info.PlayerProfile.reset();
    };
    const auto record = Load();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->DisplayName(), "Player");
    EXPECT_EQ(record->UserName(), "");
    EXPECT_EQ(record->AvatarUrl(), "");
    EXPECT_EQ(record->TotalValueToDateInUSD(), 0);
    EXPECT_EQ(record->CountryCode(), CountryCode::TR);
    // Account information and profile are optional: each absence is reported once as a warning,
    // and the load still ends with its first answer.
    EXPECT_EQ(Analytics().Count("InfoResultPayload.AccountInfo_Null"), 1);
    EXPECT_EQ(Analytics().Count("InfoResultPayload.PlayerProfile_Null"), 1);
    EXPECT_TRUE(Logs().Contains(engine::LogType::Warning, "WARNING: InfoResultPayload.AccountInfo_Null"));
    EXPECT_TRUE(Logs().Contains(engine::LogType::Warning, "WARNING: InfoResultPayload.PlayerProfile_Null"));
    EXPECT_TRUE(Layer().LinkedAccounts.empty()) << "no account information: the flags are not touched";
    EXPECT_EQ(status->GetText(), "");
    EXPECT_EQ(Layer().DisplayName(), "Player");
}

WORLD_TEST_F(LocalPlayerLoad, ABackendErrorReachesTheCallerAndIsNotRetried) {
    // Fails the next request only. The error goes past the shaping client's edit, which handles
    // results alone.
    client->FailNext(BackendOperation::GetPlayerCombinedInfo, 1,
                     BackendError(BackendErrorCode::InternalServerError, "player data down"));
    // Starts as true, so the check below fails if the error callback never runs.
    bool loggedBeforeCallback = true;
    std::vector<std::string> seen;
    Gateway().RequestLocalPlayerData([&](const std::shared_ptr<PlayerBackendData>&) { seen.push_back("result"); },
                                     [&](const std::string& e) {
                                         seen.push_back(e);
                                         loggedBeforeCallback = Logs().Contains("OnErrorLocalPlayerData : ");
                                     });
    // Longer than the largest back-off, so a retry with any delay would have been counted by now.
    StepSeconds(RetryBackoff::kMaxDelay + 1.0f);
    EXPECT_EQ(seen, (std::vector<std::string>{"player data down"}));
    EXPECT_FALSE(loggedBeforeCallback) << "the error callback comes first, then the log line";
    EXPECT_EQ(Logs().CountContaining("OnErrorLocalPlayerData : "), 1);
    EXPECT_TRUE(Logs().Contains(engine::LogType::Error, "OnErrorLocalPlayerData : "));
    EXPECT_TRUE(Logs().Contains("player data down"));
    EXPECT_EQ(CombinedCalls(), 1) << "the caller retries a backend error, not the gateway";
    // No answer was taken in, so the flag keeps its value for the caller's next attempt.
    EXPECT_TRUE(BackendLoginManager::NewCreated());
    EXPECT_TRUE(Analytics().Events().empty());

    // Without an error callback the error is only logged.
    client->FailNext(BackendOperation::GetPlayerCombinedInfo, 1,
                     BackendError(BackendErrorCode::InternalServerError, "again"));
    // Neither callback is given, so the gateway has to check for null before it calls one.
    Gateway().RequestLocalPlayerData(nullptr, nullptr);
    StepSeconds(2.0f);
    // The logs were not cleared in between: one line from each of the two failed loads.
    EXPECT_EQ(Logs().CountContaining("OnErrorLocalPlayerData : "), 2);
    EXPECT_EQ(CombinedCalls(), 2);
}

// The callbacks must travel with each request. If the gateway kept them in one shared place, the
// second load would replace those of the first, and the repeated request would answer the wrong
// caller.
WORLD_TEST_F(LocalPlayerLoad, TwoLoadsInFlightKeepTheirOwnCallbacks) {
    std::vector<std::string> seen;
    int answers = 0;
    shaping->edit = [&](PlayerCombinedInfo& info) {
        // Answers come in the order of the requests, so the first one belongs to A. B's answer is
        // whole and ends B's load while A is still waiting out its back-off.
        if (++answers == 1) info.UserInventory->clear();  // the first load's first answer
    };
    Gateway().RequestLocalPlayerData([&](const std::shared_ptr<PlayerBackendData>&) { seen.push_back("A"); }, nullptr);
    Gateway().RequestLocalPlayerData([&](const std::shared_ptr<PlayerBackendData>&) { seen.push_back("B"); }, nullptr);
    ASSERT_TRUE(StepUntil([&] { return seen.size() == 2; })) << Logs().Dump();
    // Leaves time for a callback that wrongly runs twice to appear in the list.
    StepSeconds(2.0f);
    EXPECT_EQ(seen, (std::vector<std::string>{"B", "A"})) << "A is asked for again with its own callback";
    // One request for A, one for B, and A's second.
    EXPECT_EQ(CombinedCalls(), 3);
}

// The same world without the cache component, to show that a load does not depend on it.
class LocalPlayerLoadWithoutCache : public LocalPlayerLoad {
protected:
    void SetUpWorld() override {
        // Must come before the base call, which reads it when it decides whether to create the
        // cache.
        WithLocalCache = false;
        LocalPlayerLoad::SetUpWorld();
    }
};

WORLD_TEST_F(LocalPlayerLoadWithoutCache, TheCallerStillGetsTheRecord) {
    ASSERT_EQ(BackendLocalLayer::TryInstance(), nullptr);
    // A linked account gives the load a flag to put into the cache, so that step too is run with
    // no cache there.
    shaping->edit = [](PlayerCombinedInfo& info) { info.AccountInfo->SocialLinked = true; };
    const auto record = Load();
    ASSERT_NE(record, nullptr) << Logs().Dump();
    EXPECT_EQ(record->Weapons().size(), 4u);
    EXPECT_EQ(results.size(), 1u);
    // A missing cache is worth a warning that names it, not an error, and the single request
    // counted below shows that it does not reject the answer either.
    EXPECT_EQ(Logs().Count(engine::LogType::Error), 0) << Logs().Dump();
    EXPECT_TRUE(Logs().Contains(engine::LogType::Warning, "BackendLocalLayer")) << Logs().Dump();
    EXPECT_FALSE(BackendLoginManager::NewCreated());
    EXPECT_EQ(CombinedCalls(), 1);
}

}  // namespace
}  // namespace torvex::test

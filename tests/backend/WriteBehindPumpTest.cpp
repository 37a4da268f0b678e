// The write-behind pump of the local cache, against a client that holds every answer until the
// test gives it, so the order and the slots can be watched frame by frame.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "backend/BackendLocalLayer.h"
#include "backend/BackendStoreManager.h"
#include "backend/RealtimeHelper.h"
#include "platform/backend/BackendError.h"
#include "platform/backend/IBackendClient.h"
#include "tests/backend/CatalogWorld.h"
#include "tests/backend/ScriptOnlyClient.h"

namespace torvex::test {
namespace {

using PlayerService::Local::BackendLocalLayer;
using PlayerService::Local::MissionRewardClaim;
using PlayerService::Realtime::RealtimeHelper;

// Scripts and user-data writes wait for the test's answer; a read of the player's data is counted.
class HeldClient : public ScriptOnlyClient {
public:
    // One user-data write that has been sent but not answered. It keeps both callbacks, so a test
    // can end the write many frames later as a success or as a failure.
    struct Write {
        std::map<std::string, std::string> data;
        platform::backend::ResultCallback<uint32_t> onResult;
        platform::backend::ErrorCallback onError;
    };
    std::vector<Write> writes;
    // Only counted, never answered; the tests read it to tell whether an answer made the layer
    // load the player's data again.
    int playerDataReads = 0;
    // Every request in the order sent: the script name, or "UserData".
    std::vector<std::string> sent;

    // The name is recorded before the base class takes the request, so `sent` holds scripts and
    // user-data writes in one sequence, while `calls` is indexed by script calls alone.
    void ExecuteCloudScript(const platform::backend::CloudScriptRequest& request,
                            platform::backend::ResultCallback<platform::backend::CloudScriptResult> onResult,
                            platform::backend::ErrorCallback onError) override {
        sent.push_back(request.FunctionName);
        ScriptOnlyClient::ExecuteCloudScript(request, std::move(onResult), std::move(onError));
    }
    // Neither callback runs here. The write stays open until a test calls `onResult` or `onError`
    // on its entry in `writes`.
    void UpdateUserData(const platform::backend::UpdateUserDataRequest& request, platform::backend::ResultCallback<uint32_t> onResult,
                        platform::backend::ErrorCallback onError) override {
        sent.push_back("UserData");
        writes.push_back({request.Data, std::move(onResult), std::move(onError)});
    }
    void GetPlayerCombinedInfo(const platform::backend::PlayerCombinedInfoRequest&,
                               platform::backend::ResultCallback<platform::backend::PlayerCombinedInfo>, platform::backend::ErrorCallback) override {
        ++playerDataReads;
    }
};

// The code goes in as text: Code("5") carries the string "5", not the number 5.
platform::backend::CloudScriptResult Code(const char* code) {
    platform::backend::CloudScriptResult result;
    result.FunctionResult = code;
    return result;
}

const platform::backend::BackendError kError(platform::backend::BackendErrorCode::InternalServerError, "backend down");

// Puts the held client in place of the world's own and adds the store manager and the local layer,
// the two components these tests run on top of the catalog world.
class PumpWorld : public CatalogWorld {
protected:
    // The client is made current before the components are created, so whatever they send from
    // then on reaches the held client.
    void SetUpWorld() override {
        CatalogWorld::SetUpWorld();
        platform::backend::IBackendClient::SetCurrent(&client);
        engine::GameObject::Create("BackendStoreManager")->AddComponent<PlayerService::Store::BackendStoreManager>();
        m_layer = engine::GameObject::Create("BackendLocalLayer")->AddComponent<BackendLocalLayer>();
    }
    // The current client points at a member of this fixture, so the pointer is cleared before the
    // rest of the world is torn down and before the fixture itself is destroyed.
    void TearDownWorld() override {
        platform::backend::IBackendClient::SetCurrent(nullptr);
        CatalogWorld::TearDownWorld();
    }

    // Usable only after SetUpWorld has created the layer; the reference is not checked for null.
    BackendLocalLayer& Layer() { return *m_layer.Get(); }
    // The weapon id argument of the index-th script call.
    int WeaponOf(size_t index) { return client.calls.at(index).request.FunctionParameter.at("WeaponId").get<int>(); }

    HeldClient client;

private:
    engine::Ref<BackendLocalLayer> m_layer;
};

// Weapon 3 gets two requests and weapon 5 one. The first frame must send one for each weapon, and
// the second request for weapon 3 must wait until its first is answered.
WORLD_TEST_F(PumpWorld, EachWeaponSendsInOrderOneAtATimeWhileWeaponsGoSideBySide) {
    Layer().AddRequest(std::make_shared<BackendLocalLayer::UpgradeRequest>(3, CurrencyTypes::SoftCurrency, 100));
    Layer().AddRequest(std::make_shared<BackendLocalLayer::UpgradeRequest>(3, CurrencyTypes::HardCurrency, 10));
    Layer().AddRequest(std::make_shared<BackendLocalLayer::SkinEquipRequest>(5, 2));
    StepFrames(1);
    // The hard-currency upgrade was added before the skin request but is not sent yet: a busy
    // weapon holds back its own requests, not those of other weapons.
    ASSERT_EQ(client.sent, (std::vector<std::string>{"RequestUpgradeWeapon", "RequestEquipSkin"}));
    EXPECT_EQ(WeaponOf(0), 3);
    EXPECT_EQ(client.calls[0].request.FunctionParameter.at("CurrencyType"), "SC");
    EXPECT_EQ(WeaponOf(1), 5);
    EXPECT_EQ(Layer().ProcessingRequests().size(), 2u);

    // Unanswered, weapon 3 stays busy however many frames pass.
    StepFrames(5);
    EXPECT_EQ(client.sent.size(), 2u);

    // Cleared first, so that the true read after the answer can only come from the answer.
    RealtimeHelper::IsDirty() = false;
    client.calls[0].onResult(Code("5"));
    EXPECT_TRUE(RealtimeHelper::IsDirty());
    EXPECT_EQ(client.sent.size(), 2u) << "the next request waits for the next pump run";
    StepFrames(1);
    ASSERT_EQ(client.sent.size(), 3u);
    EXPECT_EQ(WeaponOf(2), 3);
    EXPECT_EQ(client.calls[2].request.FunctionParameter.at("CurrencyType"), "HC");
    // Weapon 3 now has its second request out and weapon 5 still waits for its first answer, so
    // both keys are listed.
    EXPECT_EQ(Layer().AllRequestKeys(), (std::vector<int32_t>{3, 5}));
}

// A request can end badly in two ways: weapon 3 gets a transport error, weapon 5 an answer with a
// refusal code. Both must release the weapon, or its later requests would never be sent.
WORLD_TEST_F(PumpWorld, AFailedOrRefusedWeaponRequestFreesTheWeapon) {
    Layer().AddRequest(std::make_shared<BackendLocalLayer::UpgradeRequest>(3, CurrencyTypes::SoftCurrency, 100));
    Layer().AddRequest(std::make_shared<BackendLocalLayer::SkinEquipRequest>(5, 1));
    StepFrames(1);
    ASSERT_EQ(client.calls.size(), 2u);

    client.calls[0].onError(kError);
    EXPECT_TRUE(Logs().Contains("OnErrorUpgradeWeapon : ")) << Logs().Dump();
    EXPECT_FALSE(Layer().ProcessingRequests().contains(3));
    EXPECT_EQ(client.playerDataReads, 0) << "an error is not a refusal";

    // A refusal code undoes the change by reading the player's data again.
    client.calls[1].onResult(Code("3"));
    EXPECT_FALSE(Layer().ProcessingRequests().contains(5));
    EXPECT_EQ(client.playerDataReads, 1);
    EXPECT_TRUE(Logs().Contains("code 3")) << Logs().Dump();

    // The third call proves the release: were weapon 3 still marked busy, the count would stay at
    // 2.
    Layer().AddRequest(std::make_shared<BackendLocalLayer::UpgradeRequest>(3, CurrencyTypes::SoftCurrency, 100));
    StepFrames(1);
    EXPECT_EQ(client.calls.size(), 3u) << "the weapon is idle again";
}

// The claim is queued first and still goes last. User-data writes overtake it, and each request
// waits until the one before it has been answered, whether with success or with an error.
WORLD_TEST_F(PumpWorld, WritesAndClaimsShareOneSlotWritesFirst) {
    MissionRewardClaim mission{"Kill10", "daily_kill", "Daily", 2, PlayerService::Local::MissionRewardType::Gold, 5, false};
    Layer().CollectMissionReward(mission, true);
    Layer().UpdatePlayerCustomData("DailyMissions", "[1]");
    Layer().FinishTutorial("FreeChest");
    EXPECT_TRUE(Layer().IsPlayerCustomDataQueue());

    StepFrames(1);
    ASSERT_EQ(client.sent, (std::vector<std::string>{"UserData"}));
    // The two queued writes are not merged: the first request carries the missions entry alone,
    // and the tutorial entry follows in its own request.
    EXPECT_EQ(client.writes[0].data, (std::map<std::string, std::string>{{"DailyMissions", "[1]"}}));
    EXPECT_TRUE(Layer().IsPlayerCustomDataUpdating());
    StepFrames(3);
    EXPECT_EQ(client.sent.size(), 1u);

    // A failed write is logged and dropped; the next one goes in the next frame.
    client.writes[0].onError(kError);
    EXPECT_TRUE(Logs().Contains("backend down")) << Logs().Dump();
    StepFrames(1);
    ASSERT_EQ(client.sent.size(), 2u);
    EXPECT_EQ(client.writes[1].data, (std::map<std::string, std::string>{{"T:FreeChest", "1"}}));
    // The queue flag covers waiting writes only. The second write is in flight here and the queue
    // already reads as empty, so code that waits for all writes to finish must check the updating
    // flag too.
    EXPECT_FALSE(Layer().IsPlayerCustomDataQueue());

    RealtimeHelper::IsDirty() = false;
    client.writes[1].onResult(7);
    EXPECT_TRUE(RealtimeHelper::IsDirty());
    StepFrames(1);
    ASSERT_EQ(client.sent, (std::vector<std::string>{"UserData", "UserData", "RequestCollectMissionReward"}));
    const auto& claim = client.calls.at(0).request.FunctionParameter;
    // The mission's "daily_kill" and its 2 are joined into "daily_kill_2", and the true passed to
    // CollectMissionReward arrives as RewardedVideo.
    EXPECT_EQ(claim.at("MissionId"), "daily_kill_2");
    EXPECT_EQ(claim.at("RewardedVideo"), true);

    // A failed claim must give the shared slot back as a failed write does, or nothing queued
    // later could go out.
    client.calls[0].onError(kError);
    EXPECT_TRUE(Logs().Contains("obj : backend down")) << Logs().Dump();
    EXPECT_FALSE(Layer().IsPlayerCustomDataUpdating());
}

}  // namespace
}  // namespace torvex::test

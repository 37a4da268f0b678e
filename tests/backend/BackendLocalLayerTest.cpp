/*
 * Tests the local copy of a player's backend state: how a record is loaded into it, how gameplay
 * changes alter it at once, and which pending backend writes it queues. A test usually feeds a
 * record to the layer, changes something through it, then compares the layer's fields, its queues,
 * the engine log and the events it raised. Free handler functions collect those events in three
 * lists that the fixture empties before each test. Loading a record raises an event too, so a test
 * that checks exact event lists clears them after loading.
 */
#include "backend/BackendLocalLayer.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "backend/ChestData.h"
#include "backend/PlayerBackendData.h"
#include "combat/WeaponData.h"
#include "combat/WeaponSkinData.h"
#include "core/EventManager.h"
#include "core/events/EventEarnVirtualCurrency.h"
#include "core/events/EventLocalLayerDataUpdate.h"
#include "core/events/EventPlayerLevelUp.h"
#include "match/MatchEndSettings.h"
#include "menu/LevelSystem.h"
#include "platform/engine/Prefs.h"
#include "tests/backend/CatalogWorld.h"

namespace torvex::test {
namespace {

using PlayerService::Data::ChestData;
using PlayerService::Data::PlayerBackendData;
using PlayerService::Local::BackendLocalLayer;
using PlayerService::Local::BackendLocalLayerUpdateTypes;
using PlayerService::Local::EventLocalLayerDataUpdate;
using PlayerService::Local::MissionRewardClaim;
using PlayerService::Local::MissionRewardType;
using Update = BackendLocalLayerUpdateTypes;

// The handlers are plain functions with no fixture to write to, so what they receive lands here.
// Each thread has its own copy, so an event must be handled on the test's thread to be seen by the
// checks.
thread_local std::vector<Update> t_updates;
thread_local std::vector<int32_t> t_levelUps;
thread_local std::vector<int32_t> t_earned;

void OnUpdate(const EventLocalLayerDataUpdate& message) { t_updates.push_back(message.UpdateType); }
void OnLevelUp(const EventPlayerLevelUp& message) { t_levelUps.push_back(message.Level()); }
void OnEarn(const EventEarnVirtualCurrency& message) { t_earned.push_back(message.Value()); }

class LocalLayerWorld : public CatalogWorld {
protected:
    // The base world comes first because the rest builds on it. The settings and the level table
    // are set anew because the level-up test overwrites both. The lists are cleared before the
    // handlers are registered, so a test starts with them empty.
    void SetUpWorld() override {
        CatalogWorld::SetUpWorld();
        Settings<MatchEndSettings>::Init(std::make_shared<MatchEndSettings>(), false);
        LevelSystem::SetRewardData(RewardData::Defaults());
        m_layer = engine::GameObject::Create("BackendLocalLayer")->AddComponent<BackendLocalLayer>();
        t_updates.clear();
        t_levelUps.clear();
        t_earned.clear();
        EventManager::RegisterHandler<EventLocalLayerDataUpdate>(&OnUpdate);
        EventManager::RegisterHandler<EventPlayerLevelUp>(&OnLevelUp);
        EventManager::RegisterHandler<EventEarnVirtualCurrency>(&OnEarn);
    }

    // Unregisters the same function pointers that SetUpWorld registered, before the base world
    // goes down, so a later test does not have its events recorded twice.
    void TearDownWorld() override {
        EventManager::UnregisterHandler<EventLocalLayerDataUpdate>(&OnUpdate);
        EventManager::UnregisterHandler<EventPlayerLevelUp>(&OnLevelUp);
        EventManager::UnregisterHandler<EventEarnVirtualCurrency>(&OnEarn);
        CatalogWorld::TearDownWorld();
    }

    BackendLocalLayer& Layer() { return *m_layer.Get(); }

    // Weapon 7 at level 1 with skins 0 and 1 owned, weapon 12 at level 2 (its last), 2 standard chests.
    static std::shared_ptr<PlayerBackendData> Record(int32_t soft = 500, int32_t hard = 20, uint8_t level = 3,
                                                    int32_t experience = 10) {
        // Owned items are chosen for the refusal tests: skin 2 of weapon 7 and weapon 9 are left
        // out on purpose. Adding them here would break the checks that expect them to be missing.
        auto record = std::make_shared<PlayerBackendData>("player-1");
        // After level and experience come 7 kills, 4 deaths, 11 rounds and an Elo of 1200. The
        // match test counts on from these, for example 7 + 3 kills = 10.
        record->InitializePlayerInfo("player-1", "2024-01-01", "user", "Shooter", "avatar", level, experience, 7, 4,
                                     11, 1200, false);
        record->SetSoftCurrency(soft);
        record->SetHardCurrency(hard);
        record->SetSpinTicket(1);
        record->SetCountryCode(PlayerService::Data::CountryCode::US);
        record->AddWeaponToInventory("7", PlayerWeaponData::Create(7, 0, -1, 1, 0, Owner(1)));
        record->AddWeaponToInventory("12", PlayerWeaponData::Create(12, 0, -1, 2, 0, Owner(1)));
        record->AddSkinToInventory(CatalogSkinData::GetCatalogSkinData(7, 0));
        record->AddSkinToInventory(CatalogSkinData::GetCatalogSkinData(7, 1));
        record->AddChestToInventory(std::make_shared<ChestData>("StandardChest", 2));
        return record;
    }

    // Searches the whole catalog, so it also finds skins the player does not own. It returns null
    // when nothing matches, and the tests dereference the result directly, so ask only for skins
    // the test catalog has.
    static std::shared_ptr<WeaponSkinData> Skin(uint8_t weaponId, uint8_t index) {
        for (const auto& skin : Settings<WeaponsSettings>::Instance().AllSkinData) {
            if (skin->WeaponData() && skin->WeaponData()->ID() == weaponId && skin->Index() == index) return skin;
        }
        return nullptr;
    }

    // Flattens one weapon's queue into comparable pairs, keeping the queue order. The lookup uses
    // at(), which throws when the weapon has no queue.
    static std::vector<std::pair<BackendLocalLayer::WeaponCustomDataRequestType, int32_t>> Requests(
        const BackendLocalLayer& layer, int32_t weaponId) {
        std::vector<std::pair<BackendLocalLayer::WeaponCustomDataRequestType, int32_t>> out;
        for (const auto& request : layer.AllRequests().at(weaponId)) out.emplace_back(request->RequestType, request->WeaponId);
        return out;
    }

private:
    engine::Ref<BackendLocalLayer> m_layer;
};

WORLD_TEST_F(LocalLayerWorld, ARefreshReplacesTheStateWholesale) {
    auto first = Record();
    // One-time purchases are kept as a single comma-separated string, so "weekly" must be found as
    // one entry of the list.
    first->PlayerCustomData()["OneTimeOfferPurhcases"] = {"starter,weekly", {}, {}};
    Layer().UpdatePlayerBackendDataValues(first);
    EXPECT_EQ(t_updates, (std::vector<Update>{Update::LocalPlayerData}));
    EXPECT_EQ(Layer().DisplayName(), "Shooter");
    EXPECT_EQ(Layer().Id, "player-1");
    EXPECT_EQ(Layer().Country, PlayerService::Data::CountryCode::US);
    EXPECT_EQ(Layer().Level, 3);
    EXPECT_EQ(Layer().TotalRoundCount, 11);
    EXPECT_EQ(Layer().Elo(), 1200);
    EXPECT_EQ(Layer().PlayerCurrencies.at(CurrencyTypes::SoftCurrency), 500);
    EXPECT_EQ(Layer().PlayerCurrencies.at(CurrencyTypes::SpinTicket), 1);
    EXPECT_EQ(Layer().LastLevelIncreaseRewards.at(CurrencyTypes::HardCurrency), 0);
    EXPECT_EQ(Layer().GetPlayerWeaponData(7), first->Weapons().at(7));
    // Compares addresses: the layer exposes the record's own table, not a copy of it.
    EXPECT_EQ(Layer().PlayerCustomData(), &first->PlayerCustomData());
    EXPECT_FALSE(Layer().CanPlayerBuyOneTimePurhcase("weekly"));
    EXPECT_TRUE(Layer().CanPlayerBuyOneTimePurhcase("monthly"));

    // Local changes since are dropped by the next read.
    Layer().ModifyCurrency(CurrencyTypes::SoftCurrency, 100);
    Layer().ModifyChestCount("PremiumChest", 1);
    // Leaves soft currency at 500 + 100 - 50 = 550 and weapon 7 upgraded, so the zero balance and
    // empty weapon list below can only come from the second record.
    ASSERT_TRUE(Layer().UpgradeWeapon(7, CurrencyTypes::SoftCurrency, 50));
    auto second = std::make_shared<PlayerBackendData>("player-1");
    // Level 52 lies past the default table, whose last level is 49. The load lowers it to 49 and
    // sets experience to 4999, one below the 5000 of that level, although the record says 0.
    second->InitializePlayerInfo("player-1", "", "", "Renamed", "", 52, 0, 0, 0, 0, 2500, false);
    second->PlayerCustomData()["OneTimeOfferPurhcases"] = {"starter", {}, {}};
    t_updates.clear();
    Layer().UpdatePlayerBackendDataValues(second);
    EXPECT_EQ(t_updates, (std::vector<Update>{Update::LocalPlayerData}));
    EXPECT_EQ(Layer().DisplayName(), "Renamed");
    EXPECT_EQ(Layer().PlayerCurrencies.at(CurrencyTypes::SoftCurrency), 0);
    EXPECT_TRUE(Layer().Weapons.empty());
    EXPECT_TRUE(Layer().WeaponSkins.empty());
    // A chest type the record does not list still yields an object with 0 uses, not null.
    EXPECT_EQ(Layer().GetChest("PremiumChest")->RemainingUses, 0);
    EXPECT_EQ(Layer().Level, 49);
    EXPECT_EQ(Layer().Experience, 4999);
    EXPECT_TRUE(Layer().Had2400Elo());
    // A shorter offer list is a stale read: the local list stays.
    EXPECT_FALSE(Layer().CanPlayerBuyOneTimePurhcase("weekly"));
}

WORLD_TEST_F(LocalLayerWorld, CurrencyAndChestChangesAreAnnouncedAndNeverGoNegative) {
    Layer().UpdatePlayerBackendDataValues(Record(100));
    t_updates.clear();

    Layer().ModifyCurrency(CurrencyTypes::SoftCurrency, -100);
    EXPECT_EQ(Layer().PlayerCurrencies.at(CurrencyTypes::SoftCurrency), 0);
    // The balance is already 0, so the change is refused as a whole: an error is logged, the
    // balance stays and no event is raised.
    Layer().ModifyCurrency(CurrencyTypes::SoftCurrency, -1);
    EXPECT_TRUE(Logs().Contains(engine::LogType::Error, "Not Enough Money"));
    EXPECT_EQ(Layer().PlayerCurrencies.at(CurrencyTypes::SoftCurrency), 0);

    Layer().ModifyChestCount("StandardChest", -2);
    EXPECT_EQ(Layer().GetChest("StandardChest")->RemainingUses, 0);
    Layer().ModifyChestCount("StandardChest", -1);
    EXPECT_EQ(Layer().GetChest("StandardChest")->RemainingUses, 0);
    // A change of 0 on an empty chest type is refused just like taking one away, which makes this
    // the second "No Chests to Open" message.
    Layer().ModifyChestCount("PremiumChest", 0);
    EXPECT_EQ(Logs().CountContaining("No Chests to Open"), 2);
    EXPECT_EQ(Layer().GetChest("PremiumChest")->RemainingUses, 0);
    Layer().ModifyChestCount("PremiumChest", 1);
    EXPECT_EQ(Layer().GetChest("PremiumChest")->RemainingUses, 1);

    // Three events for six calls: spending 100, opening two chests and gaining one. The three
    // refused calls announce nothing.
    EXPECT_EQ(t_updates, (std::vector<Update>{Update::Currency, Update::Chess, Update::Chess}));
    Layer().SendUpdateEvent(Update::NameAndFlag);
    EXPECT_EQ(t_updates.back(), Update::NameAndFlag);
}

WORLD_TEST_F(LocalLayerWorld, WeaponChangesApplyAtOnceAndQueueInOrder) {
    Layer().UpdatePlayerBackendDataValues(Record(500));

    // Three refusals, each for its own reason: a skin not owned, a price of 21 against 20 hard
    // currency, and a weapon at its last level. None may charge the player or leave a request
    // behind.
    EXPECT_FALSE(Layer().EquipSkin(7, 2));
    EXPECT_FALSE(Layer().UpgradeWeapon(7, CurrencyTypes::HardCurrency, 21));
    EXPECT_FALSE(Layer().UpgradeWeapon(12, CurrencyTypes::SoftCurrency, 10));  // no next level
    EXPECT_EQ(Layer().PlayerCurrencies.at(CurrencyTypes::SoftCurrency), 500);
    EXPECT_TRUE(Layer().AllRequestKeys().empty());

    ASSERT_TRUE(Layer().UpgradeWeapon(7, CurrencyTypes::SoftCurrency, 200));
    // Makes skin 2 owned so that the equip refused above now succeeds. Receiving a skin queues no
    // request itself, as the three-entry queue below shows.
    Layer().ReceiveSkinOnLocal(*Skin(7, 2));
    EXPECT_TRUE(Layer().HasSkin(*Skin(7, 2)));
    EXPECT_FALSE(Layer().HasSkin(*Skin(9, 0)));
    ASSERT_TRUE(Layer().EquipSkin(7, 2));
    ASSERT_TRUE(Layer().UpgradeWeapon(7, CurrencyTypes::SoftCurrency, 300));
    EXPECT_FALSE(Layer().UpgradeWeapon(7, CurrencyTypes::SoftCurrency, 0));  // level 3 is the last

    // Both upgrades were charged at once: 500 - 200 - 300 = 0.
    EXPECT_EQ(Layer().PlayerCurrencies.at(CurrencyTypes::SoftCurrency), 0);
    EXPECT_EQ(Layer().GetPlayerWeaponData(7)->Level(), 3);
    EXPECT_EQ(Layer().GetCurrentSkinID(7), 2);
    // Weapon 9 is not in the inventory; asking for its skin gives index 0 instead of failing.
    EXPECT_EQ(Layer().GetCurrentSkinID(9), 0);
    EXPECT_EQ(Layer().WeaponSkins.at(7).at(2)->ItemId, "7_2");

    using Type = BackendLocalLayer::WeaponCustomDataRequestType;
    EXPECT_EQ(Layer().AllRequestKeys(), (std::vector<int32_t>{7}));
    EXPECT_EQ(Requests(Layer(), 7), (std::vector<std::pair<Type, int32_t>>{
                                        {Type::UpgradeRequest, 7}, {Type::SkinEquipRequest, 7}, {Type::UpgradeRequest, 7}}));
    const auto& queue = Layer().AllRequests().at(7);
    // The casts depend on the order checked just above: entry 0 is an upgrade and entry 1 a skin
    // equip. Change them together with that list.
    EXPECT_EQ(static_cast<const BackendLocalLayer::UpgradeRequest&>(*queue[0]).Price, 200);
    EXPECT_EQ(static_cast<const BackendLocalLayer::SkinEquipRequest&>(*queue[1]).SkinId, 2);
}

WORLD_TEST_F(LocalLayerWorld, AMatchPaysAndTheRewardedVideoAddsHalf) {
    Layer().UpdatePlayerBackendDataValues(Record(0, 0, 3, 10));
    // The arguments after the result are 3 kills and 2 deaths. Experience goes from 10 to 10 + 16
    // = 26, and the round count rises by one.
    Layer().AddMatchRewardAndStatisticsToLocalLayer(MatchResult::Won, 3, 2);
    // Built-in rewards: experience 10 + 3 x 2, soft currency 150 + 3 x 20.
    EXPECT_EQ(Layer().Experience, 26);
    EXPECT_EQ(Layer().PlayerCurrencies.at(CurrencyTypes::SoftCurrency), 210);
    EXPECT_EQ(Layer().TotalRoundCount, 12);
    EXPECT_EQ(Layer().TotalKillCount, 10);
    EXPECT_EQ(Layer().TotalDeathCount, 6);
    EXPECT_FALSE(Layer().IsLevelIncreased);
    // Outside a match scene there is no match record to rate: the Elo stays.
    EXPECT_EQ(Layer().Elo(), 1200);
    EXPECT_TRUE(Logs().Contains(engine::LogType::Error, "no match record of the local player; the Elo stays"));

    // Adds half of what the match paid, not half of the totals: experience 26 + 16 / 2 = 34, soft
    // currency 210 + 210 / 2 = 315. The remembered match amount reads 0 afterwards.
    Layer().RewardedVideoPrice();
    EXPECT_EQ(Layer().Experience, 34);
    EXPECT_EQ(Layer().PlayerCurrencies.at(CurrencyTypes::SoftCurrency), 315);
    EXPECT_EQ(Layer().LastMatchSoftCurrency(), 0.0f);
}

WORLD_TEST_F(LocalLayerWorld, LevelUpsStopAtTheLastLevelOfTheTable) {
    struct Case {
        const char* name;
        RewardData table;
        uint8_t level;
        int32_t experience;
        std::vector<int32_t> levelUps;
        int32_t finalLevel;
        int32_t finalExperience;
        int32_t softReward;
        int32_t hardReward;
    };
    auto& rewards = Settings<MatchEndSettings>::Instance().MatchEndRewards;
    // A lost match without kills now gives 1000 experience, enough to cross several levels of the
    // small tables below.
    rewards = {{0, 0, 0}, {1000, 1000, 0}};
    // Reaching level n costs entry n of the table's third list. In the first case 1000 - 100 - 200
    // leaves 700 at level 2, short of the 5000 for level 3. At the last level experience stops one
    // below that level's own entry, so in the second case the same 700 is cut to 199.
    const std::vector<Case> cases{
        {"two levels in one match", RewardData({1, 2, 3, 4}, {10, 20, 30, 40}, {0, 100, 200, 5000}), 0, 0, {1, 2}, 2,
         700, 30, 3},
        {"a short table caps the level", RewardData({1, 2, 3}, {10, 20, 30}, {0, 100, 200}), 0, 0, {1, 2}, 2, 199, 30,
         3},
        {"reaching the top level pays once", RewardData::Defaults(), 48, 4500, {49}, 49, 500, 1000, 5},
        {"the top level pays nothing more", RewardData::Defaults(), 49, 4000, {}, 49, 4999, 0, 0},
        {"a level past a short table", RewardData({1, 2}, {10, 20}, {0, 100}), 5, 0, {}, 1, 99, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The table must be in place before the record is loaded, because loading limits the level
        // to the table's last one: the final case brings level 5 to a table that ends at 1.
        LevelSystem::SetRewardData(c.table);
        Layer().UpdatePlayerBackendDataValues(Record(0, 0, c.level, c.experience));
        t_levelUps.clear();
        Layer().AddMatchRewardAndStatisticsToLocalLayer(MatchResult::Lost, 0, 0);
        EXPECT_EQ(t_levelUps, c.levelUps);
        EXPECT_EQ(Layer().Level, c.finalLevel);
        EXPECT_EQ(Layer().Experience, c.finalExperience);
        EXPECT_EQ(Layer().IsLevelIncreased, !c.levelUps.empty());
        EXPECT_EQ(Layer().LastLevelIncreaseRewards.at(CurrencyTypes::SoftCurrency), c.softReward);
        EXPECT_EQ(Layer().LastLevelIncreaseRewards.at(CurrencyTypes::HardCurrency), c.hardReward);
        // The record starts with no hard currency and the match itself pays none, so the balance
        // equals the level reward. Soft currency is not compared this way because the match pays
        // some too.
        EXPECT_EQ(Layer().PlayerCurrencies.at(CurrencyTypes::HardCurrency), c.hardReward);

        // A second match at the same place pays no level reward again.
        if (c.finalLevel == LevelSystem::LastLevel()) {
            // Runs for the four cases that end on their table's last level. The first case stops
            // at level 2 of 3 and skips it.
            t_levelUps.clear();
            Layer().AddMatchRewardAndStatisticsToLocalLayer(MatchResult::Lost, 0, 0);
            EXPECT_TRUE(t_levelUps.empty());
            EXPECT_EQ(Layer().LastLevelIncreaseRewards.at(CurrencyTypes::SoftCurrency), 0);
            EXPECT_EQ(Layer().PlayerCurrencies.at(CurrencyTypes::HardCurrency), c.hardReward);
        }
    }
}

WORLD_TEST_F(LocalLayerWorld, AMissionRewardIsPaidAndClaimedOnce) {
    Layer().UpdatePlayerBackendDataValues(Record(0, 10));
    MissionRewardClaim gold{"Win 3 matches", "win3", "Main", 2, MissionRewardType::Gold, 5.0f, false};
    MissionRewardClaim chest{"Daily kills", "kills", "Daily", 0, MissionRewardType::PremiumChest, 1.0f, false};

    // The second argument says whether a rewarded video was watched, which multiplies the reward
    // by 1.5. The claim is passed by reference and marked as collected, and that mark is what
    // refuses the next call.
    Layer().CollectMissionReward(gold, true);
    EXPECT_TRUE(gold.RewardCollected);
    EXPECT_EQ(t_earned, (std::vector<int32_t>{8}));  // 5 x 1.5 rounded up
    // 10 from the record plus the 8 earned.
    EXPECT_EQ(Layer().PlayerCurrencies.at(CurrencyTypes::HardCurrency), 18);

    Layer().CollectMissionReward(gold, false);
    EXPECT_TRUE(Logs().Contains(engine::LogType::Error, "Already collected mission : Win 3 matches"));
    EXPECT_EQ(Layer().PlayerCurrencies.at(CurrencyTypes::HardCurrency), 18);

    Layer().CollectMissionReward(chest, false);
    EXPECT_EQ(Layer().GetChest("PremiumChest")->RemainingUses, 1);

    const auto& claims = Layer().CollectMissionRewardRequests();
    // Two claims from three calls: the refused repeat queued nothing. The size is asserted because
    // the lines below index into the list.
    ASSERT_EQ(claims.size(), 2u);
    EXPECT_EQ(claims[0].Mission.RewardCollectId, "win3");
    EXPECT_FALSE(claims[0].Mission.RewardCollected);  // the copy taken before the local mark
    EXPECT_TRUE(claims[0].RewardedVideo);
    EXPECT_EQ(claims[1].Mission.RewardCollectId, "kills");
}

WORLD_TEST_F(LocalLayerWorld, UserDataWritesQueueInTheOrderMade) {
    // No record is loaded in this test, so queuing user data must work without one.
    EXPECT_FALSE(Layer().IsPlayerCustomDataQueue());
    // A finished tutorial is stored as a one-entry table: the name with "T:" in front, set to "1".
    Layer().FinishTutorial("FreeChest");
    auto missions = std::make_shared<std::map<std::string, std::string>>(
        std::map<std::string, std::string>{{"DailyMissions", "[]"}, {"MainMissions", "[]"}});
    Layer().UpdatePlayerCustomData(missions);
    Layer().UpdatePlayerCustomData("CustomFlag", "235");
    // A null table is logged as an error and dropped, so only three of the four calls end up in
    // the queue.
    Layer().UpdatePlayerCustomData(nullptr);
    EXPECT_TRUE(Logs().Contains(engine::LogType::Error, "no table"));

    const auto& writes = Layer().PlayerCustomDataUpdateRequests();
    ASSERT_EQ(writes.size(), 3u);
    EXPECT_EQ(*writes[0].Data, (std::map<std::string, std::string>{{"T:FreeChest", "1"}}));
    // Compares pointers: the queue shares the caller's table instead of copying it, so editing
    // that table later would also change the pending write.
    EXPECT_EQ(writes[1].Data, missions);
    EXPECT_EQ(*writes[2].Data, (std::map<std::string, std::string>{{"CustomFlag", "235"}}));
    EXPECT_TRUE(Layer().IsPlayerCustomDataQueue());
}

}  // namespace
}  // namespace torvex::test

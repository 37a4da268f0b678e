/*
 * Checks damage on two levels: the amount computed for a weapon and an argument, and what a fired
 * shot causes. The first tests ask a DamageManager directly, without registering it. The later
 * ones send shots through a running match and read the results: the RPC_DamagePlayer call recorded
 * for the victim, the EventEnemyHit messages on the bus and the push stored in the body part that
 * was hit. Those tests start combat, place their targets, shoot, and step at least one frame
 * before reading anything. Tests that look at hit events also call Record before the shot.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "backend/BackendDataManager.h"
#include "backend/CatalogWeaponData.h"
#include "backend/OwnerProfile.h"
#include "backend/PlayerWeaponData.h"
#include "combat/DamageManager.h"
#include "core/EventManager.h"
#include "core/events/EventEnemyHit.h"
#include "core/events/EventRaycastHit.h"
#include "tests/support/BusRecorder.h"
#include "tests/support/CombatTargets.h"

namespace torvex::test {
namespace {

using PlayerService::Data::BackendDataManager;
using PlayerService::Data::CatalogWeaponData;
using PlayerService::Data::PlayerWeaponData;

// For this id the argument is itself the damage, with a floor of 0: 45 gives 45 and -5 gives 0.
constexpr uint8_t kFall = 25;
// For this id the argument is a distance, and the damage falls as it grows.
constexpr uint8_t kGrenade = 255;
const glm::vec3 kForward{0.0f, 0.0f, 1.0f};

// Adds to the combat world a recorder for hit events, catalog entries for the two plain ids and a
// shortcut for a local rifle shot.
class DamageRules : public CombatTargets {
protected:
    // Keeps only the shooter and victim ids of each event, in order, so a test can compare the
    // whole list with plain pairs. Hits sent before this call are not seen.
    void Record() {
        enemyHits = std::make_unique<BusRecorder<EventEnemyHit, std::pair<int32_t, int32_t>>>(
            [](const EventEnemyHit& m) { return std::make_pair(m.EnemyHitData().ShooterID(), m.EnemyHitData().VictimID()); });
    }
    // The recorder listens to the world's events, so it goes before the world is taken down.
    void TearDownWorld() override {
        enemyHits.reset();
        CombatTargets::TearDownWorld();
    }

    // A catalog weapon without a definition, for the ids whose rule ignores the definition.
    void AddPlainCatalogWeapon(uint8_t id) {
        // The single level described here is what SetLevelDamage later reaches as level 1.
        BackendDataManager::Instance()->WeaponCatalogItems()[id] = std::make_shared<CatalogWeaponData>(
            "Weapon " + std::to_string(id), nullptr, std::vector<std::string>{},
            PlayerService::Data::CustomDataTable{{"Total_Level_Count", "1"}, {"Price", "0"}, {"L1_Damage", "0"}});
    }
    // Writes into the catalog entry itself, so the value stays until it is set again. The weapon
    // must be in the catalog and have a level 1, since at() throws without it.
    static void SetLevelDamage(uint8_t id, float damage) {
        CatalogWeaponData::GetCatalogWeaponData(id)->Levels.at(1)->Damage = damage;
    }
    // The local player's rifle shot straight along +Z at the given height.
    void LocalShot(float height, uint8_t weaponId = kRifle) {
        // The shot starts at x 0 and z 0, so a target has to stand at x 0 with a positive z to be
        // hit. The frame stepped afterwards lets the results arrive before the caller reads them.
        SendShot(kLocalId, PlayerTeam::BlueTeam, MatchWeapon(kLocalId, weaponId), {0.0f, height, 0.0f}, {kForward}, true);
        StepFrames(1);
    }

    // Null until Record is called.
    std::unique_ptr<BusRecorder<EventEnemyHit, std::pair<int32_t, int32_t>>> enemyHits;
};

#define DAMAGE_TEST(Name) WORLD_TEST_F(DamageRules, Name)

// Runs each row through the four forms of GetDamage, by id or by instance and with or without a
// player, and expects the same number from each.
DAMAGE_TEST(EveryFormAppliesTheOneRule) {
    StartMatch();
    AddPlainCatalogWeapon(kFall);
    AddPlainCatalogWeapon(kGrenade);
    struct Case {
        uint8_t weapon;
        float levelDamage;
        int32_t argument;  // body part, distance or damage
        int32_t expected;
    };
    // For the rifle, part 3 doubles the level damage, part 1 halves it and other values leave it
    // as it is. The shotgun does the same to a seventh of its damage: 70 / 7 = 10, so 20, 10 and
    // 5. The bomb falls in a line from 120 to 20 over 30 units: at 15 it gives 120 - 100 * 15 / 30
    // = 70. The grenade falls from 110 to 10 over 12 units: at 6 it gives 60.
    const Case cases[] = {
        {kRifle, 25, 3, 50},    {kRifle, 25, 2, 25},    {kRifle, 25, 1, 12},  // 12.5 to the even 12
        {kRifle, 27, 1, 14},                                                   // 13.5 to the even 14
        {kRifle, 25, 255, 25},  {kRifle, 25, 0, 25},    {kRifle, 25, -1, 25}, {kRifle, 25, 7, 25},
        {kShotgun, 70, 3, 20},  {kShotgun, 70, 2, 10},  {kShotgun, 70, 1, 5},
        {kBomb, 0, 0, 120},     {kBomb, 0, 15, 70},     {kBomb, 0, 30, 20},
        {kBomb, 0, 45, 20},     {kBomb, 0, -10, 120},  // distances outside the range clamp
        {kGrenade, 0, 6, 60},   {kGrenade, 0, 12, 10},  {kGrenade, 0, 0, 110}, {kGrenade, 0, 40, 10},
        {kFall, 0, 45, 45},     {kFall, 0, -5, 0},
        {kRifle, -30, 3, 0},  // never below 0
    };
    DamageManager rules;
    for (const Case& c : cases) {
        SCOPED_TRACE("weapon " + std::to_string(c.weapon) + " damage " + std::to_string(c.levelDamage) + " argument " +
                     std::to_string(c.argument));
        SetLevelDamage(c.weapon, c.levelDamage);
        const auto weapon = MatchWeapon(2, c.weapon);
        ASSERT_NE(weapon->UniqueId(), 0);
        EXPECT_EQ(rules.GetDamage(weapon->UniqueId(), c.argument), c.expected);
        // Player 9 does not own the weapon, which belongs to player 2; the result must not change
        // for that.
        EXPECT_EQ(rules.GetDamage(9, weapon->UniqueId(), c.argument), c.expected);
        EXPECT_EQ(rules.GetDamage(weapon, c.argument), c.expected);
        EXPECT_EQ(rules.GetDamage(9, weapon, c.argument), c.expected);
    }
    // No weapon: the argument is the damage.
    EXPECT_EQ(rules.GetDamage(int64_t{-1}, 45), 45);
    EXPECT_EQ(rules.GetDamage(nullptr, 45), 45);
    // The floor of 0 holds without a weapon too.
    EXPECT_EQ(rules.GetDamage(3, nullptr, -8), 0);
    // A missing weapon given as -1 or null is a normal request, so it must not be logged as an
    // error.
    EXPECT_EQ(Logs().Count(engine::LogType::Error), 0) << Logs().Dump();
}

DAMAGE_TEST(ARequestForAWeaponNobodyKnowsDealsNoDamageAndIsLoggedOnce) {
    StartMatch();
    DamageManager rules;
    // An empty result tells an unknown weapon apart from a known one that deals 0.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(rules.GetDamage(int64_t{123456789}, 3), std::nullopt);
    EXPECT_EQ(Logs().CountContaining("unique id 123456789"), 1);

    // A registered instance whose weapon has left the catalog.
    const auto weapon = MatchWeapon(2, kPistol);
    // The instance can still be found by its id, so the request gets past that lookup and fails at
    // the catalog instead.
    BackendDataManager::Instance()->WeaponCatalogItems().erase(kPistol);
    EXPECT_EQ(rules.GetDamage(weapon->UniqueId(), 2), std::nullopt);
    EXPECT_EQ(rules.GetDamage(2, weapon, 2), std::nullopt);
    // Two failed requests, one by id and one by instance, share a single log line.
    EXPECT_EQ(Logs().CountContaining("weapon 3 is not a known weapon"), 1);
}

DAMAGE_TEST(AHeadShotOnAnEnemySendsTheDamageCallAndTheHitMarker) {
    // Without spread the shot follows the aim exactly and meets the head, not a part beside it.
    Levels[kRifle].Spread = 0.0f;
    StartCombat();
    const Target enemy = AddTarget(2, PlayerTeam::RedTeam, {0.0f, 0.0f, 10.0f});
    Record();
    LocalCamera().SetPosition({0.0f, kHeadHeight, 0.0f});
    LocalCamera().SetForward(kForward);
    StepSeconds(0.5f);
    const auto rifle = MatchWeapon(kLocalId, kRifle);
    LocalShooter().Shoot(1, 0.0f, rifle, {0.0f, kHeadHeight, 0.5f});
    StepFrames(1);

    const auto calls = enemy.Calls->CallsOf("RPC_DamagePlayer");
    ASSERT_EQ(calls.size(), 1u);
    ASSERT_EQ(calls[0].Arguments.size(), 3u);
    EXPECT_EQ(std::get<int32_t>(calls[0].Arguments[0]), kLocalId);
    const auto record = PlayerWeaponData::Serialize(rifle);
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(std::get<std::vector<uint8_t>>(calls[0].Arguments[1]), std::vector<uint8_t>(record->begin(), record->end()));
    // The byte is the body part, 3 for the head, and not an amount of damage; the weapon travels
    // beside it as a serialized record.
    EXPECT_EQ(std::get<uint8_t>(calls[0].Arguments[2]), 3);
    EXPECT_EQ(calls[0].Target, RpcTarget::AllViaServer);
    EXPECT_EQ(enemyHits->Seen(), (std::vector<std::pair<int32_t, int32_t>>{{kLocalId, 2}}));
    // The push for the ragdoll went to the head alone.
    EXPECT_GT(enemy.Head->Player.TimeToAddedForce, 0.0f);
    EXPECT_FLOAT_EQ(enemy.Torso->Player.TimeToAddedForce, 0.0f);
}

DAMAGE_TEST(ADeadOrProtectedVictimTakesNoDamageButTheHitIsStillMarked) {
    StartCombat();
    const Target dead = AddTarget(2, PlayerTeam::RedTeam, {0.0f, 0.0f, 10.0f});
    const Target protectedOne = AddTarget(3, PlayerTeam::RedTeam, {5.0f, 0.0f, 10.0f});
    dead.Stats->Health = 0;
    protectedOne.Avatar->SetIlvulOn(true);
    Record();
    StepSeconds(0.5f);
    // The victims stand 5 units apart in x and each shot starts at its victim's own x, so one shot
    // cannot reach both.
    for (const Target* victim : {&dead, &protectedOne}) {
        SCOPED_TRACE(victim->Avatar->PlayerID());
        // Drops the previous victim's hit, so the list compared below holds one pair.
        enemyHits->Clear();
        SendShot(kLocalId, PlayerTeam::BlueTeam, MatchWeapon(kLocalId, kRifle),
                 {victim->Feet.x, kTorsoHeight, 0.0f}, {kForward}, true);
        StepFrames(1);
        EXPECT_TRUE(victim->Calls->CallsOf("RPC_DamagePlayer").empty());
        EXPECT_EQ(enemyHits->Seen(), (std::vector<std::pair<int32_t, int32_t>>{{kLocalId, victim->Avatar->PlayerID()}}));
        EXPECT_FLOAT_EQ(victim->Torso->Player.TimeToAddedForce, 0.0f) << "no push stored";
    }
}

DAMAGE_TEST(ATeammateIsDamagedOnlyInFreeForAll) {
    for (const GameModeTypes mode : {GameModeTypes::TDM, GameModeTypes::DEFUSE, GameModeTypes::FFA}) {
        SCOPED_TRACE(ToString(mode));
        // Has to be set before StartCombat, which starts the match in this mode.
        Mode = mode;
        StartCombat(PlayerTeam::BlueTeam);
        const Target mate = AddTarget(2, PlayerTeam::BlueTeam, {0.0f, 0.0f, 10.0f});
        Record();
        LocalShot(kTorsoHeight);
        const bool ffa = mode == GameModeTypes::FFA;
        EXPECT_EQ(mate.Calls->CallsOf("RPC_DamagePlayer").size(), ffa ? 1u : 0u);
        // Unlike a dead or protected enemy, a teammate outside free-for-all does not even give a
        // hit marker.
        EXPECT_EQ(enemyHits->Seen().size(), ffa ? 1u : 0u);
        RestartWorld();
    }
}

DAMAGE_TEST(AShotOfAnotherPlayerResolvedHereSendsNothing) {
    StartCombat();
    const Target own = AddLocalBody({0.0f, 0.0f, 5.0f});
    const Target enemy = AddTarget(3, PlayerTeam::RedTeam, {2.0f, 0.0f, 5.0f});
    // The shooter's own body stands behind the start of its shots, out of their way.
    AddTarget(2, PlayerTeam::RedTeam, {0.0f, 0.0f, -5.0f});
    Record();
    // Player 2's replayed shot hits the local player and its own teammate.
    for (const float x : {0.0f, 2.0f}) {
        SendShot(2, PlayerTeam::RedTeam, MatchWeapon(2, kRifle), {x, kTorsoHeight, 0.0f}, {kForward}, false);
    }
    StepFrames(2);
    EXPECT_TRUE(LocalCalls().CallsOf("RPC_DamagePlayer").empty());
    EXPECT_TRUE(enemy.Calls->CallsOf("RPC_DamagePlayer").empty());
    EXPECT_TRUE(enemyHits->Seen().empty());
    EXPECT_FLOAT_EQ(own.Torso->Player.TimeToAddedForce, 0.0f);
}

DAMAGE_TEST(RulesActBetweenInitAndDestroyThroughTheMostDerivedHandler) {
    // Counts the calls and passes them on, so the normal damage rule still runs.
    struct CountingRules : DamageManager {
        int seen = 0;
        void OnRaycastHit(EventRaycastHit& eventData) override {
            ++seen;
            DamageManager::OnRaycastHit(eventData);
        }
    };
    StartCombat();
    const Target enemy = AddTarget(2, PlayerTeam::RedTeam, {0.0f, 0.0f, 10.0f});
    Rules().Init();  // a second Init registers nothing more
    EXPECT_EQ(EventManager::HandlerCount<EventRaycastHit>(), 1u);

    // A copy of registered rules is not registered; a registered copy that is destroyed is never called.
    auto copy = std::make_unique<DamageManager>(Rules());
    EXPECT_FALSE(copy->IsRegistered());
    copy->Init();
    // Were the copy still registered after this, the next shot would call a destroyed object.
    copy.reset();
    LocalShot(kTorsoHeight);
    EXPECT_EQ(enemy.Calls->CallsOf("RPC_DamagePlayer").size(), 1u);

    Rules().Destroy();
    LocalShot(kTorsoHeight);
    EXPECT_EQ(enemy.Calls->CallsOf("RPC_DamagePlayer").size(), 1u) << "no request after Destroy";

    // Lives on the stack, so it has to be destroyed as a handler before the test returns.
    CountingRules counting;
    counting.Init();
    LocalShot(kTorsoHeight);
    EXPECT_EQ(counting.seen, 1);
    // One call from the first shot and one from this one, which shows that the override reached
    // the base rule.
    EXPECT_EQ(enemy.Calls->CallsOf("RPC_DamagePlayer").size(), 2u);
    counting.Destroy();
}

}  // namespace
}  // namespace torvex::test

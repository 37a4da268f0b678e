// One client's side of hits, deaths and the spawn shield: shots resolved on a scene with hit boxes
// become damage requests, which the avatar applies with the mode's rule.
#include <gtest/gtest.h>

#include <memory>
#include <tuple>
#include <vector>

#include "core/events/EventIlvulnerability.h"
#include "core/events/EventPlayerSpawn.h"
#include "match/EventPlayerKilled.h"
#include "match/InGameController.h"
#include "platform/engine/GameObject.h"
#include "platform/physics/Collider.h"
#include "tests/support/BusRecorder.h"
#include "tests/support/CombatTargets.h"

namespace {

using torvex::test::BusRecorder;

class AvatarDamage : public torvex::test::CombatTargets {
protected:
    void StartWithRules(int32_t shieldSeconds = 0) {
        StartCombat(PlayerTeam::BlueTeam);
        auto rules = std::make_shared<DamageManager>();
        rules->IlvulTime = shieldSeconds;
        InGameController::Instance()->CurrentGameMode()->SetDamageManager(rules);
    }
    // The local player's rifle shot from 5 units in front of the target's torso.
    void ShootTorso(const Target& target) {
        const glm::vec3 origin = target.Feet + glm::vec3(0.0f, kTorsoHeight, -5.0f);
        SendShot(kLocalId, PlayerTeam::BlueTeam, MatchWeapon(kLocalId, kRifle), origin, {{0.0f, 0.0f, 1.0f}}, true);
        StepFrames(2);
    }
};

WORLD_TEST_F(AvatarDamage, AShotOnAnEnemyLowersItsHealthAndALethalOneKillsItOnce) {
    Levels[kRifle] = LevelValues{};
    StartWithRules();
    BusRecorder<EventPlayerKilled, PlayerKilldData> kills([](const EventPlayerKilled& m) { return m.PlayerKillData(); });
    const Target enemy = AddTarget(2, PlayerTeam::RedTeam, {0.0f, 0.0f, 10.0f});
    enemy.Avatar->Init(2, false);
    StepFrames(1);

    // Rifle damage 20 on the torso; 21 health survives with 1, 20 is lethal.
    struct Case {
        int16_t health;
        int16_t after;
        size_t kills;
    };
    for (const Case& c : {Case{100, 80, 0}, Case{21, 1, 0}, Case{20, 0, 1}}) {
        enemy.Stats->Health = c.health;
        ShootTorso(enemy);
        EXPECT_EQ(enemy.Stats->Health, c.after) << c.health;
        EXPECT_EQ(kills.Seen().size(), c.kills) << c.health;
    }
    EXPECT_TRUE(enemy.Avatar->PlayerKilled());
    EXPECT_EQ(enemy.Avatar->GetGameObject()->Layer(), PlayerNetwork::kDeadLayer);
    const PlayerKilldData kill = kills.Seen().at(0);
    EXPECT_EQ(kill.KillerID(), kLocalId);
    EXPECT_EQ(kill.VictimID(), 2);
    EXPECT_EQ(kill.VictimTeam(), PlayerTeam::RedTeam);
    EXPECT_EQ(kill.LastBodyPart(), static_cast<uint8_t>(BodyParts::Torso));
    // A remote victim's own client announces the death; this one does not.
    EXPECT_TRUE(enemy.Calls->CallsOf("RPC_KillPlayer").empty());

    // The owner's kill call that follows changes nothing more; a respawn call brings it back.
    enemy.Avatar->ReceiveCall({2, "RPC_KillPlayer", RpcTarget::All, {int32_t{kLocalId}, std::monostate{}, uint8_t{2}}});
    EXPECT_EQ(kills.Seen().size(), 1u);
    enemy.Avatar->ReceiveCall({2, "RPC_PlayerRespawn", RpcTarget::Others, {}});
    EXPECT_FALSE(enemy.Avatar->PlayerKilled());
    EXPECT_EQ(enemy.Stats->Health, 100);
    EXPECT_EQ(enemy.Avatar->GetGameObject()->Layer(), PlayerNetwork::kAliveLayer);
    EXPECT_EQ(enemy.Avatar->GetTransform()->Position(), glm::vec3(0.0f, -1000.0f, 0.0f));
}

WORLD_TEST_F(AvatarDamage, TheLocalAvatarAnnouncesItsOwnDeathAndFallsAreLethalToo) {
    StartWithRules();
    BusRecorder<EventPlayerKilled, PlayerKilldData> kills([](const EventPlayerKilled& m) { return m.PlayerKillData(); });
    LocalAvatar().Init(kLocalId, true);
    StepFrames(1);
    LocalCalls().ClearCalls();
    LocalAvatar().DamagePlayer(-1, 30);
    EXPECT_EQ(LocalAvatar().Stats()->Health, 70);
    LocalAvatar().DamagePlayer(-1, 70);
    ASSERT_EQ(LocalCalls().CallsOf("RPC_KillPlayer").size(), 1u);
    const PlayerNetworkCall announce = LocalCalls().CallsOf("RPC_KillPlayer")[0];
    EXPECT_EQ(announce.Target, RpcTarget::All);
    EXPECT_EQ(std::get<int32_t>(announce.Arguments.at(0)), kLocalId);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(announce.Arguments.at(1)));
    ASSERT_EQ(kills.Seen().size(), 1u);
    EXPECT_EQ(kills.Seen()[0].WeaponUniqueId(), -1);
    EXPECT_EQ(LocalAvatar().Stats()->Health, 0);
    // The damage of one's own fall is not credited to oneself.
    EXPECT_EQ(LocalAvatar().Stats()->GetSavedDamage(kLocalId), 0);
}

WORLD_TEST_F(AvatarDamage, TheSpawnShieldTurnsTheHitBoxesOffForTheModesTimeAndRestartsOnARespawn) {
    StartWithRules(2);
    BusRecorder<EventIlvulnerability, std::tuple<int32_t, bool>> shield(
        [](const EventIlvulnerability& m) { return std::tuple{m.PlayerId(), m.IsOn()}; });
    const Target enemy = AddTarget(2, PlayerTeam::RedTeam, {0.0f, 0.0f, 10.0f});
    const auto torsoCollider = [&] { return enemy.Torso->GetGameObject()->GetComponent<physics::Collider>(); };
    enemy.Avatar->Init(2, false);
    EXPECT_TRUE(enemy.Avatar->IlvulOn());
    EXPECT_FALSE(torsoCollider()->Enabled());
    StepSeconds(1.0f);
    enemy.Avatar->ReceiveCall({2, "RPC_PlayerRespawn", RpcTarget::Others, {}});
    // Back where it stands, as its stream would bring it.
    enemy.Avatar->GetTransform()->SetPosition(enemy.Feet);
    StepSeconds(1.5f);
    EXPECT_TRUE(enemy.Avatar->IlvulOn());
    ShootTorso(enemy);
    EXPECT_EQ(enemy.Stats->Health, 100);
    StepSeconds(0.6f);
    EXPECT_FALSE(enemy.Avatar->IlvulOn());
    EXPECT_TRUE(torsoCollider()->Enabled());
    using Seen = std::vector<std::tuple<int32_t, bool>>;
    EXPECT_EQ(shield.Seen(), (Seen{{2, true}, {2, true}, {2, false}}));
    ShootTorso(enemy);
    EXPECT_EQ(enemy.Stats->Health, 80);
}

}  // namespace

// One client's side of hits, deaths and the spawn shield: shots resolved on a scene with hit boxes
// become damage requests, which the avatar applies with the mode's rule.
#include <gtest/gtest.h>

#include <memory>
#include <tuple>
#include <vector>

#include "combat/FPSMouseLook.h"
#include "core/events/EventAimChange.h"
#include "core/events/EventIlvulnerability.h"
#include "core/events/EventPlayerSpawn.h"
#include "backend/PlayerWeaponData.h"
#include "hud/HitDetector.h"
#include "hud/RoomUI.h"
#include "match/EventPlayerKilled.h"
#include "combat/PlayerNetworkSettings.h"
#include "match/InGameController.h"
#include "match/RoomController.h"
#include "network/GameNetworkManager.h"
#include "network/NetworkPlayer.h"
#include "platform/engine/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/ui/Text.h"
#include "platform/services/CameraShake.h"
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
    enemy.Avatar->AllowNextRespawn();  // the master placed him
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

WORLD_TEST_F(AvatarDamage, TheLocalPlayerSeesHisHealthWhoHurtHimAndHisDeath) {
    Levels[kRifle] = LevelValues{};
    StartWithRules();
    RoomUI* screen = Scene().Screen;
    screen->HitDetector = engine::GameObject::Create("HitDetector")->AddComponent<HitDetector>();
    engine::GameObject* camera = LocalAvatar().PlayerMainCameraTransform()->GetGameObject();
    auto* shake = camera->AddComponent<platform::services::CameraShake>();
    LocalAvatar().Settings()->DamageCameraShakeSettings = "weapons/tuning/shake_light.json";
    auto* look = LocalAvatar().GetGameObject()->AddComponent<FPSMouseLook>();
    // Player 2 is in the room; player 3's member record has not come yet.
    const Target enemy = AddTarget(2, PlayerTeam::RedTeam, {0.0f, 0.0f, 10.0f});
    AddTarget(3, PlayerTeam::RedTeam, {5.0f, 0.0f, 10.0f});
    GameNetworkManager& session = GameNetworkManager::Instance();
    for (int32_t id : {kLocalId, 2}) session.Receiver_OnPlayerConnected(NetworkPlayer(id == kLocalId, false, static_cast<int16_t>(id), "p", 0));
    session.AllTransformList[2] = engine::Ref<engine::Transform>(enemy.Avatar->GetTransform());
    LocalAvatar().Init(kLocalId, true);
    StepFrames(1);
    // The shooter's rifle hits the local player's torso (20 damage), as his client sends it.
    const auto hit = [&](int32_t shooter) {
        const auto bytes = PlayerService::Data::PlayerWeaponData::Serialize(MatchWeapon(shooter, kRifle));
        LocalAvatar().ReceiveCall({shooter, "RPC_DamagePlayer", RpcTarget::AllViaServer,
                                   {shooter, std::vector<uint8_t>(bytes->begin(), bytes->end()), uint8_t{2}}});
    };

    // The health text is red at 25 and below; the marker points at the shooter; the camera shakes.
    struct Case {
        int16_t health;
        const char* text;
        glm::vec4 color;
    };
    for (const Case& c : {Case{100, "80", RoomUI::kWhite}, Case{45, "25", RoomUI::kRed}}) {
        LocalAvatar().Stats()->Health = c.health;
        hit(2);
        EXPECT_EQ(screen->HPText->GetText(), c.text);
        EXPECT_EQ(screen->HPColor(), c.color);
        ASSERT_TRUE(screen->HitDetector->Current().has_value());
        EXPECT_EQ(screen->HitDetector->Current()->ShooterId, 2);
        EXPECT_FALSE(screen->HitDetector->Current()->SelfDamage);
        EXPECT_EQ(screen->HitDetector->Current()->Shooter.Get(), enemy.Avatar->GetTransform());
    }
    EXPECT_EQ(shake->ShakeCount(), 2);
    // A fall is his own doing; a shooter the session does not know turns the marker nowhere.
    LocalAvatar().Stats()->Health = 100;
    LocalAvatar().DamagePlayer(-1, 5);
    StepFrames(1);
    EXPECT_TRUE(screen->HitDetector->Current()->SelfDamage);
    EXPECT_EQ(screen->HitDetector->ActivationCount(), 3);
    hit(3);
    EXPECT_EQ(LocalAvatar().Stats()->Health, 75);
    EXPECT_EQ(screen->HitDetector->ActivationCount(), 3);

    // Killed while aiming: the aim ends, the look stops, the crosshair goes, the health text is red.
    Loadout().IsAiming = true;
    BusRecorder<EventAimChange, bool> aims([](const EventAimChange& m) { return m.AimOn(); });
    LocalAvatar().Stats()->Health = 20;
    hit(2);
    ASSERT_TRUE(LocalAvatar().PlayerKilled());
    EXPECT_EQ(aims.Seen(), std::vector<bool>{true});
    EXPECT_FALSE(Loadout().IsAiming);
    EXPECT_FALSE(look->Enabled());
    EXPECT_FALSE(Crosshair().IsActive());
    EXPECT_EQ(screen->HPText->GetText(), "0");
    EXPECT_EQ(screen->HPColor(), RoomUI::kRed);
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
    enemy.Avatar->AllowNextRespawn();  // the master placed him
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

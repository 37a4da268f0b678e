// The damage-direction marker: the local player is hurt by a shooter's call, the marker turns
// towards the shooter, holds, and fades; a death or a kill ends the hold at once.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "backend/PlayerWeaponData.h"
#include "core/EventManager.h"
#include "hud/HitDetector.h"
#include "hud/RoomUI.h"
#include "match/EventPlayerKilled.h"
#include "network/GameNetworkManager.h"
#include "network/NetworkPlayer.h"
#include "platform/ui/Image.h"
#include "tests/support/CombatTargets.h"

namespace {

class DamageMarker : public torvex::test::CombatTargets {
protected:
    // The local player at the origin facing +z; player 2 to his right, player 3 ahead, both in the room.
    void StartHurtable() {
        Levels[kRifle] = LevelValues{};
        StartCombat(PlayerTeam::BlueTeam);
        m_shooter = AddTarget(2, PlayerTeam::RedTeam, {10.0f, 0.0f, 0.0f});
        m_other = AddTarget(3, PlayerTeam::RedTeam, {0.0f, 0.0f, 10.0f});
        GameNetworkManager& session = GameNetworkManager::Instance();
        for (int32_t id : {kLocalId, 2, 3})
            session.Receiver_OnPlayerConnected(NetworkPlayer(id == kLocalId, false, static_cast<int16_t>(id), "p", 0));
        session.AllTransformList[2] = engine::Ref<engine::Transform>(m_shooter.Avatar->GetTransform());
        session.AllTransformList[3] = engine::Ref<engine::Transform>(m_other.Avatar->GetTransform());
        LocalAvatar().Init(kLocalId, true);
        LocalAvatar().GetTransform()->SetPosition({0.0f, 0.0f, 0.0f});
        StepFrames(1);
    }
    // The shooter's rifle hits the local player's torso, as his client sends it.
    void HitBy(int32_t shooter) {
        PlayerStats& local = *LocalAvatar().Stats();
        local.Health = PlayerStats::kFullHealth;
        const auto bytes = PlayerService::Data::PlayerWeaponData::Serialize(MatchWeapon(shooter, kRifle));
        LocalAvatar().ReceiveCall({shooter, "RPC_DamagePlayer", RpcTarget::AllViaServer,
                                   {shooter, std::vector<uint8_t>(bytes->begin(), bytes->end()), uint8_t{2}}});
        ASSERT_LT(local.Health, PlayerStats::kFullHealth);
    }
    HitDetector& Detector() { return *Scene().Screen->HitDetector.Get(); }
    ui::Image& Marker() { return *Detector()._marker.Get(); }
    float TurnedDegrees() { return Detector().GetTransform()->LocalEulerAngles().z; }
    static void SendKill(int32_t killer, int32_t victim) {
        EventManager::Send(EventPlayerKilled::Create(
            PlayerKilldData(killer, PlayerTeam::RedTeam, victim, PlayerTeam::BlueTeam, 0, 0, 0)));
    }

    Target m_shooter;
    Target m_other;
};

}  // namespace

WORLD_TEST_F(DamageMarker, PointsAtTheShooterForItsHoldThenFadesOut) {
    StartHurtable();
    EXPECT_FALSE(Marker().Enabled());
    HitBy(2);
    EXPECT_TRUE(Marker().Enabled());
    EXPECT_EQ(Marker().Color(), Detector()._mainColor);
    StepFrames(1);
    // To the right is +90 degrees; the marker turns the other way round the screen axis.
    EXPECT_NEAR(TurnedDegrees(), 270.0f, 0.01f);
    // Turning, the shooter's new place is followed.
    m_shooter.Avatar->GetTransform()->SetPosition({-10.0f, 0.0f, 0.0f});
    StepFrames(1);
    EXPECT_NEAR(TurnedDegrees(), 90.0f, 0.01f);

    StepSeconds(Detector()._fadeDelay - 0.1f);
    EXPECT_TRUE(Detector().Holding());
    EXPECT_EQ(Marker().Color(), Detector()._mainColor);
    StepSeconds(0.2f);
    EXPECT_FALSE(Detector().Holding());
    EXPECT_LT(Marker().Color().a, Detector()._mainColor.a);
    // Fading, the direction is frozen.
    m_shooter.Avatar->GetTransform()->SetPosition({10.0f, 0.0f, 0.0f});
    StepFrames(1);
    EXPECT_NEAR(TurnedDegrees(), 90.0f, 0.01f);
    ASSERT_TRUE(StepUntil([&] { return !Marker().Enabled(); }, 120));
    EXPECT_LE(Marker().Color().a, 0.075f);
    EXPECT_TRUE(Detector().Finished());

    // His own fall points straight down.
    LocalAvatar().Stats()->Health = PlayerStats::kFullHealth;
    LocalAvatar().DamagePlayer(-1, 5);
    StepFrames(1);
    EXPECT_TRUE(Marker().Enabled());
    EXPECT_NEAR(TurnedDegrees(), 180.0f, 0.01f);
}

WORLD_TEST_F(DamageMarker, TheHoldEndsAtOnceWhenItsShooterDiesOrKillsOrTheLocalPlayerDies) {
    StartHurtable();
    struct Case {
        const char* what;
        std::function<void()> act;
        bool ends;
    };
    const std::vector<Case> cases = {
        {"the shooter dies", [&] { m_shooter.Stats->Health = 0; }, true},
        {"the shooter kills another", [] { SendKill(2, 3); }, true},
        {"the local player is killed by another", [] { SendKill(3, kLocalId); }, true},
        {"the marker is put out", [&] { Detector().Deactive(); }, true},
        {"another kills himself", [] { SendKill(3, 3); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_shooter.Stats->Health = PlayerStats::kFullHealth;
        LocalAvatar().SetPlayerKilled(false);
        HitBy(2);
        StepFrames(1);
        ASSERT_TRUE(Detector().Holding());
        c.act();
        StepFrames(1);
        EXPECT_EQ(Detector().Holding(), !c.ends);
        EXPECT_EQ(Marker().Color().a < Detector()._mainColor.a, c.ends);
        // A new hit restarts the hold from any phase.
        m_shooter.Stats->Health = PlayerStats::kFullHealth;
        HitBy(2);
        StepFrames(1);
        EXPECT_TRUE(Detector().Holding());
        EXPECT_EQ(Marker().Color(), Detector()._mainColor);
        ASSERT_TRUE(StepUntil([&] { return Detector().Finished(); }, 600));
    }
}

/*
 * Exercises what a player watches after being killed, at three depths. The follow camera first
 * runs alone against a bare transform, where its timing and distances can be measured. The manager
 * then runs in a match scene whose players are mere records and whose kills are events sent by
 * hand; each kill leads to the killer's card, to spectating or to the welcome view. A room of
 * three clients covers the whole path, from a shot to the card in the victim's world. Records
 * alone give no avatars, so a hand-sent kill by another player opens the card only after a
 * transform for the killer is put in AllTransformList.
 */
#include <gtest/gtest.h>

#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "match/KillcamFollowCamera.h"
#include "core/EventManager.h"
#include "match/EventPlayerKilled.h"
#include "match/GameModeSettings.h"
#include "match/KillcamManager.h"
#include "match/RoomController.h"
#include "menu/FlagSettings.h"
#include "backend/PlayerBackendData.h"
#include "match/modes/BasicGameMode.h"
#include "match/PlayerStatManager.h"
#include "match/PlayerStats.h"
#include "network/GameNetworkManager.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/media/Camera.h"
#include "platform/media/RenderTexture.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/Text.h"
#include "platform/ui/Image.h"
#include "tests/match/TeamDeathmatchRoom.h"
#include "tests/support/MatchWorld.h"
#include "tests/support/WorldFixture.h"

namespace {

// A spectator camera alone, and a target standing at the origin looking along +z.
class FollowCamera : public torvex::test::WorldFixture {
protected:
    // The picture gets no texture here, so Frozen() can turn true only once the camera has
    // supplied one.
    void SetUpWorld() override {
        engine::GameObject* object = engine::GameObject::Create("KillcamCamera");
        object->AddComponent<media::Camera>();
        camera = object->AddComponent<KillcamFollowCamera>();
        frozen = engine::GameObject::Create("Frozen", nullptr, false)->AddComponent<ui::RawImage>();
        camera->_rawImageForRender = frozen;
        target = engine::GameObject::Create("Killer")->GetTransform();
    }

    // Both conditions matter: an active image without a texture shows no picture, and a hidden one
    // may still hold its texture.
    bool Frozen() const { return frozen->GetGameObject()->ActiveSelf() && frozen->Texture() != nullptr; }

    KillcamFollowCamera* camera = nullptr;
    ui::RawImage* frozen = nullptr;
    engine::Transform* target = nullptr;
};

}  // namespace

// With only 2 units to go, StopWithPosition() is false and time alone decides: no picture after
// 0.7 s, a picture once 0.8 s and two more frames have passed.
WORLD_TEST_F(FollowCamera, AStartCloseByFreezesOnTimeWhateverTheAngle) {
    camera->ChangeSnapShotMode(true);
    // 2 units from the wanted point (1.5 above the killer), facing away from him.
    camera->SetTarget(target, glm::vec3(0.0f, 1.5f, 2.0f), glm::angleAxis(glm::radians(180.0f), glm::vec3(0, 1, 0)));
    EXPECT_FALSE(camera->StopWithPosition());
    StepSeconds(0.7f);
    EXPECT_FALSE(Frozen());
    StepSeconds(0.1f);
    StepFrames(2);
    EXPECT_TRUE(Frozen());
    EXPECT_EQ(camera->Target(), nullptr);  // the camera stopped
    // Exactly one render: the picture is a still, not a view refreshed each frame.
    EXPECT_EQ(camera->RenderTexture()->RenderCount(), 1);
    // The next target takes the picture away.
    camera->SetTarget(target);
    EXPECT_FALSE(frozen->GetGameObject()->ActiveSelf());
}

WORLD_TEST_F(FollowCamera, AStartFarAwayFreezesOnlyOnArrival) {
    camera->ChangeSnapShotMode(true);
    // Facing the killer already: arriving is what it waits for.
    const glm::vec3 start(0.0f, 1.5f, 20.0f);
    camera->SetTarget(target, start, engine::Transform::LookRotation(glm::normalize(glm::vec3(0, 1, 0) - start)));
    EXPECT_TRUE(camera->StopWithPosition());
    // 5 units a second: after 2 s still 10 away.
    StepSeconds(2.0f);
    EXPECT_FALSE(Frozen());
    // At 5 units a second, 4 s in total would cover the whole 20 units, so the camera must have
    // arrived by now wherever it chooses to stop.
    StepSeconds(2.0f);
    StepFrames(2);
    EXPECT_TRUE(Frozen());
    // Measured to the target's own position, not to the point above it; the small addition absorbs
    // rounding.
    EXPECT_LE(glm::distance(camera->GetTransform()->Position(), target->Position()), 5.0f + 1e-3f);
}

WORLD_TEST_F(FollowCamera, SpectatingFollowsBehindAndJumpsWhenFarAway) {
    camera->GetTransform()->SetPosition(glm::vec3(0.0f, 1.5f, 40.0f));
    camera->SetTarget(target);
    // Behind by the right offset of 5 (the target's right here is -x or +x by convention).
    const glm::vec3 wanted = target->Position() + glm::vec3(0, 1.5f, 0) + target->Right() * 5.0f;
    // No frame has run since SetTarget, so the jump across 40 units has to happen inside that
    // call.
    EXPECT_LT(glm::distance(camera->GetTransform()->Position(), wanted), 1e-3f);
    StepSeconds(1.0f);
    EXPECT_FALSE(Frozen());
    // The target stands still, so a second of following must leave the camera on the same point.
    // Snapshot mode was not switched on, hence no picture either.
    EXPECT_LT(glm::distance(camera->GetTransform()->Position(), wanted), 1e-3f);
}

namespace {

// The match scene with records of players 1 (local, Blue), 2 (Red), 3 (Blue) and 4 (Red).
class Spectating : public torvex::test::MatchWorld {
protected:
    // The settings go into the mode before BuildMatch receives it. The two flags select who may be
    // watched and whether spectating follows the card; the respawn wait of 2 s is what the card's
    // closing time is measured against.
    void Build(bool everybody, bool watchAfter = false) {
        auto mode = std::make_shared<BasicGameMode>();
        mode->_killCamSettings = std::make_shared<KillCamManagerSettings>();
        mode->_killCamSettings->CanWatchEverybody = everybody;
        mode->_killCamSettings->WatchAfterSnapShoot = watchAfter;
        mode->_waitBeforeRespawn = 2;
        scene = BuildMatch({.Mode = mode});
        torvex::test::HoldBackendBridge(scene);
        torvex::test::RemoveTeamPanel(scene);
        GameNetworkManager::Instance().SetLocalPlayerID(1);
        PlayerStatManager* records = PlayerStatManager::Instance();
        for (int32_t id = 1; id <= 4; ++id) {
            PlayerStats* record = records->Create(id, "P" + std::to_string(id));
            record->SetPlayerTeamValue(id % 2 ? PlayerTeam::BlueTeam : PlayerTeam::RedTeam);
            // Health has to be filled in: in a teammates-only walk a record at 0 is passed over.
            record->Health = PlayerStats::kFullHealth;
        }
        StepFrames(1);
    }

    KillcamManager& Killcam() { return *scene.Killcam; }

    // The event carries fixed teams, Red for the killer and Blue for the victim, whatever the
    // records of the two ids say. Tests look at the card straight after this call without stepping
    // a frame, so the manager must have handled the kill by the time Send returns.
    static void Kill(int32_t killer, int32_t victim) {
        EventManager::Send(EventPlayerKilled::Create(
            PlayerKilldData(killer, PlayerTeam::RedTeam, victim, PlayerTeam::BlueTeam, 0, 1, 2)));
    }
    bool CardShown() { return Killcam()._parent->ActiveSelf(); }
    bool ControlsShown() { return Killcam()._controlPanel->ActiveSelf(); }

    // Collects the watched id after each move, so a test can state a whole route at once, wrap
    // included. The starting player is not in the list.
    std::vector<int32_t> Walk(int32_t step, int times) {
        std::vector<int32_t> seen;
        for (int i = 0; i < times; ++i) {
            Killcam().ChangeToNextPlayer(step);
            seen.push_back(Killcam().CurrentPlayerId());
        }
        return seen;
    }

    MatchSceneObjects scene;
};

}  // namespace

// Ids run from 1 to 4 and all are alive. Forward from 3 gives 4, then wraps to 1 and goes on to 2;
// backward from 1 wraps to 4, then 3. The local player 1 is part of the round.
WORLD_TEST_F(Spectating, NextWrapsToTheFirstAndPreviousToTheLast) {
    Build(true);
    Killcam().AssignBestTarget(3);
    EXPECT_EQ(Walk(1, 3), (std::vector<int32_t>{4, 1, 2}));
    Killcam().AssignBestTarget(1);
    EXPECT_EQ(Walk(-1, 2), (std::vector<int32_t>{4, 3}));
    EXPECT_EQ(Killcam()._watchingPlayerDisplayName->GetText(), "P3");
}

WORLD_TEST_F(Spectating, OnlyLivingEnabledTeammatesWhenNotEverybodyMayBeWatched) {
    Build(false);
    PlayerStatManager::Instance()->TryFind(3)->Health = 0;
    Killcam().AssignBestTarget(1);
    // Players 2 and 4 are Red and 3 is dead, so the walk finds no one but 1 and stays there.
    EXPECT_EQ(Walk(1, 2), (std::vector<int32_t>{1, 1}));
    PlayerStatManager::Instance()->TryFind(3)->Health = PlayerStats::kFullHealth;
    EXPECT_EQ(Walk(1, 2), (std::vector<int32_t>{3, 1}));
    // Being disabled rules a player out just as having no health does: 3 is still at full health
    // here.
    PlayerStatManager::Instance()->TryFind(3)->Enabled = false;
    PlayerStatManager::Instance()->TryFind(1)->Health = 0;
    // Nobody left to watch: the welcome view, controls hidden.
    Killcam().ChangeToNextPlayer(1);
    EXPECT_FALSE(Killcam()._controlPanel->ActiveSelf());
}

TEST(KillcamCard, AKilledPlayerSeesHisKillerAndHowTheirDuelStands) {
    // The respawn wait of 20 s is far longer than the frames stepped after the shot, so the card
    // is still open when it is read.
    torvex::test::TdmRoom room(3, {.roundDuration = 60.0f, .waitBeforeRespawn = 20});
    room.OpenInTurn();
    ASSERT_TRUE(room.match.StepUntil([&] { return room.AliveEverywhere({1, 2, 3}); }, 600));
    // Run takes a client index from 0 while records go by player id from 1: client 1 is player 2,
    // the victim. The total is changed in the victim's world because that is where the card is
    // read, and before the shot because the card is filled at the kill.
    room.match.Run(1, [](engine::World&) { PlayerStatManager::Instance()->TryFind(1)->BackendData()->SetTotalKillCount(41); });
    room.Shoot(1, 2);
    room.match.StepFrames(10);
    room.match.Run(1, [](engine::World&) {
        KillcamManager& killcam = *KillcamManager::Instance();
        const PlayerStats* killer = PlayerStatManager::Instance()->TryFind(1);
        EXPECT_TRUE(killcam._parent->ActiveSelf());
        for (const auto& name : killcam._killerDisplayNames) EXPECT_EQ(name->GetText(), killer->Name);
        // The card is filled as the kill is announced, before the records count it.
        EXPECT_EQ(killcam._killerKillCountToYou->GetText(), "0");
        EXPECT_EQ(killcam._yourKillCountToKiller->GetText(), "0");
        // Only the shooter dealt damage: the victim took some and gave none.
        EXPECT_NE(killcam._damageTaken->GetText(), "0");
        EXPECT_EQ(killcam._damageGiven->GetText(), "0");
        ASSERT_NE(killer->BackendData(), nullptr);
        EXPECT_EQ(killcam._killerLevel->GetText(), std::to_string(killer->BackendData()->Level()));
        EXPECT_EQ(killcam._killerTotalKill->GetText(), "41");
        EXPECT_EQ(killcam._killerFlag->SpriteName(),
                  Settings<FlagSettings>::Instance().GetCountryFlag(killer->BackendData()->CountryCode()));
        EXPECT_EQ(killcam.CurrentPlayerId(), 1);
        // A Red victim: the killer's backgrounds are Blue.
        EXPECT_EQ(killcam._enemyTeamBackgrounds.front()->Color(), killcam._blueTeamColor);
        const KillcamFollowCamera& camera = *killcam._killCamFollowCamera;
        EXPECT_TRUE(camera.SnapShotMode());
        // The camera follows the killer's avatar as the victim's own client knows it.
        EXPECT_EQ(camera.Target(), GameNetworkManager::Instance().AllTransformList.at(1).Get());
    });
    // The others' cards stay closed.
    room.match.Run(2, [](engine::World&) { EXPECT_FALSE(KillcamManager::Instance()->_parent->ActiveSelf()); });
}

WORLD_TEST_F(Spectating, ASuicideGoesStraightToSpectatingAndAnUnknownKillerToTheWelcomeView) {
    Build(true);
    Kill(1, 1);
    EXPECT_FALSE(CardShown());
    EXPECT_TRUE(ControlsShown());
    EXPECT_NE(Killcam().CurrentPlayerId(), -1);

    // Player 2 has no avatar here: no card, the camera at the welcome view.
    engine::Transform* welcome = engine::GameObject::Create("Welcome")->GetTransform();
    // The welcome transform must be in place before the kill, since the camera is moved while the
    // event is handled.
    welcome->SetPosition(glm::vec3(7.0f, 8.0f, 9.0f));
    scene.Room->WelcomeCameraTransform = welcome;
    Kill(2, 1);
    EXPECT_FALSE(CardShown());
    // The suicide before had shown the controls, so this proves that the unknown killer hides them
    // again.
    EXPECT_FALSE(ControlsShown());
    const KillcamFollowCamera& camera = *Killcam()._killCamFollowCamera;
    EXPECT_EQ(camera.Target(), nullptr);
    EXPECT_EQ(camera.GetTransform()->Position(), welcome->Position());
}

WORLD_TEST_F(Spectating, WithWatchAfterTheCardClosesAfterTheRespawnWaitAndSpectatingStarts) {
    Build(true, true);
    GameNetworkManager::Instance().AllTransformList[2] = engine::GameObject::Create("Killer")->GetTransform();
    Kill(2, 1);
    EXPECT_TRUE(CardShown());
    EXPECT_EQ(Killcam().CurrentPlayerId(), 2);
    // The card lasts the 2 s of the respawn wait: still open at 1.9 s, closed at 2.1 s.
    StepSeconds(1.9f);
    EXPECT_TRUE(CardShown());
    StepSeconds(0.2f);
    EXPECT_FALSE(CardShown());
    EXPECT_TRUE(ControlsShown());
    EXPECT_EQ(Killcam().CurrentPlayerId(), 3);  // the next after the killer
}

WORLD_TEST_F(Spectating, InFreeForAllTheKillersBackgroundsAreRed) {
    Build(true);
    // Set before the kill, because the card takes its colours when it is filled.
    Settings<GameModeSettings>::Instance()._selectedGameMode = GameModeTypes::FFA;
    GameNetworkManager::Instance().AllTransformList[3] = engine::GameObject::Create("Killer")->GetTransform();
    Kill(3, 1);  // player 3 is on Blue
    ASSERT_TRUE(CardShown());
    for (const auto& image : Killcam()._enemyTeamBackgrounds) EXPECT_EQ(image->Color(), Killcam()._redTeamColor);
}

// The minimap on the match scene the app builds: the map set-up, where markers stand, their looks
// by team and mode, and how sightings show and hide the enemies.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "combat/AimAssistTarget.h"
#include "core/EventManager.h"
#include "core/events/EventGameStateChange.h"
#include "core/Settings.h"
#include "core/events/EventPlayerDisconnect.h"
#include "core/events/EventPlayerJoinTeam.h"
#include "core/events/EventPlayerSpawn.h"
#include "hud/MinimapManager.h"
#include "hud/MinimapSettings.h"
#include "match/EventPlayerKilled.h"
#include "match/GameModeSettings.h"
#include "match/MapSettings.h"
#include "match/PlayerStatManager.h"
#include "match/PlayerStats.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/media/Animation.h"
#include "platform/media/SkinnedMeshRenderer.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Widgets.h"
#include "tests/support/LoadoutWorld.h"
#include "tests/support/OwnAssetsWorld.h"

namespace {

constexpr PlayerTeam kBlue = PlayerTeam::BlueTeam;
constexpr PlayerTeam kRed = PlayerTeam::RedTeam;

// Builds the match scene and feeds the minimap in two ways: deaths, spawns, departures and team
// changes go over the event bus, while sightings are given straight to ChangePlayerSight as
// player, seen or not, and reporter.
class MinimapScreen : public torvex::test::LoadoutWorld {
protected:
    // The match scene with the local player on `team`, the map set up as the scene loader does
    // it, and the minimap switched on.
    void Start(PlayerTeam team = kBlue, GameModeTypes mode = GameModeTypes::TDM) {
        Mode = mode;
        StartMatch();
        // The team is set before a test makes any marker, because a new marker is shown or hidden
        // by comparing its player's team with the local one.
        PlayerStatManager::Instance()->LocalPlayerStats()->SetPlayerTeamValue(team);
        auto map = std::make_shared<MapSettings>();
        // The borders span 80 world units both ways. With the 450-wide content this sprite gives,
        // one world unit is 5.625 map units, the factor behind the positions expected below.
        map->MinimapSprite = "minimaps/Harbor";
        map->MiniMapZoomSize = 1.5f;
        map->LeftWorldBorder = -40.0f;
        map->RightWorldBorder = 40.0f;
        map->UpWorldBorder = 40.0f;
        map->DownWorldBorder = -40.0f;
        // The settings must be in place before ChangeMinimapSprite, which takes the sprite and the
        // zoom from them.
        Minimap().CurrentMapSettings = map;
        Minimap().ChangeMinimapSprite();
        Minimap().ChangeActivation(true);
    }

    static MinimapManager& Minimap() { return *MinimapManager::Instance(); }
    static const MinimapSettings& Look() { return *Minimap().MinimapSettings; }

    static void Player(int32_t id, PlayerTeam team) {
        PlayerStats* record = PlayerStatManager::Instance()->Create(id, "P" + std::to_string(id));
        record->SetPlayerTeamValue(team);
        record->Health = PlayerStats::kFullHealth;
    }

    // A player's record and a body the marker follows, at world (x, 0, z).
    MinimapPlayer* Marker(int32_t id, PlayerTeam team, float x = 0.0f, float z = 0.0f,
                          MinimapObjectType type = MinimapObjectType::RemotePlayer) {
        // A record is created for remote players alone; the local player already has his from the
        // start of the match, and Start has set its team.
        if (type == MinimapObjectType::RemotePlayer) Player(id, team);
        engine::GameObject* body = engine::GameObject::Create("Body" + std::to_string(id));
        body->GetTransform()->SetPosition({x, 0.0f, z});
        // Bodies are kept in the order the markers are made, so Followed(0) is the body of the
        // first marker whatever its player id.
        m_bodies.emplace_back(body->GetTransform());
        return Minimap().CreateMinimapPlayer("P" + std::to_string(id), type, body->GetTransform(), id);
    }
    // Moving this body moves the player as the marker sees him; the marker itself follows on its
    // next position update.
    engine::Transform& Followed(size_t made) { return *m_bodies.at(made).Get(); }

    // The event names the local player as killer and Red as the victim's team whoever the victim
    // is. Tests that pass a teammate or the local player change nothing but the id.
    static void Killed(int32_t victim) {
        EventManager::Send(EventPlayerKilled::Create(PlayerKilldData(kLocalId, kBlue, victim, kRed, 0, 0, 2)));
    }
    static void Spawned(int32_t player) { EventManager::Send(EventPlayerSpawn::Create(PlayerSpawnData(player))); }
    static void Left(int32_t player) {
        EventManager::Send(EventPlayerDisconnect::Create(PlayerDisconnectedData("P", player, kBlue, false, "")));
    }
    // The record changes before the event goes out, so a listener that looks the player up finds
    // his new team. The player must already have a record.
    static void JoinedTeam(int32_t player, PlayerTeam team) {
        PlayerStatManager::Instance()->TryFind(player)->SetPlayerTeamValue(team);
        EventManager::Send(EventPlayerJoinTeam::Create(PlayerJoinTeamData(player, team)));
    }

    // Counts the plays started so far. A fade that was restarted or replayed shows up as a second
    // call, which the marker's visibility alone would not reveal.
    static int FadesIn(const MinimapPlayer& m) { return m.Animation()->CountCalls(media::Animation::CallKind::Play, "Fade In"); }
    static int FadesOut(const MinimapPlayer& m) { return m.Animation()->CountCalls(media::Animation::CallKind::Play, "Fade Out"); }

private:
    std::vector<engine::Ref<engine::Transform>> m_bodies;
};

// Length of the fade-out in seconds. The tests stop a little short of it and then step a little
// past it, to catch the marker both still shown and hidden.
constexpr float kFadeOut = 1.0f;

WORLD_TEST_F(MinimapScreen, TheMapTakesTheSpritesInnerAreaAtTheImagesScaleAndTheMapsZoom) {
    Start();
    EXPECT_TRUE(Minimap().IsShown());
    EXPECT_EQ(Minimap().MapImageContainer->SpriteName(), "minimaps/Harbor");
    // The authored 1024 x 1024 sprite with 32-pixel borders, on a 480-wide image: ratio 1024 / 480.
    const glm::vec2 content = Minimap().ContentRectTransform->SizeDelta();
    // The borders leave 1024 - 2 * 32 = 960 pixels, and 960 / (1024 / 480) = 450.
    EXPECT_FLOAT_EQ(content.x, 450.0f);
    EXPECT_FLOAT_EQ(content.y, 450.0f);
    // The zoom goes to the parent's scale and leaves the content size alone, so marker positions
    // do not depend on it.
    EXPECT_EQ(Minimap()._miniMapSizeParent->LocalScale(), glm::vec3(1.5f));

    // A sprite without measures keeps the content's size, and says so.
    auto other = std::make_shared<MapSettings>(*Minimap().CurrentMapSettings);
    // The new zoom still takes effect, which shows that a sprite without measures skips the
    // resizing and not the rest of the set-up.
    other->MinimapSprite = "minimaps/Unknown";
    other->MiniMapZoomSize = 2.0f;
    Minimap().CurrentMapSettings = other;
    Minimap().ChangeMinimapSprite();
    EXPECT_EQ(Minimap().ContentRectTransform->SizeDelta(), content);
    EXPECT_EQ(Minimap()._miniMapSizeParent->LocalScale(), glm::vec3(2.0f));
    EXPECT_TRUE(Logs().Contains(engine::LogType::Error, "minimaps/Unknown"));

    Minimap().ChangeActivation(false);
    EXPECT_FALSE(Minimap().IsShown());
    EXPECT_FALSE(Minimap()._miniMapParent->ActiveSelf());
}

// World z runs across the map and x down it, over the 450 x 450 content; nothing is clamped.
WORLD_TEST_F(MinimapScreen, AShownMarkerStandsWhereItsPlayerIsOnTheMapOutsideTheBordersToo) {
    Start();
    MinimapPlayer* mate = Marker(2, kBlue);
    ASSERT_TRUE(mate->IsVisible());
    // The expected position is (z * 5.625, x * 5.625): world (20, 10) gives 10 * 5.625 = 56.25
    // across and 20 * 5.625 = 112.5 up. The last two cases lie outside the borders and simply
    // carry on along the same scale.
    const struct {
        float x, z;
        glm::vec2 map;
    } cases[] = {
        {0.0f, 0.0f, {0.0f, 0.0f}},
        {40.0f, -40.0f, {-225.0f, 225.0f}},  // up and left: the top left corner
        {-40.0f, 40.0f, {225.0f, -225.0f}},
        {20.0f, 10.0f, {56.25f, 112.5f}},
        {0.0f, 80.0f, {450.0f, 0.0f}},        // beyond the right border
        {-60.0f, 0.0f, {0.0f, -337.5f}},      // below the down border
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.z);
        // The body is lifted to a height of 3, which must not show in the position on the map.
        Followed(0).SetPosition({c.x, 3.0f, c.z});
        mate->UpdatePosition();
        EXPECT_FLOAT_EQ(mate->Rect()->AnchoredPosition().x, c.map.x);
        EXPECT_FLOAT_EQ(mate->Rect()->AnchoredPosition().y, c.map.y);
        EXPECT_EQ(mate->ImagePosition(), mate->Rect()->AnchoredPosition());
    }

    // A hidden marker keeps its last position.
    MinimapPlayer* enemy = Marker(5, kRed, 10.0f, 10.0f);
    // An enemy without a reporter starts hidden. His body then moves, and the explicit update must
    // leave the marker where it was.
    ASSERT_FALSE(enemy->IsVisible());
    const glm::vec2 before = enemy->Rect()->AnchoredPosition();
    Followed(1).SetPosition({-30.0f, 0.0f, 25.0f});
    enemy->UpdatePosition();
    EXPECT_EQ(enemy->Rect()->AnchoredPosition(), before);
}

WORLD_TEST_F(MinimapScreen, TheLocalMarkerStaysAtTheCentreWhileTheMapSlidesAndTurnsUnderIt) {
    Start(kRed);
    // Made as the local type, so it is kept apart from the remote markers and cannot be found by
    // player id among them.
    MinimapPlayer* local = Marker(kLocalId, kRed, 20.0f, 10.0f, MinimapObjectType::LocalPlayer);
    EXPECT_EQ(local->Type(), MinimapObjectType::LocalPlayer);
    EXPECT_EQ(Minimap().RemotePlayer(kLocalId), nullptr) << "the local marker is not a remote one";
    engine::Transform* mapImage = Minimap().MapImageContainer->GetTransform();
    // The map image hangs under the turning rectangle and the local marker beside it. Were the
    // marker inside, it would slide and turn along with the map.
    engine::Transform* rotation = mapImage->Parent();
    EXPECT_EQ(local->GetTransform()->Parent(), rotation->Parent()) << "beside the turning rectangle";
    EXPECT_EQ(local->Image()->SpriteName(), Look().LocalPlayerSprite);
    EXPECT_EQ(local->Image()->Color(), Look().RedTeamColor);
    EXPECT_EQ(local->Rect()->SizeDelta(), Look().LocalPlayerScale);

    Followed(0).SetLocalEulerAngles({0.0f, 30.0f, 0.0f});
    local->UpdateParentPosition();
    const auto* mapRect = mapImage->GetGameObject()->GetComponent<ui::RectTransform>();
    // The map moves by the opposite of the player's own map position: at world (20, 10) he would
    // stand at (56.25, 112.5), so the image shifts by the negative of both and he ends up at the
    // centre.
    EXPECT_FLOAT_EQ(mapRect->AnchoredPosition().x, -56.25f);
    EXPECT_FLOAT_EQ(mapRect->AnchoredPosition().y, -112.5f);
    const glm::quat expected = glm::angleAxis(glm::radians(120.0f), glm::vec3(0.0f, 0.0f, 1.0f));
    // A quaternion and its negative describe the same rotation, so the absolute value of the dot
    // product is compared with 1.
    EXPECT_NEAR(std::abs(glm::dot(rotation->LocalRotation(), expected)), 1.0f, 1e-5f);
    EXPECT_EQ(local->Rect()->AnchoredPosition(), glm::vec2(0.0f));

    // Dead, reported and unreported: the local marker stays shown at the centre.
    Killed(kLocalId);
    // The withdrawn sighting would send a remote marker into its fade-out. The wait of 1.5 seconds
    // is longer than that fade, so a local marker that wrongly faded would be hidden by now.
    Minimap().ChangePlayerSight(kLocalId, false, 3);
    StepSeconds(1.5f);
    local->UpdateParentPosition();
    EXPECT_TRUE(local->IsVisible());
    EXPECT_EQ(local->Rect()->AnchoredPosition(), glm::vec2(0.0f));
}

WORLD_TEST_F(MinimapScreen, TeammatesAreShownInTheirTintEnemiesHiddenAndALocalTeamChangeTurnsThemAround) {
    Start(kBlue);
    MinimapPlayer* mate = Marker(2, kBlue);
    MinimapPlayer* enemy = Marker(5, kRed);
    EXPECT_EQ(Minimap().RemotePlayer(2), mate);
    EXPECT_EQ(mate->Image()->SpriteName(), Look().MiniMapRemoteSprite);
    EXPECT_EQ(mate->Image()->Color(), Look().BlueTeamColor);
    EXPECT_EQ(mate->Rect()->SizeDelta(), Look().RemotePlayerScale);
    EXPECT_TRUE(mate->IsVisible());
    EXPECT_EQ(enemy->Image()->Color(), Look().RedTeamColor);
    EXPECT_FALSE(enemy->IsVisible());
    // A teammate is shown because of his team and not through a witness, so his list stays empty.
    EXPECT_TRUE(mate->SightList.empty());

    // Visibility follows the local player's new side at once, for both markers. The tint does not:
    // it belongs to the marker's own team, so the former mate stays blue.
    JoinedTeam(kLocalId, kRed);
    EXPECT_FALSE(mate->IsVisible());
    EXPECT_TRUE(enemy->IsVisible());
    EXPECT_EQ(mate->Image()->Color(), Look().BlueTeamColor);

    // Another player's team change is left to his avatar's new marker.
    JoinedTeam(2, kRed);
    // Player 2 is now on the local player's side, yet his existing marker stays hidden.
    EXPECT_FALSE(mate->IsVisible());
}

WORLD_TEST_F(MinimapScreen, InFreeForAllEveryOtherMarkerIsRedAndHidden) {
    Start(kBlue, GameModeTypes::FFA);
    MinimapPlayer* blue = Marker(2, kBlue);
    MinimapPlayer* none = Marker(3, PlayerTeam::None);
    for (const MinimapPlayer* marker : {blue, none}) {
        EXPECT_EQ(marker->Image()->Color(), Look().RedTeamColor);
        EXPECT_FALSE(marker->IsVisible());
    }
    // Both now carry the Blue team, which would make them teammates in a team mode. Without teams
    // in play the marker must stay hidden.
    JoinedTeam(kLocalId, kBlue);
    EXPECT_FALSE(blue->IsVisible());
}

WORLD_TEST_F(MinimapScreen, AReporterCountsOnceAndOneNotSeenFromHimHidesTheMarkerAfterTheFadeOut) {
    Start();
    MinimapPlayer* enemy = Marker(5, kRed);
    Minimap().ChangePlayerSight(5, true, 2);
    EXPECT_FALSE(enemy->IsVisible()) << "shown at the end of the frame";
    StepFrames(1);
    EXPECT_TRUE(enemy->IsVisible());
    EXPECT_EQ(FadesIn(*enemy), 1);

    // The same reporter again: the list must still hold him once, or a single withdrawal would
    // leave a stale entry that keeps the marker shown.
    Minimap().ChangePlayerSight(5, true, 2);
    StepFrames(1);
    EXPECT_EQ(enemy->SightList, std::vector<int32_t>{2});

    // The list empties at once, while the marker itself goes on showing until the fade has played.
    Minimap().ChangePlayerSight(5, false, 2);
    EXPECT_TRUE(enemy->SightList.empty());
    StepSeconds(kFadeOut / 2.0f);
    // The others' reports that they do not see him either neither restart nor replay the fade.
    Minimap().ChangePlayerSight(5, false, 3);
    // Half a second before the other report and 0.4 after it make 0.9 of the one-second fade, so
    // the marker is still shown. A fade restarted by that report would outlast the next 0.2
    // seconds.
    StepSeconds(kFadeOut / 2.0f - 0.1f);
    EXPECT_TRUE(enemy->IsVisible()) << "the fade-out plays for a second";
    EXPECT_EQ(FadesOut(*enemy), 1);
    StepSeconds(0.2f);
    EXPECT_FALSE(enemy->IsVisible());
    // The marker is already hidden, so one more report of not seeing him must not start another
    // fade.
    Minimap().ChangePlayerSight(5, false, 3);
    StepSeconds(kFadeOut + 0.1f);
    EXPECT_EQ(FadesOut(*enemy), 1);

    // A report for a player without a marker changes nothing.
    Minimap().ChangePlayerSight(9, true, 2);
    StepFrames(1);
    // Player 9 has no marker, and his sighting must neither create one nor touch the enemy's.
    EXPECT_EQ(Minimap().RemotePlayerCount(), 1u);
    EXPECT_FALSE(enemy->IsVisible());
}

WORLD_TEST_F(MinimapScreen, AMarkerStaysWhileAnotherReporterSeesItAndANewReportStopsAFadeOut) {
    Start();
    MinimapPlayer* enemy = Marker(5, kRed);
    Minimap().ChangePlayerSight(5, true, 2);
    Minimap().ChangePlayerSight(5, true, 3);
    Minimap().ChangePlayerSight(5, false, 2);
    // Reporter 3 still sees the enemy. The wait is longer than a whole fade, so one wrongly begun
    // when reporter 2 withdrew would have hidden the marker.
    StepSeconds(kFadeOut + 0.5f);
    EXPECT_TRUE(enemy->IsVisible());
    EXPECT_EQ(FadesOut(*enemy), 0);

    Minimap().ChangePlayerSight(5, false, 3);
    StepSeconds(0.5f);
    ASSERT_TRUE(enemy->IsFading());
    // Arrives halfway through the fade and from a reporter not seen before. The wait that follows
    // runs past the point where the old fade would have ended.
    Minimap().ChangePlayerSight(5, true, 4);
    StepSeconds(kFadeOut + 0.5f);
    EXPECT_TRUE(enemy->IsVisible()) << "the fade-out was stopped";
    EXPECT_EQ(enemy->SightList, std::vector<int32_t>{4});
}

// A reporter who dies, leaves or changes team stops counting as a witness.
WORLD_TEST_F(MinimapScreen, AWitnessWhoDiesLeavesOrChangesTeamNoLongerKeepsTheMarkerShown) {
    Start();
    const struct {
        const char* what;
        void (*gone)(int32_t);
    } cases[] = {
        {"killed", [](int32_t id) { Killed(id); }},
        {"left", [](int32_t id) { Left(id); }},
        {"changed team", [](int32_t id) { JoinedTeam(id, kRed); }},
    };
    // Enemy and witness take the ids 10 and 11, then 12 and 13, then 14 and 15, so a case does not
    // inherit the sightings of the one before.
    int32_t enemyId = 10;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int32_t witness = enemyId + 1;
        Player(witness, kBlue);
        MinimapPlayer* enemy = Marker(enemyId, kRed);
        Minimap().ChangePlayerSight(enemyId, true, witness);
        // A second reporter sees the enemy and then withdraws before the witness goes. The witness
        // is then the last one left, so it is his going that must empty the list and start the
        // fade.
        Minimap().ChangePlayerSight(enemyId, true, 3);
        StepFrames(1);
        Minimap().ChangePlayerSight(enemyId, false, 3);
        c.gone(witness);
        // Checked without stepping a frame: the witness is struck off while the event is being
        // handled, and only the hiding takes time.
        EXPECT_TRUE(enemy->SightList.empty());
        StepSeconds(kFadeOut + 0.1f);
        EXPECT_FALSE(enemy->IsVisible());
        enemyId += 2;
    }
}

WORLD_TEST_F(MinimapScreen, ADeadPlayerShowsTheKilledSpriteForTheFadeOutAndATeammateComesBackOnRespawn) {
    Start();
    MinimapPlayer* mate = Marker(2, kBlue);
    MinimapPlayer* enemy = Marker(5, kRed);
    Spawned(2);  // the first spawn: the marker starts alive
    StepFrames(1);
    EXPECT_TRUE(mate->IsVisible());
    EXPECT_TRUE(mate->SightList.empty());

    // Gives the enemy a witness so that he is on the map when he dies. Otherwise his marker would
    // be hidden from the start and its fade-out could not be seen.
    Minimap().ChangePlayerSight(5, true, 3);
    StepFrames(1);
    Killed(2);
    Killed(5);
    for (MinimapPlayer* marker : {mate, enemy}) {
        EXPECT_TRUE(marker->IsSpriteDirty());
        EXPECT_EQ(marker->Image()->SpriteName(), Look().KilledPlayerSprite);
        // White leaves the killed sprite in its own colours, so the team tint has to be put back
        // on respawn.
        EXPECT_EQ(marker->Image()->Color(), glm::vec4(1.0f));
        EXPECT_TRUE(marker->SightList.empty());
    }
    StepSeconds(kFadeOut - 0.1f);
    EXPECT_TRUE(mate->IsVisible());
    EXPECT_TRUE(enemy->IsVisible());
    // 0.9 and 0.2 seconds make 1.1, just past the fade-out. The dead teammate is hidden too,
    // although his team would normally keep him shown.
    StepSeconds(0.2f);
    EXPECT_FALSE(mate->IsVisible());
    EXPECT_FALSE(enemy->IsVisible());

    Spawned(2);
    Spawned(5);
    StepFrames(1);
    EXPECT_TRUE(mate->IsVisible());
    // After a death the teammate returns with the local player as his witness, unlike the first
    // spawn, which left the list empty.
    EXPECT_EQ(mate->SightList, std::vector<int32_t>{kLocalId});
    EXPECT_EQ(mate->Image()->SpriteName(), Look().MiniMapRemoteSprite);
    EXPECT_EQ(mate->Image()->Color(), Look().BlueTeamColor);
    EXPECT_EQ(enemy->Image()->Color(), Look().RedTeamColor);
    // The enemy has his own sprite and tint back, but a respawn is no sighting: after a full
    // fade's time he must be hidden.
    StepSeconds(kFadeOut + 0.1f);
    EXPECT_FALSE(enemy->IsVisible()) << "nobody reports the enemy";
}

WORLD_TEST_F(MinimapScreen, AnOlderMarkerOfAPlayerGoingLeavesTheNewerOneItsEntry) {
    Start();
    MinimapPlayer* older = Marker(5, kRed);
    MinimapPlayer* newer = Marker(5, kRed);
    // Taken before the marker goes, since a plain pointer could not tell afterwards whether the
    // object still exists.
    const engine::Ref<MinimapPlayer> olderRef(older);
    EXPECT_EQ(Minimap().RemotePlayer(5), newer);
    // Both markers carry player id 5, and the newer one holds the entry. Clearing the entry by id
    // alone would remove the newer marker from the map, and later sightings would find nothing.
    older->OnDestroy();
    StepFrames(1);
    EXPECT_FALSE(olderRef) << "its marker object is gone";
    ASSERT_EQ(Minimap().RemotePlayer(5), newer);
    Minimap().ChangePlayerSight(5, true, 2);
    StepFrames(1);
    EXPECT_TRUE(newer->IsVisible());

    // This marker does own the entry, so now it is removed at once.
    newer->OnDestroy();
    EXPECT_EQ(Minimap().RemotePlayerCount(), 0u);
}

// The pass reads (and so settles) the seen state of the enemies whose state changed, each tick,
// teammates never; from the end of the match on it reads nothing.
WORLD_TEST_F(MinimapScreen, TheSightingPassReadsChangedEnemiesEachTickAndStopsAtTheEndOfTheMatch) {
    Start();
    // Makes an aim target with a player, a team and a renderer, but no minimap marker: the test
    // watches just the dirty flag, which a read by the sighting pass settles.
    const auto target = [](int32_t id, PlayerTeam team) {
        engine::GameObject* body = engine::GameObject::Create("Target" + std::to_string(id));
        auto* aim = body->AddComponent<AimAssistTarget>();
        aim->PlayerID = id;
        aim->_team = team;
        aim->_targetMeshRenderer = body->AddComponent<media::SkinnedMeshRenderer>();
        return engine::Ref<AimAssistTarget>(aim);
    };
    const engine::Ref<AimAssistTarget> enemy = target(5, kRed);
    const engine::Ref<AimAssistTarget> mate = target(2, kBlue);
    StepSeconds(Look().ChangeSightTickTime + 0.1f);  // registered, and a pass has read the enemy
    ASSERT_FALSE(enemy->IsDirty);
    // The flag still up after a full tick means that the pass did not read the teammate at all.
    EXPECT_TRUE(mate->IsDirty) << "a teammate is not reported";

    // The look finds him on screen and aimable, as the aim assist does each frame.
    enemy->CanGetTarget();
    enemy->SetCanWeAim(true);
    // The change has to raise the flag first; otherwise the wait below would succeed without any
    // pass having run.
    ASSERT_TRUE(enemy->IsDirty);
    // The read that reports him leaves the flag up once more; the next pass settles it.
    EXPECT_TRUE(StepUntil([&] { return !enemy->IsDirty; },
                          static_cast<int>((2.0f * Look().ChangeSightTickTime + 0.1f) / torvex::test::kFrame)));

    EventManager::Send(EventGameStateChange::Create(GameStates::GameEnd));
    // Changes the seen state after the match has ended. Two full ticks go by and the flag stays
    // up, so no pass has read it.
    enemy->SetCanWeAim(false);
    StepSeconds(2.0f * Look().ChangeSightTickTime + 0.1f);
    EXPECT_TRUE(enemy->IsDirty);
}

// An assets folder holding only the minimap's settings, as the test writes them.
class MinimapAsset : public torvex::test::OwnAssetsWorld {
protected:
    // Each call writes to the same asset, so the next load sees the text written last.
    void Write(const std::string& text) { WriteAsset(MinimapSettings::kAsset, text); }
};

WORLD_TEST_F(MinimapAsset, AnUnusableFieldStopsTheReadNamingIt) {
    // Each text spoils one thing and is paired with what the error must name. The border case has
    // 32 on the left and 32 on the right of a 64-wide sprite, which leaves no inner area. The last
    // text breaks off before its value, so the file is named instead of a field.
    const struct {
        const char* text;
        const char* field;
    } cases[] = {
        {R"({"ChangeSightTickTime": 0})", "ChangeSightTickTime"},
        {R"({"ChangeSightTickTime": "NaN"})", "ChangeSightTickTime"},
        {R"({"RemotePlayerScale": {"x": -1, "y": 2}})", "RemotePlayerScale"},
        {R"({"CharacterFadeOut": {"Name": "out", "Length": 0}})", "CharacterFadeOut"},
        {R"({"MapSprites": [{"Name": "m", "Width": 0, "Height": 10}]})", "MapSprites[0].Width"},
        {R"({"MapSprites": [{"Name": "m", "Width": 64, "Height": 64, "Border": {"x": 32, "y": 0, "z": 32, "w": 0}}]})",
         "MapSprites[0].Border"},
        {R"({"MapSprites": [{"Width": 64, "Height": 64}]})", "MapSprites[0].Name"},
        {R"({"ChangeSightTickTime": )", "hud/MinimapSettings.json"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Write(c.text);
        try {
            MinimapSettings::Load();
            // Reached when the load returns normally, which means that the unusable text was
            // accepted.
            ADD_FAILURE() << "read";
        } catch (const std::runtime_error& e) {
            const std::string what = e.what();
            // Searching backwards from position 0 can match at the very start alone, so this
            // checks that the message begins with the asset's path.
            EXPECT_EQ(what.rfind("Asset hud/MinimapSettings.json: ", 0), 0u) << what;
            EXPECT_NE(what.find(c.field), std::string::npos) << what;
        }
    }
    // A text with two of the fields is enough: those left out do not stop the read.
    Write(R"({"ChangeSightTickTime": 0.5, "CharacterFadeIn": {"Name": "in", "Length": 0.2}})");
    const MinimapSettings read = MinimapSettings::Load();
    EXPECT_FLOAT_EQ(read.ChangeSightTickTime, 0.5f);
    // The clip is held by pointer, so it is checked before its name and length are read.
    ASSERT_NE(read.CharacterFadeIn, nullptr);
    EXPECT_EQ(read.CharacterFadeIn->Name(), "in");
    EXPECT_FLOAT_EQ(read.CharacterFadeIn->Length(), 0.2f);
}

}  // namespace

// Shots through an authored map, resolved as in a match: solid pieces stop them, wire fences and
// foliage let them through.
#include "combat/ObjectProfile.h"
#include "core/events/EventRaycastHit.h"
#include "platform/engine/GameObject.h"
#include "tests/support/BusRecorder.h"
#include "tests/support/CombatTargets.h"
#include "tests/support/MapScene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace torvex::test {
namespace {

class HarborCombat : public MapSceneOf<CombatTargets> {
protected:
    void TearDownWorld() override {
        hits.reset();
        MapSceneOf<CombatTargets>::TearDownWorld();
    }

    // The name of the object the local player's rifle shot from origin toward target ends on; empty
    // when it hits nothing.
    std::string ShotEndsOn(glm::vec3 origin, glm::vec3 target) {
        if (!hits) {
            hits = std::make_unique<BusRecorder<EventRaycastHit, std::vector<ObjectProfile*>>>(
                [](const EventRaycastHit& m) { return m.HitData().ObjectProfileList(); });
        }
        const size_t before = hits->Seen().size();
        SendShot(kLocalId, PlayerTeam::BlueTeam, MatchWeapon(kLocalId, kRifle), origin, {glm::normalize(target - origin)},
                 true);
        StepFrames(1);
        if (hits->Seen().size() != before + 1) {
            ADD_FAILURE() << "the shot was not resolved";
            return "";
        }
        const std::vector<ObjectProfile*>& profiles = hits->Seen().back();
        if (profiles.empty()) return "";
        return profiles.front()->Transform()->GetGameObject()->Name();
    }

    std::unique_ptr<BusRecorder<EventRaycastHit, std::vector<ObjectProfile*>>> hits;
};

WORLD_TEST_F(HarborCombat, WallsAndCratesStopShotsWhileFencesAndBushesLetThemThrough) {
    StartCombat();
    struct Case {
        const char* what;
        glm::vec3 shooterFeet;
        glm::vec3 targetFeet;
        const char* endsOn;  // "Torso": the target's body
    };
    const std::vector<Case> cases = {
        {"across the corridor's east wall", {0, 0, 6}, {8, 0, 6}, "Corridor_WallEast"},
        {"into the west warehouse through its wall", {-14, 0, -20}, {-26, 0, -20}, "WW_WallEast_South"},
        {"behind a crate", {0, 0, -10}, {0, 0, 2}, "Corridor_Crate"},
        {"through the yard's wire fence", {13, 0, 12}, {13, 0, 20}, "Torso"},
        {"through a bush", {-20, 0, 4}, {-20, 0, 12}, "Torso"},
        {"through the basin fence, over the water", {16, 0, 30}, {30, 0, 30}, "Torso"},
    };
    // A crouching shooter aims level at the target's hips: below the top of a crate.
    constexpr float kAimHeight = 0.9f;
    // The targets stand apart, none in another shot's way.
    int32_t playerId = 2;
    for (const Case& shot : cases) {
        SCOPED_TRACE(shot.what);
        const Target enemy = AddTarget(playerId++, PlayerTeam::RedTeam, shot.targetFeet);
        const glm::vec3 aim(0, kAimHeight, 0);
        const std::string endsOn = ShotEndsOn(shot.shooterFeet + aim, shot.targetFeet + aim);
        EXPECT_EQ(endsOn, shot.endsOn == std::string("Torso") ? enemy.Torso->GetTransform()->GetGameObject()->Name()
                                                               : shot.endsOn);
    }
}

}  // namespace
}  // namespace torvex::test

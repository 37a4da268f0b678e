// The maps shipped in assets/maps/: they load, carry what a match scene needs, and their solid
// geometry holds every shot.
#include "match/maps/MapLoader.h"

#include "combat/ObjectProfile.h"
#include "core/Ruvelle_Library.h"
#include "match/SpawnPoint.h"
#include "platform/engine/Script.h"
#include "platform/engine/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "tests/support/MapScene.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <glm/gtc/constants.hpp>
#include <glm/gtx/string_cast.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using Ruvelle::Ruvelle_Library;

const std::vector<std::string> kAuthoredMaps = {"Harbor.json", "Quarry.json"};

// Where a character's eyes are above its spawn point.
constexpr float kEyeHeight = 1.6f;
constexpr float kAzimuthStep = 22.5f;

struct Box {
    glm::vec3 min{std::numeric_limits<float>::max()};
    glm::vec3 max{std::numeric_limits<float>::lowest()};
};

// The world bounds of the map's solid colliders.
Box SolidBounds(engine::GameObject* root) {
    Box box;
    for (physics::Collider* collider : root->GetComponentsInChildren<physics::Collider>()) {
        if (collider->IsTrigger()) continue;
        const physics::Bounds bounds = collider->GetBounds();
        box.min = glm::min(box.min, bounds.Min());
        box.max = glm::max(box.max, bounds.Max());
    }
    return box;
}

// How far a ray from inside the box runs before it leaves it, and whether it leaves through the top
// (into the open sky, the only way out a shot may have).
float ExitDistance(const Box& box, const glm::vec3& origin, const glm::vec3& direction, bool& throughTop) {
    float exit = std::numeric_limits<float>::max();
    int axis = -1;
    for (int i = 0; i < 3; ++i) {
        if (direction[i] == 0.0f) continue;
        const float t = ((direction[i] > 0.0f ? box.max[i] : box.min[i]) - origin[i]) / direction[i];
        if (t < exit) {
            exit = t;
            axis = i;
        }
    }
    throughTop = axis == 1 && direction.y > 0.0f;
    return exit;
}

glm::vec3 Direction(float azimuthDegrees, float elevationDegrees) {
    const float azimuth = glm::radians(azimuthDegrees);
    const float elevation = glm::radians(elevationDegrees);
    return {std::cos(elevation) * std::sin(azimuth), std::sin(elevation), std::cos(elevation) * std::cos(azimuth)};
}

ObjectProfile* ProfileOf(const physics::RaycastHit& hit) {
    engine::Transform* transform = hit.GetTransform();
    return transform ? ObjectProfile::GetObjectProfile(transform->GetInstanceID()) : nullptr;
}

std::string NameOf(const physics::RaycastHit& hit) {
    engine::GameObject* object = hit.GetGameObject();
    return object ? object->Name() : "(gone)";
}

std::string Describe(const glm::vec3& v) {
    return glm::to_string(v);
}

// Loads each shipped map alone into the test's world, hands it to the check and takes it away again.
template <class Check>
void ForEachAuthoredMap(engine::World& world, const Check& check) {
    for (const std::string& file : kAuthoredMaps) {
        SCOPED_TRACE(file);
        const MapLoadResult map = MapLoader::Load(file);
        ASSERT_TRUE(map.Ok()) << map.error;
        check(*map.data, map.root.Get());
        world.DestroyImmediate(map.root.Get());
    }
}

WORLD_TEST(AuthoredMaps, CarryWhatAMatchSceneNeeds) {
    ForEachAuthoredMap(World(), [&](const MapData& map, engine::GameObject* root) {
        EXPECT_EQ(map.Scene + ".json", map.file.substr(std::string(MapLoader::kFolder).size()));
        EXPECT_EQ(root->Name(), map.Scene);
        EXPECT_GE(map.CountSpawnPoints(PlayerTeam::BlueTeam), 10);
        EXPECT_GE(map.CountSpawnPoints(PlayerTeam::RedTeam), 10);
        EXPECT_FALSE(map.ladders.empty());
        EXPECT_FALSE(map.water.empty());
        EXPECT_TRUE(std::any_of(map.geometry.begin(), map.geometry.end(),
                                [](const MapGeometry& piece) { return piece.surface.fullPenetration; }));

        // The minimap's borders frame every spawn point and bomb site.
        auto inside = [&](const glm::vec3& p) {
            return p.x > map.LeftWorldBorder && p.x < map.RightWorldBorder &&
                   p.z > map.DownWorldBorder && p.z < map.UpWorldBorder;
        };
        for (const MapSpawnPoint& point : map.spawnPoints) EXPECT_TRUE(inside(point.position)) << point.name;
        for (const MapVolume& site : map.bombSites) EXPECT_TRUE(inside(site.position)) << site.name;

        // The scene contract: the welcome camera under "_ReferencePoints", bomb sites found by tag.
        engine::GameObject* references = World().Find(MapLoader::kReferencePoints);
        ASSERT_NE(references, nullptr);
        engine::Transform* camera = references->GetTransform()->Find(MapLoader::kWelcomeCamera);
        ASSERT_NE(camera, nullptr);
        EXPECT_EQ(camera->Position(), map.welcomeCameraPosition);
        // The camera looks down onto the map from above it.
        EXPECT_LT(camera->Forward().y, 0.0f);
        EXPECT_GT(camera->Position().y, SolidBounds(root).max.y);
        for (const char* tag : {Ruvelle_Library::TAG_A, Ruvelle_Library::TAG_B}) {
            EXPECT_EQ(World().FindGameObjectsWithTag(tag).size(), 1u) << tag;
        }
    });
}

// Records the tags of the triggers it enters.
class TriggerProbe final : public engine::Script {
public:
    std::vector<std::string> entered;
    void OnTriggerEnter(physics::Collider* other) override { entered.push_back(other->GetGameObject()->Tag()); }
};

WORLD_TEST(AuthoredMaps, LaddersWaterAndBombSitesAreTriggersWithTheirTags) {
    ForEachAuthoredMap(World(), [&](const MapData& map, engine::GameObject*) {
        std::vector<const MapVolume*> volumes;
        for (const auto* list : {&map.bombSites, &map.ladders, &map.water}) {
            for (const MapVolume& volume : *list) volumes.push_back(&volume);
        }
        for (const char* tag : {Ruvelle_Library::TAG_Ladder, Ruvelle_Library::TAG_Sea, Ruvelle_Library::TAG_A,
                                Ruvelle_Library::TAG_B}) {
            const std::vector<engine::GameObject*> tagged = World().FindGameObjectsWithTag(tag);
            ASSERT_FALSE(tagged.empty()) << tag;
            for (engine::GameObject* object : tagged) {
                auto* collider = object->GetComponent<physics::BoxCollider>();
                ASSERT_NE(collider, nullptr) << object->Name();
                EXPECT_TRUE(collider->IsTrigger()) << object->Name();
            }
        }

        // A body that moves into a volume is told once that it entered it (a ladder may stand in water).
        for (const MapVolume* volume : volumes) {
            SCOPED_TRACE(volume->name);
            engine::GameObject* body = engine::GameObject::Create("Probe");
            body->GetTransform()->SetPosition(volume->position + glm::vec3(0, 50, 0));
            body->AddComponent<physics::SphereCollider>()->SetRadius(0.2f);
            body->AddComponent<physics::Rigidbody>()->SetIsKinematic(true);
            auto* probe = body->AddComponent<TriggerProbe>();
            StepFrames(2);
            body->GetTransform()->SetPosition(volume->position);
            StepFrames(3);
            EXPECT_EQ(std::count(probe->entered.begin(), probe->entered.end(), volume->tag), 1);
            World().DestroyImmediate(body);
        }
    });
}

// The nearest hit along the ray that a shot does not pass through, or none. A hit on a collider
// without an environment profile is a fault of the map (and stops the shot).
bool HitsSolid(const physics::Ray& ray, float maxDistance, const std::string& from, std::vector<std::string>& faults) {
    std::vector<physics::RaycastHit> hits = physics::Physics::RaycastAll(ray, maxDistance);
    std::sort(hits.begin(), hits.end(), [](const auto& a, const auto& b) { return a.distance < b.distance; });
    for (const physics::RaycastHit& hit : hits) {
        const ObjectProfile* profile = ProfileOf(hit);
        if (!profile || profile->ObjectCategory != ObjectCategories::Environment) {
            faults.push_back(from + ": " + NameOf(hit) + " has no environment profile");
            return true;
        }
        if (!profile->Environment.FullPenetration) return true;
    }
    return false;
}

void ExpectNoFaults(const std::vector<std::string>& faults) {
    EXPECT_TRUE(faults.empty()) << faults.size() << " faults, the first: " << faults.front();
}

WORLD_TEST(AuthoredMaps, EveryShotFromASpawnPointMeetsProfiledSolidGeometry) {
    ForEachAuthoredMap(World(), [&](const MapData& map, engine::GameObject* root) {
        const Box bounds = SolidBounds(root);
        std::vector<std::string> faults;
        for (size_t index = 0; index < map.spawnPoints.size(); ++index) {
            const MapSpawnPoint& point = map.spawnPoints[index];
            const glm::vec3 eye = point.position + glm::vec3(0, kEyeHeight, 0);
            // Each point turns its fan of azimuths by a golden fraction of a step, so that together
            // the points sweep the directions far more finely than any one of them.
            const float turn = kAzimuthStep * std::fmod(static_cast<float>(index) * 0.618034f, 1.0f);
            for (float elevation : {-75.0f, -25.0f, -6.0f, -2.0f, 0.0f, 4.0f, 20.0f}) {
                for (float azimuth = turn; azimuth < 360.0f; azimuth += kAzimuthStep) {
                    const glm::vec3 direction = Direction(azimuth, elevation);
                    bool throughTop = false;
                    const float exit = ExitDistance(bounds, eye, direction, throughTop);
                    if (!HitsSolid(physics::Ray{eye, direction}, exit + 1.0f, point.name, faults) && !throughTop) {
                        faults.push_back(point.name + ": a shot toward " + Describe(direction) +
                                         " leaves the map at " + Describe(eye + direction * exit));
                    }
                }
            }
        }
        ExpectNoFaults(faults);
    });
}

// Shots that fall anywhere inside the minimap's borders land on solid ground: no gap between two
// floor pieces, no pit without a bottom.
WORLD_TEST(AuthoredMaps, EveryShotFromTheSkyLandsOnProfiledSolidGround) {
    constexpr float kStep = 2.0f;
    ForEachAuthoredMap(World(), [&](const MapData& map, engine::GameObject* root) {
        const Box bounds = SolidBounds(root);
        const float height = bounds.max.y - bounds.min.y + 2.0f;
        std::vector<std::string> faults;
        for (float x = map.LeftWorldBorder + kStep / 2; x < map.RightWorldBorder; x += kStep) {
            for (float z = map.DownWorldBorder + kStep / 2; z < map.UpWorldBorder; z += kStep) {
                const glm::vec3 sky(x, bounds.max.y + 1.0f, z);
                if (!HitsSolid(physics::Ray{sky, {0, -1, 0}}, height, "from the sky", faults)) {
                    faults.push_back("a shot falls through the map at " + Describe(sky));
                }
            }
        }
        ExpectNoFaults(faults);
    });
}

WORLD_TEST(AuthoredMaps, SpawnPointsStandOnTheFloorAndInsideNothingSolid) {
    ForEachAuthoredMap(World(), [&](const MapData& map, engine::GameObject*) {
        for (const MapSpawnPoint& point : map.spawnPoints) {
            SCOPED_TRACE(point.name);
            // A standing character's body: two spheres from the knees to the head.
            for (float height : {0.5f, 1.4f}) {
                const std::vector<physics::Collider*> touching =
                    physics::Physics::OverlapSphere(point.position + glm::vec3(0, height, 0), 0.45f);
                for (physics::Collider* collider : touching) ADD_FAILURE() << "inside " << collider->GetGameObject()->Name();
            }
            physics::RaycastHit floor;
            ASSERT_TRUE(physics::Physics::Raycast(physics::Ray{point.position + glm::vec3(0, 0.5f, 0), {0, -1, 0}},
                                                  floor, 1.0f));
            EXPECT_NEAR(floor.point.y, point.position.y, 0.1f);
        }
    });
}

class QuarryScene : public torvex::test::MapScene {
protected:
    std::string MapFile() const override { return "Quarry.json"; }
};

// A spawn point of a loaded map that was just used is blocked for a second of frames, then free.
WORLD_TEST_F(QuarryScene, AUsedSpawnPointIsFreeAgainAfterASecond) {
    const std::vector<SpawnPoint*> red = SpawnPoints(PlayerTeam::RedTeam);
    ASSERT_EQ(static_cast<int32_t>(red.size()), Map().CountSpawnPoints(PlayerTeam::RedTeam));
    SpawnPoint* used = red.front();
    SpawnPoint* other = red.back();
    EXPECT_LE(used->SpawnTimer, 0.0f);

    engine::Transform* place = used->GetTransform();
    EXPECT_EQ(place, used->GetGameObject()->GetTransform());
    const auto firstRed = std::find_if(Map().spawnPoints.begin(), Map().spawnPoints.end(),
                                       [](const MapSpawnPoint& point) { return point.team == PlayerTeam::RedTeam; });
    EXPECT_EQ(place->Position(), firstRed->position);
    EXPECT_EQ(used->SpawnTimer, 1.0f);

    StepSeconds(0.5f);
    EXPECT_NEAR(used->SpawnTimer, 0.5f, torvex::test::kFrame * 1.5f);
    EXPECT_LE(other->SpawnTimer, 0.0f);
    StepSeconds(0.5f);
    StepFrames(1);
    EXPECT_LE(used->SpawnTimer, 0.0f);
    // It stops counting once free.
    const float free = used->SpawnTimer;
    EXPECT_GT(free, -torvex::test::kFrame * 1.5f);
    StepFrames(30);
    EXPECT_EQ(used->SpawnTimer, free);

    used->StartTimer();
    EXPECT_EQ(used->SpawnTimer, 1.0f);
}

}  // namespace

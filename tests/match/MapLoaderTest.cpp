// The map file format: what a small map builds into the world, and the refusal of broken files.
#include "match/maps/MapLoader.h"

#include "combat/ObjectProfile.h"
#include "match/SpawnPoint.h"
#include "platform/engine/Transform.h"
#include "platform/physics/Collider.h"
#include "tests/support/TestFiles.h"
#include "tests/support/WorldFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <vector>

namespace {

using Json = nlohmann::json;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// A world whose assets folder is a fresh temporary one, for maps written by the test.
class MapFiles : public torvex::test::WorldFixture {
protected:
    // Only the assets folder differs from the common configuration. The temporary folder is a
    // member of the fixture, so it is already there when the configuration is asked for.
    engine::WorldConfig MakeConfig() override {
        engine::WorldConfig config = WorldFixture::MakeConfig();
        config.assetsDir = m_assets.Path();
        return config;
    }

    // Writes below "maps", the folder the loader adds to the bare file name it is given. Writing
    // the same name again replaces the map, which the broken cases rely on.
    void WriteMap(const std::string& fileName, const std::string& text) {
        torvex::test::WriteBytes(m_assets.Path() / "maps" / fileName, text);
    }

private:
    // Each test gets its own fixture and so its own folder; a map written by one test can't be
    // found by another.
    torvex::test::TempFolder m_assets{"torvex-maps"};
};

// The least a map needs, and one piece of each kind.
Json SmallMap() {
    // Several members are left out on purpose, because the tests check what the loader fills in:
    // the ramp has no group, the second spawn point and the water have no name, and bomb site B
    // has no layer. The broken cases edit this map by index, for example geometry 1 for the ramp
    // and bombSites 0 for site B, so reordering or inserting entries breaks them. Each call parses
    // a new value, so an edit never reaches the next case.
    return Json::parse(R"({
      "scene": "Yard",
      "minimap": {"zoom": 2, "left": -10, "right": 10, "up": 10, "down": -10},
      "geometry": [
        {"group": "Ground", "name": "Floor", "shape": "box", "position": [0, -0.5, 0], "size": [20, 1, 20],
         "profile": {"material": "Concrete"}},
        {"name": "Ramp", "shape": "mesh", "position": [4, 0, 4], "rotation": [0, 90, 0], "layer": 8, "tag": "Slope",
         "vertices": [[0, 0, 0], [2, 0, 0], [2, 1, 2], [0, 1, 2]], "indices": [0, 1, 2, 0, 2, 3],
         "profile": {"material": "Metal", "leaveDecal": false}},
        {"group": "Ground", "name": "Hedge", "shape": "box", "position": [-5, 1, 0], "size": [0.5, 2, 6],
         "profile": {"material": "Foliage", "fullPenetration": true}}
      ],
      "spawnPoints": [
        {"name": "BlueStart", "team": "Blue", "position": [-8, 0, -8], "rotation": [0, 45, 0]},
        {"team": "Red", "position": [8, 0, 8]},
        {"team": "None", "position": [0, 0, 8]}
      ],
      "bombSites": [
        {"tag": "B", "position": [6, 1, -6], "size": [4, 2, 4]},
        {"tag": "A", "position": [-6, 1, 6], "size": [4, 2, 4], "layer": 0}
      ],
      "ladders": [{"name": "Ladder_Wall", "position": [9, 1.5, 0], "size": [1, 3, 0.5]}],
      "water": [{"position": [0, -0.2, 0], "rotation": [0, 30, 0], "size": [3, 0.4, 3]}],
      "referencePoints": {"welcomeCamera": {"position": [0, 12, -9], "rotation": [40, 0, 0]}}
    })");
}

// Compares with a tolerance because rotated directions and angles read back from a rotation carry
// rounding errors.
void ExpectNear(const glm::vec3& actual, const glm::vec3& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

// Looks up a path such as "Ground/Floor" below the map's root. A missing object gives null, so
// callers assert on the result before using it.
engine::GameObject* Child(engine::GameObject* root, const std::string& path) {
    engine::Transform* found = root->GetTransform()->Find(path);
    return found ? found->GetGameObject() : nullptr;
}

WORLD_TEST_F(MapFiles, ASmallMapBuildsEveryPieceUnderItsGroup) {
    WriteMap("Yard.json", SmallMap().dump(2));
    const MapLoadResult map = MapLoader::Load("Yard.json");
    // Everything below dereferences the result, so a failed load ends the test here and prints the
    // loader's own message.
    ASSERT_TRUE(map.Ok()) << map.error;
    engine::GameObject* root = map.root.Get();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->Name(), "Yard");
    EXPECT_EQ(map.data->file, "maps/Yard.json");
    EXPECT_EQ(map.data->MiniMapZoomSize, 2.0f);
    EXPECT_EQ(map.data->LeftWorldBorder, -10.0f);
    EXPECT_EQ(map.data->UpWorldBorder, 10.0f);

    // Solid pieces: their collider, layer, tag and environment profile.
    engine::GameObject* floor = Child(root, "Ground/Floor");
    ASSERT_NE(floor, nullptr);
    auto* box = floor->GetComponent<physics::BoxCollider>();
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->IsTrigger());
    ExpectNear(box->Size(), {20, 1, 20});
    ExpectNear(floor->GetTransform()->Position(), {0, -0.5, 0});
    // The file gives the floor neither layer nor tag, so these are the defaults.
    EXPECT_EQ(floor->Layer(), 0);
    EXPECT_EQ(floor->Tag(), "Untagged");

    engine::GameObject* ramp = Child(root, std::string(MapLoader::kDefaultGroup) + "/Ramp");
    ASSERT_NE(ramp, nullptr);
    auto* mesh = ramp->GetComponent<physics::MeshCollider>();
    ASSERT_NE(mesh, nullptr);
    ASSERT_NE(mesh->Mesh(), nullptr);
    EXPECT_EQ(mesh->Mesh()->vertices.size(), 4u);
    // The indices must keep the file's order: it decides which way each triangle faces, and so
    // does the ramp's slope.
    EXPECT_EQ(mesh->Mesh()->indices, (std::vector<uint32_t>{0, 1, 2, 0, 2, 3}));
    EXPECT_EQ(ramp->Layer(), 8);
    EXPECT_EQ(ramp->Tag(), "Slope");
    // A turn of 90 degrees about y takes the forward direction from +z to +x.
    ExpectNear(ramp->GetTransform()->Forward(), {1, 0, 0});

    // The last two columns cover the defaults as well: the floor's profile names only a material
    // and gets decals without full penetration, while the ramp and the hedge each override one of
    // the two.
    struct Surface {
        const char* path;
        MaterialTypes material;
        bool leaveDecal;
        bool fullPenetration;
    };
    for (const Surface& expected : {Surface{"Ground/Floor", MaterialTypes::Concrete, true, false},
                                    Surface{"Geometry/Ramp", MaterialTypes::Metal, false, false},
                                    Surface{"Ground/Hedge", MaterialTypes::Foliage, true, true}}) {
        SCOPED_TRACE(expected.path);
        engine::GameObject* piece = Child(root, expected.path);
        ASSERT_NE(piece, nullptr);
        // The lookup goes by the transform's instance id, so this also proves that the profile was
        // registered under its piece.
        ObjectProfile* profile = ObjectProfile::GetObjectProfile(piece->GetTransform()->GetInstanceID());
        ASSERT_NE(profile, nullptr);
        EXPECT_EQ(profile->ObjectCategory, ObjectCategories::Environment);
        EXPECT_EQ(profile->Environment.MaterialType(), expected.material);
        EXPECT_EQ(profile->Environment.LeaveDecal, expected.leaveDecal);
        EXPECT_EQ(profile->Environment.FullPenetration, expected.fullPenetration);
    }

    // Spawn points: their team and a transform of their own.
    engine::GameObject* spawns = Child(root, MapLoader::kSpawnPointsGroup);
    ASSERT_NE(spawns, nullptr);
    const std::vector<SpawnPoint*> points = spawns->GetComponentsInChildren<SpawnPoint>();
    // The points are expected in the order of the file, which the checks by index below depend on.
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[0]->GetGameObject()->Name(), "BlueStart");
    EXPECT_EQ(points[0]->Team, PlayerTeam::BlueTeam);
    // An unnamed point is numbered by its place in the array, not by a count of the unnamed ones:
    // this is the first without a name, yet it stands at index 1.
    EXPECT_EQ(points[1]->GetGameObject()->Name(), "SpawnPoint_1");
    EXPECT_EQ(points[1]->Team, PlayerTeam::RedTeam);
    EXPECT_EQ(points[2]->Team, PlayerTeam::None);
    // The point has to refer to its own transform, so that the position and rotation from the file
    // apply to whoever starts there.
    EXPECT_EQ(points[0]->PointTransform.Get(), points[0]->GetGameObject()->GetTransform());
    ExpectNear(points[0]->PointTransform->EulerAngles(), {0, 45, 0});

    // Triggers: tag, trigger flag, size and layer (ignored by ray casts unless the file says otherwise).
    struct Trigger {
        const char* path;
        const char* tag;
        glm::vec3 size;
        int32_t layer;
    };
    // Names and tags partly come from the loader. A bomb site is named after its tag, the unnamed
    // water after its index, and the tags "Ladder" and "Sea" appear nowhere in the file. Site A
    // writes layer 0 explicitly and must keep it, so a given 0 is not the same as a missing layer,
    // which becomes 2.
    for (const Trigger& expected : {Trigger{"BombSites/BombSite_B", "B", {4, 2, 4}, 2},
                                    Trigger{"BombSites/BombSite_A", "A", {4, 2, 4}, 0},
                                    Trigger{"Ladders/Ladder_Wall", "Ladder", {1, 3, 0.5f}, 2},
                                    Trigger{"Water/Water_0", "Sea", {3, 0.4f, 3}, 2}}) {
        SCOPED_TRACE(expected.path);
        engine::GameObject* volume = Child(root, expected.path);
        ASSERT_NE(volume, nullptr);
        EXPECT_EQ(volume->Tag(), expected.tag);
        EXPECT_EQ(volume->Layer(), expected.layer);
        auto* collider = volume->GetComponent<physics::BoxCollider>();
        ASSERT_NE(collider, nullptr);
        EXPECT_TRUE(collider->IsTrigger());
        ExpectNear(collider->Size(), expected.size);
    }

    engine::GameObject* camera = Child(root, "_ReferencePoints/WelcomeCamera");
    ASSERT_NE(camera, nullptr);
    ExpectNear(camera->GetTransform()->Position(), {0, 12, -9});
    ExpectNear(camera->GetTransform()->EulerAngles(), {40, 0, 0});
    // A valid map must load without a single logged error, even if every object came out right.
    EXPECT_EQ(Logs().Count(engine::LogType::Error), 0) << Logs().Dump();
}

// One way to break the map per case: either an edit of the small map, or a whole text for what
// can't be expressed as an edit, such as a file that isn't valid JSON. When an edit is present it
// decides the text.
struct BrokenFile {
    const char* what;
    std::function<void(Json&)> change;  // applied to SmallMap()
    std::string text;                   // the file's text instead, when not empty
    std::string error;                  // after "Asset maps/Yard.json: "
};

// Each case has one fault and names the exact place expected in the message, as member names and
// indices counted from 0.
WORLD_TEST_F(MapFiles, ABrokenFileIsLoggedWithItsPathAndBuildsNothing) {
    // Some cases sit right on a limit. Four vertices allow indices 0 to 3, so 4 is the first
    // refused; one index added to six makes 7, no multiple of 3; layer 32 is one past the last.
    // The right border is set equal to the left at -10, so equality is refused too. 1e39 is a
    // valid JSON number but exceeds what a float can hold. For a duplicate, the later entry is
    // reported: turning site B at index 0 into an A puts the error on index 1.
    const std::vector<BrokenFile> cases = {
        {"missing field", [](Json& m) { m["geometry"][1].erase("position"); }, "",
         "/geometry/1/position: is required"},
        {"wrong type", [](Json& m) { m["scene"] = 12; }, "", "/scene: expected a text, found 12"},
        {"wrong type in a vector", [](Json& m) { m["spawnPoints"][1]["position"][2] = "8"; }, "",
         "/spawnPoints/1/position/2: expected a number, found \"8\""},
        {"short vector", [](Json& m) { m["geometry"][0]["size"] = {1, 2}; }, "",
         "/geometry/0/size: expected an array of 3 numbers, found an array"},
        {"unknown material", [](Json& m) { m["geometry"][2]["profile"]["material"] = "Marble"; }, "",
         "/geometry/2/profile/material: unknown material \"Marble\", expected one of Brick, Concrete, Dirt, "
         "Foliage, Glass, Metal, Plaster, Rock, Water, Wood, Snow, Sandstone"},
        {"missing profile", [](Json& m) { m["geometry"][0].erase("profile"); }, "",
         "/geometry/0/profile: is required"},
        {"unknown shape", [](Json& m) { m["geometry"][0]["shape"] = "sphere"; }, "",
         "/geometry/0/shape: expected one of \"box\", \"mesh\", found \"sphere\""},
        {"index out of range", [](Json& m) { m["geometry"][1]["indices"][4] = 4; }, "",
         "/geometry/1/indices/4: index 4 is out of range for 4 vertices"},
        {"negative index", [](Json& m) { m["geometry"][1]["indices"][0] = -1; }, "",
         "/geometry/1/indices/0: index -1 is out of range for 4 vertices"},
        {"indices not in threes", [](Json& m) { m["geometry"][1]["indices"].push_back(1); }, "",
         "/geometry/1/indices: expected a non-empty multiple of 3 indices, found 7"},
        {"triangle without area", [](Json& m) { m["geometry"][1]["indices"] = {0, 1, 1, 0, 2, 3}; }, "",
         "/geometry/1/indices/0: triangle 0 has no area"},
        {"flat box", [](Json& m) { m["geometry"][0]["size"][1] = 0; }, "",
         "/geometry/0/size/1: expected a number above 0"},
        {"negative trigger size", [](Json& m) { m["water"][0]["size"][0] = -3; }, "",
         "/water/0/size/0: expected a number above 0"},
        {"layer out of range", [](Json& m) { m["geometry"][0]["layer"] = 32; }, "",
         "/geometry/0/layer: expected a whole number from 0 to 31, found 32"},
        {"misspelt member", [](Json& m) { m["geometry"][2]["profile"]["fullPenetraton"] = true; }, "",
         "/geometry/2/profile/fullPenetraton: is not a known member"},
        {"box with vertices", [](Json& m) { m["geometry"][0]["vertices"] = Json::array(); }, "",
         "/geometry/0/vertices: is not a known member"},
        {"group kept for the map", [](Json& m) { m["geometry"][0]["group"] = "SpawnPoints"; }, "",
         "/geometry/0/group: \"SpawnPoints\" is kept for the map's own objects"},
        {"unknown team", [](Json& m) { m["spawnPoints"][1]["team"] = "Green"; }, "",
         "/spawnPoints/1/team: expected one of \"Blue\", \"Red\", \"None\", found \"Green\""},
        {"no red spawn point", [](Json& m) { m["spawnPoints"].erase(1); }, "",
         "/spawnPoints: no spawn point of team Red"},
        {"no bomb site B", [](Json& m) { m["bombSites"].erase(0); }, "", "/bombSites: no bomb site B"},
        {"two bomb sites A", [](Json& m) { m["bombSites"][0]["tag"] = "A"; }, "",
         "/bombSites/1/tag: a second bomb site A"},
        {"no welcome camera", [](Json& m) { m["referencePoints"].erase("welcomeCamera"); }, "",
         "/referencePoints/welcomeCamera: is required"},
        {"borders crossed", [](Json& m) { m["minimap"]["right"] = -10; }, "",
         "/minimap/right: expected a number above left"},
        {"number beyond a float", [](Json& m) { m["geometry"][0]["position"][1] = 1e39; }, "",
         "/geometry/0/position/1: expected a finite number, found 1e+39"},
        {"scene not named after its file", [](Json& m) { m["scene"] = "Harbor"; }, "",
         "/scene: expected \"Yard\", the name of the file, found \"Harbor\""},
        {"two pieces of one name in a group", [](Json& m) { m["geometry"][2]["name"] = "Floor"; }, "",
         "/geometry/2/name: a second piece \"Floor\" in group Ground"},
        {"two spawn points of one name", [](Json& m) { m["spawnPoints"][1]["name"] = "BlueStart"; }, "",
         "/spawnPoints/1/name: a second spawn point \"BlueStart\""},
        {"scene name with a path", [](Json& m) { m["scene"] = "../Yard"; }, "",
         "/scene: expected a name of letters, digits, '_' or '-', found \"../Yard\""},
        {"not an object", nullptr, "[1, 2]", "/: expected an object, found an array"},
        {"NaN", nullptr, "{\"scene\": \"Yard\",\n \"minimap\": {\"zoom\": NaN}}", "parse error at line 2, column"},
    };

    // Taken once for all cases, so an object left behind by one case would also fail those after
    // it.
    const size_t rootsBefore = World().Roots().size();
    for (const BrokenFile& broken : cases) {
        SCOPED_TRACE(broken.what);
        std::string text = broken.text;
        // A case given as text has a null function here, which tests as false, and its text is
        // written unchanged.
        if (broken.change) {
            Json map = SmallMap();
            broken.change(map);
            text = map.dump(2);
        }
        WriteMap("Yard.json", text);
        // Cleared for each case, so the count below sees only the errors of this load.
        Logs().Clear();

        const MapLoadResult map = MapLoader::Load("Yard.json");
        EXPECT_FALSE(map.Ok());
        EXPECT_EQ(map.root.Get(), nullptr);
        // Only the beginning is compared, which lets the parse error leave out the column and
        // whatever the JSON library adds after it.
        EXPECT_THAT(map.error, StartsWith("Asset maps/Yard.json: " + broken.error));
        // One fault gives exactly one log entry, and it must carry the same message as the result,
        // so neither the caller nor the log knows more than the other.
        EXPECT_EQ(Logs().Count(engine::LogType::Error), 1);
        EXPECT_TRUE(Logs().Contains(engine::LogType::Error, map.error));
        // The roots are counted a frame later, so a removal that takes effect only as the frame
        // ends is not mistaken for a leftover.
        StepFrames(1);
        EXPECT_EQ(World().Roots().size(), rootsBefore);
    }
}

WORLD_TEST_F(MapFiles, AMissingFileIsLoggedAndBuildsNothing) {
    const MapLoadResult map = MapLoader::Load("Nowhere.json");
    EXPECT_FALSE(map.Ok());
    EXPECT_THAT(map.error, HasSubstr("Asset maps/Nowhere.json: file not found"));
    EXPECT_TRUE(Logs().Contains(engine::LogType::Error, map.error));
    // Nothing was created before the load, so the world must still be entirely empty, not merely
    // unchanged.
    EXPECT_TRUE(World().Roots().empty());
}

}  // namespace

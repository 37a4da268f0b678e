/*
 * Turns a JSON map document into a checked MapData record, and that record into game objects under
 * one root. Read fetches the JSON and hands it to Parse, whose helpers each take one section
 * through an engine::AssetReader and fill the same record; Build then walks the finished record
 * without checking it again. A reader failure leaves by exception, so the code after a Fail call
 * counts on the tested condition being met. Nothing is created in the world until the whole
 * document has passed.
 */
#include "match/maps/MapLoader.h"

#include "combat/EnvironmentProfile.h"
#include "combat/ObjectProfile.h"
#include "core/Ruvelle_Library.h"
#include "match/SpawnPoint.h"
#include "platform/engine/AssetReader.h"
#include "platform/engine/Assets.h"
#include "platform/engine/Log.h"
#include "platform/engine/Transform.h"
#include "platform/engine/World.h"
#include "platform/physics/Collider.h"

#include <glm/geometric.hpp>
#include <nlohmann/json.hpp>

#include <cctype>
#include <cmath>
#include <limits>
#include <filesystem>
#include <optional>
#include <set>
#include <string_view>
#include <vector>
#include <utility>

namespace {

using Json = nlohmann::json;
using Ruvelle::Ruvelle_Library;

using Reader = engine::AssetReader;


// Highest layer a piece or a trigger may name. It is passed as the upper bound with 0 as the lower
// one, so 31 is accepted and 32 is refused.
constexpr int32_t kMaxLayer = 31;

// Joins the allowed values for an error message, each in quotes: box and mesh come out as "box",
// "mesh". The separator is added only once the text has content, so the list never opens with a
// comma.
std::string Choices(std::initializer_list<std::string_view> names) {
    std::string text;
    for (std::string_view name : names) {
        if (!text.empty()) text += ", ";
        text += '"';
        text += name;
        text += '"';
    }
    return text;
}

// Scene and object names reach logs, room properties and file names: keep them plain.
bool IsPlainName(const std::string& name) {
    // The loop below would let an empty name through, so it is refused here.
    if (name.empty()) return false;
    // std::isalnum is undefined for negative values, and where char is signed a byte above 127 is
    // negative; reading the bytes as unsigned char keeps the call defined.
    for (unsigned char c : name) {
        if (!std::isalnum(c) && c != '_' && c != '-') return false;
    }
    return true;
}

constexpr const char* kPlainNameProblem = "expected a name of letters, digits, '_' or '-'";

// Without a fallback the member has to be in the file. With one, a missing member takes the
// fallback, which then goes through the same plain-name check as a written name.
std::string Name(Reader& reader, std::string_view member, const std::optional<std::string>& fallback = std::nullopt) {
    std::string name = fallback ? reader.Text(member, *fallback) : reader.RequiredText(member);
    if (!IsPlainName(name)) reader.Fail(member, std::string(kPlainNameProblem) + ", found \"" + name + "\"");
    return name;
}

MaterialTypes ReadMaterial(Reader& profile) {
    const std::string name = profile.RequiredText("material");
    const std::optional<MaterialTypes> material = ParseMaterialTypes(name);
    if (!material) {
        std::string names;
        // The list of names is built only for the error message. It runs over the values from 0 to
        // Sandstone, so a material added after Sandstone would not be listed here.
        for (int32_t i = 0; i <= static_cast<int32_t>(MaterialTypes::Sandstone); ++i) {
            names += (names.empty() ? "" : ", ") + ToString(static_cast<MaterialTypes>(i));
        }
        profile.Fail("material", "unknown material \"" + name + "\", expected one of " + names);
    }
    return *material;
}

// Reads the vertices first, because each index is checked against their count. The result points
// to a const mesh, so the record and the collider built from it can refer to one mesh that neither
// changes.
std::shared_ptr<const physics::TriangleMesh> ReadMesh(Reader& piece) {
    auto mesh = std::make_shared<physics::TriangleMesh>();
    // The second argument makes the array required, which is why the result is dereferenced
    // without a null test.
    const Json& vertices = *piece.Array("vertices", true);
    if (vertices.size() < 3) piece.Fail("vertices", "expected at least 3 vertices, found " + std::to_string(vertices.size()));
    mesh->vertices.reserve(vertices.size());
    for (size_t i = 0; i < vertices.size(); ++i) {
        // The element's position is added to the path, so an error names the one bad vertex and
        // not just the array.
        mesh->vertices.push_back(piece.Vec3Of(vertices[i], piece.PathOf("vertices") + "/" + std::to_string(i)));
    }

    const Json& indices = *piece.Array("indices", true);
    // Three indices make a triangle: 6 indices give two triangles, while 7 or none are refused.
    if (indices.empty() || indices.size() % 3 != 0) {
        piece.Fail("indices", "expected a non-empty multiple of 3 indices, found " + std::to_string(indices.size()));
    }
    const uint64_t count = vertices.size();
    mesh->indices.reserve(indices.size());
    for (size_t i = 0; i < indices.size(); ++i) {
        const Json& index = indices[i];
        const std::string at = piece.PathOf("indices") + "/" + std::to_string(i);
        if (!index.is_number_integer()) piece.FailAt(at, "expected a whole number, found " + Reader::Describe(index));
        // The JSON library keeps parsed non-negative integers as unsigned and negative ones as
        // signed, so each kind is tested in its own type, and the sign is checked before the cast.
        // With 8 vertices, 7 passes while 8 and -1 fail.
        const bool inRange = index.is_number_unsigned()
                                 ? index.get<uint64_t>() < count
                                 : index.get<int64_t>() >= 0 && static_cast<uint64_t>(index.get<int64_t>()) < count;
        if (!inRange) {
            piece.FailAt(at, "index " + index.dump() + " is out of range for " + std::to_string(count) + " vertices");
        }
        mesh->indices.push_back(static_cast<uint32_t>(index.get<uint64_t>()));
    }
    // Runs after all indices are known to be in range, since it looks vertices up by them. The
    // length of the cross product is twice the area, so points in a line such as (0,0,0), (1,0,0),
    // (2,0,0) give 0 and fail, as does a triangle that repeats a vertex. The path names the
    // triangle's first index: t = 6 is triangle 2.
    for (size_t t = 0; t < mesh->indices.size(); t += 3) {
        const glm::vec3 a = mesh->vertices[mesh->indices[t]];
        const glm::vec3 b = mesh->vertices[mesh->indices[t + 1]];
        const glm::vec3 c = mesh->vertices[mesh->indices[t + 2]];
        if (glm::length(glm::cross(b - a, c - a)) <= 1e-6f) {
            piece.FailAt(piece.PathOf("indices") + "/" + std::to_string(t),
                         "triangle " + std::to_string(t / 3) + " has no area");
        }
    }
    return mesh;
}

MapGeometry ReadGeometry(Reader& piece) {
    MapGeometry geometry;
    geometry.name = Name(piece, "name");
    geometry.group = Name(piece, "group", MapLoader::kDefaultGroup);
    // Build finds groups by name, so a solid piece that used one of these names would end up among
    // the map's triggers, spawn points or reference points.
    for (const char* reserved : {MapLoader::kSpawnPointsGroup, MapLoader::kBombSitesGroup, MapLoader::kLaddersGroup,
                                 MapLoader::kWaterGroup, MapLoader::kReferencePoints}) {
        if (geometry.group == reserved) piece.Fail("group", "\"" + geometry.group + "\" is kept for the map's own objects");
    }
    const std::string shape = piece.RequiredText("shape");
    geometry.position = piece.Vec3("position");
    geometry.rotation = piece.Vec3("rotation", glm::vec3(0.0f));
    // Only the chosen shape's own members are read. A box that also carries "vertices" still has
    // them unread when Finish runs, and unread members are errors.
    if (shape == "box") {
        geometry.shape = MapShape::Box;
        geometry.size = piece.Size("size");
    } else if (shape == "mesh") {
        geometry.shape = MapShape::Mesh;
        geometry.mesh = ReadMesh(piece);
    } else {
        piece.Fail("shape", "expected one of " + Choices({"box", "mesh"}) + ", found \"" + shape + "\"");
    }
    geometry.layer = piece.Int("layer", Ruvelle_Library::Layers::Default, 0, kMaxLayer);
    geometry.tag = piece.Text("tag", "Untagged");
    // The default covers only a tag that is left out; one written as an empty text is refused.
    if (geometry.tag.empty()) piece.Fail("tag", "expected a tag, found an empty text");

    Reader profile = piece.Object("profile");
    geometry.surface.material = ReadMaterial(profile);
    geometry.surface.leaveDecal = profile.Bool("leaveDecal", true);
    geometry.surface.fullPenetration = profile.Bool("fullPenetration", false);
    // Finish has to follow the last read of its object, because a member not yet read would count
    // as unknown. The nested profile is finished before the piece that holds it.
    profile.Finish();
    piece.Finish();
    return geometry;
}

// Leaves the name unset and does not call Finish. Bomb sites take their name from the tag while
// ladders and water read one, so each caller completes the volume and then finishes the reader.
MapVolume ReadVolume(Reader& volume, std::string tag) {
    MapVolume result;
    result.tag = std::move(tag);
    result.position = volume.Vec3("position");
    result.rotation = volume.Vec3("rotation", glm::vec3(0.0f));
    result.size = volume.Size("size");
    result.layer = volume.Int("layer", Ruvelle_Library::Layers::IgnoreRaycast, 0, kMaxLayer);
    return result;
}

void ReadMinimap(Reader& top, MapData& map) {
    Reader minimap = top.Object("minimap");
    map.MiniMapZoomSize = minimap.Number("zoom", 1.0f);
    // Written as a negated comparison so that NaN, which compares false with everything, is
    // refused along with 0 and negative numbers.
    if (!(map.MiniMapZoomSize > 0.0f)) minimap.Fail("zoom", "expected a number above 0");
    map.LeftWorldBorder = minimap.Number("left");
    map.RightWorldBorder = minimap.Number("right");
    map.UpWorldBorder = minimap.Number("up");
    map.DownWorldBorder = minimap.Number("down");
    // Equal borders fail as well, so the map's width and height are both above 0 once this
    // function returns.
    if (!(map.RightWorldBorder > map.LeftWorldBorder)) minimap.Fail("right", "expected a number above left");
    if (!(map.UpWorldBorder > map.DownWorldBorder)) minimap.Fail("up", "expected a number above down");
    minimap.Finish();
}

void ReadGeometryList(Reader& top, MapData& map) {
    std::vector<Reader> pieces = top.Objects("geometry", true);
    if (pieces.empty()) top.Fail("geometry", "expected at least one piece");
    map.geometry.reserve(pieces.size());
    // Names are unique per group and not per map: "Wall" may appear in two groups, but a second
    // "Wall" in the same group fails.
    std::set<std::pair<std::string, std::string>> names;
    for (Reader& piece : pieces) {
        const MapGeometry& added = map.geometry.emplace_back(ReadGeometry(piece));
        if (!names.emplace(added.group, added.name).second) {
            piece.Fail("name", "a second piece \"" + added.name + "\" in group " + added.group);
        }
    }
}

// The spelling has to match exactly, so "blue" fails. "None" is a valid answer for a point that
// belongs to neither team, which is why it does not reach the error.
PlayerTeam ReadTeam(Reader& point) {
    const std::string team = point.RequiredText("team");
    if (team == "Blue") return PlayerTeam::BlueTeam;
    if (team == "Red") return PlayerTeam::RedTeam;
    if (team != "None") {
        point.Fail("team", "expected one of " + Choices({"Blue", "Red", "None"}) + ", found \"" + team + "\"");
    }
    return PlayerTeam::None;
}

void ReadSpawnPoints(Reader& top, MapData& map) {
    std::vector<Reader> points = top.Objects("spawnPoints", true);
    std::set<std::string> names;
    for (size_t i = 0; i < points.size(); ++i) {
        Reader& point = points[i];
        MapSpawnPoint spawn;
        // The default comes from the place in the list, so an unnamed third point becomes
        // SpawnPoint_2. If an earlier point was given that very name, the unnamed one fails as a
        // duplicate.
        spawn.name = Name(point, "name", "SpawnPoint_" + std::to_string(i));
        if (!names.insert(spawn.name).second) point.Fail("name", "a second spawn point \"" + spawn.name + "\"");
        spawn.team = ReadTeam(point);
        spawn.position = point.Vec3("position");
        spawn.rotation = point.Vec3("rotation", glm::vec3(0.0f));
        point.Finish();
        map.spawnPoints.push_back(std::move(spawn));
    }
    // Needs the complete list, so it runs after the loop. Points of team None count for neither
    // side.
    for (const auto& [team, name] : {std::pair{PlayerTeam::BlueTeam, "Blue"}, std::pair{PlayerTeam::RedTeam, "Red"}}) {
        if (map.CountSpawnPoints(team) == 0) top.Fail("spawnPoints", std::string("no spawn point of team ") + name);
    }
}

void ReadBombSites(Reader& top, MapData& map) {
    for (Reader& site : top.Objects("bombSites", true)) {
        const std::string tag = site.RequiredText("tag");
        if (tag != Ruvelle_Library::TAG_A && tag != Ruvelle_Library::TAG_B) {
            site.Fail("tag", "expected one of " + Choices({Ruvelle_Library::TAG_A, Ruvelle_Library::TAG_B}) +
                                 ", found \"" + tag + "\"");
        }
        // The sites already appended serve as the duplicate check, so a site joins the record only
        // after this test.
        if (map.FindBombSite(tag)) site.Fail("tag", "a second bomb site " + tag);
        MapVolume volume = ReadVolume(site, tag);
        // The name is derived from the tag, BombSite_A for example, so a "name" member in the file
        // is not read and counts as unknown.
        volume.name = "BombSite_" + tag;
        site.Finish();
        map.bombSites.push_back(std::move(volume));
    }
    // Together with the tag and duplicate checks above, this leaves exactly one site for each of
    // the two tags.
    for (const char* tag : {Ruvelle_Library::TAG_A, Ruvelle_Library::TAG_B}) {
        if (!map.FindBombSite(tag)) top.Fail("bombSites", std::string("no bomb site ") + tag);
    }
}

// Ladders and water: named trigger boxes with one tag each.
void ReadTriggers(Reader& top, std::string_view member, const char* tag, const std::string& defaultName,
                  std::vector<MapVolume>& out) {
    // Not marked as required, unlike spawn points and bomb sites: a map may have no ladders or no
    // water.
    std::vector<Reader> entries = top.Objects(member);
    // Starts empty on each call, so a ladder and a water volume may share a name; Build puts them
    // under different parents.
    std::set<std::string> names;
    for (size_t i = 0; i < entries.size(); ++i) {
        Reader& entry = entries[i];
        MapVolume volume = ReadVolume(entry, tag);
        volume.name = Name(entry, "name", defaultName + std::to_string(i));
        if (!names.insert(volume.name).second) entry.Fail("name", "a second \"" + volume.name + "\"");
        entry.Finish();
        out.push_back(std::move(volume));
    }
}

void ReadReferencePoints(Reader& top, MapData& map) {
    Reader references = top.Object("referencePoints");
    Reader camera = references.Object("welcomeCamera");
    map.welcomeCameraPosition = camera.Vec3("position");
    map.welcomeCameraRotation = camera.Vec3("rotation", glm::vec3(0.0f));
    camera.Finish();
    references.Finish();
}

}  // namespace

MapData MapLoader::Parse(const Json& document, const std::string& file) {
    Reader top(document, file, Reader::Notation::JsonPointer);
    MapData map;
    map.file = file;
    map.Scene = top.RequiredText("scene");
    if (!IsPlainName(map.Scene)) top.Fail("scene", std::string(kPlainNameProblem) + ", found \"" + map.Scene + "\"");
    // A scene is loaded by its name and its map by the file of that name; a copied file that kept
    // the old name would shadow the other map.
    const std::string stem = std::filesystem::path(file).stem().string();
    // For maps/Harbor.json the stem is "Harbor", and the comparison is exact, upper and lower case
    // included.
    if (map.Scene != stem) {
        top.Fail("scene", "expected \"" + stem + "\", the name of the file, found \"" + map.Scene + "\"");
    }
    ReadMinimap(top, map);
    ReadGeometryList(top, map);
    ReadSpawnPoints(top, map);
    ReadBombSites(top, map);
    ReadTriggers(top, "ladders", Ruvelle_Library::TAG_Ladder, "Ladder_", map.ladders);
    ReadTriggers(top, "water", Ruvelle_Library::TAG_Sea, "Water_", map.water);
    ReadReferencePoints(top, map);
    // Comes after every section has been read, so that only members no section asked for are left
    // to report.
    top.Finish();
    return map;
}

MapData MapLoader::Read(const std::string& fileName) {
    // "Harbor.json" becomes "maps/Harbor.json". The same path is used to load the document and to
    // name it in errors.
    const std::string file = std::string(kFolder) + fileName;
    return Parse(engine::Assets::Current()->ReadJson(file), file);
}

namespace {

// Position and rotation are relative to the parent. The groups get no placement of their own, so
// the file's coordinates are in effect relative to the map's root.
engine::GameObject* CreatePlaced(const std::string& name, engine::Transform* parent, const glm::vec3& position,
                                 const glm::vec3& rotation) {
    engine::GameObject* object = engine::GameObject::Create(name, parent);
    object->GetTransform()->SetLocalPosition(position);
    object->GetTransform()->SetLocalEulerAngles(rotation);
    return object;
}

void BuildVolume(const MapVolume& volume, engine::Transform* parent) {
    engine::GameObject* object = CreatePlaced(volume.name, parent, volume.position, volume.rotation);
    object->SetTag(volume.tag);
    object->SetLayer(volume.layer);
    auto* collider = object->AddComponent<physics::BoxCollider>();
    collider->SetSize(volume.size);
    // A trigger reports overlaps without blocking movement, which separates these boxes from the
    // solid pieces.
    collider->SetIsTrigger(true);
}

}  // namespace

// Expects a record that has passed Parse, since it repeats none of the checks. The root is created
// first and everything else hangs below it, which gives the error path a single object to remove.
engine::GameObject* MapLoader::Build(const MapData& data) {
    engine::World& world = engine::World::Require("world to build the map into");
    engine::GameObject* root = world.CreateGameObject(data.Scene);
    try {
        engine::Transform* rootTransform = root->GetTransform();
        // Finds the root's child of that name or creates it on first use, so pieces of one group
        // share a parent wherever they stand in the list.
        auto group = [rootTransform](const std::string& name) {
            if (engine::Transform* found = rootTransform->Find(name)) return found;
            return engine::GameObject::Create(name, rootTransform)->GetTransform();
        };

        for (const MapGeometry& piece : data.geometry) {
            engine::GameObject* object = CreatePlaced(piece.name, group(piece.group), piece.position, piece.rotation);
            object->SetTag(piece.tag);
            object->SetLayer(piece.layer);
            if (piece.shape == MapShape::Box) {
                object->AddComponent<physics::BoxCollider>()->SetSize(piece.size);
            } else {
                object->AddComponent<physics::MeshCollider>()->SetMesh(piece.mesh);
            }
            object->AddComponent<ObjectProfile>(EnvironmentProfile(
                piece.surface.material, piece.surface.leaveDecal, piece.surface.fullPenetration));
        }

        engine::Transform* spawnPoints = group(kSpawnPointsGroup);
        for (const MapSpawnPoint& point : data.spawnPoints) {
            engine::GameObject* object = CreatePlaced(point.name, spawnPoints, point.position, point.rotation);
            object->AddComponent<SpawnPoint>()->Team = point.team;
        }

        // The pairs hold pointers to the lists, so no volumes are copied. An empty list is skipped
        // before its group is asked for, which keeps an unused "Ladders" or "Water" object out of
        // the map.
        for (const auto& [name, volumes] : {std::pair{kBombSitesGroup, &data.bombSites},
                                            std::pair{kLaddersGroup, &data.ladders},
                                            std::pair{kWaterGroup, &data.water}}) {
            if (volumes->empty()) continue;
            engine::Transform* parent = group(name);
            for (const MapVolume& volume : *volumes) BuildVolume(volume, parent);
        }

        CreatePlaced(kWelcomeCamera, group(kReferencePoints), data.welcomeCameraPosition, data.welcomeCameraRotation);
    } catch (...) {
        // Removes the root with whatever was built below it, then passes the original exception on
        // to the caller.
        world.DestroyImmediate(root);
        throw;
    }
    return root;
}

MapLoadResult MapLoader::Load(const std::string& fileName) {
    MapLoadResult result;
    try {
        auto data = std::make_shared<MapData>(Read(fileName));
        result.root = Build(*data);
        // Set only after Build has returned. Ok() tests this pointer, so it cannot report success
        // for a map that failed halfway; on failure root and data stay empty and only the error is
        // filled.
        result.data = std::move(data);
    } catch (const std::exception& e) {
        result.error = e.what();
        engine::LogError(result.error);
    }
    return result;
}

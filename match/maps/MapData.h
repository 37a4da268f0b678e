#pragma once
// One map as authored in assets/maps/<name>.json, checked and ready to build (see MapLoader).
//
// Coordinates: +X east, +Y up, +Z north; rotations are Euler angles in degrees (z, then x, then y).
// The minimap's borders are world coordinates: left and right along X, down and up along Z.
#include "combat/MaterialTypes.h"
#include "core/GameEnums.h"
#include "platform/physics/Collider.h"

#include <glm/vec3.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

enum class MapShape : int32_t {
    Box = 0,
    Mesh = 1,
};

// The environment profile of a solid piece: what a shot meets there.
struct MapSurface {
    MaterialTypes material = MaterialTypes::Brick;
    bool leaveDecal = true;
    bool fullPenetration = false;  // shots pass through (foliage, wire fences)
};

// A solid piece of the map: a box (size along its local axes, centred on its position) or a
// triangle mesh in its local space.
struct MapGeometry {
    std::string name;
    std::string group;  // the child of the map's root it is built under
    MapShape shape = MapShape::Box;
    glm::vec3 position{0.0f};
    glm::vec3 rotation{0.0f};
    glm::vec3 size{1.0f};                                 // boxes
    std::shared_ptr<const physics::TriangleMesh> mesh;    // meshes
    int32_t layer = 0;
    std::string tag = "Untagged";
    MapSurface surface;
};

struct MapSpawnPoint {
    std::string name;
    PlayerTeam team = PlayerTeam::None;
    glm::vec3 position{0.0f};
    glm::vec3 rotation{0.0f};
};

// A trigger box: a bomb site, a ladder or a stretch of water.
struct MapVolume {
    std::string name;
    std::string tag;
    glm::vec3 position{0.0f};
    glm::vec3 rotation{0.0f};
    glm::vec3 size{1.0f};
    int32_t layer = 0;
};

struct MapData {
    std::string file;   // relative to the assets folder ("maps/Harbor.json")
    // The values a map's settings asset carries too, under the same names.
    std::string Scene;  // the scene name the match scene is loaded by; the file is named after it
    float MiniMapZoomSize = 1.0f;
    float LeftWorldBorder = 0.0f;
    float RightWorldBorder = 0.0f;
    float UpWorldBorder = 0.0f;
    float DownWorldBorder = 0.0f;

    std::vector<MapGeometry> geometry;
    std::vector<MapSpawnPoint> spawnPoints;
    std::vector<MapVolume> bombSites;  // one tagged "A", one tagged "B"
    std::vector<MapVolume> ladders;    // tagged "Ladder"
    std::vector<MapVolume> water;      // tagged "Sea"
    glm::vec3 welcomeCameraPosition{0.0f};
    glm::vec3 welcomeCameraRotation{0.0f};

    int32_t CountSpawnPoints(PlayerTeam team) const;
    const MapVolume* FindBombSite(const std::string& tag) const;
};

#pragma once
// Reads a map from assets/maps/, checks all of it, and builds it into the current world.
//
// The file is one JSON object:
//   "scene"          text: the scene name the map is loaded by (letters, digits, '_' and '-');
//                    the file bears the same name ("Harbor" in Harbor.json)
//   "minimap"        {"zoom" > 0 (1 when left out), "left", "right", "up", "down"}: the world
//                    coordinates of the minimap's edges, left < right along X, down < up along Z
//   "geometry"       solid pieces: {"name", "group" (default "Geometry"), "shape": "box" | "mesh",
//                    "position", "rotation" (degrees, default 0), "layer" 0..31 (default 0),
//                    "tag" (default "Untagged"), "profile": {"material": a MaterialTypes name,
//                    "leaveDecal" (default true), "fullPenetration" (default false)}};
//                    a box has "size" (every side above 0), a mesh "vertices" ([x, y, z] each)
//                    and "indices" (three per triangle, each naming a vertex)
//   "spawnPoints"    {"name" (default SpawnPoint_<index>), "team": "Blue" | "Red" | "None",
//                    "position", "rotation"}; at least one Blue and one Red
//   "bombSites"      trigger boxes {"tag": "A" | "B", "position", "rotation", "size"}; one of each
//   "ladders"        trigger boxes {"name", "position", "rotation", "size"}, tagged "Ladder"
//   "water"          trigger boxes like ladders, tagged "Sea"
//   "referencePoints" {"welcomeCamera": {"position", "rotation"}}
// Triggers take "layer" too (default 2, ignored by ray casts). Names are plain (letters, digits,
// '_' and '-') and unique within their group. A member the format does not know
// is an error, so a misspelt one never falls back to a default unnoticed.
//
// Built objects: a root named after the scene with one child per geometry group, "SpawnPoints"
// (a SpawnPoint each), "BombSites", "Ladders", "Water" (box triggers) and "_ReferencePoints" with
// its child "WelcomeCamera". Every solid piece carries its collider and an Environment profile.
#include "match/maps/MapData.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <string>

// What Load gives back: the root and the record, or the error that was logged instead.
struct MapLoadResult {
    engine::Ref<engine::GameObject> root;
    std::shared_ptr<const MapData> data;
    std::string error;

    bool Ok() const { return data != nullptr; }
};

class MapLoader {
public:
    static constexpr const char* kFolder = "maps/";
    static constexpr const char* kDefaultGroup = "Geometry";
    static constexpr const char* kSpawnPointsGroup = "SpawnPoints";
    static constexpr const char* kBombSitesGroup = "BombSites";
    static constexpr const char* kLaddersGroup = "Ladders";
    static constexpr const char* kWaterGroup = "Water";
    static constexpr const char* kReferencePoints = "_ReferencePoints";
    static constexpr const char* kWelcomeCamera = "WelcomeCamera";

    // The checked record of a document; every problem is an engine::AssetError whose message
    // names the file and the JSON path: "Asset maps/Harbor.json: /geometry/12/size/1: expected a
    // number above 0".
    static MapData Parse(const nlohmann::json& document, const std::string& file);
    // Parse of assets/maps/<fileName> ("Harbor.json") through the current world's assets.
    static MapData Read(const std::string& fileName);
    // Builds a checked record into the current world and returns its root.
    static engine::GameObject* Build(const MapData& data);
    // Read, then Build. A file that fails any check is logged as an error and builds nothing.
    static MapLoadResult Load(const std::string& fileName);
};

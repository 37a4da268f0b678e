#pragma once
// The match's minimap: the current map's image, turned and moved so that the local player sits at
// its centre facing up, with one marker per player. Teammates are on it while alive; an enemy is
// shown while somebody of the local player's team reports him as seen, and every second this
// client reports the enemies whose seen state changed.
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "core/SingletonComponent.h"
#include "hud/MinimapPlayer.h"
#include "platform/engine/Routine.h"

class EventGameStateChange;
class EventPlayerJoinTeam;
class EventPlayerKilled;
class EventPlayerSpawn;
class MapSettings;
class MinimapSettings;
namespace ui {
class Image;
class RectTransform;
}  // namespace ui

class MinimapManager : public SingletonComponent<MinimapManager> {
public:
    // Root of the visible minimap, shown or hidden as a whole.
    engine::Ref<engine::GameObject> _miniMapParent;
    // Scaled by the map's zoom.
    engine::Ref<engine::Transform> _miniMapSizeParent;
    // The map of this match; set by the scene loader before ChangeMinimapSprite.
    std::shared_ptr<MapSettings> CurrentMapSettings;
    // The map content in which remote markers live; its size is the map area.
    engine::Ref<ui::RectTransform> ContentRectTransform;
    std::shared_ptr<const ::MinimapSettings> MinimapSettings;
    // Shows the map sprite; moved so that the local player is centred.
    engine::Ref<ui::Image> MapImageContainer;

    void ChangeActivation(bool activation);
    bool IsShown() const;
    // The map image becomes the current map's sprite; the content takes the sprite's inner area at
    // the image's scale, and the zoom holder the map's zoom.
    void ChangeMinimapSprite();
    MinimapPlayer* CreateMinimapPlayer(const std::string& name, MinimapObjectType type, engine::Transform* transform,
                                       int32_t playerID);
    // A report that sightPlayerID sees (or no longer sees) the player; nothing without his marker.
    void ChangePlayerSight(int32_t recieverPlayerID, bool activation, int32_t sightPlayerID);
    void RemoveMinimapPlayer(int32_t playerID) { _remotePlayers.erase(playerID); }
    void ChangeAllPlayerActivities();

    // The player's remote marker; none when he has none.
    MinimapPlayer* RemotePlayer(int32_t playerID) const;
    size_t RemotePlayerCount() const { return _remotePlayers.size(); }
    // One sighting pass: the local player's enemies whose seen state changed are reported.
    void ReportSightings();

protected:
    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;

private:
    engine::Routine ChangeSightRoutine();
    void OnPlayerJoinTeam(EventPlayerJoinTeam& message);
    void OnPlayerKilled(EventPlayerKilled& message);
    void OnPlayerSpawn(EventPlayerSpawn& message);
    void OnGameStateChange(EventGameStateChange& message);

    std::map<int32_t, engine::Ref<MinimapPlayer>> _remotePlayers;
    engine::RoutineHandle m_sightingRoutine;
};

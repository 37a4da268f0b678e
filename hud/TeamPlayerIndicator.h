#pragma once
// The bomb mode's team strips on the match screen: one icon per player slot of the room, Blue's
// slots first, then Red's. A slot shows a living player in the team's colour, a dead one in the
// dead colour, or nothing. The strips count players by state and never know whose icon is whose;
// within a team's range the states stay in the order Alive, Dead, Disabled. In every other mode
// the component removes itself at its start.
#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec4.hpp>

#include "core/GameEnums.h"
#include "match/PlayerStatManager.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Script.h"

class EventNewPlayerDataUpdate;
class EventPlayerDisconnect;
class EventPlayerJoinTeam;
class EventPlayerKilled;
class EventPlayerSpawn;

namespace engine {
class Transform;
}
namespace ui {
class Image;
}

enum class PlayerState : int32_t { Disabled = 0, Alive = 1, Dead = 2 };

// One icon of a strip.
class TeamPlayerIndicatorImage {
public:
    TeamPlayerIndicatorImage(engine::Ref<ui::Image> image, ::PlayerTeam team, ::PlayerState state);

    // Disabled hides the icon's object, Alive and Dead show it; the image takes the colour.
    void SetState(::PlayerState state, const glm::vec4& colour);

    engine::Ref<ui::Image> Image;
    ::PlayerState PlayerState = ::PlayerState::Disabled;
    ::PlayerTeam PlayerTeam = ::PlayerTeam::None;
};

class TeamPlayerIndicator : public engine::Script {
public:
    using PlayerStateData = PlayerStatManager::PlayerStateData;

    glm::vec4 CounterTerroristColor{0.2f, 0.5f, 1.0f, 1.0f};
    glm::vec4 TerroristColor{1.0f, 0.3f, 0.2f, 1.0f};
    glm::vec4 DeadColor{0.4f, 0.4f, 0.4f, 1.0f};
    engine::Ref<engine::Transform> TeamAPanel;
    engine::Ref<engine::Transform> TeamBPanel;
    // The prefab of one icon: an object with an image.
    std::string ImageTemplate;

    // Shows or hides both strips.
    void SetUI(bool state);
    const glm::vec4& GetTeamColor(PlayerTeam team) const;
    // Rebuilds both strips from (team, state) pairs.
    void UpdateStates(const std::vector<PlayerStateData>& states);

    const std::vector<TeamPlayerIndicatorImage>& TeamImages() const { return _teamImages; }
    int32_t MaxPlayers() const { return _maxPlayers; }
    int32_t MaxTeamPlayers() const { return _maxTeamPlayers; }
    bool StripsShown() const;

protected:
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;

private:
    struct Range {
        int32_t first = 0;
        int32_t end = 0;  // one past the last slot
    };
    // Blue's slots, or the Red slots for every other team.
    Range RangeOf(PlayerTeam team) const;
    void Kill(PlayerTeam team);
    // A player of the team leaves its slots: a living one first dies, then one dead slot empties.
    void Leave(PlayerTeam team, bool wasDead);
    engine::Routine SpawnAtEndOfFrame(PlayerTeam team);

    void OnNewPlayerDataUpdate(EventNewPlayerDataUpdate& message);
    void OnPlayerJoinTeam(EventPlayerJoinTeam& message);
    void OnPlayerKilled(EventPlayerKilled& message);
    void OnPlayerSpawn(EventPlayerSpawn& message);
    void OnPlayerDisconnect(EventPlayerDisconnect& message);

    std::vector<TeamPlayerIndicatorImage> _teamImages;
    int32_t _maxPlayers = 0;
    int32_t _maxTeamPlayers = 0;
    bool m_registered = false;
};

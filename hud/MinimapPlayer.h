#pragma once
// One player's marker. The local marker stays at the minimap's centre and carries the map along
// (the map slides and turns under it); a remote marker follows its avatar on the map, tinted by
// team, and is shown while a teammate reports its player as seen.
#include <cstdint>
#include <memory>
#include <vector>

#include "hud/MinimapObject.h"
#include "platform/engine/Routine.h"

class EventPlayerDisconnect;
class EventPlayerJoinTeam;
class EventPlayerKilled;
class MinimapSettings;
namespace media {
class Animation;
}

class MinimapPlayer : public MinimapObject {
public:
    using MinimapObject::UpdatePosition;

    int32_t PlayerID = 0;
    // The players who report this one as seen, each once.
    std::vector<int32_t> SightList;

    // Remote marker: stores the four values and listens for the players who report it.
    void Init(engine::Transform* transform, ui::RectTransform* rectTransform, ui::Image* image, int32_t playerID) override;
    // Local marker: as above; the map image's rectangle slides under it, its parent turns, and the
    // marker itself sits at (0, 0) in the parent of the turning rectangle.
    void Init(engine::Transform* transform, ui::RectTransform* rectTransform, ui::Image* image, int32_t playerID,
              ui::RectTransform* parentRectTransform);
    // Remote sprite and team tint, and the team's rule of visibility (at once, no fade).
    void VisualizeWithSettings(std::shared_ptr<const MinimapSettings> settings);
    void SetAnimation(media::Animation* animation);
    // Dead: the killed sprite for the fade-out. Alive again: the team's look, and the local player
    // as a reporter of a teammate (for an enemy, his own report is withdrawn).
    void UpdateSprite(bool isDead);
    // A report from sightPlayerID that this player is (or is no longer) seen.
    void ChangeSight(bool activation, int32_t sightPlayerID);
    // Local marker, each frame: the map moves so that the followed transform sits at the centre.
    void UpdateParentPosition();
    void UpdateParentPosition(float x, float z);
    // Remote marker, each frame: only a shown marker moves.
    void UpdatePosition() override;
    void SetVisibility(bool activation) override;
    void OnDestroy() override;

    MinimapObjectType Type() const { return m_type; }
    int32_t PlayerId() const { return PlayerID; }
    bool IsVisible() const;
    // The marker shows the dead state.
    bool IsSpriteDirty() const { return _isSpriteDirty; }
    bool IsFading() const { return _fadeVisibility.Running(); }
    media::Animation* Animation() const;

    // Shows (after the frame) or hides (after the fade-out's second) the marker.
    static engine::Routine FadeAndChangeVisibility(engine::Ref<MinimapPlayer> marker, bool activation);

private:
    void StartFade(bool activation);
    void Listen();
    void ApplyTeamLook();
    bool IsTeammateShown() const;
    void OnPlayerJoinTeam(EventPlayerJoinTeam& message);
    void OnPlayerDisconnect(EventPlayerDisconnect& message);
    void OnPlayerKilled(EventPlayerKilled& message);

    MinimapObjectType m_type = MinimapObjectType::RemotePlayer;
    engine::Ref<ui::RectTransform> _parentPositionRectTransform;
    engine::Ref<engine::Transform> _parentRotationRectTransform;
    engine::Ref<media::Animation> _animation;
    std::shared_ptr<const MinimapSettings> _minimapSettings;
    engine::RoutineHandle _fadeVisibility;
    bool _isSpriteDirty = false;
    bool m_fadeShows = false;  // the running fade shows the marker
    bool m_listening = false;
    bool m_destroyed = false;
};

#pragma once
// The searching-for-battle window: one seat per place of the room, the seconds spent searching, a
// cancel button offered only after a while, and once the map is about to open a countdown with the
// map's and the mode's names and a preview. Matchmaking writes its debug texts.
#include "menu/NetworkLobbyPlayerItem.h"
#include "menu/WindowBase.h"
#include "platform/engine/Object.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {
class GameObject;
class Transform;
}  // namespace engine
namespace media {
class Animator;
}
namespace ui {
class Button;
}

namespace UIWindowHandler::Torvex2::MainMenu {

class NetworkLobbyWindow : public WindowBase {
public:
    static constexpr int32_t kMaxPreviewTries = 16;

    // Editor data.
    std::string _seatTemplate;  // prefab with a NetworkLobbyPlayerItem
    engine::Ref<engine::Transform> _seatParent;
    engine::Ref<ui::Text> _matchMakingTimeText;
    engine::Ref<ui::Button> _cancelButton;
    engine::Ref<engine::GameObject> _matchStartingPanel;
    engine::Ref<ui::Text> _countdownText;
    engine::Ref<ui::Image> _countdownImage;
    engine::Ref<media::Animator> _previewSliderAnimator;
    engine::Ref<engine::GameObject> _mapNameGroup;
    engine::Ref<ui::Text> _mapNameText;
    engine::Ref<engine::Transform> _mapPreviewParent;
    engine::Ref<ui::Text> _gameModeText;
    engine::Ref<ui::Text> _headerText;
    engine::Ref<engine::GameObject> _debugPanel;
    engine::Ref<ui::Text> SqlQuery;
    engine::Ref<ui::Text> State;
    engine::Ref<ui::Text> RoomProps;
    engine::Ref<ui::Text> TimePassed;
    engine::Ref<ui::Text> MyElo;
    engine::Ref<ui::Text> EloRange;

    int32_t SliderFirstImagePosition = 1000;
    int32_t SliderLastPosition = -1000;
    int32_t SliderDistance = 400;

    void Init(int32_t maxPlayers);
    void ChangePlayerItemState(int32_t playerId, LobbyPlayerItemState state);
    void StartMatchCounter(int32_t seconds);
    void _StopMatchMaking();

    void SetDebugQuery(const std::string& text);
    void SetDebugState(const std::string& text, bool append);
    void SetDebugRoomProps(const std::string& text);
    void SetDebugEloRange(const std::string& text);

    const std::vector<engine::Ref<NetworkLobbyPlayerItem>>& Seats() const { return m_seats; }
    bool CancelDisabled() const { return m_cancelDisabled; }
    float TimeLeft() const { return m_timeLeft; }

protected:
    void Awake() override;
    void Update() override;

private:
    void SetHeader(const char* term);
    void SnapPreview();

    float m_startTime = 0.0f;
    float m_lastShownSeconds = 0.0f;
    std::vector<engine::Ref<NetworkLobbyPlayerItem>> m_seats;
    bool m_cancelDisabled = false;
    float m_timeLeft = 0.0f;
    float m_countdownTotal = 0.0f;
};

}  // namespace UIWindowHandler::Torvex2::MainMenu

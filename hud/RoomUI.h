#pragma once
// The match screen; for now the control visibility, the aim button and the texts and panels the
// match and room controllers drive (round time, respawn and shield countdowns, health, panels).
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include <glm/vec4.hpp>

#include "platform/engine/Object.h"
#include "platform/engine/Script.h"

class HitDetector;

class RoomUI : public engine::Script {
public:
    static constexpr int32_t kFireButton = 0;
    static constexpr int32_t kJumpButton = 1;
    static constexpr int32_t kCrouchButton = 2;
    static constexpr int32_t kAimButton = 3;
    static constexpr int32_t kSwitchWeaponButton = 4;
    static constexpr int32_t kPlantButton = 7;
    static constexpr int32_t kDefuseButton = 8;
    static constexpr int32_t kCameraButton = 9;
    static constexpr int32_t kBuyMenuButton = 10;
    static constexpr int32_t kMoveStick = 11;
    static constexpr int32_t kLookPad = 12;
    static constexpr int32_t kMinimap = 13;

    static constexpr glm::vec4 kWhite{1.0f, 1.0f, 1.0f, 1.0f};
    static constexpr glm::vec4 kRed{1.0f, 0.0f, 0.0f, 1.0f};

    // Shows or hides one control by number; ignored in the tutorial mode unless tutorialOverride.
    // Showing the buy button ends the room controller's pending hide of it.
    void ActivateButtons(int32_t buttonNo, bool activate, bool tutorialOverride);
    // Toggles the local aiming flag, announces it and clears the scope-auto-closed flag.
    void Aim();

    // Whether the control is shown; none when it was never set.
    std::optional<bool> IsButtonActive(int32_t buttonNo) const;

    // The round timer's text and colour.
    void UpdateText_RoundTime(const std::string& text, const glm::vec4& color);
    // Above 0: the round timer makes way for the respawn countdown; otherwise the countdown is
    // emptied and hidden and the round timer shown again.
    void UpdateText_RespawnTime(int32_t time);
    void UpdateText_HP(const std::string& text, const glm::vec4& color);
    // Points the damage-direction marker at a shooter the session knows; nothing for anyone else.
    void ActiveHitDetector(int32_t shooterId, bool selfDamage);
    // An empty text hides the shield area.
    void UpdateText_ShieldTimer(const std::string& text);
    void ChangeRoundStartWarningActivation(bool active) { m_roundStartWarning = active; }
    void ChangeBuyPanelActivation(bool active) { m_buyPanel = active; }
    void ChangeTeamSelectionPanelActivation(bool active) { m_teamSelectionPanel = active; }
    // The two team scores of the round score panel (Blue, Red).
    void UpdateRoundScorePanel(int32_t blueScore, int32_t redScore) { m_roundScores = {blueScore, redScore}; }
    std::pair<int32_t, int32_t> RoundScores() const { return m_roundScores; }
    // Shows the round result of the team number, or hides it.
    void UpdateImage_WinScreen(int32_t gameStatus, bool show);
    // Marks the onboarding bot matches as skipped when the player leaves one early.
    void TutorialSkipForAI();
    // Leaves the match room.
    void LeaveRoom();

    const std::string& RoundTimeText() const { return m_roundTimeText; }
    const glm::vec4& RoundTimeColor() const { return m_roundTimeColor; }
    bool RoundTimeShown() const { return m_roundTimeShown; }
    const std::string& RespawnTimeText() const { return m_respawnTimeText; }
    bool RespawnTimeShown() const { return m_respawnTimeShown; }
    const std::string& HPText() const { return m_hpText; }
    const glm::vec4& HPColor() const { return m_hpColor; }
    const std::string& ShieldTimerText() const { return m_shieldTimerText; }
    bool ShieldAreaShown() const { return m_shieldAreaShown; }
    bool RoundStartWarningShown() const { return m_roundStartWarning; }
    bool BuyPanelShown() const { return m_buyPanel; }
    bool TeamSelectionPanelShown() const { return m_teamSelectionPanel; }
    // The round result shown, none while hidden.
    std::optional<int32_t> WinScreen() const { return m_winScreen; }
    int32_t LeaveRoomCount() const { return m_leaveRoomCount; }

    // The damage-direction marker; none in a screen without one.
    engine::Ref<::HitDetector> HitDetector;

    // The controls are disabled (while dead, before a spawn).
    bool ControlsDisabled = true;
    bool HealthPanelShown = false;
    bool CashPanelShown = false;

private:
    std::map<int32_t, bool> m_buttons;
    std::string m_roundTimeText;
    glm::vec4 m_roundTimeColor = kWhite;
    bool m_roundTimeShown = true;
    std::string m_respawnTimeText;
    bool m_respawnTimeShown = false;
    std::string m_hpText;
    glm::vec4 m_hpColor = kWhite;
    std::string m_shieldTimerText;
    bool m_shieldAreaShown = false;
    bool m_roundStartWarning = false;
    bool m_buyPanel = false;
    bool m_teamSelectionPanel = false;
    std::optional<int32_t> m_winScreen;
    std::pair<int32_t, int32_t> m_roundScores{0, 0};
    int32_t m_leaveRoomCount = 0;
};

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
#include "platform/engine/Routine.h"
#include "platform/engine/Script.h"

class AmmoData;
class HitDetector;

class DroppedWeapon;
class PickupPanel;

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
    // Numbers 5 and 6 and those outside 0..13 change nothing. Any call for the buy button, showing
    // or hiding, first ends the room controller's pending hide of it.
    void ActivateButtons(int32_t buttonNo, bool activate, bool tutorialOverride);
    // true shows jump, crouch, switch weapon, move stick and look pad; false hides fire, jump,
    // crouch, switch weapon and move stick. Showing leaves fire alone; hiding leaves the look pad.
    void ModifyControllers(bool activation);
    // Hides every control the dead or absent player can't use (not the camera, buy or minimap
    // buttons), whatever the mode.
    void DisableControllers();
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
    // "clip / spare"; empty for unlimited ammunition.
    void UpdateAmmoText(const AmmoData& ammo);
    const std::string& AmmoText() const { return m_ammoText; }
    // Counts down from time - 1 to 0, a second each, then hides; ignored while one is shown.
    void StartWarmupToRoundStart(int32_t time);
    // Stops and hides a countdown that was ever started.
    void StopWarmUpToRoundStartCounter();
    bool WarmupToRoundStartShown() const { return m_warmupToRoundEnd; }
    const std::string& WarmupToRoundStartText() const { return m_warmupToRoundEndTime; }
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
    // 0 hides every result banner, closes the scoreboard and shows the round-score strip. Any other
    // status shows its banner 3 s later (1 Blue, 2 Red, 3 a draw; one pending banner at a time) and,
    // outside the training room, hides the free banner after 0 s (status 3 or 4) or 3 s, and then,
    // unless isDefuse, the banner background too, opening the scoreboard.
    void UpdateImage_WinScreen(int32_t gameStatus, bool isDefuse);
    // The free-for-all winner's banner; an empty name reads as no winner.
    void DeclareFFAWinner(const std::string& winnerName);
    // The pick-up panel of the screen's view, for the dropped weapon the local player stands at.
    void SetPickupPanel(DroppedWeapon* droppedWeapon);
    void DisablePickupPanel(int64_t weaponUniqueId);
    engine::Ref<PickupPanel> pickupPanel;
    bool WinImageShown() const { return m_winImage; }
    bool BlueBannerShown() const { return m_blueBanner; }
    bool RedBannerShown() const { return m_redBanner; }
    bool FreeBannerShown() const { return m_freeBanner; }
    const std::string& FreeBannerText() const { return m_freeBannerText; }
    bool RoundScoresShown() const { return m_roundScoresPanel; }
    // The end-of-round scoreboard as this screen last asked for it.
    bool ScoreboardOpen() const { return m_scoreboardOpen; }
    // Pause menu actions. Opening or closing the menu sets pauseMenuIsOpen; closing it also closes
    // the leave confirmation inside it.
    void Click_PauseButton();
    void Click_PauseMenu_ExitButton();
    // Join Blue (1) or Red (2), close the pause menu and the team selection panel.
    void Click_PauseMenu_CounterButton();
    void Click_PauseMenu_TeroristButton();
    // Free-for-all players join team 1; spectators team 0. Both close the pause menu.
    void Click_PauseMenu_FFAJoinGameButton();
    void Click_PauseMenu_SpectatorButton();
    // Asks for the leave confirmation.
    void Click_PauseMenu_LeaveRoomButton();
    bool pauseMenuIsOpen = false;
    bool LeaveConfirmationShown() const { return m_leaveRoomAttention; }
    bool PauseMenuExitButtonShown() const { return m_pauseMenuExitButton; }

    // Marks the onboarding bot matches as skipped when the player leaves one early.
    void TutorialSkipForAI();
    // Closes the pause menu and leaves the match room; outside a room, back to the main menu.
    void LeaveRoom();
    // The confirmed leave: outside a bot match the player is settled as a quitter (the cached Elo
    // and the early-exit disconnect reason) before leaving.
    void LeaveRoomButtonClick();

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
    bool m_winImage = false;
    bool m_blueBanner = false;
    bool m_redBanner = false;
    bool m_freeBanner = false;
    std::string m_freeBannerText;
    bool m_roundScoresPanel = true;
    bool m_scoreboardOpen = false;
    bool m_showGameStatusPending = false;
    std::string m_ammoText;
    bool m_warmupToRoundEnd = false;
    std::string m_warmupToRoundEndTime;
    std::optional<engine::RoutineHandle> _warmUpToRoundStart;
    std::pair<int32_t, int32_t> m_roundScores{0, 0};
    int32_t m_leaveRoomCount = 0;
    bool m_leaveRoomAttention = false;
    bool m_pauseMenuExitButton = false;

    void ChangePauseMenu(bool open);
    engine::Routine ShowGameStatusAfterSec(int32_t gameStatus);
    engine::Routine WarmUpToRoundStart(int32_t time);
    engine::Routine ShowScoreboardAfterSec(float seconds, bool isDefuse);
    void JoinTeamFromPauseMenu(int32_t team, bool closeTeamSelection);
};

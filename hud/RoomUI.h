#pragma once
// The match screen: the touch controls read into the shared input each frame, the fire path into
// the local shooter, the numbered control buttons, aiming and the scope, the move stick's
// placement; the texts, timers, result banners, pause menu and leaving. It decides no match rule:
// the controllers call it, and it follows the bus. Its widgets are made with the match scene.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Script.h"
#include "platform/ui/Tween.h"

class AmmoData;
class DroppedWeapon;
class EventAimChange;
class EventCurrencyChange;
class EventPlayerJoinTeam;
class EventPlayerKilled;
class EventPlayerShoot;
class EventPlayerSpawn;
class EventStartWeaponSwitch;
class EventWeaponAmmoChange;
class HitDetector;
class PickupPanel;
class PlayerNetwork;
class RoomController;
class RoundScorePanel;
class TeamPlayerIndicator;

namespace engine {
class GameObject;
}
namespace media {
class Animator;
}
namespace ui {
class FloatingJoystick;
class Image;
class LookArea;
class RectTransform;
class Text;
}  // namespace ui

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

    // The look is as fast on every screen as on this one.
    static constexpr float kReferenceWidth = 1920.0f;
    static constexpr float kReferenceHeight = 1080.0f;
    // An automatic scope close waits this long after the last shot.
    static constexpr float kScopeLatency = 0.5f;
    static constexpr float kCashFadeSeconds = 5.0f;

    static constexpr glm::vec4 kWhite{1.0f, 1.0f, 1.0f, 1.0f};
    static constexpr glm::vec4 kRed{1.0f, 0.0f, 0.0f, 1.0f};
    static constexpr glm::vec4 kGreen{0.0f, 1.0f, 0.0f, 1.0f};

    // ---- widgets, set with the scene before the component wakes

    engine::Ref<engine::GameObject> fireButton;
    // Never shown unless fireButton is shown and the option allows it.
    engine::Ref<engine::GameObject> fireButton2;
    engine::Ref<engine::GameObject> jumpButton;
    engine::Ref<engine::GameObject> crouchButton;
    engine::Ref<engine::GameObject> aimButton;
    // Its second and third children are the previous and next arrows.
    engine::Ref<engine::GameObject> switchWeaponButton;
    engine::Ref<engine::GameObject> cameraButton;
    engine::Ref<engine::GameObject> buyMenuButton;
    engine::Ref<ui::FloatingJoystick> moveJoystick;
    // The region inside which the stick floats while the dynamic pad is on.
    engine::Ref<ui::RectTransform> moveJoystickRegion;
    engine::Ref<ui::LookArea> lookPad;
    engine::Ref<engine::GameObject> sniperScope;
    engine::Ref<media::Animator> _scopeAnimator;
    engine::Ref<ui::Image> weaponImage;
    engine::Ref<engine::GameObject> pauseButton;
    engine::Ref<engine::GameObject> chatButton;
    engine::Ref<engine::GameObject> weaponSwipe;

    engine::Ref<ui::Text> ammoText;
    engine::Ref<ui::Text> HPText;
    engine::Ref<ui::Text> cashText;
    engine::Ref<ui::Text> addMoreCashText;
    engine::Ref<engine::GameObject> HealthAndCashParent;
    engine::Ref<engine::GameObject> healthPanel;
    engine::Ref<engine::GameObject> cashPanel;
    engine::Ref<ui::Image> _healthIcon;
    glm::vec4 counterColor{0.2f, 0.5f, 1.0f, 1.0f};
    glm::vec4 teroristColor{1.0f, 0.3f, 0.2f, 1.0f};
    engine::Ref<ui::Text> roundTimeText;
    engine::Ref<ui::Text> respawnTimeText;
    engine::Ref<engine::GameObject> shieldArea;
    engine::Ref<ui::Text> shieldText;
    engine::Ref<engine::GameObject> _freezeTimePanel;
    engine::Ref<ui::Text> _freezeTimeText;
    engine::Ref<engine::GameObject> _warmUpPanel;
    engine::Ref<engine::GameObject> _warmupToRoundEnd;
    engine::Ref<ui::Text> _warmupToRoundEndTime;
    engine::Ref<engine::GameObject> _roundStartWarning;
    engine::Ref<engine::GameObject> buyPanel;
    engine::Ref<engine::GameObject> roundScoresPanel;
    engine::Ref<::RoundScorePanel> _roundScorePanel;
    engine::Ref<engine::GameObject> roundBlueTeamHighligt;
    engine::Ref<engine::GameObject> roundRedTeamHighlight;
    engine::Ref<ui::Text> roundCounterScoreText;
    engine::Ref<ui::Text> roundTerorScoreText;
    engine::Ref<::TeamPlayerIndicator> TeamPlayerIndicator;
    engine::Ref<engine::GameObject> winImage;
    engine::Ref<engine::GameObject> _counterWinGO;
    engine::Ref<engine::GameObject> _terroristWinGO;
    engine::Ref<engine::GameObject> _ffaWinGO;
    engine::Ref<ui::Text> killedShowText;
    glm::vec4 killSayTextColor{1.0f, 0.85f, 0.2f, 1.0f};
    engine::Ref<engine::GameObject> pausePanel;
    engine::Ref<engine::GameObject> PauseMenuExitButton;
    engine::Ref<engine::GameObject> leaveRoomAttentionPanel;
    engine::Ref<::PickupPanel> _pickupPanel;
    // The damage-direction marker.
    engine::Ref<::HitDetector> HitDetector;

    // ---- state

    bool pauseMenuIsOpen = false;
    // The controls were hidden because the local player is dead or absent; the room controller's
    // spawn set-up clears it.
    bool isControllersDisabled = false;
    // False in modes that buy nothing with in-match money.
    bool showCashText = true;
    bool showingKillText = false;
    glm::vec2 moveJoystickStaticPosition{0.0f};

    // ---- controls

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
    bool CanSecondFireButtonBeUsed() const;
    // The second fire button shows when isTrue and the fire button shows.
    void CheckSecondFireButton(bool isTrue);
    // The move stick floats inside its region (on) or stands at its authored place (off).
    void CheckDynamicPadActivated(bool isTrue);
    // Whether the control shows; none for a number without a control.
    std::optional<bool> IsButtonActive(int32_t buttonNo) const;
    bool SecondFireButtonShown() const;

    void Press_AimButton();
    // Toggles the local aiming flag, announces it and clears the scope-auto-closed flag.
    void Aim();
    void Press_JumpButton();
    void Press_CrounchButton();
    void Press_ReloadButton();
    void Set_WeaponNextPreviousButtons(bool active);

    // ---- texts and panels

    void UpdateText_HP(const std::string& text, const glm::vec4& color);
    void UpdateText_RoundTime(const std::string& text, const glm::vec4& color);
    // Above 0: the round timer makes way for the respawn countdown; otherwise the countdown is
    // emptied and hidden and the round timer shown again.
    void UpdateText_RespawnTime(int32_t time);
    // An empty text hides the shield area.
    void UpdateText_ShieldTimer(const std::string& text);
    // "clip / spare"; empty for unlimited ammunition.
    void UpdateAmmoText(const AmmoData& ammo);
    void UpdateFreezeTimerText(const std::string& text);
    // Shown only when activation and the match is not Playing.
    void ChangeFreezeTimerActivation(bool activation);
    void ChangeRoundStartWarningActivation(bool active);
    void ChangeBuyPanelActivation(bool active);
    void ChangeTeamSelectionPanelActivation(bool active) { m_teamSelectionPanel = active; }
    void ChangeWarmUpActivation(bool active);
    // The chat button and the health and cash panels together.
    void ChangeUIActivation(bool activate);
    void ChangeHealthPanelActivation(bool active);
    void ChangeCashPanelActivation(bool active);
    // The two team scores of the round score panel (Blue, Red).
    void UpdateRoundScorePanel(int32_t blueTeam, int32_t redTeam);
    // The panel's scores (Blue, Red).
    std::pair<int32_t, int32_t> RoundScores() const;
    // Points the damage-direction marker at a shooter the session knows; nothing for anyone else.
    void ActiveHitDetector(int32_t shooterId, bool selfDamage);
    void SetPickupPanel(DroppedWeapon* weapon);
    void DisablePickupPanel(int64_t uniqueId);
    // Counts down from time - 1 to 0, a second each, then hides; ignored while one is shown.
    void StartWarmupToRoundStart(int32_t time);
    // Stops and hides a countdown that was ever started.
    void StopWarmUpToRoundStartCounter();
    // 0 hides every result banner, closes the scoreboard and shows the round-score strip. Any other
    // status shows its banner 3 s later (1 Blue, 2 Red, 3 a draw; one pending banner at a time) and,
    // outside the training room, hides the free banner after 0 s (status 3 or 4) or 3 s, and then,
    // unless isDefuse, the banner background too, opening the scoreboard.
    void UpdateImage_WinScreen(int32_t gameStatus, bool isDefuse);
    // The free-for-all winner's banner; an empty name reads as no winner.
    void DeclareFFAWinner(const std::string& winnerName);
    // A routine for the caller to run: the text on the cash-change line, fading out in a second.
    engine::Routine UpdateText_Cash(std::string cashText);
    // Shows the kill announcement for three seconds, the last one fading; a new one restarts it.
    void UpdateText_KilledShow(const std::string& text);

    // ---- pause menu and leaving

    // Opening or closing the menu sets pauseMenuIsOpen; closing it also closes the leave
    // confirmation inside it.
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
    // Marks the onboarding bot matches as skipped when the player leaves one early.
    void TutorialSkipForAI();
    // Closes the pause menu and leaves the match room; outside a room, back to the main menu.
    void LeaveRoom();
    // The confirmed leave: the quit is measured and, outside a bot match, the player is settled
    // as a quitter (the cached Elo and the early-exit disconnect reason) before leaving.
    void LeaveRoomButtonClick();

    // ---- what the screen shows, for the controllers and tests

    const std::string& RoundTimeText() const;
    const glm::vec4& RoundTimeColor() const;
    bool RoundTimeShown() const;
    const std::string& RespawnTimeText() const;
    bool RespawnTimeShown() const;
    const glm::vec4& HPColor() const;
    const std::string& ShieldTimerText() const;
    bool ShieldAreaShown() const;
    const std::string& AmmoText() const;
    bool WarmupToRoundStartShown() const;
    const std::string& WarmupToRoundStartText() const;
    bool RoundStartWarningShown() const;
    bool BuyPanelShown() const;
    bool TeamSelectionPanelShown() const { return m_teamSelectionPanel; }
    bool WinImageShown() const;
    bool BlueBannerShown() const;
    bool RedBannerShown() const;
    bool FreeBannerShown() const;
    const std::string& FreeBannerText() const;
    bool RoundScoresShown() const;
    // The scoreboard as this screen last asked for it.
    bool ScoreboardOpen() const;
    bool LeaveConfirmationShown() const;
    bool PauseMenuExitButtonShown() const;
    bool HealthPanelShown() const;
    bool CashPanelShown() const;
    int32_t LeaveRoomCount() const { return m_leaveRoomCount; }

protected:
    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void SetControl(int32_t buttonNo, bool activate);
    void SetFireButtons(bool activate);
    void UpdateScope(PlayerNetwork& local);
    void ChangePauseMenu(bool open);
    void JoinTeamFromPauseMenu(int32_t team, bool closeTeamSelection);

    void OnStartWeaponSwitch(EventStartWeaponSwitch& message);
    void OnAimChange(EventAimChange& message);
    void OnPlayerShoot(EventPlayerShoot& message);
    void OnWeaponAmmoChange(EventWeaponAmmoChange& message);
    void OnCurrencyChange(EventCurrencyChange& message);
    void OnPlayerKilled(EventPlayerKilled& message);
    void OnPlayerSpawn(EventPlayerSpawn& message);
    void OnPlayerJoinTeam(EventPlayerJoinTeam& message);

    engine::Routine ScopeLatency(float seconds);
    engine::Routine ShowGameStatusAfterSec(int32_t gameStatus);
    engine::Routine ShowScoreboardAfterSec(float seconds, bool isDefuse);
    engine::Routine WarmUpToRoundStart(int32_t time);
    engine::Routine KilledShow(std::string text);

    engine::Ref<ui::Text> _ffaWinText;
    bool _updateScope = false;
    bool _previousMoving = false;
    engine::RoutineHandle _scopeLatency;
    engine::RoutineHandle _showGameStatusAfterSec;
    engine::RoutineHandle _killedShow;
    std::optional<engine::RoutineHandle> _warmUpToRoundStart;
    ui::TweenHandle m_cashFade;
    bool m_teamSelectionPanel = false;
    int32_t m_leaveRoomCount = 0;
};

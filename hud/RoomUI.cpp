/*
 * Drives the match screen: it turns touch axes into the shared GameSettings input each frame,
 * shows and hides controls, and writes the texts, banners and panels. Bus events registered in
 * OnEnable bring weapon, aim, currency, team and life changes, while other code calls the public
 * methods directly. Control changes go through ActivateButtons, which applies the tutorial lock,
 * and then SetControl, which does the switching. Timed displays run as routines whose handles are
 * kept where a repeated call must replace or skip the running one. Start reads the layout and the
 * player's options before the controls are set up.
 */
#include "hud/RoomUI.h"

#include <algorithm>
#include <utility>

#include "backend/BackendLocalLayer.h"
#include "backend/CatalogWeaponData.h"
#include "backend/PlayerWeaponData.h"
#include "combat/AmmoData.h"
#include "combat/FPSController.h"
#include "combat/LocalInventoryManager.h"
#include "combat/PlayerShooter.h"
#include "combat/WeaponData.h"
#include "combat/WeaponViewManager.h"
#include "core/EventManager.h"
#include "core/GameSettings.h"
#include "core/SceneChangeHelper.h"
#include "core/ScriptLocalization.h"
#include "core/events/EventAimChange.h"
#include "core/events/EventCurrencyChange.h"
#include "core/events/EventPlayerJoinTeam.h"
#include "core/events/EventPlayerShoot.h"
#include "core/events/EventPlayerSpawn.h"
#include "core/events/EventStartWeaponSwitch.h"
#include "core/events/EventWeaponAmmoChange.h"
#include "hud/DefuseUI.h"
#include "hud/HitDetector.h"
#include "hud/MinimapManager.h"
#include "hud/PickupPanel.h"
#include "hud/RoundScorePanel.h"
#include "hud/Scoreboard.h"
#include "match/EloSettings.h"
#include "match/EventPlayerKilled.h"
#include "match/GameModeBase.h"
#include "match/GameModeSettings.h"
#include "match/InGameController.h"
#include "match/RoomController.h"
#include "network/GameNetworkManager.h"
#include "network/PlayerNetwork.h"
#include "network/RoomLoadingCanvas.h"
#include "platform/engine/Device.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/engine/World.h"
#include "platform/media/Animator.h"
#include "platform/ui/FloatingJoystick.h"
#include "platform/ui/Image.h"
#include "platform/ui/LookArea.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/VirtualInput.h"
#include "services/QualityManager.h"

namespace {

constexpr int32_t kMainMenuScene = 2;
constexpr int32_t kTrainingScene = 8;

// The axes the touch controls write; made once, so the frame reads them without building names.
const std::string& AxisName(int index) {
    // Indices 0 to 4 are the two movement axes, the two look axes and fire. The index is not
    // checked, so a new axis needs its entry here first.
    static const std::string names[] = {"Horizontal", "Vertical", "Mouse X", "Mouse Y", "Fire1"};
    return names[index];
}

// A player whose movement controller is absent counts as standing still.
bool IsMoving(const PlayerNetwork& player) {
    const FPSController* movement = player.GetFPSController();
    return movement && movement->isMoving;
}

GameModeTypes SelectedType() { return Settings<GameModeSettings>::Instance().SelectedGameModeType(); }

// The reference is used without a test, so every object passed here must be assigned in the scene.
void Show(const engine::Ref<engine::GameObject>& object, bool active) { object->SetActive(active); }

// Reads the colour back first, so that a fade changes the alpha and keeps the tint set by others.
void SetAlpha(ui::Text& text, float alpha) {
    glm::vec4 color = text.Color();
    color.a = alpha;
    text.SetColor(color);
}

}  // namespace

// ---- life

void RoomUI::Awake() {
    // The group waits for the local player's spawn.
    Show(HealthAndCashParent, false);
}

void RoomUI::Start() {
    // Looked up once; the draw and free-for-all banners write through this pointer, so Start must
    // have run before either is shown.
    _ffaWinText = _ffaWinGO->GetComponentInChildren<ui::Text>(true);
    // In a mode where weapons are not bought with currency the cash line shows an infinity sign,
    // and the cleared flag makes UpdateText_Cash end without showing anything.
    if (!InGameController::Instance()->CurrentGameMode()->BuyWeaponsWithCurrency()) {
        cashText->SetText(" \u221E ");
        showCashText = false;
    }
    _pickupPanel->Disable(-1);
    // Must be stored before CheckDynamicPadActivated runs: that method puts the stick back to this
    // position whenever the dynamic pad is off.
    moveJoystickStaticPosition = moveJoystick->GetGameObject()->GetComponent<ui::RectTransform>()->AnchoredPosition();
    const ::GameplaySettings& options = QualityManager::Instance()->GameplaySettings;
    CheckDynamicPadActivated(options.UseDynamicPad);
    CheckSecondFireButton(options.UseSecondFireButton);
}

// Each handler registered here needs its counterpart in OnDisable; one left behind would still be
// registered for a disabled screen.
void RoomUI::OnEnable() {
    EventManager::RegisterHandler<EventStartWeaponSwitch, &RoomUI::OnStartWeaponSwitch>(this);
    EventManager::RegisterHandler<EventAimChange, &RoomUI::OnAimChange>(this);
    EventManager::RegisterHandler<EventPlayerShoot, &RoomUI::OnPlayerShoot>(this);
    EventManager::RegisterHandler<EventWeaponAmmoChange, &RoomUI::OnWeaponAmmoChange>(this);
    EventManager::RegisterHandler<EventCurrencyChange, &RoomUI::OnCurrencyChange>(this);
    EventManager::RegisterHandler<EventPlayerKilled, &RoomUI::OnPlayerKilled>(this);
    EventManager::RegisterHandler<EventPlayerSpawn, &RoomUI::OnPlayerSpawn>(this);
    EventManager::RegisterHandler<EventPlayerJoinTeam, &RoomUI::OnPlayerJoinTeam>(this);
}

void RoomUI::OnDisable() {
    EventManager::UnregisterHandler<EventStartWeaponSwitch>(this, &RoomUI::OnStartWeaponSwitch);
    EventManager::UnregisterHandler<EventAimChange>(this, &RoomUI::OnAimChange);
    EventManager::UnregisterHandler<EventPlayerShoot>(this, &RoomUI::OnPlayerShoot);
    EventManager::UnregisterHandler<EventWeaponAmmoChange>(this, &RoomUI::OnWeaponAmmoChange);
    EventManager::UnregisterHandler<EventCurrencyChange>(this, &RoomUI::OnCurrencyChange);
    EventManager::UnregisterHandler<EventPlayerKilled>(this, &RoomUI::OnPlayerKilled);
    EventManager::UnregisterHandler<EventPlayerSpawn>(this, &RoomUI::OnPlayerSpawn);
    EventManager::UnregisterHandler<EventPlayerJoinTeam>(this, &RoomUI::OnPlayerJoinTeam);
}

void RoomUI::Update() {
    // 1. The controls hide once when there is no live local player.
    PlayerNetwork* local = RoomController::Instance()->LocalPlayerNetwork();
    // No avatar yet and a killed avatar are treated alike. The flag keeps the hiding to a single
    // pass, so controls shown later are not hidden again on every frame.
    const bool alive = local && !local->PlayerKilled();
    if (!alive && !isControllersDisabled) {
        DisableControllers();
        isControllersDisabled = true;
    }
    // 2. Movement, as the stick gives it.
    GameSettings::moveDirection() = {ui::VirtualInput::GetAxis(AxisName(0)), ui::VirtualInput::GetAxis(AxisName(1))};
    // 3. Look, in pixels of the reference screen; the look pad writes device pixels.
    const engine::Device& device = engine::World::Get().GetDevice();
    // Scaling by the screen size makes a drag count by its share of the screen: on a device twice
    // as wide as the reference, 10 pixels become 5. Without a known size the look is zeroed, which
    // also avoids dividing by zero.
    if (device.screenWidth > 0 && device.screenHeight > 0) {
        GameSettings::lookDirection() = {
            ui::VirtualInput::GetAxis(AxisName(2)) / static_cast<float>(device.screenWidth) * kReferenceWidth,
            ui::VirtualInput::GetAxis(AxisName(3)) / static_cast<float>(device.screenHeight) * kReferenceHeight};
    } else {
        GameSettings::lookDirection() = glm::vec2(0.0f);
    }
    // 4. Fire only at a full press; the shooter keeps its own interval and permission.
    GameSettings::FireButton() = ui::VirtualInput::GetAxis(AxisName(4)) == 1.0f;
    // Asked on every frame while fire is held, so the firing rate depends on the shooter and not
    // on this loop.
    if (GameSettings::FireButton() && local) {
        if (PlayerShooter* shooter = local->PlayerShooter()) shooter->CheckFiring();
    }
    // 5. The scope follows the living player's movement.
    if (alive && _updateScope) UpdateScope(*local);
}

// Writes to the animator only when the movement state changes. OnAimChange sets the starting
// value, because an unchanged state would never be sent from here.
void RoomUI::UpdateScope(PlayerNetwork& local) {
    const bool moving = IsMoving(local);
    if (moving == _previousMoving) return;
    _previousMoving = moving;
    _scopeAnimator->SetBool("isMoving", moving);
}

// ---- controls

void RoomUI::ActivateButtons(int32_t buttonNo, bool activate, bool tutorialOverride) {
    // Numbers outside the range are ignored, and so are 5 and 6 although they lie within it.
    if (buttonNo < kFireButton || buttonNo > kMinimap || buttonNo == 5 || buttonNo == 6) return;
    // In the tutorial only callers that pass the override may change a control; the others, such
    // as ModifyControllers and the weapon switch, are dropped silently.
    if (GameSettings::tutorial() && !tutorialOverride) return;
    // A hide still pending would undo a later show, and a late hide would repeat this one.
    if (buttonNo == kBuyMenuButton) RoomController::Instance()->StopHideBuyButton();
    SetControl(buttonNo, activate);
}

// Switches without asking about the tutorial or a pending buy-button hide. Code that should
// respect those goes through ActivateButtons; DisableControllers comes here directly so that its
// hiding works in the tutorial too.
void RoomUI::SetControl(int32_t buttonNo, bool activate) {
    switch (buttonNo) {
        case kFireButton: SetFireButtons(activate); break;
        case kJumpButton: Show(jumpButton, activate); break;
        case kCrouchButton: Show(crouchButton, activate); break;
        case kAimButton: Show(aimButton, activate); break;
        case kSwitchWeaponButton: Show(switchWeaponButton, activate); break;
        case kPlantButton: DefuseUI::Instance()->ChangePlantButtonActivation(activate); break;
        case kDefuseButton: DefuseUI::Instance()->ChangeDefuseButtonActivation(activate); break;
        case kCameraButton: Show(cameraButton, activate); break;
        case kBuyMenuButton: Show(buyMenuButton, activate); break;
        case kMoveStick: moveJoystick->GetGameObject()->SetActive(activate); break;
        case kLookPad: lookPad->GetGameObject()->SetActive(activate); break;
        case kMinimap: MinimapManager::Instance()->ChangeActivation(activate); break;
        default: break;
    }
}

// The second button follows the first but also needs the player's option, so showing fire with the
// option off still leaves it hidden.
void RoomUI::SetFireButtons(bool activate) {
    Show(fireButton, activate);
    Show(fireButton2, activate && CanSecondFireButtonBeUsed());
}

// The two lists differ on purpose of effect: switching off also hides fire but leaves the look
// pad, so the player can still look around. Switching on does not bring fire back;
// OnStartWeaponSwitch decides that from the weapon held.
void RoomUI::ModifyControllers(bool activation) {
    if (activation) {
        for (const int32_t b : {kJumpButton, kCrouchButton, kSwitchWeaponButton, kMoveStick, kLookPad}) {
            ActivateButtons(b, true, false);
        }
    } else {
        for (const int32_t b : {kFireButton, kJumpButton, kCrouchButton, kSwitchWeaponButton, kMoveStick}) {
            ActivateButtons(b, false, false);
        }
    }
}

// Hides the controls along with the scope and the defuse loading display, since an aim or a defuse
// in progress would otherwise stay on screen. The camera button, buy button and minimap are left
// as they are.
void RoomUI::DisableControllers() {
    for (const int32_t b : {kJumpButton, kSwitchWeaponButton, kCrouchButton, kPlantButton, kDefuseButton, kAimButton,
                            kFireButton}) {
        SetControl(b, false);
    }
    Show(sniperScope, false);
    DefuseUI::Instance()->LoadingUI_ChangeActivation(false);
    SetControl(kMoveStick, false);
    SetControl(kLookPad, false);
}

bool RoomUI::CanSecondFireButtonBeUsed() const {
    return QualityManager::Instance()->GameplaySettings.UseSecondFireButton;
}

// Applies a change of the option at once. Turning it on while the main fire button is hidden shows
// nothing; SetFireButtons adds the second button when fire next appears.
void RoomUI::CheckSecondFireButton(bool isTrue) { Show(fireButton2, isTrue && fireButton->ActiveSelf()); }

// A dynamic pad appears within its region and fades out on release; a fixed one returns to the
// position stored by Start and has no target region.
void RoomUI::CheckDynamicPadActivated(bool isTrue) {
    ui::FloatingJoystick& stick = *moveJoystick;
    if (!isTrue) stick.GetGameObject()->GetComponent<ui::RectTransform>()->SetAnchoredPosition(moveJoystickStaticPosition);
    moveJoystickRegion->GetGameObject()->SetActive(isTrue);
    stick.SetTargetRegion(isTrue ? moveJoystickRegion.Get() : nullptr);
    stick.keepInsideRegion = isTrue;
    stick.keepInsideCanvas = isTrue;
    stick.fadeOutOnRelease = isTrue;
    stick.startFadedOut = isTrue;
    // Comes last, after the region and the flags have been set, so the reset works with the new
    // configuration.
    stick.Reset();
}

// Gives an object's own active flag, so a button can count as active under a hidden parent. An
// unknown number yields no value rather than false.
std::optional<bool> RoomUI::IsButtonActive(int32_t buttonNo) const {
    switch (buttonNo) {
        case kFireButton: return fireButton->ActiveSelf();
        case kJumpButton: return jumpButton->ActiveSelf();
        case kCrouchButton: return crouchButton->ActiveSelf();
        case kAimButton: return aimButton->ActiveSelf();
        case kSwitchWeaponButton: return switchWeaponButton->ActiveSelf();
        case kPlantButton: return DefuseUI::Instance()->PlantButtonShown();
        case kDefuseButton: return DefuseUI::Instance()->DefuseButtonShown();
        case kCameraButton: return cameraButton->ActiveSelf();
        case kBuyMenuButton: return buyMenuButton->ActiveSelf();
        case kMoveStick: return moveJoystick->GetGameObject()->ActiveSelf();
        case kLookPad: return lookPad->GetGameObject()->ActiveSelf();
        case kMinimap: return MinimapManager::Instance()->IsShown();
        default: return std::nullopt;
    }
}

bool RoomUI::SecondFireButtonShown() const { return fireButton2->ActiveSelf(); }

// There is no haptics service on this platform, so the aim button's tap is only the aim.
void RoomUI::Press_AimButton() { Aim(); }

// A toggle, used both by the aim button and by ScopeLatency. It sends the new state over the bus,
// where OnAimChange shows the scope and sets the sensitivity, and then clears the auto-closed
// mark.
void RoomUI::Aim() {
    LocalInventoryManager* manager = LocalInventoryManager::Instance();
    manager->IsAiming = !manager->IsAiming;
    EventManager::Send(EventAimChange::Create(manager->IsAiming));
    manager->SetIsScopeAutoClosed(false);
}

// A tap in the air is dropped here rather than remembered for the landing, as is a tap without a
// local avatar.
void RoomUI::Press_JumpButton() {
    PlayerNetwork* local = RoomController::Instance()->LocalPlayerNetwork();
    const FPSController* movement = local ? local->GetFPSController() : nullptr;
    if (movement && movement->isGrounded) GameSettings::mobileJumping() = true;
}

void RoomUI::Press_CrounchButton() { GameSettings::mobileCrouch() = true; }

void RoomUI::Press_ReloadButton() {
    // The first-person rig comes with the local avatar.
    if (WeaponViewManager* views = WeaponViewManager::TryInstance()) views->StartReload();
}

// The arrows are expected as children 1 and 2 of the switch button, so the order of its children
// matters; an arrow that is absent is skipped.
void RoomUI::Set_WeaponNextPreviousButtons(bool active) {
    engine::Transform* button = switchWeaponButton->GetTransform();
    for (const int child : {1, 2}) {
        if (engine::Transform* arrow = button->GetChild(child)) arrow->GetGameObject()->SetActive(active);
    }
}

// ---- bus

void RoomUI::OnStartWeaponSwitch(EventStartWeaponSwitch& message) {
    const auto& weapon = message.PlayerWeaponData();
    const WeaponData* definition = (weapon ? weapon->Definition() : nullptr);
    // A weapon without ammo data leaves the previous text standing.
    if (weapon && weapon->AmmoData()) UpdateAmmoText(*weapon->AmmoData());
    weaponImage->SetEnabled(true);
    if (definition) weaponImage->SetSpriteName(definition->LoggerSprite());
    // Without a local player or a weapon definition the fire and aim buttons stay as they were.
    if (PlayerNetwork* local = RoomController::Instance()->LocalPlayerNetwork(); local && definition) {
        const bool alive = !local->PlayerKilled();
        const bool roundEnd = GameSettings::CurrentGameState() == GameStates::RoundEnd;
        // A special weapon hides fire whatever the player's state. For other weapons a living
        // player gets fire except at round end, and a dead one keeps the button as it is, so a
        // switch cannot bring it back after DisableControllers.
        if (definition->SlotType() == SlotTypes::Special) {
            ActivateButtons(kFireButton, false, false);
        } else if (alive && !GameSettings::tutorial()) {
            ActivateButtons(kFireButton, !roundEnd, false);
        }
        // Only these two aim types have something to aim with; for the rest the aim button is
        // hidden, as it is for a dead player and at round end.
        const bool aims = definition->AimType() == AimTypes::Scope || definition->AimType() == AimTypes::CameraOnly;
        ActivateButtons(kAimButton, aims && alive && !roundEnd, false);
    }
    LocalInventoryManager::Instance()->SetIsScopeAutoClosed(false);
}

void RoomUI::OnAimChange(EventAimChange& message) {
    const auto weapon = LocalInventoryManager::Instance()->EquippedWeapon();
    const WeaponData* definition = (weapon ? weapon->Definition() : nullptr);
    if (!definition) return;
    const bool scope = definition->AimType() == AimTypes::Scope;
    // A camera-only weapon aims without the overlay, so the scope is hidden for it even when
    // aiming starts.
    Show(sniperScope, scope && message.AimOn());
    const float look = QualityManager::Instance()->GameplaySettings.LookSensitivity;
    const float factor = scope ? GameSettings::mouseScopeSensitivityPercentage
                               : GameSettings::mouseCameraOnlySensitivityPercentage;
    // Computed from the player's setting each time, never from the current value, so repeated
    // aiming does not compound. With a setting of 2 and a factor of 0.5, aiming gives 1 and
    // releasing gives 2 again.
    GameSettings::mouseSensitivity() = message.AimOn() ? look * factor : look;
    // Read after Show, and through the parents as well, so the animator is driven only while the
    // scope can really be active.
    _updateScope = sniperScope->ActiveInHierarchy();
    if (_updateScope) {
        PlayerNetwork* local = RoomController::Instance()->LocalPlayerNetwork();
        // Sent at once because UpdateScope stays silent until the movement changes; without it the
        // scope could open in the state of its previous use.
        _previousMoving = local && IsMoving(*local);
        _scopeAnimator->SetBool("isMoving", _previousMoving);
    }
}

void RoomUI::OnPlayerShoot(EventPlayerShoot& message) {
    const ShootData& shot = message.ShootData();
    // Shots of other players arrive on the same event and must not close this player's scope.
    if (!shot.IsLocal() || shot.ShooterID() != GameNetworkManager::Instance().LocalPlayerID()) return;
    LocalInventoryManager* loadout = LocalInventoryManager::Instance();
    const auto weapon = loadout->EquippedWeapon();
    const WeaponData* definition = (weapon ? weapon->Definition() : nullptr);
    // Goes on only for a scoped weapon marked AutoScope that is being aimed with; for anything
    // else the toggle in ScopeLatency would be out of place.
    if (!definition || definition->AimType() != AimTypes::Scope || !loadout->IsAiming || !definition->AutoScope()) return;
    // A second shot within the wait restarts it. Two waits running out would toggle the aim twice.
    StopRoutine(_scopeLatency);
    _scopeLatency = StartRoutine(ScopeLatency(kScopeLatency));
}

engine::Routine RoomUI::ScopeLatency(float seconds) {
    co_await engine::WaitForSeconds(seconds);
    Aim();
    // Must follow Aim, which clears the same mark; set before it, the mark would be lost.
    LocalInventoryManager::Instance()->SetIsScopeAutoClosed(true);
}

void RoomUI::OnWeaponAmmoChange(EventWeaponAmmoChange& message) {
    if (const AmmoData* ammo = message.CurrentAmmo()) UpdateAmmoText(*ammo);
}

void RoomUI::OnCurrencyChange(EventCurrencyChange& message) {
    cashText->SetText(std::to_string(message.CurrentCurrency()));
    SetAlpha(*cashText, 1.0f);
    // A zero change, such as a plain refresh of the balance, updates the total but starts no gain
    // or loss line.
    if (message.ChangedAmount() == 0) return;
    ui::Text& line = *addMoreCashText;
    // Replaces red, green and blue only; the alpha belongs to the fade.
    line.SetColor(glm::vec4(glm::vec3(message.IsDeducted() ? kRed : kGreen), line.Color().a));
    line.SetText((message.IsDeducted() ? "-" : "+") + std::to_string(message.ChangedAmount()));
    // The earlier fade is stopped first, as two fades would write the alpha of the same line.
    m_cashFade.Kill();
    ui::TweenOptions fade;
    fade.ease = ui::Ease::InFlash;
    m_cashFade = ui::FadeAlpha(line, 0.0f, kCashFadeSeconds, std::move(fade));
}

void RoomUI::OnPlayerKilled(EventPlayerKilled& message) {
    // Only the local player's death hides the group; OnPlayerSpawn brings it back.
    if (message.PlayerKillData().VictimID() == GameNetworkManager::Instance().LocalPlayerID())
        Show(HealthAndCashParent, false);
}

void RoomUI::OnPlayerSpawn(EventPlayerSpawn& message) {
    if (message.PlayerSpawnData().PlayerID() != GameNetworkManager::Instance().LocalPlayerID()) return;
    // The tutorial never gets the group from a spawn, so there it stays as Awake left it unless
    // other code shows it.
    if (SelectedType() != GameModeTypes::TUTORIAL) Show(HealthAndCashParent, true);
}

void RoomUI::OnPlayerJoinTeam(EventPlayerJoinTeam& message) {
    const PlayerJoinTeamData data = message.PlayerJoinTeamData();
    if (data.PlayerID() != GameNetworkManager::Instance().LocalPlayerID()) return;
    const bool blue = data.TargetTeam() == PlayerTeam::BlueTeam;
    // Any team but blue, spectators included, gets the second icon colour. The highlights are
    // tested separately, so a spectator has neither lit.
    _healthIcon->SetColor(blue ? counterColor : teroristColor);
    Show(roundBlueTeamHighligt, blue);
    Show(roundRedTeamHighlight, data.TargetTeam() == PlayerTeam::RedTeam);
}

// ---- texts and panels

void RoomUI::UpdateText_HP(const std::string& text, const glm::vec4& color) {
    HPText->SetColor(color);
    HPText->SetText(text);
}

void RoomUI::UpdateText_RoundTime(const std::string& text, const glm::vec4& color) {
    roundTimeText->SetText(text);
    roundTimeText->SetColor(color);
}

// The respawn countdown and the round time replace each other: a value above 0 shows the
// countdown, and 0 or less clears it and returns the round time. UpdateText_RoundTime may go on
// writing while its text is hidden.
void RoomUI::UpdateText_RespawnTime(int32_t time) {
    if (time > 0) {
        roundTimeText->GetGameObject()->SetActive(false);
        respawnTimeText->SetText(std::to_string(time));
        respawnTimeText->GetGameObject()->SetActive(true);
    } else {
        respawnTimeText->SetText("");
        respawnTimeText->GetGameObject()->SetActive(false);
        roundTimeText->GetGameObject()->SetActive(true);
    }
}

void RoomUI::UpdateText_ShieldTimer(const std::string& text) {
    if (!text.empty()) {
        shieldText->SetText(text);
        Show(shieldArea, true);
    } else {
        shieldText->SetText("");
        Show(shieldArea, false);
    }
}

void RoomUI::UpdateAmmoText(const AmmoData& ammo) {
    // With 30 rounds in the clip and 90 owned the text is "30 / 90"; unlimited ammo shows an empty
    // text.
    ammoText->SetText(ammo.Unlimited() ? std::string()
                                       : std::to_string(ammo.CurrentAmmoInClip()) + " / " +
                                             std::to_string(ammo.CurrentlyOwnedAmmo()));
}

void RoomUI::UpdateFreezeTimerText(const std::string& text) { _freezeTimeText->SetText(text); }

void RoomUI::ChangeFreezeTimerActivation(bool activation) {
    // A request to show is refused while the round is being played, so a late call cannot open the
    // panel over the game; hiding works in any state.
    Show(_freezeTimePanel, activation && GameSettings::CurrentGameState() != GameStates::Playing);
}

void RoomUI::ChangeRoundStartWarningActivation(bool active) { Show(_roundStartWarning, active); }
void RoomUI::ChangeBuyPanelActivation(bool active) { Show(buyPanel, active); }
void RoomUI::ChangeWarmUpActivation(bool active) { Show(_warmUpPanel, active); }

void RoomUI::ChangeUIActivation(bool activate) {
    Show(chatButton, activate);
    Show(healthPanel, activate);
    Show(cashPanel, activate);
}

void RoomUI::ChangeHealthPanelActivation(bool active) { Show(healthPanel, active); }
void RoomUI::ChangeCashPanelActivation(bool active) { Show(cashPanel, active); }

void RoomUI::UpdateRoundScorePanel(int32_t blueTeam, int32_t redTeam) { _roundScorePanel->UpdateScores(blueTeam, redTeam); }

std::pair<int32_t, int32_t> RoomUI::RoundScores() const {
    return {_roundScorePanel->BlueScore(), _roundScorePanel->RedScore()};
}

void RoomUI::ActiveHitDetector(int32_t shooterId, bool selfDamage) {
    const GameNetworkManager& session = GameNetworkManager::Instance();
    // A shooter who is no longer in the session gives no indicator. One who is present but has no
    // listed transform is still reported, with a null position source.
    if (!session.IsNetworkPlayerExist(shooterId)) return;
    const auto it = session.AllTransformList.find(shooterId);
    HitDetector->Active(it != session.AllTransformList.end() ? it->second.Get() : nullptr, selfDamage, shooterId);
}

void RoomUI::SetPickupPanel(DroppedWeapon* weapon) { _pickupPanel->Init(weapon); }
void RoomUI::DisablePickupPanel(int64_t uniqueId) { _pickupPanel->Disable(uniqueId); }

void RoomUI::StartWarmupToRoundStart(int32_t time) {
    // The visible panel serves as the running mark: repeated calls during a countdown are ignored,
    // whatever time they bring, and do not restart it.
    if (_warmupToRoundEnd->ActiveSelf()) return;
    Show(_warmupToRoundEnd, true);
    _warmupToRoundEndTime->SetText(std::to_string(time));
    if (_warmUpToRoundStart) StopRoutine(*_warmUpToRoundStart);
    _warmUpToRoundStart = StartRoutine(WarmUpToRoundStart(time));
}

// Lowers the number before writing it and waits a second after each. Started with 3 it writes 2, 1
// and 0 and hides the panel after three seconds.
engine::Routine RoomUI::WarmUpToRoundStart(int32_t time) {
    while (true) {
        --time;
        _warmupToRoundEndTime->SetText(std::to_string(time));
        co_await engine::WaitForSeconds(1.0f);
        if (time <= 0) break;
    }
    Show(_warmupToRoundEnd, false);
}

// Hides the panel as well, because a stopped routine does not reach its own last step; a panel
// left visible would make StartWarmupToRoundStart refuse the next countdown.
void RoomUI::StopWarmUpToRoundStartCounter() {
    if (!_warmUpToRoundStart) return;
    StopRoutine(*_warmUpToRoundStart);
    Show(_warmupToRoundEnd, false);
}

void RoomUI::UpdateImage_WinScreen(int32_t gameStatus, bool isDefuse) {
    // Status 0 clears the result: banners and scoreboard go and the round scores return.
    if (gameStatus == 0) {
        Show(winImage, false);
        Show(_ffaWinGO, false);
        Show(_counterWinGO, false);
        Show(_terroristWinGO, false);
        Scoreboard::Instance()->ChangeActivation(false, false, 0);
        Show(roundScoresPanel, true);
        return;
    }
    // While one result is waiting, another does not start a second wait, so the first status
    // reported is the one shown.
    if (!_showGameStatusAfterSec.Running()) _showGameStatusAfterSec = StartRoutine(ShowGameStatusAfterSec(gameStatus));
    if (RoomController::Instance()->IsTutorialRoom) return;
    // Statuses 3 and 4 ask for the scoreboard without delay, the others after three seconds. The
    // tutorial has returned above and gets none.
    StartRoutine(ShowScoreboardAfterSec(gameStatus == 3 || gameStatus == 4 ? 0.0f : 3.0f, isDefuse));
}

engine::Routine RoomUI::ShowGameStatusAfterSec(int32_t gameStatus) {
    co_await engine::WaitForSeconds(3.0f);
    // Dropped once the wait is over, so that the next result can start a new one.
    _showGameStatusAfterSec = {};
    switch (gameStatus) {
        case 1:
        case 2:
            Show(winImage, true);
            // Both banners are written each time, so a banner from the previous round cannot stay
            // beside the new one.
            Show(_counterWinGO, gameStatus == 1);
            Show(_terroristWinGO, gameStatus == 2);
            Show(roundScoresPanel, false);
            break;
        case 3:
            Show(winImage, true);
            _ffaWinText->SetText(ScriptLocalization::Shared_General::Draw());
            Show(_ffaWinGO, true);
            Show(roundScoresPanel, false);
            break;
        default:
            break;
    }
}

engine::Routine RoomUI::ShowScoreboardAfterSec(float seconds, bool isDefuse) {
    co_await engine::WaitForSeconds(seconds);
    Show(_ffaWinGO, false);
    // After a defuse only the free-for-all banner is cleared: the win image stays and the
    // scoreboard does not open.
    if (isDefuse) co_return;
    Show(winImage, false);
    Scoreboard::Instance()->ChangeActivation(true, false, 0);
}

// Shows the banner at once, unlike UpdateImage_WinScreen with its wait. An empty name means nobody
// won: it gets its own text and a scoreboard delay of 0 instead of three seconds.
void RoomUI::DeclareFFAWinner(const std::string& winnerName) {
    Show(winImage, true);
    _ffaWinText->SetText(winnerName.empty() ? ScriptLocalization::InGame_General::NoWinningPlayer()
                                            : winnerName + " " + ScriptLocalization::InGame_General::Won() + "\n\n");
    Show(_ffaWinGO, true);
    Show(roundScoresPanel, false);
    if (RoomController::Instance()->IsTutorialRoom) return;
    StartRoutine(ShowScoreboardAfterSec(winnerName.empty() ? 0.0f : 3.0f, false));
}

// Takes the text by value, since the routine outlives the call and a reference could dangle over
// its waits. The line fades by elapsed time, from full to nothing in one second at any frame rate.
engine::Routine RoomUI::UpdateText_Cash(std::string text) {
    if (!showCashText) co_return;
    ui::Text& line = *addMoreCashText;
    line.SetText(std::move(text));
    float alpha = 1.0f;
    while (true) {
        SetAlpha(line, alpha);
        co_await engine::NextFrame();
        alpha -= engine::Time::deltaTime();
        if (alpha < 0.0f) break;
    }
    line.SetText("");
}

void RoomUI::UpdateText_KilledShow(const std::string& text) {
    // A new message replaces the one on screen. The stopped routine never clears the label, so
    // KilledShow sets colour, text and visibility afresh.
    if (showingKillText) StopRoutine(_killedShow);
    _killedShow = StartRoutine(KilledShow(text));
}

engine::Routine RoomUI::KilledShow(std::string text) {
    // Stays true until the label has been cleared, which tells UpdateText_KilledShow that there is
    // a routine to stop.
    showingKillText = true;
    ui::Text& label = *killedShowText;
    label.SetColor(killSayTextColor);
    label.SetText(std::move(text));
    label.SetEnabled(true);
    // Fully shown for two seconds, fading in the third.
    float alpha = 3.0f;
    while (true) {
        // Alpha runs down from 3 but is capped at 1 for display: 2.4 shows as 1, and 0.4 as 0.4.
        SetAlpha(label, std::min(alpha, 1.0f));
        co_await engine::NextFrame();
        alpha -= engine::Time::deltaTime();
        if (alpha < 0.0f) break;
    }
    label.SetText("");
    label.SetEnabled(false);
    showingKillText = false;
}

// ---- pause menu and leaving

void RoomUI::ChangePauseMenu(bool open) {
    // Closing takes the leave confirmation along, so it is not still open when the menu next
    // appears.
    if (!open) Show(leaveRoomAttentionPanel, false);
    Show(pausePanel, open);
    pauseMenuIsOpen = open;
}

void RoomUI::Click_PauseButton() {
    Show(leaveRoomAttentionPanel, false);
    Show(PauseMenuExitButton, true);
    ChangePauseMenu(true);
}

void RoomUI::Click_PauseMenu_ExitButton() {
    Show(leaveRoomAttentionPanel, false);
    ChangePauseMenu(false);
}

// The team is sent as a number: 1 for the counter button, 2 for the terrorist button and 0 for
// spectators. The free-for-all button also joins with 1, and like the spectator button it leaves
// the team selection panel alone.
void RoomUI::JoinTeamFromPauseMenu(int32_t team, bool closeTeamSelection) {
    RoomController::Instance()->JoinedTeam(team);
    ChangePauseMenu(false);
    if (closeTeamSelection) ChangeTeamSelectionPanelActivation(false);
}

void RoomUI::Click_PauseMenu_CounterButton() { JoinTeamFromPauseMenu(1, true); }
void RoomUI::Click_PauseMenu_TeroristButton() { JoinTeamFromPauseMenu(2, true); }
void RoomUI::Click_PauseMenu_FFAJoinGameButton() { JoinTeamFromPauseMenu(1, false); }
void RoomUI::Click_PauseMenu_SpectatorButton() { JoinTeamFromPauseMenu(0, false); }
// Only asks for confirmation; the leaving itself is done by LeaveRoomButtonClick.
void RoomUI::Click_PauseMenu_LeaveRoomButton() { Show(leaveRoomAttentionPanel, true); }

void RoomUI::TutorialSkipForAI() {
    // Nothing is stored when the call comes from the training scene itself.
    if (engine::World::Get().Scenes().ActiveSceneIndex() == kTrainingScene) return;
    engine::Prefs::SetInt("SkipAI", 1);
}

// Leaving against AI only reports the quit. In the other modes it also sets the player's new Elo
// and marks the disconnect as an early exit. This happens before LeaveRoom, while the match's
// session is still there to calculate from.
void RoomUI::LeaveRoomButtonClick() {
    InGameController& controller = *InGameController::Instance();
    if (SelectedType() == GameModeTypes::AI) {
        controller.SendAIGameQuitEvent(false);
    } else {
        controller.SendGameQuitEvent(false);
        const int32_t local = GameNetworkManager::Instance().LocalPlayerID();
        PlayerService::Local::BackendLocalLayer::Instance()->SetElo(
            Settings<EloSettings>::Instance().CalculatePlayerNewElo(local, true));
        GameSettings::CurrentDisconnectReason() = DisconnectReason::EarlyExit;
    }
    LeaveRoom();
}

void RoomUI::LeaveRoom() {
    ++m_leaveRoomCount;
    Scoreboard::Instance()->ChangeActivation(false, false, 0);
    ChangePauseMenu(false);
    GameNetworkManager& network = GameNetworkManager::Instance();
    // Inside a room this only asks the network to leave and returns, without loading a scene. The
    // exit panel and the main menu below are for a player who is already out of the room.
    if (network.InRoom()) {
        engine::Log("leave room command");
        network.LeaveRoom();
        return;
    }
    RoomLoadingCanvas::OpenExitPanel();
    engine::Log("disconnected");
    SceneChangeHelper::LoadScene(kMainMenuScene);
}

// ---- what the screen shows

const std::string& RoomUI::RoundTimeText() const { return roundTimeText->GetText(); }
// This and the other colour and text getters that return references point into the live widgets,
// so a caller that needs the value later should copy it.
const glm::vec4& RoomUI::RoundTimeColor() const { return roundTimeText->Color(); }
bool RoomUI::RoundTimeShown() const { return roundTimeText->GetGameObject()->ActiveSelf(); }
const std::string& RoomUI::RespawnTimeText() const { return respawnTimeText->GetText(); }
bool RoomUI::RespawnTimeShown() const { return respawnTimeText->GetGameObject()->ActiveSelf(); }
const glm::vec4& RoomUI::HPColor() const { return HPText->Color(); }
const std::string& RoomUI::ShieldTimerText() const { return shieldText->GetText(); }
bool RoomUI::ShieldAreaShown() const { return shieldArea->ActiveSelf(); }
const std::string& RoomUI::AmmoText() const { return ammoText->GetText(); }
bool RoomUI::WarmupToRoundStartShown() const { return _warmupToRoundEnd->ActiveSelf(); }
const std::string& RoomUI::WarmupToRoundStartText() const { return _warmupToRoundEndTime->GetText(); }
bool RoomUI::RoundStartWarningShown() const { return _roundStartWarning->ActiveSelf(); }
bool RoomUI::BuyPanelShown() const { return buyPanel->ActiveSelf(); }
bool RoomUI::WinImageShown() const { return winImage->ActiveSelf(); }
bool RoomUI::BlueBannerShown() const { return _counterWinGO->ActiveSelf(); }
bool RoomUI::RedBannerShown() const { return _terroristWinGO->ActiveSelf(); }
bool RoomUI::FreeBannerShown() const { return _ffaWinGO->ActiveSelf(); }
const std::string& RoomUI::FreeBannerText() const { return _ffaWinText->GetText(); }
bool RoomUI::RoundScoresShown() const { return roundScoresPanel->ActiveSelf(); }
bool RoomUI::ScoreboardOpen() const { return Scoreboard::Instance()->IsOpen(); }
bool RoomUI::LeaveConfirmationShown() const { return leaveRoomAttentionPanel->ActiveSelf(); }
bool RoomUI::PauseMenuExitButtonShown() const { return PauseMenuExitButton->ActiveSelf(); }
bool RoomUI::HealthPanelShown() const { return healthPanel->ActiveSelf(); }
bool RoomUI::CashPanelShown() const { return cashPanel->ActiveSelf(); }

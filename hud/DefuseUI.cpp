/*
 * Turns button presses into timed plant and defuse holds and shows their progress. The click
 * methods check whether a hold may begin and set its pressed flag; Update then advances the hold
 * by frame time, and a finished one is reported to GameNetworkManager. Both holds draw on one bar,
 * and LoadingUI_ChangeActivation zeroes both progress values, so starting or ending either resets
 * the other. The local player's death or removal and the round end cancel holds through events,
 * while the game state is checked again on every step.
 */
#include "hud/DefuseUI.h"

#include "combat/LocalInventoryManager.h"
#include "core/EventManager.h"
#include "core/GameSettings.h"
#include "core/events/EventBombExploded.h"
#include "core/events/EventGameStateChange.h"
#include "core/events/EventPlayerDestroyed.h"
#include "core/events/EventStopWeaponSwitch.h"
#include "combat/WeaponViewManager.h"
#include "hud/RoomUI.h"
#include "match/EventPlayerKilled.h"
#include "match/InGameController.h"
#include "match/RoomController.h"
#include "match/modes/DefuseGameMode.h"
#include "network/GameNetworkManager.h"
#include "platform/engine/Time.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "services/SoundManager.h"

namespace {

constexpr glm::vec4 kGreen{0.0f, 1.0f, 0.0f, 1.0f};
constexpr glm::vec4 kWhite{1.0f, 1.0f, 1.0f, 1.0f};
constexpr float kColourLoopSeconds = 0.2f;

GameNetworkManager& Net() { return GameNetworkManager::Instance(); }

bool LocalOnTeam(PlayerTeam team) { return Net().LocalPlayerTeam() == static_cast<int32_t>(team); }

void SetShown(engine::GameObject* object, bool shown) {
    if (object) object->SetActive(shown);
}

// The timed texts are shown and hidden through the object above them. A text with no parent stands
// for itself, and a missing text gives null, which SetShown ignores.
engine::GameObject* ParentOf(ui::Text* text) {
    if (!text) return nullptr;
    engine::Transform* parent = text->GetTransform()->Parent();
    return parent ? parent->GetGameObject() : text->GetGameObject();
}

bool TutorialRoom() { return RoomController::Instance()->IsTutorialRoom; }

}  // namespace

void DefuseUI::Awake() {
    InitSingleton(this, false);
    // Another instance may already hold the singleton. This one then registers nothing, and
    // m_registered stays false so that OnDestroy does not unregister handlers it never added.
    if (Instance() != this) return;
    EventManager::RegisterHandler<EventStopWeaponSwitch, &DefuseUI::OnStopWeaponSwitch>(this);
    EventManager::RegisterHandler<EventBombExploded, &DefuseUI::OnBombExploded>(this);
    EventManager::RegisterHandler<EventPlayerKilled, &DefuseUI::OnPlayerKilled>(this);
    EventManager::RegisterHandler<EventPlayerDestroyed, &DefuseUI::OnPlayerDestroyed>(this);
    EventManager::RegisterHandler<EventGameStateChange, &DefuseUI::OnGameStateChange>(this);
    m_registered = true;
}

void DefuseUI::OnDestroy() {
    if (!m_registered) return;
    EventManager::UnregisterHandler<EventStopWeaponSwitch>(this, &DefuseUI::OnStopWeaponSwitch);
    EventManager::UnregisterHandler<EventBombExploded>(this, &DefuseUI::OnBombExploded);
    EventManager::UnregisterHandler<EventPlayerKilled>(this, &DefuseUI::OnPlayerKilled);
    EventManager::UnregisterHandler<EventPlayerDestroyed>(this, &DefuseUI::OnPlayerDestroyed);
    EventManager::UnregisterHandler<EventGameStateChange>(this, &DefuseUI::OnGameStateChange);
    m_registered = false;
}

void DefuseUI::OnEnable() {
    InGameController* controller = InGameController::TryInstance();
    // The stored mode is replaced only when the current one is a DefuseGameMode; otherwise a mode
    // given earlier through SetDefuseMode stays in place.
    if (auto* mode = controller ? dynamic_cast<DefuseGameMode*>(controller->CurrentGameMode()) : nullptr) {
        _defuseModeReference = mode;
    }
}

float DefuseUI::PlantSeconds() const {
    return _defuseModeReference ? static_cast<float>(_defuseModeReference->BombPlantTime()) : 0.0f;
}

float DefuseUI::DefuseSeconds() const {
    if (TutorialRoom()) return kTutorialDefuseSeconds;
    return _defuseModeReference ? static_cast<float>(_defuseModeReference->BombDefuseTime()) : 0.0f;
}

// ---- the widgets

void DefuseUI::ChangePlantButtonActivation(bool activation) {
    m_plantButtonShown = activation;
    SetShown(_plantButton.Get(), activation);
}

void DefuseUI::ChangeDefuseButtonActivation(bool activation) {
    m_defuseButtonShown = activation;
    SetShown(_defuseButton.Get(), activation);
}

void DefuseUI::SetBarSize(const glm::vec2& size) {
    m_barSize = size;
    if (ui::Image* fill = _bombImage.Get()) {
        if (auto* rect = fill->GetGameObject()->GetComponent<ui::RectTransform>()) rect->SetSizeDelta(size);
    }
}

void DefuseUI::LoadingUI_ChangeActivation(bool activation) {
    // Showing resets as well as hiding, so a new hold starts from 0. Callers that need the
    // progress must read it before this call.
    _plantTime = 0.0f;
    _defuseTime = 0.0f;
    m_loadingShown = activation;
    if (ui::Image* fill = _bombImage.Get()) fill->GetGameObject()->SetActive(activation);
    if (ui::Image* frame = _bombBorderImage.Get()) frame->GetGameObject()->SetActive(activation);
    SetShown(_bombSliderParent.Get(), activation);
    SetBarSize({kBarResetWidth, kBarHeight});
}

void DefuseUI::UpdateImage_Time_BombIcon(bool toBombIcon) {
    if (RoomUI* screen = RoomController::Instance()->ru.Get()) {
        if (ui::Text* time = screen->roundTimeText.Get()) time->GetGameObject()->SetActive(!toBombIcon);
    }
    if (ui::Image* icon = _roundBombIcon.Get()) icon->GetGameObject()->SetActive(toBombIcon);
}

void DefuseUI::UpdateImage_BombIconColor(const glm::vec4& colour) {
    if (ui::Image* icon = _roundBombIcon.Get()) icon->SetColor(colour);
}

bool DefuseUI::BombIconShown() const {
    const ui::Image* icon = _roundBombIcon.Get();
    return icon && icon->GetGameObject()->ActiveSelf();
}

glm::vec4 DefuseUI::BombIconColour() const {
    const ui::Image* icon = _roundBombIcon.Get();
    return icon ? icon->Color() : kWhite;
}

void DefuseUI::SetLoadingPanelParent(engine::GameObject* parent) {
    if (ui::Image* frame = _bombBorderImage.Get(); frame && parent) frame->GetTransform()->SetParent(parent->GetTransform());
}

// One pass takes 0.4 s: green for 0.2 s, then white for 0.2 s. It does not repeat by itself. The
// image is fetched anew after the wait instead of keeping a raw pointer across it.
engine::Routine DefuseUI::PlantButton_ColorLoop() {
    if (ui::Image* image = _plantButtonImage.Get()) image->SetColor(kGreen);
    co_await engine::WaitForSeconds(kColourLoopSeconds);
    if (ui::Image* image = _plantButtonImage.Get()) image->SetColor(kWhite);
    co_await engine::WaitForSeconds(kColourLoopSeconds);
}

engine::Routine DefuseUI::DefuseButton_ColorLoop() {
    if (ui::Image* image = _defuseButtonImage.Get()) image->SetColor(kGreen);
    co_await engine::WaitForSeconds(kColourLoopSeconds);
    if (ui::Image* image = _defuseButtonImage.Get()) image->SetColor(kWhite);
    co_await engine::WaitForSeconds(kColourLoopSeconds);
}

// ---- the holds

void DefuseUI::Click_PlantButton(bool pointerDown) {
    // Stored before the checks because a press that first has to switch weapons returns with no
    // plant running; OnStopWeaponSwitch reads this flag to start the plant later.
    _plantPointerDown = pointerDown;
    if (pointerDown) {
        // Only the bomb's owner on the red team may start, and only while no bomb is planted; any
        // other press ends here without touching the bar.
        if (GameSettings::C4_Owner() != Net().LocalPlayerID() || !LocalOnTeam(PlayerTeam::RedTeam) ||
            GameSettings::C4_Planted()) {
            return;
        }
        LocalInventoryManager* loadout = LocalInventoryManager::Instance();
        if (loadout->EquippedWeapon() && loadout->EquippedSlot() == SlotTypes::Special) {
            if (loadout->CanFire()) StartBombPlant();
        } else {
            // The plant starts when the switch ends with the button still held.
            loadout->SwitchWeaponTo(SlotTypes::Special);
        }
        return;
    }
    LoadingUI_ChangeActivation(false);
    // PlantStep clears this flag when a hold completes, so letting go afterwards only resets the
    // bar and does not stop the view's plant action.
    if (_plantButtonPressed) {
        _plantButtonPressed = false;
        if (WeaponViewManager* views = WeaponViewManager::TryInstance()) views->StopBombPlant();
    }
}

void DefuseUI::OnStopWeaponSwitch(EventStopWeaponSwitch& /*message*/) {
    // A switch that ends during a running plant must not start it again, since StartBombPlant
    // would set the progress back to 0.
    if (!_plantPointerDown || _plantButtonPressed) return;
    LocalInventoryManager* loadout = LocalInventoryManager::Instance();
    if (loadout->EquippedWeapon() && loadout->EquippedSlot() == SlotTypes::Special) StartBombPlant();
}

void DefuseUI::StartBombPlant() {
    LoadingUI_ChangeActivation(true);
    _plantButtonPressed = true;
    if (WeaponViewManager* views = WeaponViewManager::TryInstance()) views->PlayBombPlant(PlantSeconds());
}

void DefuseUI::Click_DefuseButton(bool pointerDown) {
    // The tutorial skips the team and planted checks, but DefuseStep still drops the hold unless
    // the game state is BombPlanted.
    if (TutorialRoom()) {
        LoadingUI_ChangeActivation(pointerDown);
        _defuseButtonPressed = pointerDown;
        return;
    }
    if (!pointerDown) {
        LoadingUI_ChangeActivation(false);
        _defuseButtonPressed = false;
        return;
    }
    if (!LocalOnTeam(PlayerTeam::BlueTeam) || !GameSettings::C4_Planted()) return;
    LoadingUI_ChangeActivation(true);
    _defuseButtonPressed = true;
}

void DefuseUI::Update() {
    if (_plantButtonPressed) PlantStep();
    if (_defuseButtonPressed) DefuseStep();
}

void DefuseUI::PlantStep() {
    if (GameSettings::CurrentGameState() != GameStates::Playing) {
        _plantButtonPressed = false;
        LoadingUI_ChangeActivation(false);
        return;
    }
    // Progress is a fraction of the whole hold: with a 3 s plant, a frame of 0.03 s adds 0.01. At
    // 0.5 the bar is 282.5 * 0.5 = 141.25 wide.
    const float seconds = PlantSeconds();
    // A mode without a plant time completes at once.
    _plantTime += seconds > 0.0f ? engine::Time::deltaTime() / seconds : 1.0f;
    SetBarSize({kBarWidth * _plantTime, kBarHeight});
    // The test comes before the reset, which zeroes _plantTime. With the limit at 0.99, a 3 s hold
    // completes just after 2.97 s.
    if (_plantTime > kHoldComplete) {
        // The button may still be held, so the pointer flag is cleared too; otherwise the next
        // weapon switch to end on the special slot would start another plant.
        _plantPointerDown = false;
        _plantButtonPressed = false;
        LoadingUI_ChangeActivation(false);
        ChangePlantButtonActivation(false);
        Net().OnBombPlanted();
    }
}

void DefuseUI::DefuseStep() {
    // Defusing needs the BombPlanted state, while planting needs Playing. A hold that outlives its
    // state is dropped here without a report.
    if (GameSettings::CurrentGameState() != GameStates::BombPlanted) {
        _defuseButtonPressed = false;
        LoadingUI_ChangeActivation(false);
        return;
    }
    const float seconds = DefuseSeconds();
    _defuseTime += seconds > 0.0f ? engine::Time::deltaTime() / seconds : 1.0f;
    SetBarSize({kBarWidth * _defuseTime, kBarHeight});
    if (_defuseTime > kHoldComplete) {
        _defuseButtonPressed = false;
        LoadingUI_ChangeActivation(false);
        ChangeDefuseButtonActivation(false);
        Net().OnBombDefused();
    }
}

// ---- interruptions

void DefuseUI::ClearHolds() {
    _plantButtonPressed = false;
    _defuseButtonPressed = false;
    LoadingUI_ChangeActivation(false);
}

void DefuseUI::OnPlayerKilled(EventPlayerKilled& message) {
    if (message.PlayerKillData().VictimID() == Net().LocalPlayerID()) ClearHolds();
}

void DefuseUI::OnPlayerDestroyed(EventPlayerDestroyed& message) {
    if (message.PlayerDestroyData().PlayerID() == Net().LocalPlayerID()) ClearHolds();
}

void DefuseUI::OnGameStateChange(EventGameStateChange& message) {
    if (message.GameStateNew() != GameStates::RoundEnd) return;
    // Both go through the release path, so the bar is reset and a running plant is stopped in the
    // weapon view. The pointer flag is tested for the plant because it also covers a press still
    // waiting for the weapon switch.
    if (_plantPointerDown) Click_PlantButton(false);
    if (_defuseButtonPressed) Click_DefuseButton(false);
}

void DefuseUI::OnBombExploded(EventBombExploded& /*message*/) { _defuseButtonPressed = false; }

// ---- the timed texts

engine::Routine DefuseUI::ShowText(engine::Ref<ui::Text> text, float seconds) {
    // The others are hidden before this text is shown; if two texts shared a parent, the reverse
    // order would hide the new one as well.
    for (ui::Text* other : {_bombHaveText.Get(), _bombPlantedText.Get(), _bombDefusedText.Get()}) {
        if (other && other != text.Get()) SetShown(ParentOf(other), false);
    }
    SetShown(ParentOf(text.Get()), true);
    co_await engine::WaitForSeconds(seconds);
    SetShown(ParentOf(text.Get()), false);
}

engine::Routine DefuseUI::ShowPlantedText(float seconds) { return ShowText(_bombPlantedText, seconds); }

engine::Routine DefuseUI::ShowHaveBombText(float seconds) { return ShowText(_bombHaveText, seconds); }

// This is not a coroutine itself: the sound and the hidden button take effect at the call, and
// only the text's timing belongs to the returned routine.
engine::Routine DefuseUI::ShowDefusedText(float seconds) {
    if (SoundManager* sound = SoundManager::TryInstance()) sound->PlayDefuseSound();
    ChangeDefuseButtonActivation(false);
    return ShowText(_bombDefusedText, seconds);
}

bool DefuseUI::HaveBombTextShown() const {
    const engine::GameObject* parent = ParentOf(_bombHaveText.Get());
    return parent && parent->ActiveSelf();
}

bool DefuseUI::PlantedTextShown() const {
    const engine::GameObject* parent = ParentOf(_bombPlantedText.Get());
    return parent && parent->ActiveSelf();
}

bool DefuseUI::DefusedTextShown() const {
    const engine::GameObject* parent = ParentOf(_bombDefusedText.Get());
    return parent && parent->ActiveSelf();
}

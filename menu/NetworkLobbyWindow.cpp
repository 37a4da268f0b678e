/*
 * Runs the window shown while a match is searched for, in two phases divided by StartMatchCounter.
 * Awake hides the countdown parts and starts the search clock, Init builds the seats, and
 * ChangePlayerItemState puts players on them. StartMatchCounter only sets the scene and the length
 * of the countdown; Update does the counting and takes the active starting panel as the sign that
 * a countdown runs. The flag m_cancelDisabled, shared by Init, StartMatchCounter and Update,
 * decides whether the cancel button may still be offered.
 */
#include "menu/NetworkLobbyWindow.h"

#include "backend/BackendLocalLayer.h"
#include "match/EloSettings.h"
#include "match/GameModeBase.h"
#include "match/GameModeSettings.h"
#include "match/MapSettings.h"
#include "menu/LoadingWindow.h"
#include "menu/WindowController.h"
#include "network/MatchMakingManager.h"
#include "network/NetworkLobbySettings.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/engine/World.h"
#include "platform/media/Animator.h"
#include "platform/services/Localization.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"

#include <cmath>

namespace UIWindowHandler::Torvex2::MainMenu {

namespace {

constexpr glm::vec4 kRed(1.0f, 0.0f, 0.0f, 1.0f);
constexpr glm::vec4 kWhite(1.0f, 1.0f, 1.0f, 1.0f);

void SetActive(const engine::Ref<engine::GameObject>& object, bool active) {
    if (engine::GameObject* o = object.Get()) o->SetActive(active);
}

// Switches the whole object that carries the component, not just the component; a null reference
// is skipped.
template <class T>
void SetObjectActive(const engine::Ref<T>& component, bool active) {
    if (T* c = component.Get()) c->GetGameObject()->SetActive(active);
}

void SetText(const engine::Ref<ui::Text>& text, const std::string& value) {
    if (ui::Text* t = text.Get()) t->SetText(value);
}

}  // namespace

// The term is a localization key, translated once here, so the header keeps its language until it
// is set again.
void NetworkLobbyWindow::SetHeader(const char* term) { SetText(_headerText, platform::services::Localization::Translate(term)); }

void NetworkLobbyWindow::Awake() {
    WindowBase::Awake();
    m_startTime = engine::Time::time();
    SetObjectActive(_gameModeText, false);
    SetActive(_mapNameGroup, false);
    SetObjectActive(_cancelButton, false);
    SetObjectActive(_countdownText, false);
    SetObjectActive(_countdownImage, false);
    SetHeader("MainMenu/LobbyWindow/SearchingForBattle");
    if (const auto* local = PlayerService::Local::BackendLocalLayer::TryInstance()) {
        SetText(MyElo, std::to_string(local->Elo()));
    }
    // A developer aid: shown only in the Elo debug mode.
    SetActive(_debugPanel, Settings<EloSettings>::IsLoaded() && Settings<EloSettings>::Instance().DebugMode());
}

// Can be called again: the old seats are destroyed before new ones are made. The search clock is
// not restarted, because only Awake sets m_startTime.
void NetworkLobbyWindow::Init(int32_t maxPlayers) {
    // Lets Update offer the cancel button again. If the activation time has already passed, the
    // next Update shows it.
    m_cancelDisabled = false;
    for (const engine::Ref<NetworkLobbyPlayerItem>& seat : m_seats) {
        if (NetworkLobbyPlayerItem* item = seat.Get()) engine::Destroy(item->GetGameObject());
    }
    m_seats.clear();
    SetActive(_matchStartingPanel, false);
    engine::Transform* parent = _seatParent.Get();
    for (int32_t i = 0; i < maxPlayers; ++i) {
        engine::GameObject* made = engine::World::Get().Instantiate(_seatTemplate, glm::vec3(0.0f),
                                                                    glm::quat(1.0f, 0.0f, 0.0f, 0.0f), parent);
        NetworkLobbyPlayerItem* item = made ? made->GetComponent<NetworkLobbyPlayerItem>() : nullptr;
        // Each seat comes from the same template, so the loop gives up at the first one without
        // the component.
        if (!item) {
            engine::LogError("Lobby window: the seat template \"" + _seatTemplate + "\" has no seat");
            return;
        }
        m_seats.emplace_back(item);
    }
}

// Looks for a seat in three passes: the player's own, then one showing Disconnected, then a free
// one. With seats 4, 7 (Disconnected) and -1, player 9 takes the seat of 7, even if its second has
// not run out and it still holds that id. When no pass finds a seat, the call does nothing.
void NetworkLobbyWindow::ChangePlayerItemState(int32_t playerId, LobbyPlayerItemState state) {
    NetworkLobbyPlayerItem* chosen = nullptr;
    for (const auto& seat : m_seats) {
        if (seat && seat->PlayerId == playerId) chosen = seat.Get();
        if (chosen) break;
    }
    if (!chosen) {
        for (const auto& seat : m_seats) {
            if (seat && seat->CurrentState() == LobbyPlayerItemState::Disconnected) {
                chosen = seat.Get();
                break;
            }
        }
    }
    if (!chosen) {
        for (const auto& seat : m_seats) {
            if (seat && seat->PlayerId == -1) {
                chosen = seat.Get();
                break;
            }
        }
    }
    if (!chosen) return;
    chosen->PlayerId = playerId;
    chosen->ChangeItemState(state);
}

void NetworkLobbyWindow::StartMatchCounter(int32_t seconds) {
    SetHeader("MainMenu/LobbyWindow/BattleFound");
    SetObjectActive(_countdownText, true);
    SetObjectActive(_countdownImage, true);
    SetObjectActive(_cancelButton, false);
    // Without this, Update would bring the cancel button back once the activation time is reached.
    m_cancelDisabled = true;
    // Switches on the countdown branch of Update.
    SetActive(_matchStartingPanel, true);
    m_timeLeft = static_cast<float>(seconds);
    m_countdownTotal = static_cast<float>(seconds);
    SetActive(_mapNameGroup, true);
    SetObjectActive(_gameModeText, true);
    const GameModeSettings& modes = Settings<GameModeSettings>::Instance();
    if (modes.SelectedMapSettings) SetText(_mapNameText, modes.SelectedMapSettings->Name);
    if (modes.SelectedGameMode) SetText(_gameModeText, platform::services::Localization::Translate(modes.SelectedGameMode->LocalizedName));
    SnapPreview();
}

// Stops the sliding strip of previews at the lower edge of the interval it is in, then puts a
// preview of the selected map into the image that belongs there. With the default numbers the
// intervals are 600 to 1000, 200 to 600, and so on down to -1000. A strip at 100 lies between -200
// and 200, so it snaps to -200.
void NetworkLobbyWindow::SnapPreview() {
    // Disabled first, so the animation does not go on moving the strip after it has been placed.
    if (media::Animator* animator = _previewSliderAnimator.Get()) animator->SetEnabled(false);
    engine::Transform* parent = _mapPreviewParent.Get();
    ui::RectTransform* strip = parent ? parent->GetGameObject()->GetComponent<ui::RectTransform>() : nullptr;
    // The distance is a divisor below and the step of the search, so it must be positive.
    if (!strip || SliderDistance <= 0) return;
    int32_t upper = SliderFirstImagePosition;
    int32_t lower = upper - SliderDistance;
    const float x = strip->AnchoredPosition().x;
    bool found = false;
    for (int32_t i = 0; i < kMaxPreviewTries; ++i) {
        if (static_cast<float>(lower) < x && x < static_cast<float>(upper)) {
            found = true;
            break;
        }
        lower -= SliderDistance;
        // Past the last position the search starts again from the first interval; kMaxPreviewTries
        // ends it if no interval matches.
        if (lower < SliderLastPosition) {
            lower = SliderFirstImagePosition - SliderDistance;
            upper = SliderFirstImagePosition;
        } else {
            upper -= SliderDistance;
        }
    }
    if (!found) {
        engine::LogError("Broken");
        return;
    }
    strip->SetAnchoredPosition(glm::vec2(static_cast<float>(lower), strip->AnchoredPosition().y));
    // At -200 this gives 1 + (1000 + 200) / 400 = 4. Index 0 is never picked, as the smallest
    // result is 2.
    const size_t slot = 1 + static_cast<size_t>((SliderFirstImagePosition - lower) / SliderDistance);
    const std::vector<ui::Image*> images = parent->GetGameObject()->GetComponentsInChildren<ui::Image>(true);
    const GameModeSettings& modes = Settings<GameModeSettings>::Instance();
    if (slot < images.size() && modes.SelectedMapSettings) images[slot]->SetSpriteName(modes.SelectedMapSettings->RandomPreview());
}

void NetworkLobbyWindow::_StopMatchMaking() {
    MatchMakingManager::Instance()->StopMatchMaking();
    WindowController* controller = WindowController::Instance();
    controller->CloseWindow<NetworkLobbyWindow>(0.1f);
    controller->CloseWindow<LoadingWindow>(0.0f);
}

void NetworkLobbyWindow::SetDebugQuery(const std::string& text) { SetText(SqlQuery, text); }
void NetworkLobbyWindow::SetDebugRoomProps(const std::string& text) { SetText(RoomProps, text); }
void NetworkLobbyWindow::SetDebugEloRange(const std::string& text) { SetText(EloRange, text); }

void NetworkLobbyWindow::SetDebugState(const std::string& text, bool append) {
    ui::Text* state = State.Get();
    if (!state) return;
    // Bounded: a long search appends a line per try.
    constexpr size_t kMaxStateText = 4096;
    std::string value = append ? state->GetText() + text : text;
    // Cuts from the front, so the newest text stays: 4100 characters lose their first 4.
    if (value.size() > kMaxStateText) value.erase(0, value.size() - kMaxStateText);
    state->SetText(std::move(value));
}

void NetworkLobbyWindow::Update() {
    engine::GameObject* panel = _matchStartingPanel.Get();
    if (panel && panel->ActiveSelf()) {
        // Stops at the first value that is not above zero, so the time can end a fraction below
        // it; the rounded text still reads 0.
        if (m_timeLeft > 0.0f) m_timeLeft -= engine::Time::deltaTime();
        // The colour follows the exact time and the text the rounded one, so at 2.9 the text is a
        // red 3.
        const glm::vec4& colour = m_timeLeft < 3.0f ? kRed : kWhite;
        if (ui::Text* text = _countdownText.Get()) {
            text->SetColor(colour);
            text->SetText(std::to_string(static_cast<int32_t>(std::nearbyint(m_timeLeft))));
        }
        if (ui::Image* image = _countdownImage.Get()) {
            image->SetColor(colour);
            // A countdown of 0 seconds would divide by zero; it shows an empty image instead.
            image->SetFillAmount(m_countdownTotal > 0.0f ? m_timeLeft / m_countdownTotal : 0.0f);
        }
    }
    const float seconds = std::nearbyint(engine::Time::time() - m_startTime);
    // The texts are rebuilt only when the rounded second changes, not on every frame.
    if (seconds != m_lastShownSeconds) {
        m_lastShownSeconds = seconds;
        const std::string shown = std::to_string(static_cast<int32_t>(seconds));
        SetText(_matchMakingTimeText, "(" + shown + ")");
        SetText(TimePassed, shown);
    }
    // Compares the rounded seconds, so an activation time of 10 is met from about 9.5 seconds on.
    // The flag is then set to make this happen once; from here on it means that the offer has been
    // made, not that the button is hidden.
    if (!m_cancelDisabled &&
        m_lastShownSeconds >= static_cast<float>(Settings<NetworkLobbySettings>::Instance().Data.ExitButtonActivationTime())) {
        SetObjectActive(_cancelButton, true);
        m_cancelDisabled = true;
        SetHeader("MainMenu/LobbyWindow/PreparingForBattle");
    }
    // Repeated each frame, so a sibling added later does not keep the last place.
    GetGameObject()->GetTransform()->SetAsLastSibling();
}

}  // namespace UIWindowHandler::Torvex2::MainMenu

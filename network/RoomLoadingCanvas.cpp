/*
 * Drives a loading screen whose bar eases toward a running target instead of jumping to it. Awake
 * claims the single instance, listens for scene loads and puts the first ten points on the target;
 * OnEnable subscribes to the messages and Start launches the Progress routine. Loading messages go
 * into a ring, and Progress takes out one per frame, so each step moves the target separately. The
 * status text and the exit flag are also kept in a per-world Record, which the static methods
 * write before they look for a canvas.
 */
#include "network/RoomLoadingCanvas.h"

#include "core/EventManager.h"
#include "core/Ruvelle_Library.h"
#include "core/events/EventLoadingProgress.h"
#include "core/events/EventStartWeaponSwitch.h"
#include "match/GameModeSettings.h"
#include "match/MapSettings.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/Time.h"
#include "platform/engine/World.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

#include <algorithm>
#include <glm/common.hpp>

namespace {

// The status text grows only by appended stages; past this it takes no more.
constexpr size_t kMaxStatusLength = 4096;

const char* StageName(::LoadingProgressType type) {
    switch (type) {
        case ::LoadingProgressType::InitializingData: return "InitializingData";
        case ::LoadingProgressType::DataGathering: return "DataGathering";
        case ::LoadingProgressType::SceneLoading: return "SceneLoading";
        case ::LoadingProgressType::CharacterInstantiating: return "CharacterInstantiating";
        case ::LoadingProgressType::LinkingDatas: return "LinkingDatas";
    }
    return "Unknown";
}

}  // namespace

void RoomLoadingCanvas::UpdateText(const std::string& text) {
    engine::WorldLocal<Record>::Get().text = text;
    if (RoomLoadingCanvas* canvas = TryInstance()) canvas->_targetTextValue = text;
    engine::Log("Room loading: " + text);
}

void RoomLoadingCanvas::UpdateText(::LoadingProgressType type, const std::string& extra) {
    if (!IsActive()) return;
    const char* name = StageName(type);
    // The 1 is the newline. A stage that does not fit is left out whole: at 4084 characters,
    // SceneLoading with no extra text makes 4084 + 12 + 0 + 1 = 4097, so nothing is appended.
    if (_targetTextValue.size() + std::char_traits<char>::length(name) + extra.size() + 1 > kMaxStatusLength) return;
    _targetTextValue.append(name).append(extra).append("\n");
}

void RoomLoadingCanvas::UpdateValue(float value) {
    if (!IsActive()) return;
    _randomSpeed = static_cast<float>(engine::Random::Current()->Range(1, 5));
    // Steps add up rather than replace each other: 10 and then 25 put the target at 0.35.
    _targetValue += value / 100.0f;
}

void RoomLoadingCanvas::UpdatePanel() {
    const auto& map = Settings<GameModeSettings>::Instance().SelectedMapSettings;
    if (!map) return;
    _backgroundImage->SetSpriteName(map->RandomPreview());
    _minimapImage->SetSpriteName(map->MinimapSprite);
    _mapNameText->SetText(map->Name);
}

void RoomLoadingCanvas::OpenExitPanel() {
    engine::WorldLocal<Record>::Get().exitPanel = true;
    RoomLoadingCanvas* canvas = TryInstance();
    if (!canvas) return;
    canvas->GetGameObject()->SetActive(true);
    canvas->_fullHide->SetActive(true);
}

bool RoomLoadingCanvas::IsActive() const { return GetGameObject()->ActiveInHierarchy() && Enabled(); }

void RoomLoadingCanvas::Awake() {
    if (TryInstance()) {
        // The screen already up keeps its state; this copy goes.
        engine::Destroy(GetGameObject());
        return;
    }
    InitSingleton(this, true);
    // Heard for the whole life, not only while shown: a canvas hidden in the match still goes
    // with the main menu, so the next match gets a fresh one.
    const engine::Ref<RoomLoadingCanvas> self(this);
    m_sceneListener = engine::World::Get().Scenes().AddSceneLoadedListener([self](int32_t index, const std::string&) {
        if (self) self->OnSceneLoaded(index);
    });
    m_listening = true;
    UpdateValue(10.0f);
}

void RoomLoadingCanvas::OnEnable() {
    // A duplicate that Awake is throwing away must not subscribe or repaint.
    if (!IsInstance()) return;
    EventManager::RegisterHandler<EventLoadingProgress, &RoomLoadingCanvas::OnLoadingProgress>(this);
    EventManager::RegisterHandler<EventStartWeaponSwitch, &RoomLoadingCanvas::OnStartWeaponSwitch>(this);
    UpdatePanel();
}

void RoomLoadingCanvas::Start() {
    if (IsInstance()) StartRoutine(Progress());
}

void RoomLoadingCanvas::OnDisable() {
    EventManager::UnregisterHandler<EventLoadingProgress>(this, &RoomLoadingCanvas::OnLoadingProgress);
    EventManager::UnregisterHandler<EventStartWeaponSwitch>(this, &RoomLoadingCanvas::OnStartWeaponSwitch);
}

void RoomLoadingCanvas::OnDestroy() {
    // A duplicate returns from Awake before it adds a listener and still holds the default id 0,
    // so the flag keeps it from removing a listener it never added.
    if (m_listening) engine::World::Get().Scenes().RemoveSceneLoadedListener(m_sceneListener);
    m_listening = false;
}

void RoomLoadingCanvas::OnLoadingProgress(EventLoadingProgress& message) {
    // Steps that arrive while the canvas is hidden are lost, not queued for later.
    if (!IsActive()) return;
    if (m_queued == kMaxQueuedSteps) {
        if (!m_dropLogged) engine::LogWarning("Room loading: too many progress steps at once; the rest are dropped");
        m_dropLogged = true;
        return;
    }
    // The free slot lies m_queued places after the head, wrapped: head 62 with 3 waiting gives 65
    // % 64, slot 1.
    _comingEvents[(m_head + m_queued) % kMaxQueuedSteps] = LoadingProgress{message.ProgressType(), message.ProgressValue()};
    ++m_queued;
}

void RoomLoadingCanvas::OnStartWeaponSwitch(EventStartWeaponSwitch& /*message*/) {
    if (!IsActive()) return;
    StartRoutine(DeactivaAfterOneFrame());
}

void RoomLoadingCanvas::OnSceneLoaded(int32_t buildIndex) {
    if (buildIndex == Ruvelle::Ruvelle_Library::SceneIndex::MAIN_MENU) engine::Destroy(GetGameObject());
}

engine::Routine RoomLoadingCanvas::Progress() {
    while (_loadingValue->FillAmount() != 1.0f) {
        co_await engine::WaitForEndOfFrame();
        const float fill = _loadingValue->FillAmount();
        if (fill < _targetValue) {
            // The easing scales with frame time. At 0.02 s, speed 3 and target 0.1, t is 0.3, so
            // the fill goes 0, 0.06, 0.102 and then rests. Aiming 0.1 past the target lets the
            // fill reach it in a few frames instead of creeping ever closer, and the clamp keeps a
            // long frame from overshooting that aim.
            const float t = std::clamp(engine::Time::deltaTime() * _randomSpeed * 5.0f, 0.0f, 1.0f);
            _loadingValue->SetFillAmount(glm::mix(fill, _targetValue + 0.1f, t));
        }
        // Comes after the fill has moved, so the raised target counts from the next frame.
        if (m_queued > 0) {
            _currentEvent = _comingEvents[m_head];
            m_head = (m_head + 1) % kMaxQueuedSteps;
            --m_queued;
            UpdateValue(_currentEvent.Value);
        }
        // An empty status leaves the text already on screen in place.
        if (!_targetTextValue.empty() && _loadingText->GetText() != _targetTextValue) _loadingText->SetText(_targetTextValue);
    }
    co_await engine::WaitForSeconds(kFullHoldSeconds);
    GetGameObject()->SetActive(false);
    co_await engine::WaitForEndOfFrame();
}

engine::Routine RoomLoadingCanvas::DeactivaAfterOneFrame() {
    co_await engine::WaitForEndOfFrame();
    GetGameObject()->SetActive(false);
}

#pragma once
// The match loading screen: map preview, minimap, map name, a progress bar fed by loading-progress
// messages and a status text. One lives at a time and survives scene loads: it hides itself once
// the bar is full (after a short hold) or when the local player first draws a weapon, and goes
// with the next main menu. Its full-screen cover hides the way back to the menu.
#include "core/SingletonComponent.h"
#include "core/events/LoadingProgressType.h"
#include "platform/engine/Routine.h"
#include "platform/engine/WorldLocal.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

class EventLoadingProgress;
class EventStartWeaponSwitch;
namespace engine {
class GameObject;
}
namespace ui {
class Image;
class Text;
}

class RoomLoadingCanvas : public SingletonComponent<RoomLoadingCanvas> {
public:
    struct LoadingProgress {
        ::LoadingProgressType Type = ::LoadingProgressType::InitializingData;
        float Value = 0.0f;  // percentage points
    };

    // How long a full bar stays on screen before the canvas hides.
    static constexpr float kFullHoldSeconds = 2.5f;
    // Progress steps kept while they wait for their frame; a flood beyond it is dropped.
    static constexpr size_t kMaxQueuedSteps = 64;

    // The status text the match side reports. It reaches the live canvas, and is kept for the
    // world either way, so the text last set is known while no canvas is up.
    static void UpdateText(const std::string& text);
    // Appends the stage's name and the extra text to the status, while the canvas is active.
    void UpdateText(::LoadingProgressType type, const std::string& extra);
    // Moves the bar's target on by value percentage points, at a fresh speed, while active.
    void UpdateValue(float value);
    // Fills the preview, minimap and map name from the selected map.
    void UpdatePanel();
    // Shows the cover for the way back to the main menu, over a re-activated canvas.
    static void OpenExitPanel();

    static bool ExitPanelShown() { return engine::WorldLocal<Record>::Get().exitPanel; }
    static const std::string& Text() { return engine::WorldLocal<Record>::Get().text; }

    float TargetValue() const { return _targetValue; }
    float RandomSpeed() const { return _randomSpeed; }
    size_t QueuedSteps() const { return m_queued; }
    const LoadingProgress& CurrentEvent() const { return _currentEvent; }

    engine::GameObject* _fullHide = nullptr;
    ui::Image* _loadingValue = nullptr;
    ui::Text* _loadingText = nullptr;
    ui::Image* _backgroundImage = nullptr;
    ui::Image* _minimapImage = nullptr;
    ui::Text* _mapNameText = nullptr;

protected:
    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    struct Record {
        std::string text;
        bool exitPanel = false;
    };

    bool IsActive() const;
    bool IsInstance() const { return TryInstance() == this; }
    void OnLoadingProgress(EventLoadingProgress& message);
    void OnStartWeaponSwitch(EventStartWeaponSwitch& message);
    void OnSceneLoaded(int32_t buildIndex);
    engine::Routine Progress();
    engine::Routine DeactivaAfterOneFrame();

    float _targetValue = 0.0f;
    float _randomSpeed = 0.0f;
    std::string _targetTextValue;
    // The queue of steps not yet shown: a fixed ring, so queuing never allocates.
    std::array<LoadingProgress, kMaxQueuedSteps> _comingEvents{};
    size_t m_head = 0;
    size_t m_queued = 0;
    LoadingProgress _currentEvent;
    int m_sceneListener = 0;
    bool m_listening = false;
    bool m_dropLogged = false;
};

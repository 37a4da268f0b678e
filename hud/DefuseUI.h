#pragma once
// The bomb-mode part of the match screen: the hold-to-plant and hold-to-defuse buttons with their
// shared progress bar, the bomb icon that stands in for the round clock while a bomb is planted,
// and the three timed texts (you have the bomb, bomb planted, bomb defused). A completed hold
// becomes the plant or defuse call. Outside the bomb mode its buttons are never shown.
#include <cstdint>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "core/SingletonComponent.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Routine.h"

class DefuseGameMode;
class EventStopWeaponSwitch;
class EventBombExploded;
class EventPlayerKilled;
class EventPlayerDestroyed;
class EventGameStateChange;

namespace ui {
class Image;
class Text;
}  // namespace ui

class DefuseUI : public SingletonComponent<DefuseUI> {
public:
    static constexpr float kBarWidth = 282.5f;
    static constexpr float kBarHeight = 7.5f;
    static constexpr float kBarResetWidth = 4.0f;
    // A hold is complete above this much progress.
    static constexpr float kHoldComplete = 0.99f;
    // A defuse in the training room takes this long whatever the mode says.
    static constexpr float kTutorialDefuseSeconds = 4.0f;

    // Pressed (true) or released (false).
    void Click_PlantButton(bool pointerDown);
    void Click_DefuseButton(bool pointerDown);

    void ChangePlantButtonActivation(bool activation);
    void ChangeDefuseButtonActivation(bool activation);
    // Both progresses back to 0; the bar shown or hidden at its reset size.
    void LoadingUI_ChangeActivation(bool activation);
    // True: the bomb icon in place of the round time; false: the round time again.
    void UpdateImage_Time_BombIcon(bool toBombIcon);
    void UpdateImage_BombIconColor(const glm::vec4& colour);
    engine::Routine ShowPlantedText(float seconds);
    engine::Routine ShowDefusedText(float seconds);
    engine::Routine ShowHaveBombText(float seconds);
    engine::Routine UpdateText_HaveBomb(float seconds) { return ShowHaveBombText(seconds); }
    void SetDefuseMode(DefuseGameMode* mode) { _defuseModeReference = mode; }
    void SetLoadingPanelParent(engine::GameObject* parent);
    engine::Routine PlantButton_ColorLoop();
    engine::Routine DefuseButton_ColorLoop();

    bool PlantButtonShown() const { return m_plantButtonShown; }
    bool DefuseButtonShown() const { return m_defuseButtonShown; }
    bool LoadingUIShown() const { return m_loadingShown; }
    // A plant hold is running (the bar fills) or waits for the switch to the bomb.
    bool IsPlanting() const { return _plantButtonPressed || _plantPointerDown; }
    bool IsPlantRunning() const { return _plantButtonPressed; }
    bool PlantProgressVisible() const { return m_loadingShown && _plantButtonPressed; }
    bool IsDefusePressed() const { return _defuseButtonPressed; }
    bool DefuseProgressVisible() const { return m_loadingShown && _defuseButtonPressed; }
    float PlantProgress() const { return _plantTime; }
    float DefuseProgress() const { return _defuseTime; }
    // The bar's fill size as last set.
    glm::vec2 BarSize() const { return m_barSize; }
    bool BombIconShown() const;
    glm::vec4 BombIconColour() const;
    bool HaveBombTextShown() const;
    bool PlantedTextShown() const;
    bool DefusedTextShown() const;

    engine::Ref<engine::GameObject> _plantButton;
    engine::Ref<ui::Image> _plantButtonImage;
    engine::Ref<engine::GameObject> _defuseButton;
    engine::Ref<ui::Image> _defuseButtonImage;
    engine::Ref<ui::Image> _roundBombIcon;
    engine::Ref<ui::Image> _bombImage;
    engine::Ref<ui::Image> _bombBorderImage;
    engine::Ref<engine::GameObject> _bombSliderParent;
    engine::Ref<ui::Text> _bombHaveText;
    engine::Ref<ui::Text> _bombPlantedText;
    engine::Ref<ui::Text> _bombDefusedText;

protected:
    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void OnDestroy() override;

private:
    void OnStopWeaponSwitch(EventStopWeaponSwitch& message);
    void OnBombExploded(EventBombExploded& message);
    void OnPlayerKilled(EventPlayerKilled& message);
    void OnPlayerDestroyed(EventPlayerDestroyed& message);
    void OnGameStateChange(EventGameStateChange& message);
    void StartBombPlant();
    void PlantStep();
    void DefuseStep();
    void SetBarSize(const glm::vec2& size);
    void ClearHolds();
    // Shows the text's parent and hides the other two; the returned routine hides it later.
    engine::Routine ShowText(engine::Ref<ui::Text> text, float seconds);
    float PlantSeconds() const;
    float DefuseSeconds() const;

    DefuseGameMode* _defuseModeReference = nullptr;
    bool _plantButtonPressed = false;
    bool _defuseButtonPressed = false;
    bool _plantPointerDown = false;
    float _plantTime = 0.0f;
    float _defuseTime = 0.0f;
    bool m_plantButtonShown = false;
    bool m_defuseButtonShown = false;
    bool m_loadingShown = false;
    glm::vec2 m_barSize{kBarResetWidth, kBarHeight};
    bool m_registered = false;
};

#pragma once
// The snapping horizontal carousel: the item nearest the centre, or the one a tap, a swipe or a
// call picked, is pulled to the centre of its scroll view.
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/engine/Script.h"
#include "platform/ui/ScrollRect.h"

class ISpecialScrollButton;

class SpecialScroll : public engine::Script {
public:
    engine::Ref<ui::ScrollRect> _scrollRect;  // own object's when left empty
    float _quickSwitchThreshHold = 2.0f;
    float _lerpSpeed = 9.0f;
    float _centerOverrideSensivity = 10.0f;

    void InitSpecialScroll(bool resetNormalizedPosition);
    void MoveToTargetButton(ISpecialScrollButton* button);
    void MoveToTargetButtonInstant(float siblingIndex);
    int FindIndex() const;
    glm::vec2 CenterPosition() const;
    ISpecialScrollButton* Target() const;
    std::vector<ISpecialScrollButton*> Items() const;

    void OnPointerDown(const ui::PointerEventData& data) override;
    void OnBeginDrag(const ui::PointerEventData& data) override;
    void OnDrag(const ui::PointerEventData& data) override;
    void OnPointerUp(const ui::PointerEventData& data) override;
    void OnApplicationPause(bool paused) override;

protected:
    void Awake() override;
    void Update() override;

private:
    ISpecialScrollButton* At(size_t index) const;
    int IndexOf(const ISpecialScrollButton* button) const;

    // Items are kept as their components, so a destroyed one reads as gone.
    std::vector<engine::Ref<engine::Component>> _specialScrollButtons;
    bool m_collected = false;
    engine::Ref<engine::Component> _draggingStartItem;
    engine::Ref<engine::Component> _targetScrollButton;
    bool _dragging = false;
    bool _overrided = false;
    float m_lastDragX = 0.0f;
};

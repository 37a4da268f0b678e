/*
 * Keeps one item of a scroll view as the target and steers the view's velocity each frame to bring
 * it to the centre. Update collects the items if that hasn't happened yet, then takes the nearest
 * one as target unless _overrided protects a choice already made. Dragging suspends the pull and
 * clears _overrided, so the nearest item takes over; the release then decides whether the gesture
 * was a swipe to a neighbour or a tap.
 */
#include "menu/SpecialScroll.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "menu/ISpecialScrollButton.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/PointerEventData.h"

namespace {

// A cast across to the component base, since the stored references hold components; null stays
// null.
engine::Component* AsComponent(ISpecialScrollButton* button) { return dynamic_cast<engine::Component*>(button); }

}  // namespace

void SpecialScroll::Awake() {
    if (!_scrollRect) _scrollRect = GetGameObject()->GetComponent<ui::ScrollRect>();
}

ISpecialScrollButton* SpecialScroll::At(size_t index) const {
    return index < _specialScrollButtons.size() ? dynamic_cast<ISpecialScrollButton*>(_specialScrollButtons[index].Get()) : nullptr;
}

std::vector<ISpecialScrollButton*> SpecialScroll::Items() const {
    std::vector<ISpecialScrollButton*> out;
    for (size_t i = 0; i < _specialScrollButtons.size(); ++i) {
        if (ISpecialScrollButton* item = At(i)) out.push_back(item);
    }
    return out;
}

ISpecialScrollButton* SpecialScroll::Target() const { return dynamic_cast<ISpecialScrollButton*>(_targetScrollButton.Get()); }

// The result is a slot in _specialScrollButtons, with destroyed items still counted, so it fits At
// but not always the shorter list from Items. Null is refused first because a destroyed slot also
// reads as null and would match.
int SpecialScroll::IndexOf(const ISpecialScrollButton* button) const {
    if (!button) return -1;
    for (size_t i = 0; i < _specialScrollButtons.size(); ++i) {
        if (At(i) == button) return static_cast<int>(i);
    }
    return -1;
}

int SpecialScroll::FindIndex() const { return IndexOf(Target()); }

glm::vec2 SpecialScroll::CenterPosition() const {
    const ui::ScrollRect* view = _scrollRect.Get();
    return view ? view->Position() : glm::vec2(0.0f);
}

void SpecialScroll::InitSpecialScroll(bool resetNormalizedPosition) {
    ui::ScrollRect* view = _scrollRect.Get();
    if (!view) return;
    std::vector<ISpecialScrollButton*> found = GetGameObject()->GetComponentsInChildren<ISpecialScrollButton>(false);
    // Left-to-right order is what lets a swipe find its neighbour at index + 1 or index - 1. Items
    // with equal x keep the order they were found in.
    std::stable_sort(found.begin(), found.end(),
                     [](const ISpecialScrollButton* a, const ISpecialScrollButton* b) { return a->Position().x < b->Position().x; });
    _specialScrollButtons.clear();
    for (ISpecialScrollButton* item : found) {
        if (engine::Component* c = AsComponent(item)) _specialScrollButtons.emplace_back(c);
    }
    // Set even when no item was found, so Update doesn't search again each frame; without a scroll
    // view it stays false and Update tries again.
    m_collected = true;
    _targetScrollButton = nullptr;
    _dragging = false;
    // With _overrided set and no target, Update neither picks the nearest item nor pulls, so the
    // view rests until a drag, a tap or a move call.
    _overrided = true;
    if (resetNormalizedPosition) {
        view->SetHorizontalNormalizedPosition(0.0f);
        view->RebuildLayoutImmediate();
        view->StopMovement();
    }
}

void SpecialScroll::MoveToTargetButton(ISpecialScrollButton* button) {
    if (!button) return;
    _overrided = true;
    // Set before Click, so code run by the click already sees the new target.
    _targetScrollButton = AsComponent(button);
    button->Click();
}

void SpecialScroll::MoveToTargetButtonInstant(float siblingIndex) {
    ui::ScrollRect* view = _scrollRect.Get();
    if (!view) return;
    const size_t count = _specialScrollButtons.size();
    float normalized = 0.0f;
    // An empty list would make count - 1 wrap around and the division below fail; a NaN can't be
    // cast to an index.
    if (count > 0 && std::isfinite(siblingIndex)) {
        // Clamped before the cast, so the index is valid: with 4 items, 9 gives 3 and -1 gives 0,
        // while 2.7 is cut to 2.
        const auto index = static_cast<size_t>(std::clamp(siblingIndex, 0.0f, static_cast<float>(count - 1)));
        _targetScrollButton = _specialScrollButtons[index];
        normalized = siblingIndex / static_cast<float>(count);
    }
    view->SetHorizontalNormalizedPosition(normalized);
    view->RebuildLayoutImmediate();
    view->StopMovement();
}

void SpecialScroll::Update() {
    if (!m_collected) InitSpecialScroll(true);
    const std::vector<ISpecialScrollButton*> items = Items();
    ui::ScrollRect* view = _scrollRect.Get();
    if (items.empty() || !view) return;
    const glm::vec2 center = CenterPosition();
    if (!_overrided) {
        ISpecialScrollButton* nearest = nullptr;
        float best = 0.0f;
        for (ISpecialScrollButton* item : items) {
            const float distance = glm::length(item->Position() - center);
            // The first item is taken unconditionally, so nearest can't be null after the loop. On
            // equal distances the earlier, more leftward item stays.
            if (!nearest || distance < best) {
                nearest = item;
                best = distance;
            }
        }
        // Called on each frame in which the nearest item is picked, not just when it changes.
        nearest->Centered();
        if (!Target()) MoveToTargetButtonInstant(static_cast<float>(IndexOf(nearest)));
        _targetScrollButton = AsComponent(nearest);
    }
    ISpecialScrollButton* target = Target();
    if (_dragging || !target) return;
    const glm::vec2 d = center - target->Position();
    const float length = glm::length(d);
    if (length > 0.0f) {
        view->SetHorizontalNormalizedPosition(std::clamp(view->HorizontalNormalizedPosition(), 0.0001f, 0.9999f));
        // The speed is proportional to the distance, so the pull slows as it arrives. With the
        // centre at 400, an item at 450 and _lerpSpeed 9, d.x is -50 and the velocity -450, which
        // moves the content left.
        view->SetVelocity(d * _lerpSpeed);
    } else {
        view->SetVelocity(glm::vec2(0.0f));
    }
    // Once the target is this close the choice counts as reached, and the next frame goes back to
    // picking the nearest item.
    if (length < _centerOverrideSensivity) _overrided = false;
}

void SpecialScroll::OnPointerDown(const ui::PointerEventData& data) {
    _dragging = data.dragging;
    // Remembered so the release can tell whether the drag itself already moved the target to
    // another item.
    _draggingStartItem = _targetScrollButton;
    if (_dragging) _overrided = false;
}

void SpecialScroll::OnBeginDrag(const ui::PointerEventData& data) {
    _dragging = true;
    _overrided = false;
    m_lastDragX = data.delta.x;
}

void SpecialScroll::OnDrag(const ui::PointerEventData& data) { m_lastDragX = data.delta.x; }

void SpecialScroll::OnPointerUp(const ui::PointerEventData& data) {
    if (_dragging || data.dragging) {
        _dragging = false;
        _overrided = false;
        // A quick swipe counts only if the target is still the one from the press and the last
        // movement was large enough; otherwise the nearest item wins.
        if (_targetScrollButton != _draggingStartItem.Get() || !std::isfinite(m_lastDragX) ||
            std::fabs(m_lastDragX) < _quickSwitchThreshHold)
            return;
        const int index = FindIndex();
        if (index < 0) return;
        // Dragging left brings in the item on the right: a last delta of -5 at index 1 gives 2.
        // Past either end nothing further happens.
        const int next = m_lastDragX < 0.0f ? index + 1 : index - 1;
        if (next < 0 || next >= static_cast<int>(_specialScrollButtons.size())) return;
        MoveToTargetButton(At(static_cast<size_t>(next)));
        return;
    }
    // A tap is matched by where the press began, not by where it was released.
    const glm::vec2 press = data.pressPosition;
    for (ISpecialScrollButton* item : Items()) {
        const glm::vec2 p = item->Position();
        const glm::vec2 half = item->Size();
        if (std::fabs(press.x - p.x) > half.x || std::fabs(press.y - p.y) > half.y) continue;
        // Tapping the item that is already the target doesn't click it again.
        if (item == Target()) continue;
        _overrided = true;
        item->Click();
        _targetScrollButton = AsComponent(item);
        return;
    }
}

// The flag is ignored, so both values take the same path; without a target this does nothing.
void SpecialScroll::OnApplicationPause(bool /*paused*/) { MoveToTargetButton(Target()); }

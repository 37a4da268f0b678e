/*
 * Starts delayed callbacks as routines of a component and applies anchor and pivot presets to UI
 * rectangles. Presets are first translated to optional values, and an empty result leaves the
 * rectangle untouched. Changing anchors needs the parent's size in order to correct the position,
 * and that size is worked out by climbing the parent chain up to the screen.
 */
#include "core/ComponentExtensions.h"

#include "platform/engine/Device.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"

#include <optional>
#include <utility>

namespace {

// The callback is taken by value so that the suspended routine owns it; a reference would dangle
// once Invoke has returned. An empty callback is accepted and does nothing.
engine::Routine EndOfFrameCall(std::function<void()> callback) {
    co_await engine::WaitForEndOfFrame();
    if (callback) callback();
}

struct Anchors {
    glm::vec2 min;
    glm::vec2 max;
};

// Anchors are fractions of the parent, with (0,0) at the bottom left and (1,1) at the top right.
// Where min and max are equal on an axis the rectangle hangs from a point; where they differ it
// stretches along that axis.
std::optional<Anchors> AnchorsOf(AnchorPresets preset) {
    switch (preset) {
        case AnchorPresets::TopLeft:
            return Anchors{{0.0f, 1.0f}, {0.0f, 1.0f}};
        case AnchorPresets::TopCenter:
            return Anchors{{0.5f, 1.0f}, {0.5f, 1.0f}};
        case AnchorPresets::TopRight:
            return Anchors{{1.0f, 1.0f}, {1.0f, 1.0f}};
        case AnchorPresets::MiddleLeft:
            return Anchors{{0.0f, 0.5f}, {0.0f, 0.5f}};
        case AnchorPresets::MiddleCenter:
            return Anchors{{0.5f, 0.5f}, {0.5f, 0.5f}};
        case AnchorPresets::MiddleRight:
            return Anchors{{1.0f, 0.5f}, {1.0f, 0.5f}};
        case AnchorPresets::BottomLeft:
            return Anchors{{0.0f, 0.0f}, {0.0f, 0.0f}};
        case AnchorPresets::BottonCenter:
            return Anchors{{0.5f, 0.0f}, {0.5f, 0.0f}};
        case AnchorPresets::BottomRight:
            return Anchors{{1.0f, 0.0f}, {1.0f, 0.0f}};
        case AnchorPresets::BottomStretch:
            return std::nullopt;
        case AnchorPresets::VertStretchLeft:
            return Anchors{{0.0f, 0.0f}, {0.0f, 1.0f}};
        case AnchorPresets::VertStretchRight:
            return Anchors{{1.0f, 0.0f}, {1.0f, 1.0f}};
        case AnchorPresets::VertStretchCenter:
            return Anchors{{0.5f, 0.0f}, {0.5f, 1.0f}};
        case AnchorPresets::HorStretchTop:
            return Anchors{{0.0f, 1.0f}, {1.0f, 1.0f}};
        case AnchorPresets::HorStretchMiddle:
            return Anchors{{0.0f, 0.5f}, {1.0f, 0.5f}};
        case AnchorPresets::HorStretchBottom:
            return Anchors{{0.0f, 0.0f}, {1.0f, 0.0f}};
        case AnchorPresets::StretchAll:
            return Anchors{{0.0f, 0.0f}, {1.0f, 1.0f}};
    }
    // Reached by numbers cast to the enum that match no preset.
    return std::nullopt;
}

std::optional<glm::vec2> PivotOf(PivotPresets preset) {
    switch (preset) {
        case PivotPresets::TopLeft:
            return glm::vec2{0.0f, 1.0f};
        case PivotPresets::TopCenter:
            return glm::vec2{0.5f, 1.0f};
        case PivotPresets::TopRight:
            return glm::vec2{1.0f, 1.0f};
        case PivotPresets::MiddleLeft:
            return glm::vec2{0.0f, 0.5f};
        case PivotPresets::MiddleCenter:
            return glm::vec2{0.5f, 0.5f};
        case PivotPresets::MiddleRight:
            return glm::vec2{1.0f, 0.5f};
        case PivotPresets::BottomLeft:
            return glm::vec2{0.0f, 0.0f};
        case PivotPresets::BottomCenter:
            return glm::vec2{0.5f, 0.0f};
        case PivotPresets::BottomRight:
            return glm::vec2{1.0f, 0.0f};
    }
    return std::nullopt;
}

// Looks at the direct parent only. A parent without a RectTransform gives null, and ParentSize
// then takes the screen size even if an object further up has a rectangle.
const ui::RectTransform* ParentRect(const ui::RectTransform& rect) {
    const engine::Transform* parent = rect.GetTransform()->Parent();
    return parent ? parent->GetComponent<ui::RectTransform>() : nullptr;
}

// The size of the rectangle the given one is laid out in: its parent's, or the screen's at the top.
glm::vec2 ParentSize(const ui::RectTransform& rect);

// The size is the share of the parent between the anchors plus SizeDelta: in a parent 1000 wide,
// anchors 0 to 1 with a SizeDelta of -40 give 960. With both anchors at one point it is SizeDelta
// alone. SizeOf and ParentSize call each other, one level up each time, until no parent rectangle
// is left.
glm::vec2 SizeOf(const ui::RectTransform& rect) {
    return ParentSize(rect) * (rect.AnchorMax() - rect.AnchorMin()) + rect.SizeDelta();
}

glm::vec2 ParentSize(const ui::RectTransform& rect) {
    if (const ui::RectTransform* parent = ParentRect(rect)) return SizeOf(*parent);
    const engine::Device& device = *engine::Device::Current();
    return {static_cast<float>(device.screenWidth), static_cast<float>(device.screenHeight)};
}

}  // namespace

engine::RoutineHandle ComponentExtensions::Invoke(engine::Script& component, std::function<void()> callback,
                                                  float time) {
    return component.InvokeAfter(time, std::move(callback));
}

engine::RoutineHandle ComponentExtensions::Invoke(engine::Script& component, std::function<void()> callback) {
    return component.StartRoutine(EndOfFrameCall(std::move(callback)));
}

void ComponentExtensions::SetAnchor(ui::RectTransform& rect, AnchorPresets preset) {
    const std::optional<Anchors> anchors = AnchorsOf(preset);
    if (!anchors) return;
    // The anchored position counts from the point between the anchors that the pivot picks, so
    // moving the anchors moves that point; the position takes up the difference.
    const glm::vec2 parentSize = ParentSize(rect);
    const glm::vec2 pivot = rect.Pivot();
    // Has to be read before the new anchors are written below, or the difference would be zero.
    const glm::vec2 before = rect.AnchorMin() + (rect.AnchorMax() - rect.AnchorMin()) * pivot;
    const glm::vec2 after = anchors->min + (anchors->max - anchors->min) * pivot;
    rect.SetAnchorMin(anchors->min);
    rect.SetAnchorMax(anchors->max);
    // For example, going from TopLeft to TopCenter in a parent 800 wide moves the reference from 0
    // to 0.5, so x changes by (0 - 0.5) * 800 = -400: a position of 100 becomes -300, still 100
    // from the left edge. SizeDelta is not touched.
    rect.SetAnchoredPosition(rect.AnchoredPosition() + (before - after) * parentSize);
}

void ComponentExtensions::SetPivot(ui::RectTransform& rect, PivotPresets preset) {
    // Unlike SetAnchor, this makes no correction to the anchored position.
    if (const std::optional<glm::vec2> pivot = PivotOf(preset)) rect.SetPivot(*pivot);
}

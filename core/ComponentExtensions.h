#pragma once
// Delayed calls on behalf of a component, and anchor and pivot presets of UI rectangles.
#include "core/AnchorPresets.h"
#include "core/PivotPresets.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Script.h"
#include "platform/ui/RectTransform.h"

#include <functional>

class ComponentExtensions {
public:
    ComponentExtensions() = delete;

    // Calls the callback once after `time` seconds of scaled game time, on a routine of the
    // component: it never runs if the component's object is deactivated or destroyed first, and a
    // delay of 0 still waits for a later frame.
    static engine::RoutineHandle Invoke(engine::Script& component, std::function<void()> callback, float time);
    // Calls the callback once at the end of the current frame, on a routine of the component.
    static engine::RoutineHandle Invoke(engine::Script& component, std::function<void()> callback);

    // Sets the anchors of the preset and moves the anchored position so that the rectangle stays
    // where it was inside its parent. BottomStretch and unknown values change nothing.
    static void SetAnchor(ui::RectTransform& rect, AnchorPresets preset);
    // Unknown values change nothing.
    static void SetPivot(ui::RectTransform& rect, PivotPresets preset);
};

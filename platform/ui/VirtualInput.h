#pragma once
// Named virtual axes (-1..1, or unbounded movement axes) and buttons of the current world, written by the touch controls or
// by tests and read by the game. Unknown names read 0 and up. At most kMaxNames of each kind;
// a write past that is logged once and dropped. Values that are not finite are refused.
#include <cstddef>
#include <string>

namespace ui {

class VirtualInput {
public:
    static constexpr std::size_t kMaxNames = 64;

    static void SetAxis(const std::string& name, float value);
    // A movement axis (a pointer's travel this frame): kept as given, not bounded to -1..1.
    static void SetRawAxis(const std::string& name, float value);
    static float GetAxis(const std::string& name);
    static void SetButton(const std::string& name, bool pressed);
    static bool GetButton(const std::string& name);
    // Back to no axes and no buttons.
    static void Clear();
};

}  // namespace ui

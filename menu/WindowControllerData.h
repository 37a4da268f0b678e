#pragma once
// The window templates of the menu: the main window, its opening delay and the list every opened
// window is taken from. A template is an inactive window made from the prefab of its name; it
// never wakes, and the controller makes live windows from the same prefab.
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/engine/Object.h"

class WindowBase;
namespace engine {
class Transform;
}

namespace UIWindowHandler {

class WindowControllerData {
public:
    static constexpr const char* kAssetPath = "menu/WindowControllerData.json";

    float _mainWindowOpenDelay = 2.0f;
    engine::Ref<WindowBase> _mainWindow;
    std::vector<engine::Ref<WindowBase>> _windowList;

    float MainWindowOpenDelay() const { return _mainWindowOpenDelay; }
    WindowBase* MainWindow() const { return _mainWindow.Get(); }
    const std::vector<engine::Ref<WindowBase>>& WindowList() const { return _windowList; }

    // The first template whose class is exactly the window's; none: the error "There is no
    // window in this type".
    WindowBase* GetTemplate(const WindowBase* window) const;
    WindowBase* GetTemplate(const std::type_info& windowClass) const;

    // Reads {"_mainWindowOpenDelay", "_mainWindow", "_windowList"} (prefab names) and makes each
    // template under templateParent (an inactive object). An unknown or windowless prefab, a bad
    // delay or a main window missing from the list is logged naming file and field and left out.
    static WindowControllerData Load(const nlohmann::json& json, std::string_view file, engine::Transform* templateParent);
};

}  // namespace UIWindowHandler

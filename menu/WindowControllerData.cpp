/*
 * Turns a JSON asset into the set of window templates the controller works from, and finds the
 * template that belongs to a given window. Load instantiates the listed prefabs under the given
 * parent, keeps references to their windows and picks the main window among them. Faulty entries
 * are logged and skipped, so a set comes back even if it is empty.
 */
#include "menu/WindowControllerData.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "menu/WindowBase.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Transform.h"
#include "platform/engine/World.h"

namespace UIWindowHandler {

WindowBase* WindowControllerData::GetTemplate(const WindowBase* window) const {
    // Applying typeid to a dereferenced null pointer would throw, so null is reported first.
    if (!window) {
        engine::LogError("There is no window in this type");
        return nullptr;
    }
    return GetTemplate(typeid(*window));
}

// Compares exact classes and takes the first match, so of two templates sharing a class the later
// one is not returned.
WindowBase* WindowControllerData::GetTemplate(const std::type_info& windowClass) const {
    for (const auto& entry : _windowList) {
        if (WindowBase* t = entry.Get(); t && typeid(*t) == windowClass) return t;
    }
    engine::LogError("There is no window in this type");
    return nullptr;
}

namespace {

std::string Where(std::string_view file, const std::string& field) { return "Asset " + std::string(file) + ": " + field + ": "; }

}  // namespace

WindowControllerData WindowControllerData::Load(const nlohmann::json& json, std::string_view file,
                                                engine::Transform* templateParent) {
    WindowControllerData data;
    if (!json.is_object()) {
        engine::LogError("Asset " + std::string(file) + ": expected an object");
        return data;
    }
    if (const auto it = json.find("_mainWindowOpenDelay"); it != json.end()) {
        // A rejected value leaves the default delay in place.
        if (it->is_number() && std::isfinite(it->get<double>()) && it->get<double>() >= 0.0) {
            data._mainWindowOpenDelay = it->get<float>();
        } else {
            engine::LogError(Where(file, "_mainWindowOpenDelay") + "expected a number of seconds, at least 0");
        }
    }
    engine::World& world = engine::World::Get();
    const auto list = json.find("_windowList");
    if (list == json.end() || !list->is_array()) {
        engine::LogError(Where(file, "_windowList") + "expected a list of window template names");
    } else {
        for (size_t i = 0; i < list->size(); ++i) {
            const std::string field = "_windowList[" + std::to_string(i) + "]";
            const nlohmann::json& name = (*list)[i];
            // The type test comes first because reading another JSON type as a string throws.
            if (!name.is_string() || !world.GetPrefabs().Has(name.get<std::string>())) {
                engine::LogError(Where(file, field) + "unknown window template " + name.dump());
                continue;
            }
            engine::GameObject* made = world.Instantiate(name.get<std::string>(), glm::vec3(0.0f),
                                                         glm::quat(1.0f, 0.0f, 0.0f, 0.0f), templateParent);
            WindowBase* window = made ? made->GetComponent<WindowBase>() : nullptr;
            if (!window) {
                engine::LogError(Where(file, field) + "template " + name.dump() + " holds no window");
                // Removes the object at once, so a prefab without a window leaves nothing under
                // templateParent.
                if (made) world.DestroyImmediate(made);
                continue;
            }
            data._windowList.emplace_back(window);
        }
    }
    const auto main = json.find("_mainWindow");
    // A missing or null entry means no main window and is not an error. The list has to be loaded
    // first, since the name is searched among its objects.
    if (main != json.end() && !main->is_null()) {
        WindowBase* found = nullptr;
        if (main->is_string()) {
            for (const auto& entry : data._windowList) {
                // No early exit: if a name is listed twice, the last one becomes the main window.
                if (entry && entry->GetGameObject()->Name() == main->get<std::string>()) found = entry.Get();
            }
        }
        if (found) {
            data._mainWindow = found;
        } else {
            engine::LogError(Where(file, "_mainWindow") + "window template " + main->dump() + " is not in _windowList");
        }
    }
    return data;
}

}  // namespace UIWindowHandler

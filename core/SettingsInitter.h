#pragma once
// The persistent manager that initialises the game's settings types at start-up, in the order of
// the list it is given, from the authored assets in AllSettings. The loading scene adds it before
// any other component that reads a settings asset:
//
//   GameObject::Create("SettingsInitter")->AddComponent<SettingsInitter>(types, LoadAllSettings(types));
#include "core/JsonHelper.h"
#include "core/Settings.h"
#include "core/SingletonComponent.h"
#include "platform/engine/Log.h"

#include <any>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// One settings type of the start-up list.
struct SettingsType {
    std::string Name;              // its asset is settings/<Name>.json
    bool UseOnlyResource = false;  // the instance is the asset itself, not a copy
    // Reads the asset into a std::shared_ptr<T> held in a std::any; throws on a bad asset.
    std::function<std::any(const nlohmann::json&)> Read;
    // Settings<T>::Init(useOnlyResource).
    std::function<void(bool useOnlyResource)> Init;

    template <class T>
    static SettingsType Of(std::string name, bool useOnlyResource) {
        return {std::move(name), useOnlyResource,
                [](const nlohmann::json& json) {
                    auto asset = std::make_shared<T>();
                    JsonHelper::FromJson(json, *asset);
                    return std::any(std::move(asset));
                },
                [](bool onlyResource) { Settings<T>::Init(onlyResource); }};
    }
};

class SettingsInitter : public SingletonComponent<SettingsInitter> {
public:
    SettingsInitter();
    // Each entry of allSettings is a std::shared_ptr to one settings type's asset.
    SettingsInitter(std::vector<SettingsType> types, std::vector<std::any> allSettings);
    ~SettingsInitter() override;

    // One asset per type from assets/settings/<Name>.json, in the list's order. An asset that is
    // missing or does not read is logged and left out.
    static std::vector<std::any> LoadAllSettings(const std::vector<SettingsType>& types);

    // Initialises T from the first entry of AllSettings that is a T; without one, logs and leaves
    // T uninitialised.
    template <class T>
    void InitSettings(bool useOnlyResource);

    std::vector<SettingsType> Types;  // initialised in this order
    std::vector<std::any> AllSettings;

protected:
    void Awake() override;
};

template <class T>
void SettingsInitter::InitSettings(bool useOnlyResource) {
    for (const std::any& entry : AllSettings) {
        if (const auto* asset = std::any_cast<std::shared_ptr<T>>(&entry)) {
            Settings<T>::Init(*asset, useOnlyResource);
            return;
        }
    }
    engine::LogError("There is no this type of settings in settings initter please assign one.");
}

template <class T>
void Settings<T>::Init(bool useOnlyResource) {
    if (Current()._instance) throw std::logic_error("Instance for " + FullName() + " already assigned");
    SettingsInitter* initter = SettingsInitter::TryInstance();
    if (!initter) throw std::logic_error("No settings initter to initialize " + FullName());
    initter->InitSettings<T>(useOnlyResource);
}

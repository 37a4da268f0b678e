#pragma once
// The persistent manager that initialises every settings type at start-up, in a fixed order, from
// the authored assets in AllSettings. The loading scene adds it before any other component that
// reads a settings asset:
//
//   GameObject::Create("SettingsInitter")->AddComponent<SettingsInitter>(SettingsInitter::LoadAllSettings());
#include "core/Settings.h"
#include "core/SingletonComponent.h"
#include "platform/engine/Log.h"

#include <any>
#include <memory>
#include <stdexcept>
#include <vector>

class SettingsInitter : public SingletonComponent<SettingsInitter> {
public:
    SettingsInitter();
    // Each entry is a std::shared_ptr to one settings type's asset.
    explicit SettingsInitter(std::vector<std::any> allSettings);
    ~SettingsInitter() override;

    // One asset per settings type from assets/settings/<type name>.json. An asset that is missing
    // or does not read is logged and left out.
    static std::vector<std::any> LoadAllSettings();

    // Initialises T from the first entry of AllSettings that is a T; without one, logs and leaves
    // T uninitialised.
    template <class T>
    void InitSettings(bool useOnlyResource);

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
    SettingsInitter* initter = SettingsInitter::Instance();
    if (!initter) throw std::logic_error("No settings initter to initialize " + FullName());
    initter->InitSettings<T>(useOnlyResource);
}

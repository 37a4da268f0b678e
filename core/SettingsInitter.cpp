/*
 * Reads the start-up settings assets and then hands them to their types. LoadAllSettings builds
 * the asset list before the component exists; Awake registers the component and runs each type's
 * Init, which finds its asset again through TryInstance, so registration has to come first.
 */
#include "core/SettingsInitter.h"

#include "platform/engine/Assets.h"

#include <exception>
#include <string>
#include <utility>

SettingsInitter::SettingsInitter() = default;
SettingsInitter::SettingsInitter(std::vector<SettingsType> types, std::vector<std::any> allSettings)
    : Types(std::move(types)), AllSettings(std::move(allSettings)) {}
SettingsInitter::~SettingsInitter() = default;

std::vector<std::any> SettingsInitter::LoadAllSettings(const std::vector<SettingsType>& types) {
    const engine::Assets& assets = *engine::Assets::Current();
    std::vector<std::any> list;
    for (const SettingsType& type : types) {
        const std::string path = "settings/" + type.Name + ".json";
        try {
            const auto parsed = assets.ReadShared(path);  // kept parsed by the assets, not copied
            const nlohmann::json& json = *parsed;
            try {
                list.push_back(type.Read(json));
            } catch (const std::exception& e) {
                // Rewrapped so that a failed read reaches the outer catch like a missing file, and
                // the loop goes on with the next type.
                throw engine::AssetError(path, e.what());
            }
        } catch (const engine::AssetError& e) {
            engine::LogError(e.what());
        }
    }
    return list;
}

void SettingsInitter::Awake() {
    InitSingleton(this, true);
    // A copy in a reloaded loading scene only removes itself: the settings are set up already.
    if (Instance() != this) return;
    // An exception from one Init ends the loop and leaves the later types uninitialised.
    for (const SettingsType& type : Types) type.Init(type.UseOnlyResource);
}

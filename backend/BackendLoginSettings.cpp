/*
 * Reads the login identifiers from their JSON asset and hands them out only when both are filled;
 * an asset error becomes a log line and a null result.
 */
#include "backend/BackendLoginSettings.h"

#include <exception>

#include "platform/engine/Assets.h"
#include "platform/engine/Log.h"

std::shared_ptr<BackendLoginSettings> BackendLoginSettings::Load(const engine::Assets& assets) {
    try {
        auto settings = std::make_shared<BackendLoginSettings>();
        try {
            JsonHelper::FromJson(assets.ReadJson(kAssetPath), *settings);
        } catch (const engine::AssetError&) {
            // Passed on unchanged; other exceptions, such as those from parsing, are wrapped below
            // so that the log names the asset.
            throw;
        } catch (const std::exception& e) {
            throw engine::AssetError(kAssetPath, e.what());
        }
        // An identifier that is present but empty counts as missing.
        if (settings->TitleId.empty()) throw engine::AssetError(kAssetPath, "TitleId is missing");
        if (settings->RoomServiceApplicationId.empty()) {
            throw engine::AssetError(kAssetPath, "RoomServiceApplicationId is missing");
        }
        return settings;
    } catch (const engine::AssetError& e) {
        engine::LogError(e.what());
        return nullptr;
    }
}

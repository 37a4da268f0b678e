#pragma once
// The identifiers of the backend login, authored as assets/settings/BackendLoginSettings.json:
// the backend title id that every login names (the server is configured with the same file) and
// the room service's application id for which the login asks an authentication token.
#include <memory>
#include <string>

#include "core/JsonHelper.h"

namespace engine {
class Assets;
}

class BackendLoginSettings {
public:
    static constexpr const char* kAssetPath = "settings/BackendLoginSettings.json";

    std::string TitleId;
    std::string RoomServiceApplicationId;

    // The authored asset; none (logged, naming the file and the problem) when it cannot be read
    // or lacks an identifier.
    static std::shared_ptr<BackendLoginSettings> Load(const engine::Assets& assets);

    static auto JsonFields() {
        return JsonHelper::Fields(JsonHelper::Field("TitleId", &BackendLoginSettings::TitleId),
                                  JsonHelper::Field("RoomServiceApplicationId",
                                                    &BackendLoginSettings::RoomServiceApplicationId));
    }
};

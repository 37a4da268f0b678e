#pragma once
// A world with the game's build list, booted the way the app boots it, and readers for what the
// boot did: its logged steps, the service calls and the screens. The boot ends in the login, so
// every boot has a local backend in its data folder, as the app has (see LocalBackendWorld).
#include "boot/SceneList.h"
#include "platform/backend/LocalBackendClient.h"
#include "platform/engine/World.h"
#include "platform/realtime/InProcessRoomClient.h"
#include "platform/realtime/RoomServer.h"
#include "platform/services/Services.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Widgets.h"
#include "tests/support/LocalBackendWorld.h"

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace torvex::test {

// What BackendMainMenuManager logs when start-up hands over.
inline constexpr std::string_view kHandOver = "start-up handed over";

class BootWorld : public LocalBackendWorld {
protected:
    BootWorld() { PersistInDataDir = true; }

    void SetUpWorld() override {
        SceneList::RegisterScenes(World());
        LocalBackendWorld::SetUpWorld();
        // As in the app, a room service of its own, the client installed in the world.
        roomClient = std::make_unique<realtime::InProcessRoomClient>(std::make_shared<realtime::RoomServer>());
        realtime::IRoomClient::SetCurrent(roomClient.get());
    }
    void WorldEnded() override {
        roomClient.reset();
        LocalBackendWorld::WorldEnded();
    }

    std::unique_ptr<realtime::InProcessRoomClient> roomClient;

    // Loads the loading scene directly, skipping the first scene's wait.
    void LoadLoadingScene() {
        World().Scenes().LoadScene(1);
        StepFrames(1);
    }
    bool BootUntilHandOver(int maxFrames = 300) {
        return StepUntil([this] { return HandOvers() > 0; }, maxFrames);
    }

    int HandOvers() { return Logs().CountContaining(kHandOver); }
    int CallCount(std::string_view call) {
        const auto& calls = platform::services::Services::Calls();
        return static_cast<int>(std::count(calls.begin(), calls.end(), call));
    }
    // The service calls from the given list, in the order they were made.
    std::vector<std::string> CallsAmong(const std::vector<std::string>& wanted) {
        std::vector<std::string> out;
        for (const std::string& call : platform::services::Services::Calls()) {
            if (std::find(wanted.begin(), wanted.end(), call) != wanted.end()) out.push_back(call);
        }
        return out;
    }
    // Logged lines containing any of the markers, each reported as its marker, in log order.
    std::vector<std::string> StepsLogged(const std::vector<std::string>& markers) {
        std::vector<std::string> out;
        for (const auto& entry : Logs().Entries()) {
            for (const std::string& marker : markers) {
                if (entry.message.find(marker) != std::string::npos) out.push_back(marker);
            }
        }
        return out;
    }

    // The backend client of the world (and of every restart): its failure controls and call record.
    platform::backend::LocalBackendClient& Client() { return *client; }

    engine::GameObject* Root(std::string_view name) {
        for (const auto& root : World().Roots()) {
            if (root->Name() == name && !root->IsDestroying()) return root.get();
        }
        return nullptr;
    }
    bool OverlayShown() {
        auto* canvas = ui::FindWidget<ui::Canvas>(Root("InternetProblemUI"), "Canvas");
        return canvas && canvas->IsShown();
    }
    bool WidgetActive(std::string_view root, std::string_view path) {
        engine::GameObject* object = ui::Widgets::Find(Root(root), path);
        return object && object->ActiveInHierarchy();
    }
};

}  // namespace torvex::test

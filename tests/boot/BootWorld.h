#pragma once
// A world with the game's build list, booted the way the app boots it, and readers for what the
// boot did: its logged steps, the service calls and the screens.
#include "backend/BackendLoginSettings.h"
#include "boot/SceneList.h"
#include "platform/backend/IBackendClient.h"
#include "platform/backend/LocalBackendClient.h"
#include "platform/backend/server/LocalBackend.h"
#include "platform/engine/World.h"
#include "platform/services/Services.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Widgets.h"
#include "tests/support/WorldFixture.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace torvex::test {

// What BackendMainMenuManager logs when start-up hands over.
inline constexpr std::string_view kHandOver = "start-up handed over";

class BootWorld : public WorldFixture {
protected:
    // The backend's title data in place of the shipped one, from the next world on.
    std::filesystem::path TitleDataFile;

    // The boot ends in the login, so every boot has a local backend, as the app has.
    void SetUpWorld() override {
        SceneList::RegisterScenes(World());
        platform::backend::LocalBackendOptions options;
        options.DatabasePath = (DataDir() / "backend.db").string();
        const auto login = BackendLoginSettings::Load(World().GetAssets());
        ASSERT_TRUE(login) << Logs().Dump();
        options.TitleId = login->TitleId;
        if (!TitleDataFile.empty()) options.TitleDataFile = TitleDataFile;
        auto opened = platform::backend::LocalBackend::Open(options);
        ASSERT_TRUE(opened) << opened.Error().Report();
        m_server = opened.Value();
        m_client = std::make_unique<platform::backend::LocalBackendClient>(m_server);
        platform::backend::IBackendClient::SetCurrent(m_client.get());
    }
    void TearDownWorld() override {
        platform::backend::IBackendClient::SetCurrent(nullptr);
        m_client.reset();
        m_server.reset();
    }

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
    platform::backend::LocalBackendClient& Client() { return *m_client; }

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

private:
    std::shared_ptr<platform::backend::LocalBackend> m_server;
    std::unique_ptr<platform::backend::LocalBackendClient> m_client;
};

}  // namespace torvex::test

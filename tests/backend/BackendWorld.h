#pragma once
// A world connected to a real LocalBackend the way the app connects it (see LocalBackendWorld),
// with the gateway in place and the sign-ups and logins it announces recorded.
//
// Launch() plays the launch manager's part of the login: it fills the login slots (a new account
// is named "Player-" + id first) and starts the login.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "backend/BackendDataManager.h"
#include "backend/BackendLoginManager.h"
#include "backend/DisplayNameResultType.h"
#include "core/EventManager.h"
#include "core/events/EventPlayerLogin.h"
#include "core/events/EventPlayerSignUp.h"
#include "platform/backend/LocalBackendClient.h"
#include "platform/engine/Device.h"
#include "platform/engine/GameObject.h"
#include "tests/support/LocalBackendWorld.h"

namespace torvex::test {

class BackendWorld : public LocalBackendWorld {
protected:
    using BackendDataManager = PlayerService::Data::BackendDataManager;
    using BackendLoginManager = PlayerService::Login::BackendLoginManager;

    struct SignUp {
        int32_t method = -1;
        std::string backendId;
    };

    void SetUpWorld() override {
        LocalBackendWorld::SetUpWorld();
        gateway = engine::GameObject::Create("BackendDataManager")->AddComponent<BackendDataManager>();
        signUps.clear();
        logins.clear();
        EventManager::RegisterHandler<EventPlayerSignUp>(this, &BackendWorld::OnSignUp);
        EventManager::RegisterHandler<EventPlayerLogin>(this, &BackendWorld::OnLogin);
    }

    void TearDownWorld() override {
        EventManager::UnregisterHandler<EventPlayerSignUp>(this, &BackendWorld::OnSignUp);
        EventManager::UnregisterHandler<EventPlayerLogin>(this, &BackendWorld::OnLogin);
    }

    BackendDataManager& Gateway() { return *gateway.Get(); }
    static void SetSystemDeviceId(const std::string& id) { engine::Device::Current()->deviceUniqueIdentifier = id; }

    // Adds the login manager and logs in as the launch would; true once the launch was told to go on.
    bool Launch(int maxFrames = 600) {
        launched = false;
        nameResult.reset();
        if (!loginManager) loginManager = engine::GameObject::Create("BackendLoginManager")->AddComponent<BackendLoginManager>();
        BackendLoginManager::NotificationSlots& slots = loginManager->Slots();
        slots.OnResultLoginBackendWithDeviceId = [this] { launched = true; };
        slots.OnNewCreatedPlayer = [this] {
            Gateway().RequestUpdateLocalPlayerDisplayNameRandom([this](const DisplayNameResultType& result) {
                nameResult = result;
                launched = true;
            });
        };
        loginManager->TryLoginBackend();
        return StepUntil([this] { return launched; }, maxFrames);
    }

    // Steps until the operation has been called count times in all; the world's times of the calls.
    std::vector<double> CallTimes(platform::backend::BackendOperation operation, int count, int maxFrames = 6000) {
        std::vector<double> times;
        int seen = client->CountCalls(operation);
        for (int i = 0; i < seen; ++i) times.push_back(World().GetTime().unscaledTimeExact);
        for (int frame = 0; frame < maxFrames && seen < count; ++frame) {
            World().Step(kFrame);
            for (; seen < client->CountCalls(operation); ++seen) times.push_back(World().GetTime().unscaledTimeExact);
        }
        return times;
    }

    // The display name the backend holds for the logged-in player.
    std::string ServerDisplayName() {
        platform::backend::PlayerCombinedInfoRequest request;
        request.GetPlayerProfile = true;
        request.ProfileConstraints.ShowDisplayName = true;
        std::optional<std::string> name;
        client->GetPlayerCombinedInfo(
            request, [&](const platform::backend::PlayerCombinedInfo& info) { name = info.PlayerProfile->DisplayName; }, nullptr);
        EXPECT_TRUE(StepUntil([&] { return name.has_value(); }));
        return name.value_or("");
    }

    engine::Ref<BackendDataManager> gateway;
    engine::Ref<BackendLoginManager> loginManager;
    bool launched = false;
    std::optional<DisplayNameResultType> nameResult;
    std::vector<SignUp> signUps;
    std::vector<int32_t> logins;

private:
    void OnSignUp(EventPlayerSignUp& message) { signUps.push_back({message.SignUpMethod(), message.BackendID()}); }
    void OnLogin(EventPlayerLogin& message) { logins.push_back(message.SignUpMethod()); }
};

}  // namespace torvex::test

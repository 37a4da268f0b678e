#include "backend/BackendMainMenuManager.h"

#include "backend/BackendDataManager.h"
#include "backend/BackendLoginManager.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/World.h"

BackendMainMenuManager::BackendMainMenuManager() = default;
BackendMainMenuManager::~BackendMainMenuManager() = default;

void BackendMainMenuManager::Awake() {
    s_instance = this;
    engine::DontDestroyOnLoad(GetGameObject());
}

void BackendMainMenuManager::StartReceivingData() {
    using PlayerService::Login::BackendLoginManager;
    BackendLoginManager* login = BackendLoginManager::Instance();
    if (!login) {
        engine::LogError("BackendMainMenuManager: no login manager in the loading scene");
        return;
    }
    engine::Log("BackendMainMenuManager: start-up handed over; logging in");
    BackendLoginManager::NotificationSlots& slots = login->Slots();
    slots.OnNewCreatedPlayer = [] { engine::Log("BackendMainMenuManager: a new account was created"); };
    slots.OnResultLoginBackendWithDeviceId = [] {
        engine::Log("BackendMainMenuManager: logged in as " + PlayerService::Data::BackendDataManager::LocalPlayerBackendID +
                    "; the launch data sequence is not built yet");
    };
    login->TryLoginBackend();
}

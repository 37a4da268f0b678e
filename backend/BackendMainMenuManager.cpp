#include "backend/BackendMainMenuManager.h"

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
    engine::Log("BackendMainMenuManager: start-up handed over; the login and launch data sequence are not built yet");
}

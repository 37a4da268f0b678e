#pragma once
// Runs the backend side of the launch after start-up: login and the launch data sequence. Lives in
// the loading scene and survives every scene load. For now it logs in; the data sequence is not built yet.
#include "platform/engine/Object.h"
#include "platform/engine/Script.h"

class BackendMainMenuManager : public engine::Script {
public:
    BackendMainMenuManager();
    ~BackendMainMenuManager() override;

    // The manager set when it was created; nullptr before and after.
    static BackendMainMenuManager* Instance() { return s_instance.Get(); }

    // Start-up hands over here once the internet is available.
    void StartReceivingData();

protected:
    void Awake() override;

private:
    static inline thread_local engine::Ref<BackendMainMenuManager> s_instance;
};

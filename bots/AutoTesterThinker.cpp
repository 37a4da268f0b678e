/*
 * Runs the brains in two ways: Update lets each one think every frame, while the main menu's load
 * and the local player's spawn start the delayed Init of the brains that chose that moment. Both
 * handlers also keep CharacterSpawned in the memory up to date.
 */
#include "bots/AutoTesterThinker.h"

#include <utility>

#include "core/EventManager.h"
#include "core/events/EventPlayerSpawn.h"
#include "network/GameNetworkManager.h"
#include "platform/engine/World.h"

void AutoTesterThinker::Awake() { InitSingleton(this, true); }

void AutoTesterThinker::OnEnable() {
    // A second driver goes at the end of the frame and never thinks.
    if (TryInstance() != this) return;
    const engine::Ref<AutoTesterThinker> self(this);
    m_sceneListener = GetWorld().Scenes().AddSceneLoadedListener([self](int32_t index, const std::string&) {
        if (AutoTesterThinker* thinker = self.Get()) thinker->OnSceneLoaded(index);
    });
    m_listening = true;
    EventManager::RegisterHandler<EventPlayerSpawn, &AutoTesterThinker::OnPlayerSpawn>(this);
}

void AutoTesterThinker::OnDisable() {
    // The flag is set only when OnEnable got past its instance check, so a second driver does not
    // remove a listener it never added.
    if (m_listening) GetWorld().Scenes().RemoveSceneLoadedListener(m_sceneListener);
    m_listening = false;
    EventManager::UnregisterHandler<EventPlayerSpawn>(this, &AutoTesterThinker::OnPlayerSpawn);
}

void AutoTesterThinker::Update() {
    if (TryInstance() != this) return;
    for (const std::shared_ptr<AutoTesterBrain>& brain : AutoTesterBrains) brain->Think(*this);
}

// Runs at every matching event, so a brain's Init has to bear being called again, for example on
// each return to the menu.
void AutoTesterThinker::InitBrains(::DesiredInitState state) {
    for (const std::shared_ptr<AutoTesterBrain>& brain : AutoTesterBrains) {
        if (brain->DesiredInitState == state) StartRoutine(DelayedInit(brain));
    }
}

// The brain is taken by value, so the routine shares its ownership throughout the wait.
engine::Routine AutoTesterThinker::DelayedInit(std::shared_ptr<AutoTesterBrain> brain) {
    co_await engine::WaitForSeconds(brain->InitDelay);
    brain->Init(*this);
}

void AutoTesterThinker::OnSceneLoaded(int32_t buildIndex) {
    if (buildIndex != kMainMenuScene) return;
    InitBrains(::DesiredInitState::OnMainMenu);
    Remember("CharacterSpawned", false);
}

void AutoTesterThinker::OnPlayerSpawn(EventPlayerSpawn& message) {
    // Other players' spawns are ignored, or each would initialise the brains again.
    if (message.PlayerSpawnData().PlayerID() != GameNetworkManager::Instance().LocalPlayerID()) return;
    InitBrains(::DesiredInitState::OnCharacterSpawn);
    Remember("CharacterSpawned", true);
}

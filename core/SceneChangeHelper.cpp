/*
 * Keeps track of the scene loaded last and passes each load on to the rest of the game. While
 * enabled, the singleton listens to its world's scenes; a load reaches OnSceneLoaded, which stores
 * the index and then sends the event. The static queries read that index from WorldLocal storage,
 * not from the object, so they need no instance.
 */
#include "core/SceneChangeHelper.h"

#include "core/EventManager.h"
#include "core/Ruvelle_Library.h"
#include "core/events/EventSceneChange.h"
#include "platform/engine/World.h"
#include "platform/engine/WorldLocal.h"

SceneChangeHelper::SceneChangeHelper() = default;
SceneChangeHelper::~SceneChangeHelper() = default;

void SceneChangeHelper::Awake() { InitSingleton(this, true); }

void SceneChangeHelper::OnEnable() {
    // A second copy removes itself at the end of the frame; it must not announce loads meanwhile.
    if (Instance() != this) return;
    // The lambda captures this, so the id must be kept for OnDisable to unregister it before the
    // object goes away.
    m_listenerId = GetWorld().Scenes().AddSceneLoadedListener(
        [this](int32_t index, const std::string& name) { OnSceneLoaded(index, name); });
}

void SceneChangeHelper::OnDisable() {
    // Zero means nothing is registered, as for a second copy that left OnEnable early.
    if (m_listenerId == 0) return;
    GetWorld().Scenes().RemoveSceneLoadedListener(m_listenerId);
    m_listenerId = 0;
}

void SceneChangeHelper::OnDestroy() {
    // Without its helper nothing announces loads, so no scene is reported as current.
    if (Instance() == this) _currentScene().reset();
}

std::optional<int32_t>& SceneChangeHelper::_currentScene() { return engine::WorldLocal<State>::Get()._currentScene; }

void SceneChangeHelper::OnSceneLoaded(int32_t scene, const std::string& /*name*/) {
    // Stored before the event goes out, so a handler run during Send already sees the new scene.
    _currentScene() = scene;
    EventManager::Send(EventSceneChange::Create(scene));
}

// An empty optional never equals a value, so this is false before the first load.
bool SceneChangeHelper::IsMainMenu() { return _currentScene() == Ruvelle::Ruvelle_Library::SceneIndex::MAIN_MENU; }

bool SceneChangeHelper::IsInGame() {
    // The has_value test must come first, because dereferencing an empty optional is undefined.
    return _currentScene().has_value() && *_currentScene() > Ruvelle::Ruvelle_Library::SceneIndex::MAIN_MENU;
}

bool SceneChangeHelper::IsInLoading() { return _currentScene() == Ruvelle::Ruvelle_Library::SceneIndex::LOADING; }

void SceneChangeHelper::LoadScene(int32_t buildIndex) { engine::World::Get().Scenes().LoadScene(buildIndex); }

void SceneChangeHelper::LoadScene(std::string_view sceneName) { engine::World::Get().Scenes().LoadScene(sceneName); }

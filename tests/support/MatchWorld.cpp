/*
 * Puts a test world in the state a match scene needs, builds that scene, and offers two edits to
 * the built objects for tests that drive joining themselves.
 */
#include "tests/support/MatchWorld.h"

#include "backend/BackendGameManager.h"
#include "boot/SceneList.h"
#include "boot/SettingsList.h"
#include "core/GameSettings.h"
#include "core/SettingsInitter.h"
#include "match/TeamSelectPanel.h"
#include "platform/engine/GameObject.h"
#include "services/QualityManager.h"

namespace torvex::test {

void LoadAuthoredSettings() {
    if (!SettingsInitter::TryInstance()) SettingsList::AddSettingsInitter();
    if (!QualityManager::TryInstance()) SceneList::AddMatchServices();
}

MatchSceneObjects BuildMatchScene(const MatchSceneOptions& options, const std::string& scene) {
    // Set before Build, so whatever reads the playing map's name during the build gets this one.
    GameSettings::PlayingMapName() = scene;
    return MatchScene::Build(scene, options);
}

void HoldBackendBridge(const MatchSceneObjects& scene) { scene.Bridge->GetGameObject()->SetActive(false); }

void RemoveTeamPanel(const MatchSceneObjects& scene) { engine::DestroyImmediate(scene.TeamPanel->GetGameObject()); }

}  // namespace torvex::test

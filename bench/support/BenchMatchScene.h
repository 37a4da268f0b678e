#pragma once
// The match scene the app builds for a map (MatchScene::Build), on the authored settings, in the
// current world. There is no room to shake hands with, so the backend bridge stays asleep.
// A program that includes it links torvex_boot.
#include <string>

#include "backend/BackendGameManager.h"
#include "boot/MatchScene.h"
#include "boot/SceneList.h"
#include "boot/SettingsList.h"
#include "platform/engine/GameObject.h"

namespace bench {

inline MatchSceneObjects BuildMatchScene(const std::string& map = "Harbor") {
    SettingsList::AddSettingsInitter();
    SceneList::AddMatchServices();
    MatchSceneObjects scene = MatchScene::Build(map);
    scene.Bridge->GetGameObject()->SetActive(false);
    return scene;
}

}  // namespace bench

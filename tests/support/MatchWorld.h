#pragma once
// A world holding what the loading scene leaves for a match (every settings type from its
// authored asset), in which a test builds the match scene the app builds, naming only what it
// replaces:
//
//   class Duel : public torvex::test::MatchWorld {};
//   WORLD_TEST_F(Duel, ...) { const MatchSceneObjects scene = BuildMatch({.Mode = asset}); ... }
//
// MatchWorldOf<Fixture> puts the settings into another fixture's world (MatchWorldOf<LocalBackendWorld>):
// they are loaded in SetUpWorld after the fixture's own (again after RestartWorld). A test that
// replaces a loaded settings type does so before BuildMatch, with ReplaceSettings.
#include "boot/MatchScene.h"
#include "core/Settings.h"
#include "tests/support/WorldFixture.h"

#include <memory>
#include <string>

namespace torvex::test {

// The settings initialiser of the loading scene with every authored asset; once per world.
void LoadAuthoredSettings();
// MatchScene::Build of the map, with the map's name as the one being played.
MatchSceneObjects BuildMatchScene(const MatchSceneOptions& options, const std::string& scene = "Harbor");
// Before the scene's first frame: its backend bridge stays asleep, so nothing announces the local
// join unless the test does.
void HoldBackendBridge(const MatchSceneObjects& scene);
// The scene without its team panel: nobody joins a team unless the test does.
void RemoveTeamPanel(const MatchSceneObjects& scene);

// The test's own instance of a settings type in place of the loaded one.
template <class T>
void ReplaceSettings(std::shared_ptr<T> settings) {
    if (Settings<T>::IsLoaded()) Settings<T>::DestroyInstance();
    Settings<T>::Init(std::move(settings), true);
}

template <class Fixture = WorldFixture>
class MatchWorldOf : public Fixture {
protected:
    void SetUpWorld() override {
        Fixture::SetUpWorld();
        LoadAuthoredSettings();
    }

    MatchSceneObjects BuildMatch(const MatchSceneOptions& options = {}, const std::string& scene = "Harbor") {
        return BuildMatchScene(options, scene);
    }
};

using MatchWorld = MatchWorldOf<>;

}  // namespace torvex::test

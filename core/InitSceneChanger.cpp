/*
 * Tests the remaining time before subtracting the frame's, so a delay of zero requests the loading
 * scene on the first update.
 */
#include "core/InitSceneChanger.h"

#include "core/Ruvelle_Library.h"
#include "platform/engine/Time.h"
#include "platform/engine/World.h"

InitSceneChanger::InitSceneChanger() = default;
InitSceneChanger::~InitSceneChanger() = default;

void InitSceneChanger::Update() {
    if (_skipTime <= 0.0f) GetWorld().Scenes().LoadScene(Ruvelle::Ruvelle_Library::SceneIndex::LOADING);
    _skipTime -= engine::Time::deltaTime();
}

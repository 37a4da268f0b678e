#pragma once
// The first scene's only component: once its time has run out it loads the loading scene.
#include "core/JsonHelper.h"
#include "platform/engine/Script.h"

class InitSceneChanger : public engine::Script {
public:
    InitSceneChanger();
    ~InitSceneChanger() override;

    float _skipTime = 0.0f;  // seconds; set in the scene

    static auto JsonFields() {
        return JsonHelper::Fields(JsonHelper::Field("_skipTime", &InitSceneChanger::_skipTime));
    }

    void Update() override;
};

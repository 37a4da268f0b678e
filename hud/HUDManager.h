#pragma once
// Applies HUD layouts to one HUD's movable elements and saves theirs. The first HUD made after
// installation (or after the HUD reset) captures its authored layout as the default one.
#include <vector>

#include "hud/HUDComponentData.h"
#include "platform/engine/Object.h"
#include "platform/engine/Script.h"

class HUDComponent;

class HUDManager : public engine::Script {
public:
    // Set in the scene: the elements a loaded layout is applied to, and those a save writes.
    std::vector<engine::Ref<HUDComponent>> AllComponents;
    std::vector<engine::Ref<HUDComponent>> SettingsComponents;

    // The custom layout unless the default one is in force.
    void InitHUDPositions();
    // Each record moves every element of its id (anchors first, then the position); elements
    // without a record stay; of two records for one id the later wins.
    void SetHudPositions(const std::vector<HUDComponentData>& _loadedData);
    void LoadDefaultHUDPositions();
    void LoadCustomHUDPositions();
    void SaveDefaultHUDPositions();
    // Writes the custom layout, then applies it.
    void SaveCustomHUDPositions();

protected:
    void Awake() override;
};

/*
 * Creates the single unattended driver and gives it the brains read from its JSON asset. The whole
 * list is read and validated before any object exists, so a bad asset throws without leaving a
 * half-built driver behind.
 */
#include "boot/SelfPlay.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bots/AutoTesterThinker.h"
#include "bots/EnterExitRoomBehaviour.h"
#include "bots/FireBehaviour.h"
#include "bots/MovementBehaviour.h"
#include "core/JsonHelper.h"
#include "platform/engine/GameObject.h"

namespace {

struct DriverAsset {
    std::vector<std::shared_ptr<AutoTesterBrain>> AutoTesterBrains;
    static auto JsonFields() {
        return JsonHelper::Fields(JsonHelper::Polymorphic<EnterExitRoomBehaviour, FireBehaviour, MovementBehaviour>(
            "AutoTesterBrains", &DriverAsset::AutoTesterBrains));
    }
};

DriverAsset ReadDriver() {
    const std::string prefix = std::string("Asset ") + SelfPlay::kAsset + ": ";
    DriverAsset asset;
    JsonHelper::FromAsset(SelfPlay::kAsset, asset);
    for (size_t i = 0; i < asset.AutoTesterBrains.size(); ++i) {
        const std::string field = prefix + "AutoTesterBrains[" + std::to_string(i) + "].";
        // The trailing dot is cut off when the entry itself is at fault: index 2 gives
        // "AutoTesterBrains[2]: expected a brain". Validate gets the dot, because it appends a
        // field name.
        if (!asset.AutoTesterBrains[i]) throw std::runtime_error(field.substr(0, field.size() - 1) + ": expected a brain");
        asset.AutoTesterBrains[i]->Validate(field);
    }
    return asset;
}

}  // namespace

AutoTesterThinker& SelfPlay::PlaceDriver() {
    if (AutoTesterThinker* placed = AutoTesterThinker::TryInstance()) return *placed;
    DriverAsset asset = ReadDriver();
    // Created inactive and switched on only after the brains are assigned, so the driver does not
    // start with an empty list.
    engine::GameObject* object = engine::GameObject::Create("AutoTesterThinker", nullptr, false);
    auto* thinker = object->AddComponent<AutoTesterThinker>();
    thinker->AutoTesterBrains = std::move(asset.AutoTesterBrains);
    object->SetActive(true);
    return *thinker;
}

#pragma once
// One weapon category's panel of the in-match buy menu: its rows go under Content.
#include "platform/engine/Object.h"
#include "platform/engine/Script.h"

namespace engine {
class Transform;
}

class InGameWeaponPanel : public engine::Script {
public:
    engine::Ref<engine::Transform> Content;
};

#pragma once
// A decal object of the scene's pool. Its DecalParent's children are the visual variants; one is
// shown, chosen when the decal wakes.
#include "platform/engine/Object.h"
#include "platform/engine/Script.h"

namespace engine {
class Transform;
}

class DecalProfile : public engine::Script {
public:
    engine::Ref<engine::Transform> Transform;     // the own transform when not set
    engine::Ref<engine::Transform> DecalParent;

    // Shows or hides the visual.
    void ChangeDecalActivation(bool isActive);
    // The variant shown, -1 without any.
    int ShownVariant() const { return m_variant; }

protected:
    void Awake() override;

private:
    int m_variant = -1;
};

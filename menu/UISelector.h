#pragma once
// A single-selection colour group over the selectables among its children.
#include <vector>

#include <glm/vec4.hpp>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/engine/Script.h"

class ISelectable;

class UISelector : public engine::Script {
public:
    glm::vec4 selectedColor{1.0f, 0.8f, 0.0f, 1.0f};
    // The members found when it woke that are still alive.
    std::vector<ISelectable*> Selectables() const;

    void SetSelected(ISelectable* selectable);

protected:
    void Awake() override;

private:
    std::vector<engine::Ref<engine::Component>> selectables;
};

#pragma once
// A selectable that colours its image: its button selects it, clearing restores its colour.
#include <glm/vec4.hpp>

#include "menu/ISelectable.h"
#include "platform/engine/Object.h"
#include "platform/engine/Script.h"

class UISelectable : public engine::Script, public ISelectable {
public:
    void Initialize(UISelector* selector) override;
    void Clear() override;
    void Select(const glm::vec4& clr) override;
    void Notify() override;

private:
    engine::Ref<UISelector> _mySelector;
    glm::vec4 _myDefaultColor{1.0f};
};

#pragma once
// A member of a single-selection colour group.
#include <glm/vec4.hpp>

class UISelector;

class ISelectable {
public:
    virtual ~ISelectable() = default;
    virtual void Initialize(UISelector* selector) = 0;
    virtual void Clear() = 0;
    virtual void Select(const glm::vec4& clr) = 0;
    virtual void Notify() = 0;
};

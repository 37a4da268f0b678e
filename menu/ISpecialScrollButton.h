#pragma once
// An item of the snapping carousel.
#include <string>

#include <glm/vec2.hpp>

class ISpecialScrollButton {
public:
    virtual ~ISpecialScrollButton() = default;
    virtual std::string Name() const = 0;
    // In the scroll view's space.
    virtual glm::vec2 Position() const = 0;
    // Half extents for hit tests.
    virtual glm::vec2 Size() const = 0;
    // The item becomes the selection.
    virtual void Click() = 0;
    // The item is the one nearest the centre this frame.
    virtual void Centered() = 0;
};

#pragma once
// A marker on the minimap: the image and rectangle it moves, the world transform it follows, and
// the mapping of world x and z onto the map's content rectangle. It lives on its marker object, so
// a handle to it reads as null once the marker is gone.
#include <cstdint>

#include <glm/vec2.hpp>

#include "platform/engine/Object.h"
#include "platform/engine/Script.h"

namespace engine {
class Transform;
}
namespace ui {
class Image;
class RectTransform;
}  // namespace ui

enum class MinimapObjectType : int32_t { LocalPlayer = 0, RemotePlayer = 1 };

class MinimapObject : public engine::Script {
public:
    virtual void Init(engine::Transform* transform, ui::RectTransform* rectTransform, ui::Image* image, int32_t PlayerID) = 0;
    // Called by the owner when it goes (and by the engine when the marker object is removed).
    void OnDestroy() override = 0;
    virtual void UpdatePosition() = 0;
    virtual void SetVisibility(bool activation) = 0;

    // Maps world x and z onto the content rectangle and moves the marker there.
    void UpdatePosition(float x, float z);
    // value taken from [from1, to1] to [from2, to2], unclamped.
    static float NormalizeValue(float value, float from1, float to1, float from2, float to2) {
        return (value - from1) / (to1 - from1) * (to2 - from2) + from2;
    }

    // The last map position.
    glm::vec2 ImagePosition() const { return _imagePosition; }
    ui::Image* Image() const { return _image.Get(); }
    ui::RectTransform* Rect() const { return _rectTransform.Get(); }

protected:
    // World z runs across the map, world x down it; the map's borders and the content size give
    // the scale. The last position when the map is not set up yet.
    glm::vec2 MapPosition(float x, float z) const;

    engine::Ref<ui::Image> _image;
    engine::Ref<ui::RectTransform> _rectTransform;
    engine::Ref<engine::Transform> _transform;
    glm::vec2 _imagePosition{0.0f};
};

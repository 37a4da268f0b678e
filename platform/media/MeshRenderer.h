#pragma once
// A renderer of a static mesh.
#include "platform/media/Renderer.h"

namespace media {

class MeshRenderer : public Renderer {};

}  // namespace media

#pragma once
// Layout-change notices for one widget: Poll reports whether its parent, its set of children or
// its visibility changed since the last poll (the first poll only takes note).
#include <cstdint>
#include <vector>

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace ui {

class LayoutChangeWatcher {
public:
    bool Poll(const engine::GameObject& object);

private:
    bool m_seen = false;
    const engine::Transform* m_parent = nullptr;
    std::vector<int32_t> m_children;  // instance ids, in order
    bool m_visible = false;
};

}  // namespace ui

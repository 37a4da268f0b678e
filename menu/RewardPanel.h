#pragma once
// The match-end reward panel on the room controller's object. For now it shows and hides its
// panel and counts how often the results screen asked it to compute its values.
#include <cstdint>

#include "platform/engine/Object.h"
#include "platform/engine/Script.h"

namespace engine {
class GameObject;
}

class RewardPanel : public engine::Script {
public:
    // Set with the scene before the component wakes.
    engine::Ref<engine::GameObject> _rewardPanelParent;

    void InitValues() { ++m_initCount; }
    void ChangeActivation(bool activate);

    int32_t InitCount() const { return m_initCount; }
    bool IsShown() const;

private:
    int32_t m_initCount = 0;
};

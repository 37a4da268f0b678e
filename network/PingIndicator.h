#pragma once
// The ping watch's icon on the match screen: blinks in the warning colour while the connection
// is bad and holds the disconnect colour once the disconnection was asked for. It lives on the
// icon's object, which stays active: hiding the icon turns its image off.
#include <memory>

#include <glm/vec4.hpp>

#include "platform/engine/Object.h"
#include "platform/engine/Script.h"

class EventPingDisconnectRequest;
class EventPingStartWarn;
class EventPingStopWarn;
class PingCheckerSettings;

namespace ui {
class Image;
}

class PingIndicator : public engine::Script {
public:
    // Set with the scene.
    std::shared_ptr<const PingCheckerSettings> _settings;

    bool IconShown() const;
    glm::vec4 IconColor() const;
    const glm::vec4& LowAlphaWarnColor() const { return lowAlphaWarnColor; }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void OnPingStartWarn(EventPingStartWarn& message);
    void OnPingStopWarn(EventPingStopWarn& message);
    void OnPingDisconnectRequest(EventPingDisconnectRequest& message);
    void StopTweens();

    engine::Ref<ui::Image> _myImage;
    glm::vec4 lowAlphaWarnColor{0.0f};
    bool m_ready = false;
    bool m_registered = false;
};

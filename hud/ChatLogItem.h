#pragma once
// One line of the chat feed: the sender's name and the message in one rich text. Its animator
// shows it ("Initted", "Activation") and takes it out again.
#include <string>

#include <glm/vec4.hpp>

#include "platform/engine/Object.h"
#include "platform/engine/Script.h"
#include "platform/media/Animator.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

class ChatLogItem : public engine::Script {
public:
    engine::Ref<ui::Text> _messageText;
    engine::Ref<media::Animator> _animator;

    ui::RectTransform* RectTransform() const { return _rectTransform.Get(); }

    // Fills the line, puts it first among its siblings and shows it. The name and the message
    // reach the rich text without angle brackets.
    void UpdateItem(const std::string& name, const glm::vec4& nameColor, const std::string& msg, const glm::vec4& msgColor);
    // Animates the line out.
    void Disappear();

protected:
    void Awake() override;

private:
    engine::Ref<ui::RectTransform> _rectTransform;
};

#pragma once
// One line of the event feed: a left name, a weapon icon, a headshot marker and a right text, on a
// background that marks the lines about the local player. Its animator shows it ("Initted",
// "Activation") and takes it out again.
#include <cstdint>
#include <string>

#include <glm/vec4.hpp>

#include "platform/engine/Object.h"
#include "platform/engine/Script.h"
#include "platform/engine/Transform.h"
#include "platform/media/Animator.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

class LogItem : public engine::Script {
public:
    // What one line shows.
    struct LogItemData {
        std::string LeftText;
        std::string RightText;
        bool IsHeadShot = false;
        std::string WeaponSprite;  // empty: no icon
        glm::vec4 LeftTextColor{1.0f, 1.0f, 1.0f, 1.0f};
        glm::vec4 RightTextColor{1.0f, 1.0f, 1.0f, 1.0f};
        bool IsLocal = false;

        LogItemData() = default;
        // A player and what happened to him, in white; "Player" when the registry has no record.
        LogItemData(int32_t playerId, std::string rightText);
        // A player, named by his record (made when there is none), in a team colour.
        LogItemData(int32_t playerId, const glm::vec4& teamColor, std::string rightText);
        // A kill: killer, weapon icon and victim in their colours.
        LogItemData(int32_t killerId, const glm::vec4& killerColor, std::string weaponSprite, int32_t victimId,
                    const glm::vec4& victimColor, bool isHeadShot);
        // A death by no weapon: the headshot marker and the player's name in the colour.
        LogItemData(int32_t playerId, const glm::vec4& color);
    };

    engine::Ref<ui::Image> _backGroundImage;
    std::string _localSprite;
    std::string _NoLocalSprite;
    engine::Ref<ui::Text> _leftText;
    engine::Ref<ui::Image> _weaponImage;
    engine::Ref<ui::Image> _headshotImage;
    engine::Ref<ui::Text> _rightText;
    engine::Ref<media::Animator> _animator;
    engine::Ref<engine::Transform> _transform;

    ui::RectTransform* RectTransform() const;

    // Fills the line, puts it first among its siblings and shows it.
    void UpdateLogItem(const LogItemData& data);
    // Animates the line out.
    void Disappear();
};

#pragma once
// The older, self-contained feed lines: each fills its texts once and, with autoDestroy (the
// default), removes itself 12 s after it starts.
#include <array>
#include <cstddef>
#include <string>

#include <glm/vec4.hpp>

#include "platform/engine/Object.h"
#include "platform/engine/Script.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

class FeedLine : public engine::Script {
public:
    static constexpr float kLifeTime = 12.0f;
    bool autoDestroy = true;

protected:
    void Start() override;
};

// "left : right", the left part in a colour.
class ChatFeed : public FeedLine {
public:
    engine::Ref<ui::Text> _leftText;
    engine::Ref<ui::Text> _rightText;
    void SetTexts(const std::string& left, const glm::vec4& leftColor, const std::string& right);
};

// Three texts, the right one in a colour.
class ActionFeed : public FeedLine {
public:
    engine::Ref<ui::Text> _leftText;
    engine::Ref<ui::Text> _middleText;
    engine::Ref<ui::Text> _rightText;
    void SetTexts(const std::string& left, const std::string& middle, const std::string& right, const glm::vec4& rightColor);
};

// Killer and victim in their colours, each text's box as wide as the text plus 5 units, the
// headshot marker, and the icon of the first weapon tag the weapon's name holds.
class KillFeed : public FeedLine {
public:
    static constexpr std::array<const char*, 23> kWeaponTags = {
        "[AK47]", "[STEYR-AUG]", "[AWP]",   "[D-EAGLE]", "[ELITE]",  "[FAMAS]", "[FIVESEVEN]", "[GRENADE]",
        "[KNIFE]", "[M3]",       "[M4A1]",  "[M249]",    "[MAC-10]", "[MP5]",   "[P-90]",      "[P-228]",
        "[SCOUT]", "[SG-550]",   "[SG-552]", "[USP-45]", "[XM-1014]", "[C4]",   "[SK]"};

    engine::Ref<ui::Text> _killerText;
    engine::Ref<ui::Text> _victimText;
    engine::Ref<ui::Image> _headshotImage;
    engine::Ref<ui::Image> _weaponImage;
    // The icon of each tag, in the order of kWeaponTags.
    std::array<std::string, kWeaponTags.size()> _weaponIcons;

    void SetTexts(const std::string& killer, const glm::vec4& killerColor, const std::string& victim,
                  const glm::vec4& victimColor, const std::string& weaponName, bool headshot);
};

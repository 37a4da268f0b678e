// The self-contained feed lines: their texts, the kill line's widths and icon, and their end.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "hud/FeedLines.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Widgets.h"
#include "tests/support/WorldFixture.h"

namespace {

const glm::vec4 kRed{1.0f, 0.0f, 0.0f, 1.0f};
const glm::vec4 kBlue{0.0f, 0.0f, 1.0f, 1.0f};

ui::Text* TextUnder(const char* name, engine::GameObject* parent) {
    return ui::Widgets::Create(name, parent)->AddComponent<ui::Text>();
}

// Builds a complete feed line in code. The root is switched on last, after autoDestroy and the
// text and image references are filled in, so that whatever KillFeed does on activation finds them
// set.
KillFeed* MakeKillFeed(bool autoDestroy = true) {
    engine::GameObject* root = ui::Widgets::Create("KillFeed", nullptr, false);
    auto* feed = root->AddComponent<KillFeed>();
    feed->autoDestroy = autoDestroy;
    feed->_killerText = TextUnder("Killer", root);
    feed->_victimText = TextUnder("Victim", root);
    feed->_headshotImage = ui::Widgets::Create("Headshot", root)->AddComponent<ui::Image>();
    feed->_weaponImage = ui::Widgets::Create("Weapon", root)->AddComponent<ui::Image>();
    // The number in each sprite name is the tag's position in kWeaponTags, so an expected "icon10"
    // stands for the eleventh tag.
    for (size_t i = 0; i < KillFeed::kWeaponTags.size(); ++i) feed->_weaponIcons[i] = "icon" + std::to_string(i);
    root->SetActive(true);
    return feed;
}

}  // namespace

WORLD_TEST(FeedLines, AKillLineFitsItsNamesAndTakesTheIconOfTheFirstListedTag) {
    KillFeed* feed = MakeKillFeed();
    feed->_weaponImage->SetSpriteName("before");
    struct Case {
        std::string weapon;
        std::string icon;
    };
    // The cases share one feed and depend on their order: "Pistol" expects icon9 because "[M3]"
    // set it just before.
    const std::vector<Case> cases = {
        {"Rifle [M4A1]", "icon10"},
        {"[SK] and [AK47]", "icon0"},  // the list's order, not the name's
        {"[M3]", "icon9"},
        {"Pistol", "icon9"},  // no tag: unchanged
        {"[C4]", "icon21"},
    };
    for (const Case& c : cases) {
        // The headshot flag is true for "[M3]" alone, so the marker has to go on and then off
        // again on the same line.
        feed->SetTexts("Ann", kBlue, "Björn", kRed, c.weapon, c.weapon == "[M3]");
        EXPECT_EQ(feed->_weaponImage->SpriteName(), c.icon) << c.weapon;
        EXPECT_EQ(feed->_headshotImage->GetGameObject()->ActiveSelf(), c.weapon == "[M3]") << c.weapon;
    }
    // The width is the character count plus 5: "Ann" gives 3 + 5 = 8 and "Björn" 5 + 5 = 10. In
    // UTF-8 "Björn" takes six bytes, so a byte count would give 11.
    EXPECT_EQ(feed->_killerText->GetGameObject()->GetComponent<ui::RectTransform>()->SizeDelta().x, 8.0f);
    EXPECT_EQ(feed->_victimText->GetGameObject()->GetComponent<ui::RectTransform>()->SizeDelta().x, 10.0f)
        << "characters, not bytes";
    EXPECT_EQ(feed->_victimText->Color(), kRed);
}

WORLD_TEST(FeedLines, LinesEndTwelveSecondsAfterTheyStartUnlessToldToStay) {
    // The lines are held by Ref because it tests false once its object is destroyed, which the
    // checks below rely on.
    const engine::Ref<KillFeed> going(MakeKillFeed());
    const engine::Ref<KillFeed> staying(MakeKillFeed(false));
    engine::GameObject* root = ui::Widgets::Create("ChatFeed");
    auto* chat = root->AddComponent<ChatFeed>();
    chat->_leftText = TextUnder("Left", root);
    chat->_rightText = TextUnder("Right", root);
    chat->SetTexts("Ann", kBlue, "hello");
    EXPECT_EQ(chat->_leftText->GetText(), "Ann : ");
    EXPECT_EQ(chat->_leftText->Color(), kBlue);
    const engine::Ref<ChatFeed> chatLine(chat);
    // The two steps straddle the limit: 11.9 s is short of twelve seconds and 12.1 s is past them.
    StepSeconds(11.9f);
    EXPECT_TRUE(going && chatLine);
    StepSeconds(0.2f);
    EXPECT_FALSE(going);
    EXPECT_FALSE(chatLine);
    EXPECT_TRUE(staying);
}

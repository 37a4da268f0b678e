/*
 * Builds small widget trees and checks three behaviours on them: finding a component by a
 * slash-separated path below a given root, when a canvas counts as shown, and how an image limits
 * its fill. A lookup that fails gives null, whether the object or the component is absent.
 */
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/Widgets.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using engine::GameObject;

namespace {

// An overlay as the connectivity screens build one: canvas, panel, label, button, waiting image.
GameObject* BuildOverlay() {
    // Each widget is created under its parent, so the names along the way form the paths used
    // below, such as "Panel/TryAgain". The waiting image starts inactive to show that lookups do
    // not skip such objects.
    GameObject* root = ui::Widgets::Create("Overlay");
    root->AddComponent<ui::Canvas>();
    GameObject* panel = ui::Widgets::Create("Panel", root);
    panel->AddComponent<ui::Image>()->SetColor({0.0f, 0.0f, 0.0f, 0.8f});
    ui::Widgets::Create("Message", panel)->AddComponent<ui::Text>()->SetText("No internet");
    ui::Widgets::Create("TryAgain", panel)->AddComponent<ui::Button>();
    ui::Widgets::Create("Waiting", panel, /*active=*/false)->AddComponent<ui::Image>()->SetSpriteName("spinner");
    return root;
}

}  // namespace

WORLD_TEST(Widgets, FindByPathIncludesInactiveObjects) {
    GameObject* root = BuildOverlay();
    EXPECT_EQ(ui::FindWidget<ui::Text>(root, "Panel/Message")->GetText(), "No internet");
    EXPECT_NE(ui::FindWidget<ui::Button>(root, "Panel/TryAgain"), nullptr);
    ui::Image* waiting = ui::FindWidget<ui::Image>(root, "Panel/Waiting");
    ASSERT_NE(waiting, nullptr);
    EXPECT_EQ(waiting->SpriteName(), "spinner");
    EXPECT_FALSE(waiting->GetGameObject()->ActiveInHierarchy());
    EXPECT_NE(ui::FindWidget<ui::Canvas>(root, ""), nullptr) << "the empty path is the root";
    EXPECT_NE(ui::FindWidget<ui::RectTransform>(root, "Panel"), nullptr) << "every widget has its rectangle";

    EXPECT_EQ(ui::FindWidget<ui::Button>(root, "Panel/Message"), nullptr) << "no such component there";
    // A path must name every step from the root. A step left empty by a doubled or leading slash
    // matches nothing, and a deeper name such as "TryAgain" is not searched for on its own.
    for (const char* path : {"Missing", "Panel/Missing", "Panel//TryAgain", "/Panel", "TryAgain"}) {
        EXPECT_EQ(ui::Widgets::Find(root, path), nullptr) << path;
    }
    EXPECT_EQ(ui::Widgets::Find(nullptr, "Panel"), nullptr);
}

WORLD_TEST(Widgets, CanvasShowsWhileEnabledAndActive) {
    GameObject* root = BuildOverlay();
    auto* canvas = root->GetComponent<ui::Canvas>();
    EXPECT_TRUE(canvas->IsShown());
    canvas->SetEnabled(false);
    EXPECT_FALSE(canvas->IsShown());
    // Enabled again before the object is switched off, so that each condition is shown to hide the
    // canvas by itself.
    canvas->SetEnabled(true);
    root->SetActive(false);
    EXPECT_FALSE(canvas->IsShown());
}

WORLD_TEST(Widgets, FillAmountStaysWithinZeroAndOne) {
    auto* image = ui::Widgets::Create("Bar")->AddComponent<ui::Image>();
    EXPECT_EQ(image->FillAmount(), 1.0f);
    // Infinity is limited to 1 like other large values, while NaN, which has no nearer end,
    // becomes 0.
    const std::pair<float, float> cases[] = {
        {0.25f, 0.25f}, {-0.5f, 0.0f}, {1.5f, 1.0f},
        {std::numeric_limits<float>::quiet_NaN(), 0.0f}, {std::numeric_limits<float>::infinity(), 1.0f}};
    for (const auto& [given, kept] : cases) {
        image->SetFillAmount(given);
        EXPECT_EQ(image->FillAmount(), kept) << given;
    }
}

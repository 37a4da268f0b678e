/*
 * Exercises the click path of a button: listeners are registered under ids, Click runs them in the
 * order they were added and returns whether the click was taken. A click is refused while the
 * component, its object or its parent is switched off, and from the moment destruction is
 * requested. Listeners may change the list or destroy the button in the middle of a click, and a
 * subclass can put its own condition in front of the base Click.
 */
#include "platform/ui/Button.h"
#include "platform/ui/Widgets.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <string>

using engine::GameObject;

WORLD_TEST(Button, ClickFiresListenersInOrderOnlyWhenClickable) {
    GameObject* parent = ui::Widgets::Create("Panel");
    auto* button = ui::Widgets::Create("Button", parent)->AddComponent<ui::Button>();
    std::string calls;
    button->AddClickListener([&] { calls += 'a'; });
    const int b = button->AddClickListener([&] { calls += 'b'; });
    button->AddClickListener([&] { calls += 'c'; });
    // An empty function is not registered; 0 comes back in place of an id.
    EXPECT_EQ(button->AddClickListener(nullptr), 0);

    EXPECT_TRUE(button->Click());
    EXPECT_EQ(calls, "abc");
    button->RemoveClickListener(b);

    // One function both switches a condition off and restores it, so the loop can show that the
    // refusal ends together with its cause.
    struct Case {
        const char* what;
        void (*set)(ui::Button*, GameObject*, bool);
    };
    const Case cases[] = {
        {"not interactable", [](ui::Button* bt, GameObject*, bool off) { bt->SetInteractable(!off); }},
        {"object inactive", [](ui::Button* bt, GameObject*, bool off) { bt->GetGameObject()->SetActive(!off); }},
        {"parent inactive", [](ui::Button*, GameObject* p, bool off) { p->SetActive(!off); }},
        {"component disabled", [](ui::Button* bt, GameObject*, bool off) { bt->SetEnabled(!off); }},
    };
    for (const Case& c : cases) {
        calls.clear();
        c.set(button, parent, true);
        EXPECT_FALSE(button->IsClickable()) << c.what;
        EXPECT_FALSE(button->Click()) << c.what;
        EXPECT_EQ(calls, "") << c.what;
        c.set(button, parent, false);
        EXPECT_TRUE(button->Click()) << c.what;
        // "b" was removed by its id above, so the two that remain still run in order.
        EXPECT_EQ(calls, "ac") << c.what;
    }

    calls.clear();
    engine::Destroy(button->GetGameObject());  // from the call on it is going away
    EXPECT_FALSE(button->Click());
    EXPECT_EQ(calls, "");
}

WORLD_TEST(Button, ListenersMayRemoveListenersOrDestroyTheButton) {
    auto* button = ui::Widgets::Create("Button")->AddComponent<ui::Button>();
    std::string calls;
    // Assigned after the first listener is registered; the lambda holds it by reference and so
    // reads the real id at click time.
    int second = 0;
    button->AddClickListener([&] {
        calls += 'a';
        button->RemoveClickListener(second);
        button->AddClickListener([&] { calls += 'n'; });  // waits for the next click
    });
    second = button->AddClickListener([&] { calls += 'b'; });
    button->Click();
    // The first listener removes the second before its turn comes, and the one it adds must not
    // join the click in progress. The two left are the first and the new one.
    EXPECT_EQ(calls, "a");
    EXPECT_EQ(button->ClickListenerCount(), 2u);

    calls.clear();
    button->RemoveAllClickListeners();
    // Taken before the click, because the listener cannot ask the button for its object once that
    // is gone. The Ref tests false after the destruction.
    engine::Ref<GameObject> object = button->GetGameObject();
    button->AddClickListener([&] {
        calls += 'x';
        engine::DestroyImmediate(object.Get());
    });
    button->AddClickListener([&] { calls += 'y'; });
    EXPECT_TRUE(button->Click());
    EXPECT_EQ(calls, "x") << "the destroyed button's other listeners do not run";
    EXPECT_FALSE(object);
}

namespace {

// A refined button, as the game's offline-checking buttons are.
class GuardedButton final : public ui::Button {
public:
    bool allowed = false;
    int refused = 0;
    bool Click() override {
        if (allowed) return Button::Click();
        ++refused;
        return false;
    }
};

}  // namespace

WORLD_TEST(Button, ASubclassMayRefineTheClick) {
    auto* button = ui::Widgets::Create("Guarded")->AddComponent<GuardedButton>();
    int clicks = 0;
    button->AddClickListener([&] { ++clicks; });
    // Clicking through the base pointer shows that the override is reached by virtual dispatch.
    ui::Button* asButton = button;
    EXPECT_FALSE(asButton->Click());
    EXPECT_EQ(button->refused, 1);
    button->allowed = true;
    EXPECT_TRUE(asButton->Click());
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(ui::FindWidget<ui::Button>(nullptr, ""), nullptr);
}

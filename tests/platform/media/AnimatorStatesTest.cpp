// The animator's authored states: durations, conditions, state behaviours and the return to the
// entry state when its object is activated again.
#include "platform/engine/GameObject.h"
#include "platform/media/Animator.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Appends the hash of each state entered to a list it does not own. The behaviours of several
// states share one list, so it shows the order of entries across them.
struct Entered : media::StateMachineBehaviour {
    std::vector<int32_t>* log;
    explicit Entered(std::vector<int32_t>* l) : log(l) {}
    void OnStateEnter(media::Animator&, int32_t stateHash) override { log->push_back(stateHash); }
};

int32_t H(const char* name) { return media::Animator::StringToHash(name); }

}  // namespace

WORLD_TEST(AnimatorStates, ConditionsAndDurationsLeadFromStateToStateAndBehavioursHearEachEntry) {
    engine::GameObject* object = engine::GameObject::Create("Door");
    auto* animator = object->AddComponent<media::Animator>();
    using Mode = media::Animator::Condition::Mode;
    // Shut is added first and is the state the animator is in before any frame has run. Being
    // there from the start is not reported as an entry.
    animator->AddState("Shut", 0.0f);
    animator->AddState("Opening", 0.5f);
    animator->AddState("Open", 0.0f);
    // Leaving Shut takes both conditions at once: Go must be on and Speed must be above 1.
    animator->AddTransition("Shut", "Opening", {{H("Go"), Mode::If, 0.0f}, {H("Speed"), Mode::Greater, 1.0f}});
    // There is no condition, but the final true makes the transition wait until the state's
    // duration of 0.5 s has passed.
    animator->AddTransition("Opening", "Open", {}, true);
    animator->AddTransition("Open", "Shut", {{H("Go"), Mode::IfNot, 0.0f}});
    animator->AddTransition("Open", "Nowhere", {});
    EXPECT_TRUE(Logs().Contains(engine::LogType::Error, "no state \"Nowhere\""));
    std::vector<int32_t> entered;
    animator->AddStateBehaviour("Opening", std::make_shared<Entered>(&entered));
    animator->AddStateBehaviour("Open", std::make_shared<Entered>(&entered));
    animator->AddStateBehaviour("Shut", std::make_shared<Entered>(&entered));
    EXPECT_TRUE(animator->IsInState("Shut"));

    animator->SetBool("Go", true);
    StepFrames(3);
    EXPECT_TRUE(animator->IsInState("Shut")) << "every condition must hold";
    animator->SetFloat("Speed", 2.0f);
    StepFrames(1);
    EXPECT_TRUE(animator->IsInState("Opening"));
    // Opening has now run for about 0.45 s, short of its 0.5. The next 0.1 s takes it past the end
    // and into Open.
    StepSeconds(0.45f);
    EXPECT_TRUE(animator->IsInState("Opening"));
    StepSeconds(0.1f);
    EXPECT_TRUE(animator->IsInState("Open"));
    // Shut has a behaviour too, yet it is missing from the list because no transition has led into
    // it.
    EXPECT_EQ(entered, (std::vector<int32_t>{H("Opening"), H("Open")}));

    // Activated again: back in the entry state, reporting nothing.
    object->SetActive(false);
    object->SetActive(true);
    EXPECT_TRUE(animator->IsInState("Shut"));
    EXPECT_FLOAT_EQ(animator->CurrentStateTime(), 0.0f);
    EXPECT_EQ(entered.size(), 2u);
    // With Go off the way out of Shut is closed, so the frames that follow must add no entry to
    // the two already listed.
    animator->SetBool("Go", false);
    StepFrames(2);
    EXPECT_TRUE(animator->IsInState("Shut"));
    EXPECT_EQ(entered.size(), 2u);
}

// The authored avatar and team characters as the pool copies them, and the checks of their file.
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "combat/AimAssistTarget.h"
#include "combat/CharacterProps.h"
#include "combat/FPSController.h"
#include "combat/ObjectProfile.h"
#include "combat/SoldierAnimator.h"
#include "combat/TPWeaponViewManager.h"
#include "match/CharacterPoolingManager.h"
#include "match/CharacterTemplateLoader.h"
#include "network/PlayerNetwork.h"
#include "platform/engine/Assets.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/engine/World.h"
#include "platform/media/MeshRenderer.h"
#include "platform/physics/Collider.h"
#include "tests/support/WorldFixture.h"

namespace {

using Json = nlohmann::json;
using torvex::test::WorldFixture;

// Register makes the parsed templates known to this world under their names, and Instantiate later
// looks them up by those names, so it has to run before the first copy is made.
WORLD_TEST(CharacterPoolTemplates, AuthoredCharactersCarryHitBoxesAimTargetAndParts) {
    const CharacterTemplateSet templates = CharacterTemplateLoader::Read();
    CharacterTemplateLoader::Register(templates, World());
    std::set<PlayerTeam> teams;
    for (const CharacterTemplate& character : templates.Characters) {
        SCOPED_TRACE(character.Name);
        teams.insert(character.Team);
        engine::GameObject* model = World().Instantiate(character.Name);
        ASSERT_NE(model, nullptr);
        auto* target = model->GetComponent<AimAssistTarget>();
        ASSERT_NE(target, nullptr);
        EXPECT_EQ(target->PlayerTeamValue(), character.Team);
        auto* props = model->GetComponent<CharacterProps>();
        ASSERT_NE(props, nullptr);
        EXPECT_TRUE(props->C4Backpack);
        // The part has to exist yet start switched off, or every fresh copy would show a C4 on its
        // back.
        EXPECT_FALSE(props->C4Backpack->ActiveSelf());
        ASSERT_TRUE(props->thirdPersonWeapons);
        EXPECT_NE(props->thirdPersonWeapons->GetComponent<TPWeaponViewManager>(), nullptr);
        ASSERT_NE(model->GetComponent<SoldierAnimator>(), nullptr);
        EXPECT_GT(model->GetComponent<SoldierAnimator>()->CharacterLocalYPivot(), 0.0f);

        std::set<BodyParts> parts;
        for (const auto& profile : props->PlayerBodyProfileArray) {
            // A fatal check, because the lines below dereference the profile.
            ASSERT_TRUE(profile);
            parts.insert(profile->BodyPart());
            EXPECT_EQ(profile->AimAssistTarget(), target);
            // With exactly one collider per profile, the later checks can read Colliders()[0]
            // alone and still cover everything the profile owns.
            ASSERT_EQ(profile->Player.Colliders().size(), 1u);
            EXPECT_EQ(profile->Player.Colliders()[0]->GetGameObject(), profile->GetGameObject());
        }
        // The set drops repeats, so several hit boxes may share a part such as Limbs. The check is
        // that all three parts occur and no other does.
        EXPECT_EQ(parts, (std::set<BodyParts>{BodyParts::Head, BodyParts::Torso, BodyParts::Limbs}));
        // One call on the props has to reach the collider of every body profile; a profile missing
        // from the array would keep its collider on.
        props->ChangeBodyColliderActivatons(false);
        for (const auto& profile : props->PlayerBodyProfileArray) EXPECT_FALSE(profile->Player.Colliders()[0]->Enabled());
    }
    // Collected over the whole loop: each playing team needs at least one template, and no
    // template may belong to None or Spectator.
    EXPECT_EQ(teams, (std::set<PlayerTeam>{PlayerTeam::BlueTeam, PlayerTeam::RedTeam}));

    engine::GameObject* avatar = World().Instantiate(templates.Avatar.Name);
    ASSERT_NE(avatar, nullptr);
    auto* network = avatar->GetComponent<PlayerNetwork>();
    ASSERT_NE(network, nullptr);
    ASSERT_NE(network->PlayerMainCameraTransform(), nullptr);
    // The avatar is not moved after it is copied, so the camera's world height can be compared
    // directly with the authored eye height.
    EXPECT_FLOAT_EQ(network->PlayerMainCameraTransform()->Position().y, templates.Avatar.EyeHeight);
    EXPECT_NE(avatar->GetComponent<FPSController>(), nullptr);
    engine::Transform* tag = avatar->GetTransform()->Find(CharacterTemplateLoader::kPlayerTag);
    ASSERT_NE(tag, nullptr);
    EXPECT_FALSE(tag->GetGameObject()->ActiveSelf()) << "shown only above teammates";
    EXPECT_NE(tag->GetComponent<media::MeshRenderer>(), nullptr);
    // Lets the copies run their per-frame code, which the checks above, made right after creation,
    // do not reach.
    StepFrames(2);
}

// The authored file with one change at a JSON pointer, and the problem it must report.
struct BadDocument {
    // Names either an existing value to replace or a member to add, as /avatar/colour does.
    const char* pointer;
    Json value;
    // Only a part of the error text, so the message may carry more around it.
    const char* problem;
};

WORLD_TEST(CharacterPoolTemplates, ABadFileNamesTheFieldAndLoadsNothing) {
    const Json authored = engine::Assets::Current()->ReadJson("characters/Characters.json");
    // The cases lean on the authored content. Character 1 is the only Red one, so turning it Blue
    // leaves no Red and the error names the whole list. Hit box 0 is the only Head, so making it
    // Torso leaves that part without a box.
    const std::vector<BadDocument> cases = {
        {"/playerTemplatePoolCount", -1, "/playerTemplatePoolCount: expected a whole number from 0 to 64"},
        {"/characters/1/team", "Blue", "/characters: expected at least one Blue and one Red character"},
        {"/characters/0/team", "Green", "/characters/0/team: unknown value \"Green\""},
        {"/characters/0/hitBoxes/0/part", "Torso", "/characters/0/hitBoxes: expected a hit box of part Head"},
        {"/characters/0/hitBoxes/0/radius", 0, "/characters/0/hitBoxes/0/radius: expected a number above 0"},
        {"/characters/0/hitBoxes/1/size", Json::array({1, 0, 1}), "/characters/0/hitBoxes/1/size/1: expected a number above 0"},
        {"/characters/0/hitBoxes/1/name", "Head", "/characters/0/hitBoxes/1/name: the name \"Head\" is used twice"},
        {"/characters/1/name", "BlueSoldier", "/characters/1/name: the name \"BlueSoldier\" is used twice"},
        {"/characters/0/name", "Blue Soldier", "/characters/0/name: expected a name of letters"},
        {"/avatar/eyeHeight", "high", "/avatar/eyeHeight: expected a number, found \"high\""},
        {"/avatar/colour", "red", "/avatar/colour: is not a known member"},
        {"/avatar/defaultFireSettings", 3, "/avatar/defaultFireSettings: expected a text"},
        {"/avatar/defaultFireSettings", "weapons/vanguard_ar.json",
         "/avatar/defaultFireSettings: expected a file under weapons/tuning/, found \"weapons/vanguard_ar.json\""},
        {"/avatar/defaultFireSettings", "weapons/tuning/fire_missing.json",
         "/avatar/defaultFireSettings: Asset weapons/tuning/fire_missing.json: file not found"},
        {"/avatar/defaultViewSettings", "weapons/tuning/fire_rifle.json",
         "/avatar/defaultViewSettings: Asset weapons/tuning/fire_rifle.json: CameraRotationScale: is not a known member"},
    };
    for (const BadDocument& bad : cases) {
        SCOPED_TRACE(bad.pointer);
        // A fresh copy for each case; otherwise an earlier fault would still be present and could
        // be reported first.
        Json document = authored;
        // On a non-const document this operator creates a missing object member, which is how the
        // unknown member gets in.
        document[Json::json_pointer(bad.pointer)] = bad.value;
        try {
            // The second argument is the path the error reports. It differs from the file the
            // document came from, which shows that Parse takes the name from its caller.
            CharacterTemplateLoader::Parse(document, "characters/Bad.json");
            // Reached only when Parse does not throw. The failure is not fatal, so the remaining
            // cases still run.
            ADD_FAILURE() << "accepted";
        } catch (const engine::AssetError& error) {
            EXPECT_EQ(error.RelativePath(), "characters/Bad.json");
            EXPECT_NE(std::string(error.what()).find(bad.problem), std::string::npos) << error.what();
        }
    }
    // Load turns a failure into a null result and a logged error instead of an exception, and it
    // looks for the given name under characters/.
    EXPECT_EQ(CharacterTemplateLoader::Load("Missing.json"), nullptr);
    EXPECT_TRUE(Logs().Contains(engine::LogType::Error, "characters/Missing.json"));
}

}  // namespace

// The profile window's data: another player's profile read from public data, bots' made-up
// profiles, the weapons by kills with their preview images, and the kept data on reopening.
#include "backend/PlayerProfileSettings.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "backend/BackendLocalLayer.h"
#include "backend/PlayerBackendData.h"
#include "backend/PlayerProfileWindow.h"
#include "menu/WindowController.h"
#include "combat/TPWeaponView.h"
#include "combat/TPWeaponViewManager.h"
#include "combat/WeaponRosterLoader.h"
#include "combat/WeaponViewCamera.h"
#include "combat/WeaponsSettings.h"
#include "menu/WeaponViewCameraTemplate.h"
#include "platform/media/RenderTexture.h"
#include "tests/backend/BackendWorld.h"
#include "tests/support/ViewTemplates.h"

namespace torvex::test {
namespace {

using platform::backend::BackendOperation;
using PlayerService::Data::PlayerBackendData;
using PlayerService::Local::BackendLocalLayer;
using ViewType = WeaponsSettings::TPWeaponViewTypes;

// Weapons 1 (rifle), 2 (shotgun), 3 (pistol) and 9 (knife) with third-person models and skins 0
// and 1; the preview camera made from the menus' template.
class ProfileWindowData : public BackendWorld {
protected:
    // Builds what the window needs from login to preview: the view templates and the camera
    // template, a weapon roster whose models and skins can be rendered, fresh profile settings,
    // the local player's layer, and the window itself.
    void SetUpWorld() override {
        BackendWorld::SetUpWorld();
        ASSERT_TRUE(Launch()) << Logs().Dump();
        RegisterViewTemplates(World());
        WeaponViewCameraTemplate::Register(World().GetPrefabs());
        auto weapons = std::make_shared<WeaponsSettings>();
        // The settings know the camera only by its template name, which has to match the one
        // registered above.
        weapons->SetViewCameraTemplate(WeaponViewCameraTemplate::kName);
        WeaponRosterLoader loader(World().GetAssets());
        for (auto [id, type] : {std::pair{1, "Rifle"}, std::pair{2, "Shotgun"}, std::pair{3, "Pistol"},
                                std::pair{9, "Melee"}}) {
            const auto weaponId = static_cast<uint8_t>(id);
            // Skin 0 is "Factory" and skin 1 is "Tiger" for each weapon, so a renderer's material
            // name shows which skin a preview used.
            const nlohmann::json json = {
                {"ID", id},
                {"Name", "Weapon " + std::to_string(id)},
                {"WeaponType", type},
                {"SlotType", id == 9 ? "Melee" : "Primary"},
                {"TPSTemplate", ThirdPersonTemplate(weaponId)},
                {"Skins", nlohmann::json::array({SkinJson(weaponId, 0, "Factory"), SkinJson(weaponId, 1, "Tiger")})}};
            const auto loaded = loader.ReadWeapon(json, "profile window weapon");
            weapons->AllWeaponData.push_back(loaded.Weapon);
            weapons->AllSkinData.insert(weapons->AllSkinData.end(), loaded.Skins.begin(), loaded.Skins.end());
        }
        Settings<WeaponsSettings>::Init(weapons, true);
        Settings<PlayerProfileSettings>::Init(std::make_shared<PlayerProfileSettings>(), false);
        local = engine::GameObject::Create("BackendLocalLayer")->AddComponent<BackendLocalLayer>();
        // The layer carries the logged-in id; the local profile test selects this same id and
        // expects an editable name.
        local->Id = BackendDataManager::LocalPlayerBackendID();
        // The persistent window controller of the loading scene carries the unbound renders.
        engine::GameObject::Create("WindowController")->AddComponent<UIWindowHandler::WindowController>();
        window = engine::GameObject::Create("PlayerProfileWindow")->AddComponent<PlayerProfileWindow>();
    }

    PlayerProfileSettings& Profiles() { return Settings<PlayerProfileSettings>::Instance(); }
    WeaponsSettings& Weapons() { return Settings<WeaponsSettings>::Instance(); }

    // Another account that stores the profile text as its public "ProfileData"; its backend id.
    std::string OtherPlayerWithProfile(const std::string& text) {
        // Logs a second account in on the shared server and makes its client current while the
        // gateway writes, so the text lands under that account and not the local player's.
        platform::backend::LocalBackendClient other(server);
        const auto login = SendDeviceLogin(other, "TXother", BackendLoginManager::BACKEND_TITLE_ID());
        EXPECT_TRUE(StepUntil([&] { return login->Answered(); }));
        const auto result = ExpectLoggedIn(*login);
        platform::backend::IBackendClient::SetCurrent(&other);
        bool stored = false;
        Gateway().RequestUpdatePlayerCustomData(
            "ProfileData", text, [&](const std::string&) { stored = true; }, nullptr,
            platform::backend::UserDataPermission::Public);
        // The write has to be answered before the clients are swapped back: its callback sets a
        // local flag, and the client sending it lives only in this function.
        EXPECT_TRUE(StepUntil([&] { return stored; }));
        platform::backend::IBackendClient::SetCurrent(client.get());
        // A failed login yields an empty id, which the caller checks before using it.
        return result ? result->PlayerId : "";
    }

    // Keeps the order of the list, so comparing the ids also checks the sorting by kills.
    static std::vector<int32_t> Ids(const std::vector<WeaponStat>& weapons) {
        std::vector<int32_t> ids;
        for (const WeaponStat& w : weapons) ids.push_back(w.weaponID);
        return ids;
    }

    engine::Ref<BackendLocalLayer> local;
    engine::Ref<PlayerProfileWindow> window;
};

// Four weapons; by kills: 2, 9, 1, 3.
constexpr const char* kOther =
    "{\"Kill\":22,\"StatisticsKill\":30,\"Death\":9,\"StatisticsDeath\":12,\"Win\":4,\"Lose\":1,\"Match\":5,"
    "\"Headshot\":6,\"ShotAccuracy\":0.25,\"TimePlayed\":1.5,\"UsedWeapons\":{"
    "\"1\":{\"weaponID\":1,\"skinID\":1,\"Level\":2,\"UseCount\":3,\"Accuracy\":0.5,\"Kill\":5},"
    "\"2\":{\"weaponID\":2,\"skinID\":0,\"Level\":1,\"UseCount\":2,\"Accuracy\":0.25,\"Kill\":9},"
    "\"3\":{\"weaponID\":3,\"skinID\":0,\"Level\":1,\"UseCount\":1,\"Accuracy\":0.125,\"Kill\":1},"
    "\"9\":{\"weaponID\":9,\"skinID\":1,\"Level\":1,\"UseCount\":4,\"Accuracy\":1.0,\"Kill\":7}}}";

// Follows one profile through selecting, loading and rendering, then selects the same player again
// to show that the kept data is reused.
WORLD_TEST_F(ProfileWindowData, AnotherPlayersProfileIsReadRenderedAndKeptForTheNextOpening) {
    const std::string other = OtherPlayerWithProfile(kOther);
    ASSERT_FALSE(other.empty());
    Profiles().SetIdAndName(other, "Bo", false);
    EXPECT_TRUE(Profiles().IsDataDirty);
    // The launch's calls are not cleared in this fixture, so reads are counted from here.
    const int reads = client->CountCalls(BackendOperation::GetUserData);
    // Passing the window binds it to the settings; the next test passes null to load with none
    // bound.
    Profiles().ReloadWindow(window.Get());
    // The reload returns while the read is still under way; the data arrives in later steps.
    EXPECT_TRUE(window->IsLoading());
    ASSERT_TRUE(StepUntil([&] { return !window->IsLoading(); })) << Logs().Dump();

    EXPECT_EQ(client->CountCalls(BackendOperation::GetUserData), reads + 1);
    EXPECT_EQ(window->Name(), "Bo");
    // The stored text already has the serializer's field order and ascending weapon keys, so the
    // round trip can be compared exactly.
    EXPECT_EQ(JsonHelper::Serialize(window->Profile()), kOther);
    // Descending kills: weapon 2 has 9, weapon 9 has 7, weapon 1 has 5 and weapon 3 has 1.
    EXPECT_EQ(Ids(window->Weapons()), (std::vector<int32_t>{2, 9, 1, 3}));
    EXPECT_FALSE(window->IsNameEditable());
    // Four weapons are listed but only the top three get a preview image.
    ASSERT_EQ(window->WeaponRenders().size(), 3u);
    for (int32_t i = 0; i < 3; ++i) {
        // Renders and weapons share an index: render 0 belongs to weapon 2, render 1 to weapon 9
        // and render 2 to weapon 1.
        const auto weaponId = static_cast<uint8_t>(window->Weapons()[i].weaponID);
        EXPECT_EQ(window->WeaponRenders()[i], Weapons().GetRenderTextureOfWeapon(weaponId));
        ASSERT_NE(window->WeaponRenders()[i], nullptr);
        EXPECT_EQ(window->WeaponRenders()[i]->RenderCount(), 1) << "the bound window's renders are not redone";
    }
    EXPECT_EQ(Weapons().CurrentWeaponViewType, ViewType::ProfilePanel);
    // Weapon 3 comes fourth with its single kill, so it has no texture at all.
    EXPECT_EQ(Weapons().GetRenderTextureOfWeapon(3), nullptr) << "only ItemCount weapons are rendered";
    EXPECT_FALSE(Profiles().IsDataDirty);

    // The same player again: only the name changes and nothing is read or rendered.
    Profiles().SetIdAndName(other, "Bob", false);
    // Dirtiness follows the selected player, not the displayed name.
    EXPECT_FALSE(Profiles().IsDataDirty);
    Profiles().ReloadWindow(window.Get());
    // With clean data the window is filled within the call, so no step is needed before checking
    // it.
    EXPECT_FALSE(window->IsLoading());
    EXPECT_EQ(window->Name(), "Bob");
    EXPECT_EQ(Ids(window->Weapons()), (std::vector<int32_t>{2, 9, 1, 3}));
    StepFrames(3);
    EXPECT_EQ(client->CountCalls(BackendOperation::GetUserData), reads + 1);
    EXPECT_EQ(window->WeaponRenders()[0]->RenderCount(), 1);
    EXPECT_EQ(Logs().Count(engine::LogType::Error), 0) << Logs().Dump();
}

WORLD_TEST_F(ProfileWindowData, TheOpenWindowGetsTheLocalProfileEditableWithTheMenuPreviewsRestored) {
    // The local client is current here, so this stores the profile under the local player's own
    // account.
    bool stored = false;
    Gateway().RequestUpdatePlayerCustomData(
        "ProfileData", kOther, [&](const std::string&) { stored = true; }, nullptr,
        platform::backend::UserDataPermission::Public);
    ASSERT_TRUE(StepUntil([&] { return stored; }));
    Profiles().SetIdAndName(local->Id, "Ada", false);
    Profiles().ReloadWindow(nullptr);  // the main menu's window is open, none bound
    // The window gets its data although it was not passed to the reload.
    ASSERT_TRUE(StepUntil([&] { return !window->IsLoading(); })) << Logs().Dump();

    EXPECT_TRUE(window->IsNameEditable());
    EXPECT_EQ(window->Name(), "Ada");
    ASSERT_EQ(window->WeaponRenders().size(), 3u);
    // Each preview is rendered twice here, against once for the bound window in the test above.
    for (const auto& render : window->WeaponRenders()) EXPECT_EQ(render->RenderCount(), 2);
    // Without a bound window the view type goes back to the weapon menu; the bound window above
    // left it at ProfilePanel.
    EXPECT_EQ(Weapons().CurrentWeaponViewType, ViewType::WeaponMenu);
    // Weapon 1 is stored with skin 1, "Tiger", so finding "Factory" on the model shows that the
    // profile's skin did not stay behind in the menu preview.
    EXPECT_EQ(Weapons().ViewCamera()->Models()->EquippedWeapon()->Renderers()[0]->SharedMaterial(), "1-Factory-tp")
        << "the last menu preview is shown with skin 0";

    std::string name;
    ProfileData profile;
    std::vector<WeaponStat> weapons;
    PlayerProfileSettings::Renders renders;
    bool editable = false;
    // Fills all five arguments from the kept data. It is asked before the window is bound, while
    // the name still counts as editable.
    Profiles().GetProfileDatas(name, profile, weapons, renders, editable);
    EXPECT_TRUE(editable);
    // The selected player is unchanged, so only the binding can turn the editing off.
    Profiles().ReloadWindow(window.Get());  // bound from now on: no longer editable
    EXPECT_FALSE(window->IsNameEditable());
}

WORLD_TEST_F(ProfileWindowData, ABotsMadeUpProfileIsShownWithoutAskingTheBackend) {
    // The bot exists only as a record in the gateway's list and has no account on the server, so
    // its profile has to come from that record.
    auto bot = std::make_shared<PlayerBackendData>("bot-1");
    auto made = std::make_shared<ProfileData>(DeserializeProfileData(kOther));
    // Removing weapons 1 and 9 leaves 2 and 3 with 9 and 1 kills. The profile's total of 22 is a
    // field of its own and stays as it was.
    made->UsedWeapons.erase(1);
    made->UsedWeapons.erase(9);
    bot->SetFakeProfileData(made);
    // The record is stored under the id that is selected below.
    Gateway().BackendDataList()["bot-1"] = bot;
    const int reads = client->CountCalls(BackendOperation::GetUserData);

    Profiles().SetIdAndName("", "nobody", true);
    EXPECT_FALSE(Profiles().BackendId().has_value()) << "an empty id selects nobody";
    Profiles().SetIdAndName("bot-1", "Bot", true);
    Profiles().ReloadWindow(window.Get());
    ASSERT_TRUE(StepUntil([&] { return !window->IsLoading(); })) << Logs().Dump();
    // The read count has not moved, so the profile was not requested from the backend.
    EXPECT_EQ(client->CountCalls(BackendOperation::GetUserData), reads);
    EXPECT_EQ(window->Profile().Kill, 22);
    EXPECT_EQ(Ids(window->Weapons()), (std::vector<int32_t>{2, 3}));
    // With fewer than three weapons there is one render for each, and the list is not padded.
    EXPECT_EQ(window->WeaponRenders().size(), 2u);

    // A bot without a record is an empty profile, logged.
    Profiles().SetIdAndName("bot-2", "Gone", true);
    // The window stays bound and still shows the first bot, so the load also has to replace that
    // bot's weapons with an empty list.
    Profiles().ReloadWindow(window.Get());
    ASSERT_TRUE(StepUntil([&] { return !window->IsLoading(); }));
    EXPECT_TRUE(window->Weapons().empty());
    // The log names the id that has no record, exactly once.
    EXPECT_EQ(Logs().CountContaining("bot-2"), 1);
}

}  // namespace
}  // namespace torvex::test

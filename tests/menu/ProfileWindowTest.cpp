// The profile window in the main menu against the local backend: opened by a tap on the local
// name, filled from the profile settings, the name edited through the backend.
#include "tests/menu/MenuWorld.h"

#include <climits>

#include "backend/BackendDataManager.h"
#include "backend/BackendLocalLayer.h"
#include "backend/PlayerProfileSettings.h"
#include "backend/PlayerProfileWindow.h"
#include "backend/ProfileWeaponItem.h"
#include "boot/MenuTemplates.h"
#include "combat/SoldierAnimator.h"
#include "core/JsonHelper.h"
#include "core/events/EventGameReadyToStart.h"
#include "menu/InfoBoxPopup.h"
#include "menu/RadialSlider.h"
#include "menu/UIObjectRotater.h"
#include "menu/WindowButton.h"
#include "platform/backend/BackendOperation.h"
#include "platform/ui/InputField.h"
#include "platform/ui/PointerEventData.h"
#include "platform/ui/RectTransform.h"

#include <gtest/gtest.h>

using namespace torvex::test;
using platform::backend::BackendOperation;
using PlayerService::Data::BackendDataManager;
using PlayerService::Local::BackendLocalLayer;

namespace {

// Stores a profile through the backend, opens the profile window with a click on the name in the
// top bar and compares its texts, gauges, weapon rows, soldier and name field with what the stored
// numbers should give. EnterWithProfile has to come before OpenProfile, because the name button is
// looked up in the main menu's top bar. The later tests also hand numbers and rename results
// straight to the window, or create it in another scene. The counter here links the game-ready
// handler with the wait in EnterWithProfile.
thread_local int t_ready = 0;
// A named function gives registering and unregistering the same address to refer to.
void OnReady(EventGameReadyToStart&) { ++t_ready; }

// The numbers differ on purpose so that a mix-up of fields shows: Kill is 20 but StatisticsKill is
// 3, and 5 headshots give 25% of the first. Accuracy is a fraction (0.05 is 5%) and TimePlayed
// counts hours (1.5 is 01:30:00).
constexpr const char* kStored =
    "{\"Kill\":20,\"StatisticsKill\":3,\"Death\":1,\"StatisticsDeath\":1,\"Win\":3,\"Lose\":1,\"Match\":4,"
    "\"Headshot\":5,\"ShotAccuracy\":0.05,\"TimePlayed\":1.5,\"UsedWeapons\":{"
    "\"1\":{\"weaponID\":1,\"skinID\":0,\"Level\":2,\"UseCount\":3,\"Accuracy\":0.05,\"Kill\":5}}}";

class ProfileMenu : public MenuWorld {
protected:
    // Boots to the game-ready point, stores the local player's profile, enters the main menu.
    void EnterWithProfile(const std::string& stored) {
        // The counter outlives a single test on this thread; a count left from an earlier one
        // would end the wait below at once.
        t_ready = 0;
        EventManager::RegisterHandler<EventGameReadyToStart>(&OnReady);
        LoadLoadingScene();
        ASSERT_TRUE(StepUntil([] { return t_ready > 0; }, 3000)) << Logs().Dump();
        EventManager::UnregisterHandler<EventGameReadyToStart>(&OnReady);
        // The reply arrives through a callback, possibly frames later. The menu is loaded after
        // it, so the window cannot read the profile before it is stored.
        bool saved = false;
        BackendDataManager::Instance()->RequestUpdatePlayerCustomData(
            "ProfileData", stored, [&saved](const std::string&) { saved = true; }, nullptr,
            platform::backend::UserDataPermission::Public);
        ASSERT_TRUE(StepUntil([&saved] { return saved; }));
        LoadMainMenu();
        ASSERT_TRUE(StepUntil([this] { return OpenedMain() != nullptr; }, 400));
    }
    // The search goes by widget type as well as name: the rename test finds the Text called
    // LocalName in the same bar.
    UIWindowHandler::WindowButton* NameButton() {
        return ui::FindWidget<UIWindowHandler::WindowButton>(Controller()->CanvasView()->_topBar.Get(), "LocalName");
    }
    // Being open is not enough, as the window may still be loading its figures, so the wait covers
    // both. A timeout is recorded without stopping the test, and the result may then be null,
    // which is why callers check it first.
    PlayerProfileWindow* OpenProfile() {
        NameButton()->OnPointerClick(ui::PointerEventData{});
        EXPECT_TRUE(StepUntil([] {
            const PlayerProfileWindow* w = PlayerProfileWindow::Instance();
            return w && w->WindowState() == WindowStates::Opened && !w->IsLoading();
        }, 600)) << Logs().Dump();
        return PlayerProfileWindow::Instance();
    }
    // A missing text yields a marker instead of a null access, so the comparison fails with a
    // readable message.
    static std::string Text(const engine::Ref<ui::Text>& text) { return text ? text->GetText() : "<none>"; }
    static ProfileWeaponItem* Row(PlayerProfileWindow* w, size_t i) { return w->Items()[i].Get(); }
    // Visibility is read from the object of the name text, not from the row's own object.
    static bool Shown(ProfileWeaponItem* row) { return row->_weaponNameText->GetGameObject()->ActiveSelf(); }
    BackendLocalLayer* Local() { return BackendLocalLayer::Instance(); }
    ui::InputField* NameField(PlayerProfileWindow* w) { return w->_nameInputField.Get(); }
    // Joins title and description with a bar, so one comparison covers both; a hidden or absent
    // box gives an empty string.
    std::string BoxText() {
        InfoBoxPopup* box = InfoBoxPopup::Instance();
        return box && box->IsActive() ? box->_titleText->GetText() + "|" + box->_descriptionText->GetText() : "";
    }
};

}  // namespace

WORLD_TEST_F(ProfileMenu, ATapOnTheNameOpensTheLocalProfileFromTheBackend) {
    EnterWithProfile(kStored);
    PlayerProfileWindow* window = OpenProfile();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(Settings<PlayerProfileSettings>::Instance().BackendId(), Local()->Id);
    EXPECT_EQ(NameField(window)->GetText(), Local()->DisplayName());
    EXPECT_TRUE(window->IsNameEditable());
    EXPECT_TRUE(window->_editIcon->GetGameObject()->ActiveSelf());
    EXPECT_FALSE(window->_loadingPanel->ActiveSelf());
    // The kill figure comes from StatisticsKill (3), not from Kill (20).
    EXPECT_EQ(Text(window->_killText), "3");
    EXPECT_EQ(Text(window->_winText), "3");
    EXPECT_EQ(Text(window->_matchesText), "4");
    EXPECT_EQ(Text(window->_playTimeText), "01:30:00");
    EXPECT_EQ(Text(window->_accuracyText), "05.0%");
    // 5 headshots of 20 kills are 25%; divided by the 3 statistics kills they would exceed 100%.
    EXPECT_EQ(Text(window->_headshotPerText), "25.0%") << "headshots of Kill, not of the statistics kills";
    // The gauge holds the share of wins in the decided games, 3 / (3 + 1) = 0.75, and its text
    // shows that as a percentage.
    EXPECT_FLOAT_EQ(window->_winLoseRadial->Value(), 0.75f);
    EXPECT_EQ(Text(window->_winLoseRadial->TargetText), "75%");
    // The text here is the plain ratio 3 / 1, while the gauge beside it holds the share 3 / (3 +
    // 1).
    EXPECT_EQ(Text(window->_killDeathRadial->TargetText), "3.00");

    // The window has three rows whatever the profile holds; with one used weapon the other two
    // stay hidden. The size is asserted because Row indexes without a check.
    ASSERT_EQ(window->Items().size(), 3u);
    EXPECT_TRUE(Shown(Row(window, 0)));
    EXPECT_FALSE(Shown(Row(window, 1)));
    EXPECT_FALSE(Shown(Row(window, 2)));
    EXPECT_EQ(Text(Row(window, 0)->_weaponNameText), "Vanguard AR");
    EXPECT_EQ(Text(Row(window, 0)->_accuracyText), "Accuracy: 05.0%");
    EXPECT_EQ(Text(Row(window, 0)->_killText), "Kills: 5");
    EXPECT_EQ(Text(Row(window, 0)->_weaponLevelText), "Level: 2");

    // The menu soldier is the character; a drag of 30 to the right turns it by -30 degrees.
    SoldierAnimator* soldier = window->Character();
    ASSERT_NE(soldier, nullptr);
    EXPECT_EQ(soldier->GetGameObject()->Name(), "MenuSoldier");
    ui::PointerEventData drag;
    drag.delta = glm::vec2(30.0f, 4.0f);
    window->_uiObjectRotater->OnDrag(drag);
    // The angle is read back in the range 0 to 360, so a turn of -30 degrees from zero appears as
    // 330. The vertical part of the drag has no influence on it.
    EXPECT_NEAR(soldier->GetTransform()->EulerAngles().y, 330.0f, 1e-3f);
    EXPECT_FALSE(Logs().Contains("PlayerProfile")) << Logs().Dump();
}

// Calls UpdateWindowValues directly, so edge values can be tried one after another without storing
// a profile for each.
WORLD_TEST_F(ProfileMenu, TheFiguresFollowTheProfile) {
    EnterWithProfile(kStored);
    PlayerProfileWindow* window = OpenProfile();
    ASSERT_NE(window, nullptr);
    struct Case {
        int32_t kills, deaths, wins, losses;
        float killGauge;
        const char* killText;
        float winGauge;
        const char* winText;
    };
    // Gauges expect a / (a + b), with 0 when both counts are zero. The kill text is kills per
    // death, or the bare kill count without deaths: 10 and 0 give "10.00". The win percentage is
    // cut, not rounded: 2 of 3 is "66%".
    const std::vector<Case> cases{
        {0, 0, 0, 0, 0.0f, "0.00", 0.0f, "0%"},
        {10, 0, 2, 1, 1.0f, "10.00", 2.0f / 3.0f, "66%"},
        {3, 1, 3, 1, 0.75f, "3.00", 0.75f, "75%"},
        {1234, 1, 0, 5, 1234.0f / 1235.0f, "1,234.00", 0.0f, "0%"},
        // Another player's counts near the 32-bit limit: summed without overflow.
        {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, 0.5f, "1.00", 0.5f, "50%"},
    };
    for (const Case& c : cases) {
        ProfileData profile;
        profile.StatisticsKill = c.kills;
        profile.StatisticsDeath = c.deaths;
        profile.Win = c.wins;
        profile.Lose = c.losses;
        window->UpdateWindowValues("Other", profile, {}, {}, false);
        EXPECT_NEAR(window->_killDeathRadial->Value(), c.killGauge, 1e-6f) << c.kills << "/" << c.deaths;
        EXPECT_EQ(Text(window->_killDeathRadial->TargetText), c.killText);
        EXPECT_NEAR(window->_killDeathRadial->TargetImage->FillAmount(), c.killGauge, 1e-6f);
        EXPECT_NEAR(window->_winLoseRadial->Value(), c.winGauge, 1e-6f) << c.wins << "/" << c.losses;
        EXPECT_EQ(Text(window->_winLoseRadial->TargetText), c.winText);
        EXPECT_EQ(Text(window->_headshotPerText), "00.0%");
        // Opening the window had filled row 0 from the stored profile, so this also proves that an
        // empty weapon list hides a row already in use.
        for (size_t i = 0; i < 3; ++i) EXPECT_FALSE(Shown(Row(window, i)));
    }
    // The local profile was editable before; another player's must switch off both the window's
    // flag and the input field itself.
    EXPECT_FALSE(window->IsNameEditable());
    EXPECT_FALSE(NameField(window)->IsEditable());

    // A weapon the catalog lacks gets an empty name, logged once.
    ProfileData profile;
    WeaponStat unknown;
    unknown.weaponID = 200;
    unknown.Kill = 4;
    // Two equal entries shown twice make four lookups of the missing weapon, yet one log line is
    // expected.
    const std::vector<WeaponStat> weapons{unknown, unknown};
    window->UpdateWindowValues("Other", profile, weapons, {nullptr, nullptr}, false);
    window->UpdateWindowValues("Other", profile, weapons, {nullptr, nullptr}, false);
    EXPECT_TRUE(Shown(Row(window, 0)));
    EXPECT_TRUE(Shown(Row(window, 1)));
    EXPECT_EQ(Text(Row(window, 0)->_weaponNameText), "");
    EXPECT_EQ(Text(Row(window, 1)->_killText), "Kills: 4");
    EXPECT_EQ(Logs().CountContaining("weapon 200 is not in the catalog"), 1);
}

WORLD_TEST_F(ProfileMenu, TheNameIsChangedThroughTheBackendAndEveryRefusalPutsTheOldNameBack) {
    EnterWithProfile(kStored);
    PlayerProfileWindow* window = OpenProfile();
    ASSERT_NE(window, nullptr);
    ui::InputField* field = NameField(window);
    const std::string before = Local()->DisplayName();
    // A baseline, so that the later checks count just the requests made by this test.
    const int sent = Client().CountCalls(BackendOperation::UpdateDisplayName);

    // Neither the unchanged name nor an empty one is worth a request; the field must simply show
    // the old name again.
    for (const std::string& typed : {before, std::string()}) {
        ASSERT_TRUE(field->Type(typed));
        ASSERT_TRUE(field->EndEdit());
        StepFrames(3);
        EXPECT_EQ(field->GetText(), before);
    }
    EXPECT_EQ(Client().CountCalls(BackendOperation::UpdateDisplayName), sent) << "nothing is sent";
    EXPECT_GE(field->GetGameObject()->GetComponent<ui::RectTransform>()->SizeDelta().x, 60.0f);

    const std::string title = "Change Name|";
    const std::vector<std::pair<DisplayNameResultType, std::string>> refusals{
        {DisplayNameResultType::StillProcessing, title + "Your request is still being processed."},
        {DisplayNameResultType::UndefiniedError, title + "Something went wrong. Please try again."},
        {DisplayNameResultType::UsernameNotAvailable, title + "This name is already taken."},
        {DisplayNameResultType::NameNotAvailable, title + "This name is already taken."},
        {DisplayNameResultType::InvalidPartnerResponse, title + "Something went wrong. Please try again."},
        {DisplayNameResultType::ProfaneDisplayName, title + "This name is not allowed."},
    };
    for (const auto& [result, shown] : refusals) {
        // Two neighbouring results share one message, so a box left open from the previous round
        // could pass for the new one.
        InfoBoxPopup::Instance()->Hide();
        // Typing without ending the edit sends nothing. The result is passed to the window by
        // hand, which tests each refusal without making the backend produce it.
        field->Type("Refused");
        window->SetNewNameResult(result);
        EXPECT_EQ(BoxText(), shown) << static_cast<int>(result);
        EXPECT_EQ(field->GetText(), before);
        EXPECT_EQ(Local()->DisplayName(), before);
    }
    InfoBoxPopup::Instance()->Hide();
    field->Type("Refused");
    // 77 is none of the results listed above. No message is expected for it, but the old name must
    // still come back.
    window->SetNewNameResult(static_cast<DisplayNameResultType>(77));
    EXPECT_EQ(BoxText(), "");
    EXPECT_EQ(field->GetText(), before);

    // Accepted: the cache and the top bar take the new name.
    ASSERT_TRUE(field->Type("Renamed Ada"));
    ASSERT_TRUE(field->EndEdit());
    ASSERT_TRUE(StepUntil([this] { return Local()->DisplayName() == "Renamed Ada"; }, 300)) << Logs().Dump();
    // One request in the whole test: the refusals above reached the window without going through
    // the client.
    EXPECT_EQ(Client().CountCalls(BackendOperation::UpdateDisplayName), sent + 1);
    EXPECT_EQ(field->GetText(), "Renamed Ada");
    EXPECT_EQ(Text(engine::Ref<ui::Text>(ui::FindWidget<ui::Text>(Controller()->CanvasView()->_topBar.Get(), "LocalName"))),
              "Renamed Ada");
    EXPECT_EQ(BoxText(), "");
}

WORLD_TEST_F(ProfileMenu, InAMatchTheWindowsStartForgetsTheShownPlayer) {
    EnterWithProfile(kStored);
    ASSERT_NE(OpenProfile(), nullptr);
    PlayerProfileSettings& settings = Settings<PlayerProfileSettings>::Instance();
    // Establishes the starting point: opening the profile left a player id and clean data, so the
    // checks at the end see a real change.
    EXPECT_TRUE(settings.BackendId().has_value());
    EXPECT_FALSE(settings.IsDataDirty);
    SceneChangeHelper::LoadScene("Training");
    StepFrames(1);
    // The window is created from its template because the scene has been switched; the frame
    // before it lets the switch happen, the frame after it lets the window start.
    engine::GameObject* made = World().Instantiate(MenuTemplates::kPlayerProfileWindow);
    ASSERT_NE(made, nullptr);
    StepFrames(1);
    EXPECT_FALSE(settings.BackendId().has_value());
    EXPECT_TRUE(settings.IsDataDirty);
}

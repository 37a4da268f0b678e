#include "tests/support/MessageChecks.h"
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/EventManager.h"
#include "core/events/EventBuyUpgradeComplete.h"
#include "core/events/EventChestOpened.h"
#include "core/events/EventConnectionAttemptReach.h"
#include "core/events/EventEarnVirtualCurrency.h"
#include "core/events/EventGameReadyToStart.h"
#include "core/events/EventGoogleLogin.h"
#include "core/events/EventHUDChange.h"
#include "core/events/EventLocalLayerDataUpdate.h"
#include "core/events/EventMainMenuOnCreatedRoom.h"
#include "core/events/EventMainMenuOnDisconnectedFromRealtime.h"
#include "core/events/EventMainMenuOnFailedToConnectRealtime.h"
#include "core/events/EventMainMenuOnJoinedLobby.h"
#include "core/events/EventMainMenuOnJoinedRoom.h"
#include "core/events/EventMainMenuOnLeftRoom.h"
#include "core/events/EventMainMenuOnMasterSwitch.h"
#include "core/events/EventMainMenuOnNetworkPlayerConnected.h"
#include "core/events/EventMainMenuOnNetworkPlayerDisconnected.h"
#include "core/events/EventMainMenuOnRealtimeCreateRoomFailed.h"
#include "core/events/EventMainMenuOnRealtimeJoinRoomFailed.h"
#include "core/events/EventMainMenuWindowChange.h"
#include "core/events/EventMatchMakingComplete.h"
#include "core/events/EventMissionsUpdate.h"
#include "core/events/EventNetworkStatusChange.h"
#include "core/events/EventNewsResult.h"
#include "core/events/EventPlayerLevelUp.h"
#include "core/events/EventPlayerLogin.h"
#include "core/events/EventPlayerSignUp.h"
#include "core/events/EventRewardedVideoWatch.h"
#include "core/events/EventSceneChange.h"
#include "core/events/EventScreenChange.h"
#include "core/events/EventSkinProcess.h"
#include "core/events/EventSpendVirtualCurrency.h"
#include "core/events/EventTutorialBegin.h"
#include "core/events/EventTutorialComplete.h"
#include "core/events/EventTutorialRecorderUpdate.h"
#include "core/events/EventUnlockAchievement.h"
#include "core/events/OnReceivedRoomListUpdate.h"
#include "tests/support/WorldFixture.h"

using PlayerService::Local::BackendLocalLayerUpdateTypes;
using PlayerService::Local::EventLocalLayerDataUpdate;
using TorvexTutorial::TutorialRecorderUpdateTypes;

using torvex::test::ExpectCreateRefills;
using torvex::test::ExpectTakenFromPool;

namespace {

// The reference payloads are other subsystems' objects; the messages only carry the pointers.
template <class T>
T* Stand(int index) {
    // Each T gets its own eight slots per thread, so the same type and index give the same address
    // on every call, while different indices give different ones. That is what lets a check call
    // Stand again and compare. No T is ever constructed here, so the pointer may only be stored
    // and compared, never dereferenced, and the index must stay within 0 to 7. Slots of 16 bytes
    // on a 16-byte boundary keep each address aligned for the cast.
    alignas(16) static thread_local unsigned char storage[8][16];
    return reinterpret_cast<T*>(storage[index]);
}

}  // namespace

WORLD_TEST(AppMessages, PayloadlessMessagesComeFromTheirPools) {
    // These have no field to compare, so there is nothing for a refill check to look at and only
    // their coming from the pool is tested. A message that gains a payload belongs in one of the
    // refill tests below instead.
    ExpectTakenFromPool<EventGameReadyToStart, EventConnectionAttemptReach, EventMainMenuOnJoinedLobby,
                        EventMainMenuOnJoinedRoom, EventMainMenuOnLeftRoom, EventMainMenuOnCreatedRoom,
                        OnReceivedRoomListUpdate, EventNewsResult, EventTutorialBegin, EventTutorialComplete>();
}

WORLD_TEST(AppMessages, StartUpAndAccountMessagesAreRefilledByCreate) {
    // The pattern for the calls that follow: the first lambda fills a message, the second fills
    // one with other values, and the third checks for the second set. When adding a field to a
    // message, give it a different value in each maker, otherwise a stale value passes unnoticed.
    ExpectCreateRefills<EventNetworkStatusChange>(
        [] { return EventNetworkStatusChange::Create(ReachabilityStatus::PendingVerification); },
        [] { return EventNetworkStatusChange::Create(ReachabilityStatus::Mismatch); },
        [](const auto& m) { EXPECT_EQ(m.Status(), ReachabilityStatus::Mismatch); });
    ExpectCreateRefills<EventSceneChange>([] { return EventSceneChange::Create(1); },
                                          [] { return EventSceneChange::Create(2); },
                                          [](const auto& m) { EXPECT_EQ(m.Scene(), 2); });
    // The long name comes first on purpose. A refill with the four letters of "Dust" has to
    // replace the whole string, with no tail of the longer one left behind, and the long one also
    // forces the string to use heap storage that the reused object then carries.
    ExpectCreateRefills<EventScreenChange>(
        [] { return EventScreenChange::Create("a map scene whose name is longer than any small buffer"); },
        [] { return EventScreenChange::Create("Dust"); },
        [](const auto& m) { EXPECT_EQ(m.ScreenName(), "Dust"); });
    // Both fields change, and the id shrinks from thirteen characters to two, so the number and
    // the text are each seen to be replaced.
    ExpectCreateRefills<EventPlayerSignUp>([] { return EventPlayerSignUp::Create(0, "FIRST-ID-0001"); },
                                           [] { return EventPlayerSignUp::Create(1, "B2"); },
                                           [](const auto& m) {
                                               EXPECT_EQ(m.SignUpMethod(), 1);
                                               EXPECT_EQ(m.BackendID(), "B2");
                                           });
    // Going from 1 to 0 matters: Create has to write a zero like any other value, not take it as
    // nothing to set.
    ExpectCreateRefills<EventPlayerLogin>([] { return EventPlayerLogin::Create(1); },
                                          [] { return EventPlayerLogin::Create(0); },
                                          [](const auto& m) { EXPECT_EQ(m.SignUpMethod(), 0); });
    // True first and false second, for the same reason: a flag left over from the earlier use
    // would read as true.
    ExpectCreateRefills<EventGoogleLogin>([] { return EventGoogleLogin::Create(true); },
                                          [] { return EventGoogleLogin::Create(false); },
                                          [](const auto& m) { EXPECT_FALSE(m.isLoggedIn()); });
}

WORLD_TEST(AppMessages, ProgressAndCurrencyMessagesAreRefilledByCreate) {
    ExpectCreateRefills<EventPlayerLevelUp>([] { return EventPlayerLevelUp::Create(4); },
                                            [] { return EventPlayerLevelUp::Create(5); },
                                            [](const auto& m) { EXPECT_EQ(m.Level(), 5); });
    // The two makers differ in name, amount and method, so each of the three expectations can fail
    // by itself if its field is not rewritten.
    ExpectCreateRefills<EventEarnVirtualCurrency>(
        [] { return EventEarnVirtualCurrency::Create("SoftCurrency", 2000, 1); },
        [] { return EventEarnVirtualCurrency::Create("HardCurrency", 15, 4); },
        [](const auto& m) {
            EXPECT_EQ(m.CurrencyName(), "HardCurrency");
            EXPECT_EQ(m.Value(), 15);
            EXPECT_EQ(m.EarnMethod(), 4);
        });
    // Two of the arguments are strings that stand next to each other. Using different texts for
    // item and currency also catches the two being stored the wrong way round.
    ExpectCreateRefills<EventSpendVirtualCurrency>(
        [] { return EventSpendVirtualCurrency::Create("PremiumChest", "HardCurrency", 50); },
        [] { return EventSpendVirtualCurrency::Create("Ak", "SoftCurrency", 700); },
        [](const auto& m) {
            EXPECT_EQ(m.ItemName(), "Ak");
            EXPECT_EQ(m.CurrencyName(), "SoftCurrency");
            EXPECT_EQ(m.Value(), 700);
        });
    ExpectCreateRefills<EventUnlockAchievement>([] { return EventUnlockAchievement::Create("first"); },
                                                [] { return EventUnlockAchievement::Create("second"); },
                                                [](const auto& m) { EXPECT_EQ(m.AchievementID(), "second"); });
    ExpectCreateRefills<EventHUDChange>([] { return EventHUDChange::Create(1); },
                                        [] { return EventHUDChange::Create(2); },
                                        [](const auto& m) { EXPECT_EQ(m.ChangeMode(), 2); });
    // Create has two forms, one taking the result and placement separately and one taking them
    // already combined. One maker uses each, so the second form has to overwrite what the first
    // one stored.
    ExpectCreateRefills<EventRewardedVideoWatch>(
        [] { return EventRewardedVideoWatch::Create(ShowResult::Finished, PlacementType::MissionSkip); },
        [] { return EventRewardedVideoWatch::Create(RewardedVideoWatchData(ShowResult::Skipped, PlacementType::Promo)); },
        [](const auto& m) {
            EXPECT_EQ(m.RewardedVideoWatchData().ShowResult(), ShowResult::Skipped);
            EXPECT_EQ(m.RewardedVideoWatchData().RewardedVideoType(), PlacementType::Promo);
        });
}

WORLD_TEST(AppMessages, LobbyAndRoomMessagesAreRefilledByCreate) {
    // All six arguments change between the makers, including both flags from false to true, so no
    // field can keep its old value and still pass.
    ExpectCreateRefills<EventMatchMakingComplete>(
        [] { return EventMatchMakingComplete::Create(GameModeTypes::TDM, 3.5f, false, 100, 4, false); },
        [] { return EventMatchMakingComplete::Create(GameModeTypes::DEFUSE, 12.25f, true, 250, 10, true); },
        [](const auto& m) {
            EXPECT_EQ(m.GameModeType(), GameModeTypes::DEFUSE);
            // Exact comparison is fine for this float, because 12.25 is 49/4 and has an exact
            // binary form. A value such as 12.3 would bring rounding into the comparison.
            EXPECT_EQ(m.ElapsedTime(), 12.25f);
            EXPECT_TRUE(m.IsPrivateRoom());
            EXPECT_EQ(m.EloRange(), 250);
            EXPECT_EQ(m.PlayerCount(), 10);
            EXPECT_TRUE(m.IsLobbyGame());
        });
    ExpectCreateRefills<EventMainMenuOnMasterSwitch>(
        [] { return EventMainMenuOnMasterSwitch::Create(Stand<NetworkPlayer>(0)); },
        [] { return EventMainMenuOnMasterSwitch::Create(Stand<NetworkPlayer>(1)); },
        [](const auto& m) { EXPECT_EQ(m.NewMasterPlayer(), Stand<NetworkPlayer>(1)); });
    // Null is a legal payload here, and it comes second so that it must clear the pointer left by
    // the first maker. A Create that skipped null would still show slot 0.
    ExpectCreateRefills<EventMainMenuOnNetworkPlayerConnected>(
        [] { return EventMainMenuOnNetworkPlayerConnected::Create(Stand<NetworkPlayer>(0)); },
        [] { return EventMainMenuOnNetworkPlayerConnected::Create(nullptr); },
        [](const auto& m) { EXPECT_EQ(m.NetworkPlayer(), nullptr); });
    // Slot 2 is used where the neighbouring checks use slot 1; any index other than the first
    // maker's would do, since only the addresses have to differ.
    ExpectCreateRefills<EventMainMenuOnNetworkPlayerDisconnected>(
        [] { return EventMainMenuOnNetworkPlayerDisconnected::Create(Stand<NetworkPlayer>(0)); },
        [] { return EventMainMenuOnNetworkPlayerDisconnected::Create(Stand<NetworkPlayer>(2)); },
        [](const auto& m) { EXPECT_EQ(m.NetworkPlayer(), Stand<NetworkPlayer>(2)); });
    // The flag goes from true to false, so an unwritten field would be seen as true.
    ExpectCreateRefills<EventMainMenuOnDisconnectedFromRealtime>(
        [] { return EventMainMenuOnDisconnectedFromRealtime::Create(true); },
        [] { return EventMainMenuOnDisconnectedFromRealtime::Create(false); },
        [](const auto& m) { EXPECT_FALSE(m.OfflineMode()); });
    // The causes are cast from plain numbers because the message only has to carry the value
    // unchanged; the test does not depend on which named cause each number belongs to.
    ExpectCreateRefills<EventMainMenuOnFailedToConnectRealtime>(
        [] { return EventMainMenuOnFailedToConnectRealtime::Create(static_cast<DisconnectCause>(1)); },
        [] { return EventMainMenuOnFailedToConnectRealtime::Create(static_cast<DisconnectCause>(7)); },
        [](const auto& m) { EXPECT_EQ(m.DisconnectCause(), static_cast<DisconnectCause>(7)); });
    ExpectCreateRefills<EventMainMenuOnRealtimeCreateRoomFailed>(
        [] { return EventMainMenuOnRealtimeCreateRoomFailed::Create(32766); },
        [] { return EventMainMenuOnRealtimeCreateRoomFailed::Create(32758); },
        [](const auto& m) { EXPECT_EQ(m.ErrorCode(), 32758); });
    // The code is a public field in this message, whereas the failed room creation above offers it
    // through an accessor. Changing one to match the other would break the callers of that form.
    ExpectCreateRefills<EventMainMenuOnRealtimeJoinRoomFailed>(
        [] { return EventMainMenuOnRealtimeJoinRoomFailed::Create(32765); },
        [] { return EventMainMenuOnRealtimeJoinRoomFailed::Create(32764); },
        [](const auto& m) { EXPECT_EQ(m.ErrorCode, 32764); });
}

WORLD_TEST(AppMessages, MenuAndTutorialMessagesAreRefilledByCreate) {
    ExpectCreateRefills<EventMissionsUpdate>(
        [] { return EventMissionsUpdate::Create(Stand<Missions::Mission>(0)); },
        [] { return EventMissionsUpdate::Create(Stand<Missions::Mission>(1)); },
        [](const auto& m) { EXPECT_EQ(m.Mission(), Stand<Missions::Mission>(1)); });
    ExpectCreateRefills<EventChestOpened>(
        [] { return EventChestOpened::Create(Stand<UnlockChestResult>(0)); },
        [] { return EventChestOpened::Create(Stand<UnlockChestResult>(1)); },
        [](const auto& m) { EXPECT_EQ(m.UnlockChestResult(), Stand<UnlockChestResult>(1)); });
    using PlayerService::Store::UI::WeaponItemUpgrade;
    // Unlike the settings test, which sends this message with no upgrade, both makers pass a
    // non-null pointer here, so it is the pointer itself that is seen to change.
    ExpectCreateRefills<EventBuyUpgradeComplete>(
        [] { return EventBuyUpgradeComplete::Create(Stand<WeaponItemUpgrade>(0)); },
        [] { return EventBuyUpgradeComplete::Create(Stand<WeaponItemUpgrade>(1)); },
        [](const auto& m) { EXPECT_EQ(m.WeaponItemUpgrade(), Stand<WeaponItemUpgrade>(1)); });
    using UIWindowHandler::Torvex2::MainMenu::Extra::SkinMenuItem;
    // The menu item goes from a pointer to null while the weapon goes from one pointer to another.
    // This shows that the fields are written independently: a null item must be stored as null and
    // must not keep the weapon from being replaced.
    ExpectCreateRefills<EventSkinProcess>(
        [] {
            return EventSkinProcess::Create(SkinProcessType::Preview, Stand<SkinMenuItem>(0), Stand<WeaponData>(1));
        },
        [] { return EventSkinProcess::Create(SkinProcessType::Apply, nullptr, Stand<WeaponData>(2)); },
        [](const auto& m) {
            EXPECT_EQ(m.SkinProcessType(), SkinProcessType::Apply);
            EXPECT_EQ(m.SkinMenuItem(), nullptr);
            EXPECT_EQ(m.WeaponData(), Stand<WeaponData>(2));
        });
    // The window and its state travel together, so both change between the makers; a new window
    // paired with the former state would be caught.
    ExpectCreateRefills<EventMainMenuWindowChange>(
        [] { return EventMainMenuWindowChange::Create(Stand<WindowBase>(0), WindowStates::Openning); },
        [] { return EventMainMenuWindowChange::Create(Stand<WindowBase>(1), WindowStates::Closed); },
        [](const auto& m) {
            EXPECT_EQ(m.WindowBase(), Stand<WindowBase>(1));
            EXPECT_EQ(m.WindowState(), WindowStates::Closed);
        });
    // This message and the next expose their kind as a public field, so the checks read it without
    // a call.
    ExpectCreateRefills<EventTutorialRecorderUpdate>(
        [] { return EventTutorialRecorderUpdate::Create(TutorialRecorderUpdateTypes::SaveStep); },
        [] { return EventTutorialRecorderUpdate::Create(TutorialRecorderUpdateTypes::LoadFromLocalLayer); },
        [](const auto& m) {
            EXPECT_EQ(m.TutorialRecorderUpdateType, TutorialRecorderUpdateTypes::LoadFromLocalLayer);
        });
    ExpectCreateRefills<EventLocalLayerDataUpdate>(
        [] { return EventLocalLayerDataUpdate::Create(BackendLocalLayerUpdateTypes::Chess); },
        [] { return EventLocalLayerDataUpdate::Create(BackendLocalLayerUpdateTypes::LocalPlayerData); },
        [](const auto& m) { EXPECT_EQ(m.UpdateType, BackendLocalLayerUpdateTypes::LocalPlayerData); });
}

namespace {

// Reports a level-up's two currency rewards from inside the level-up's own delivery.
struct LevelUpAnalytics {
    // One list for both handlers, so that the order between the level-up and its rewards can be
    // checked, not just that each arrived.
    std::vector<std::string> seen;

    // The level is noted before the rewards are sent. Were it noted afterwards, reward entries
    // delivered during the sends would stand ahead of it in the list.
    void OnLevelUp(const EventPlayerLevelUp& message) {
        seen.push_back("level " + std::to_string(message.Level()));
        // The level-up message is still in use by its own delivery at this point. The earn
        // messages come from a different type's pool, so filling them must not touch it.
        EventManager::Send(EventEarnVirtualCurrency::Create("SoftCurrency", 300, 2));
        EventManager::Send(EventEarnVirtualCurrency::Create("HardCurrency", 5, 2));
    }
    // Builds its own text, for example "SoftCurrency 300 by 2", instead of keeping the message or
    // a reference into it. The object is pooled, and the second reward would overwrite what the
    // first had left there.
    void OnEarn(const EventEarnVirtualCurrency& message) {
        seen.push_back(message.CurrencyName() + " " + std::to_string(message.Value()) + " by " +
                       std::to_string(message.EarnMethod()));
    }
};

// A second receiver of the same level-up that sends nothing. It copies the level out, which gives
// a reading of the message that is separate from the handler with the nested sends.
struct LevelUpMissions {
    std::vector<int> levels;
    void OnLevelUp(const EventPlayerLevelUp& message) { levels.push_back(message.Level()); }
};

}  // namespace

WORLD_TEST(AppMessages, LevelUpRewardsAreSentFromInsideTheLevelUpDelivery) {
    LevelUpAnalytics analytics;
    LevelUpMissions missions;
    // Handlers are registered with the addresses of these locals, so both objects have to stay
    // alive through the send. The earn handler must also be in place beforehand, as the rewards go
    // out during that send.
    EventManager::RegisterHandler<EventPlayerLevelUp>(&analytics, &LevelUpAnalytics::OnLevelUp);
    EventManager::RegisterHandler<EventEarnVirtualCurrency>(&analytics, &LevelUpAnalytics::OnEarn);
    // Registered after the analytics on purpose: if handlers run in the order of registration,
    // this one reads the level-up when the nested sends are already done.
    EventManager::RegisterHandler<EventPlayerLevelUp>(&missions, &LevelUpMissions::OnLevelUp);

    // One call sets off the whole chain. No frame is stepped before the checks, so everything, the
    // nested rewards included, must be delivered by the time Send returns.
    EventManager::Send(EventPlayerLevelUp::Create(7));

    EXPECT_EQ(analytics.seen, (std::vector<std::string>{"level 7", "SoftCurrency 300 by 2", "HardCurrency 5 by 2"}));
    // The nested sends reused one pooled object of their own type and left the level-up intact.
    EXPECT_EQ(missions.levels, std::vector<int>{7});
}

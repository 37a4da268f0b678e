/*
 * Checks how a player's match money is gained, spent and announced. Each case starts a match,
 * brings the scene's InGameDollarManager to a known balance or table, and compares the result with
 * the messages recorded from the event bus. Gains are read from the manager's table, while
 * purchases depend on the mode selected in the catalogue, so the two are set up separately. A
 * recorder has to exist before the calls it should observe.
 */
#include <gtest/gtest.h>

#include <memory>
#include <tuple>
#include <vector>

#include "backend/PlayerWeaponData.h"
#include "core/events/EventCurrencyChange.h"
#include "core/events/EventWeaponBought.h"
#include "match/GameModeSettings.h"
#include "match/InGameDollarManager.h"
#include "match/modes/BasicGameMode.h"
#include "tests/support/BusRecorder.h"
#include "tests/support/LoadoutWorld.h"

using PlayerService::Data::PlayerWeaponData;
using torvex::test::BusRecorder;

namespace {

using Change = std::tuple<int32_t, int32_t, bool>;

class Money : public torvex::test::LoadoutWorld {
protected:
    // The catalogue's selection decides whether weapons cost money.
    void SelectCharging(bool charges) {
        auto selected = std::make_shared<BasicGameMode>();
        selected->_type = Mode;
        selected->_buyWeaponsWithCurrency = charges;
        // This mode is neither woken nor given to the running match. It just serves as the
        // selection, whose _buyWeaponsWithCurrency flag decides whether a purchase costs anything.
        Settings<GameModeSettings>::Instance().SelectedGameMode = selected;
    }

    // Usable once StartMatch has run, as the manager belongs to the match scene.
    InGameDollarManager& Dollars() { return *Scene().Money; }

    std::shared_ptr<PlayerWeaponData> Owned(uint8_t id) { return PlayerWeaponData::Create(id, 0, kLocalId, 1, 0, nullptr); }
};

// What the money announced: total, change, deducted.
struct Changes : BusRecorder<EventCurrencyChange, Change> {
    // Each message becomes a tuple, so a whole sequence can be compared with one vector.
    Changes()
        : BusRecorder([](const EventCurrencyChange& m) {
              return Change{m.CurrentCurrency(), m.ChangedAmount(), m.IsDeducted()};
          }) {}
};

struct Bought : BusRecorder<EventWeaponBought, uint8_t> {
    // A message without weapon data is recorded as id 0, so it shows up as a wrong entry instead
    // of crashing the test.
    Bought()
        : BusRecorder([](const EventWeaponBought& m) {
              return m.BoughtWeaponData() ? m.BoughtWeaponData()->ID() : uint8_t{0};
          }) {}
};

}  // namespace

WORLD_TEST_F(Money, GainsComeFromTheModesTableAndAreClampedButARawAddIsNot) {
    StartMatch();
    Changes changes;
    DollarData table;
    table._killPlayerReward = 300;
    table._maxCurrency = 16000;
    Dollars().Init(table);

    // 15800 plus the reward of 300 makes 16100, which is cut to 16000. The announced change is
    // still the full 300, not the 200 really gained.
    Dollars()._dollar = 15800;
    Dollars().AddDollar(GainType::KillPlayer);
    EXPECT_EQ(Dollars().Dollar(), 16000);
    // An unknown gain type adds nothing and reports no change.
    Dollars().AddDollar(static_cast<GainType>(9));
    EXPECT_EQ(Dollars().Dollar(), 16000);
    // The unknown gain type still sends a message, with a change of 0.
    EXPECT_EQ(changes.Seen(), (std::vector<Change>{{16000, 300, false}, {16000, 0, false}}));

    // The warm-up grant goes above the maximum; the next gain clamps it back.
    table._maxCurrency = 5000;
    Dollars().Init(table);
    Dollars().ResetDollar();
    Dollars().AddDollar(10000);
    EXPECT_EQ(Dollars().Dollar(), 10000);
    // The limit is applied to the new total, so this gain lowers the money from 10000 to 5000.
    Dollars().AddDollar(GainType::FirstRound);
    EXPECT_EQ(Dollars().Dollar(), 5000);

    // A team gain reaches only the local player's team.
    Dollars().ResetDollar();
    PlayerStatManager::Instance()->LocalPlayerStats()->SetPlayerTeamValue(PlayerTeam::RedTeam);
    Dollars().AddDollar(GainType::WinRound, PlayerTeam::BlueTeam);
    EXPECT_EQ(Dollars().Dollar(), 0);
    // The 1100 comes from values the table holds by default, as the test set just the kill reward
    // and the maximum.
    Dollars().AddDollar(GainType::Plant, PlayerTeam::RedTeam);
    EXPECT_EQ(Dollars().Dollar(), 1100);
}

WORLD_TEST_F(Money, TheMatchsModeHandsItsTableToTheSceneManager) {
    // StartMatch builds the mode itself; the table is read when the mode wakes, so check a default.
    StartMatch();
    EXPECT_EQ(Dollars().Table().RoundStartReward(), 800);
    EXPECT_EQ(Dollars().Dollar(), 0);
    EXPECT_EQ(Scene().Controller->CurrentGameMode()->DollarData().MaxCurrency(), 16000);
}

WORLD_TEST_F(Money, APurchaseTakesItsFormsPriceAndTellsTheLoadout) {
    StartMatch();
    SelectCharging(true);
    Changes changes;
    Bought bought;
    const auto definition = Definition(kShotgun);  // 150 here, 100 in the catalog
    // One balance tests both prices: 100 is too little for the definition at 150 and exactly
    // enough for the owned weapon at 100.
    Dollars()._dollar = 100;
    EXPECT_FALSE(Dollars().CanBuy(*definition));
    EXPECT_FALSE(Dollars().AttemptToBuy(*definition));
    EXPECT_TRUE(bought.Seen().empty());

    // Money equal to the catalog price is enough.
    const auto owned = Owned(kShotgun);
    EXPECT_TRUE(Dollars().CanBuy(*owned));
    EXPECT_TRUE(Dollars().AttemptToBuy(*owned));
    EXPECT_EQ(Dollars().Dollar(), 0);
    EXPECT_EQ(bought.Seen(), std::vector<uint8_t>{kShotgun});
    // A payment is announced as a positive amount with the deducted flag set, next to the total
    // left after it.
    EXPECT_EQ(changes.Seen().back(), (Change{0, 100, true}));
    // The purchase reaches the inventory through a message, so the weapon is looked for after two
    // frames and not right after the call.
    StepFrames(2);
    ASSERT_TRUE(LocalInventory().HasCarriedWeaponSlot(SlotTypes::Primary));
    EXPECT_EQ(LocalInventory().CarriedWeapons.at(SlotTypes::Primary)->WeaponId(), kShotgun);

    Dollars()._dollar = 150;
    EXPECT_TRUE(Dollars().AttemptToBuy(*definition));
    EXPECT_EQ(Dollars().Dollar(), 0);
}

WORLD_TEST_F(Money, AModeThatDoesNotChargeSellsEverythingForNothing) {
    StartMatch();
    SelectCharging(false);
    Changes changes;
    Bought bought;
    Dollars()._dollar = 0;
    EXPECT_TRUE(Dollars().CanBuy(*Definition(kRifle)));
    EXPECT_TRUE(Dollars().AttemptToBuy(*Definition(kRifle)));
    EXPECT_TRUE(Dollars().AttemptToBuy(*Owned(kShotgun)));
    EXPECT_EQ(Dollars().Dollar(), 0);
    EXPECT_EQ(bought.Seen(), (std::vector<uint8_t>{kRifle, kShotgun}));
    // A free purchase sends no currency message, not even one with a change of 0. The bought
    // messages still go out, because the loadout learns of the weapon from them.
    EXPECT_TRUE(changes.Seen().empty());
}

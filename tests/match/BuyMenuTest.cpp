/*
 * Checks how the buy menu turns a mode's weapons on sale into tabs and priced rows, and what a
 * click on a row does to the money, the loadout and the menu. Most tests go through `Build`, which
 * starts a match and selects a mode before filling the menu, then click its buttons and listen for
 * purchases on the event bus. The later tests use the authored catalog to compare prices and count
 * rows, and check how a default inventory picks its weapon.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "backend/PlayerWeaponData.h"
#include "core/events/EventWeaponBought.h"
#include "match/BuyMenu.h"
#include "match/GameModeSettings.h"
#include "match/InGameDollarManager.h"
#include "match/modes/BasicGameMode.h"
#include "platform/engine/Random.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/PointerEventData.h"
#include "platform/ui/Text.h"
#include "backend/BackendDataManager.h"
#include "combat/WeaponsSettings.h"
#include "tests/support/AuthoredCatalog.h"
#include "tests/support/BusRecorder.h"
#include "tests/support/LoadoutWorld.h"

using torvex::test::BusRecorder;

namespace {

class BuyMenuFixture : public torvex::test::LoadoutWorld {
protected:
    // The running mode's selection decides whether the rows are priced.
    BuyMenu& Build(bool charges, std::vector<WeaponTypeCategory> categories, const std::vector<int32_t>& onSale) {
        // The match comes first because it provides the scene whose menu is used below. The mode
        // selection and category list must both be set before `Init`, which reads them to build
        // the tabs and price the rows.
        StartMatch();
        auto selected = std::make_shared<BasicGameMode>();
        selected->_type = Mode;
        selected->_buyWeaponsWithCurrency = charges;
        Settings<GameModeSettings>::Instance().SelectedGameMode = selected;
        BuyMenu& menu = *Scene().BuyMenu;
        menu.WeaponTypeList = std::move(categories);
        menu.Init(onSale);
        return menu;
    }

    // Keeps the row order, so comparing with a vector checks the order and the number of rows as
    // well as the ids.
    static std::vector<uint8_t> RowIds(const WeaponTypeButton* tab) {
        std::vector<uint8_t> ids;
        for (const auto& row : tab->WeaponBuyButtons) ids.push_back(row->WeaponData()->ID());
        return ids;
    }

    // Goes through the button's own pointer handler, so the test exercises what is wired to the
    // button rather than calling the menu directly.
    static void Click(ui::Button* button) { button->OnPointerClick(ui::PointerEventData{}); }
};

// Reduces each purchase event to its weapon id. It must be created before the click it is meant to
// hear.
struct Bought : BusRecorder<EventWeaponBought, uint8_t> {
    Bought() : BusRecorder([](const EventWeaponBought& m) { return m.BoughtWeaponData()->ID(); }) {}
};

}  // namespace

WORLD_TEST_F(BuyMenuFixture, EachCategoryGetsOneTabWithTheModesWeaponsOfItsTypeAndTheFirstIsSelected) {
    // The lists cover the odd cases: Shotgun is listed twice, SniperRifle has nothing on sale, and
    // the pistol is on sale without a category of its own.
    BuyMenu& menu = Build(true,
                          {{WeaponTypes::Shotgun, "s"}, {WeaponTypes::Rifle, "r"}, {WeaponTypes::Shotgun, "again"},
                           {WeaponTypes::SniperRifle, "none on sale"}},
                          {kRifle, kPistol, kShotgun});
    // Fatal, since the next lines dereference this tab.
    ASSERT_NE(menu.TypeButton(WeaponTypes::Shotgun), nullptr);
    EXPECT_EQ(RowIds(menu.TypeButton(WeaponTypes::Shotgun)), std::vector<uint8_t>{kShotgun});
    EXPECT_EQ(RowIds(menu.TypeButton(WeaponTypes::Rifle)), std::vector<uint8_t>{kRifle});
    EXPECT_TRUE(RowIds(menu.TypeButton(WeaponTypes::SniperRifle)).empty());
    EXPECT_EQ(menu.TypeButton(WeaponTypes::Pistol), nullptr);  // not a listed category
    // Four entries give three tabs, because the repeated Shotgun adds none. The sniper tab exists
    // although it is empty.
    EXPECT_EQ(menu.TypesPanel->GetTransform()->ChildCount(), 3);
    // For a repeated category the first entry's icon stays, not "again".
    EXPECT_EQ(menu.TypeButton(WeaponTypes::Shotgun)->Image->SpriteName(), "s");

    // The first listed category is selected: its panel shown, its icon larger; a tap moves it.
    const auto selected = [&](WeaponTypes type) {
        // Reads the two signs of selection together, so a tab whose panel and icon size disagree
        // fails the comparison.
        const WeaponTypeButton* tab = menu.TypeButton(type);
        return std::pair{tab->WeaponPanel->GetGameObject()->ActiveSelf(), tab->Image->GetTransform()->LocalScale().x};
    };
    EXPECT_EQ(menu.SelectedTypeButton(), menu.TypeButton(WeaponTypes::Shotgun));
    EXPECT_EQ(selected(WeaponTypes::Shotgun), (std::pair{true, 1.2f}));
    EXPECT_EQ(selected(WeaponTypes::Rifle), (std::pair{false, 1.0f}));
    menu.Click_OpenBuyMenu();
    Click(menu.TypeButton(WeaponTypes::Rifle)->Button.Get());
    // The old tab has to lose both signs when the new one gains them, otherwise two weapon panels
    // would be shown at once.
    EXPECT_EQ(selected(WeaponTypes::Shotgun), (std::pair{false, 1.0f}));
    EXPECT_EQ(selected(WeaponTypes::Rifle), (std::pair{true, 1.2f}));

    // A row reads the local player's instance and the catalog's price.
    const WeaponBuyButton& row = *menu.TypeButton(WeaponTypes::Rifle)->WeaponBuyButtons.front();
    EXPECT_EQ(row._nameText->GetText(), "Weapon 1");
    EXPECT_EQ(row._costText->GetText(), "$100");
    EXPECT_TRUE(row._costText->GetGameObject()->ActiveSelf());
    EXPECT_FALSE(row._freeText->ActiveSelf());
    EXPECT_EQ(row._skinText->GetText(), "");  // skin 0
}

WORLD_TEST_F(BuyMenuFixture, RowsAreColouredByTheDefinitionsPriceAndBoughtByTheCatalogs) {
    BuyMenu& menu = Build(true, {{WeaponTypes::Rifle, "r"}}, {kRifle});
    InGameDollarManager& money = *Scene().Money;
    WeaponBuyButton& row = *menu.TypeButton(WeaponTypes::Rifle)->WeaponBuyButtons.front();
    // Looks the colour up again at each call, so every check sees the current state of the row.
    const auto rowColour = [&] { return row.Button->GetGameObject()->GetComponent<ui::Image>()->Color(); };

    // 149 would cover the catalog's 100 but not the definition's 150, so a row that stays in the
    // default colour proves that the definition's price decides.
    money._dollar = 149;  // the definition asks 150, the catalog 100
    menu.Click_OpenBuyMenu();
    EXPECT_TRUE(menu.buyMenuPanel->ActiveSelf());
    EXPECT_FALSE(row.Affordable());
    EXPECT_EQ(rowColour(), menu.DefaultWeaponColor);
    money._dollar = 150;
    // The balance was written straight into the field while the menu was open, so the test asks
    // for the refresh itself.
    menu.UpdateWeaponButtons();
    EXPECT_TRUE(row.Affordable());
    EXPECT_EQ(rowColour(), menu.SelectedWeaponColor);

    // Bought at 100: the money drops, the loadout hears it and the menu closes.
    Bought bought;
    Click(row.Button.Get());
    // 150 less the catalog's 100 leaves 50; charging the definition's price would have left 0.
    EXPECT_EQ(money.Dollar(), 50);
    EXPECT_EQ(bought.Seen(), std::vector<uint8_t>{kRifle});
    EXPECT_FALSE(menu.buyMenuPanel->ActiveSelf());
    // The remaining 50 is below the definition's 150, which sets up the refused purchase that
    // follows.
    EXPECT_FALSE(row.Affordable());

    // Not affordable: nothing happens, the menu stays open.
    menu.Click_OpenBuyMenu();
    Click(row.Button.Get());
    // An unchanged balance and a single recorded event show that the second click neither charged
    // nor announced anything.
    EXPECT_EQ(money.Dollar(), 50);
    EXPECT_EQ(bought.Seen().size(), 1u);
    EXPECT_TRUE(menu.buyMenuPanel->ActiveSelf());
}

WORLD_TEST_F(BuyMenuFixture, AFreeModeShowsTheFreeMarkerAndAddsWithoutCharging) {
    BuyMenu& menu = Build(false, {{WeaponTypes::Shotgun, "s"}}, {kShotgun});
    WeaponBuyButton& row = *menu.TypeButton(WeaponTypes::Shotgun)->WeaponBuyButtons.front();
    EXPECT_TRUE(row._freeText->ActiveSelf());
    EXPECT_FALSE(row._costText->GetGameObject()->ActiveSelf());
    // With no money at all, the row can only be affordable if a free mode ignores the balance.
    Scene().Money->_dollar = 0;
    menu.Click_OpenBuyMenu();
    EXPECT_TRUE(row.Affordable());
    Bought bought;
    Click(row.Button.Get());
    EXPECT_EQ(bought.Seen(), std::vector<uint8_t>{kShotgun});
    EXPECT_EQ(Scene().Money->Dollar(), 0);
    // The event is heard during the click, but the inventory is read only after two frames, which
    // gives the loadout time to take the weapon in.
    StepFrames(2);
    EXPECT_EQ(LocalInventory().CarriedWeapons.at(SlotTypes::Primary)->WeaponId(), kShotgun);
}

namespace {

// The authored roster, catalog and modes, with a local player owning every catalog weapon.
class AuthoredBuyMenu : public torvex::test::WorldFixture {};

}  // namespace

WORLD_TEST_F(AuthoredBuyMenu, EveryWeaponOnSaleCostsTheSameInItsDefinitionAndItsCatalogEntryAndHasARow) {
    const MatchSceneObjects scene = torvex::test::BuildCatalogMatch(1, 2);
    const auto& catalog = PlayerService::Data::BackendDataManager::Instance()->WeaponCatalogItems();
    for (const auto& mode : Settings<GameModeSettings>::Instance().AllGameModeDetails()) {
        size_t rows = 0;
        // The same menu is filled again for each mode. `Init` therefore has to replace the earlier
        // rows, or the count below would grow from mode to mode.
        Settings<GameModeSettings>::Instance().SelectedGameMode = mode;
        scene.BuyMenu->Init(mode->AvailableWeapons());
        for (int32_t id : mode->AvailableWeapons()) {
            const auto entry = catalog.find(static_cast<uint8_t>(id));
            // Fatal, because the entry is dereferenced next. The catalog is keyed by a byte, hence
            // the cast of the mode's wider id.
            ASSERT_NE(entry, catalog.end()) << id;
            // Rows are coloured by one price and charged by the other, so a difference would show
            // a weapon as too dear or affordable at the wrong balance.
            EXPECT_EQ(entry->second->Price, entry->second->WeaponData->Price()) << id;
        }
        // A weapon whose type has no listed category gets no row and makes the sum fall short. A
        // category listed twice would count its tab twice and make it too large.
        for (const WeaponTypeCategory& category : scene.BuyMenu->WeaponTypeList)
            rows += scene.BuyMenu->TypeButton(category.WeaponType)->WeaponBuyButtons.size();
        EXPECT_EQ(rows, mode->AvailableWeapons().size()) << mode->GameModeName << ": every weapon on sale is in a tab";
    }
    EXPECT_FALSE(Logs().Count(engine::LogType::Error));
}

WORLD_TEST_F(AuthoredBuyMenu, ARandomisedPrimaryDrawsEvenlyAmongEveryWeaponOfItsTypes) {
    torvex::test::BuildCatalogMatch(1, 2);
    // 2 submachine guns, 3 rifles and 1 machine gun.
    DefaultInventory loadout;
    // With this set, each call of `Primary` draws anew, which is why the loop below can count
    // draws from a single inventory.
    loadout._randomPrimary = true;
    loadout._primaryFamilies = {WeaponTypes::Submachine, WeaponTypes::Rifle, WeaponTypes::Machinegun};
    ASSERT_EQ(WeaponsSettings::Instance().GetAllWeapons(loadout._primaryFamilies).size(), 6u);
    std::map<uint8_t, int> counts;
    for (int i = 0; i < 6000; ++i) counts[loadout.Primary()->ID()]++;
    EXPECT_EQ(counts.size(), 6u);
    // 6000 draws over 6 weapons give 1000 each. Drawing a type first and then a weapon would give
    // the only machine gun about 2000 and each rifle about 667, both far outside the margin. The
    // spread of a fair draw is about 29, so 150 leaves ample room for chance.
    for (const auto& [id, count] : counts) EXPECT_NEAR(count, 1000, 150) << int(id);
}

WORLD_TEST_F(BuyMenuFixture, TheFirstValidWeaponIsThePrimaryElseTheSecondaryElseTheMelee) {
    StartMatch();
    // Filled from the lowest rank upwards, so each new weapon has to take over from the one
    // before. The first check also shows that empty primary and secondary entries are passed over.
    DefaultInventory fixed;
    fixed._melee = Definition(kKnife);
    EXPECT_EQ(fixed.FirstValidWeapon()->ID(), kKnife);
    fixed._secondary = Definition(kPistol);
    EXPECT_EQ(fixed.FirstValidWeapon()->ID(), kPistol);
    fixed._primary = Definition(kShotgun);
    EXPECT_EQ(fixed.FirstValidWeapon()->ID(), kShotgun);
}

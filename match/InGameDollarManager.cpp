/*
 * Keeps the local player's balance and tells the bus about it: a gain, a deduction or a reset
 * changes `_dollar` first and then sends an EventCurrencyChange with the new balance, the size of
 * the change and a flag that is true for deductions and resets. A purchase runs CanBuy, then
 * DeductDollar, then EventWeaponBought, so the currency event goes out before the weapon event.
 * Whether weapons cost money is read from the selected mode on each call, so affordability and
 * deduction follow the same rule.
 */
#include "match/InGameDollarManager.h"

#include <algorithm>
#include <cstdlib>

#include "backend/CatalogWeaponData.h"
#include "backend/PlayerWeaponData.h"
#include "combat/WeaponData.h"
#include "core/EventManager.h"
#include "core/MissingManager.h"
#include "core/events/EventCurrencyChange.h"
#include "core/events/EventWeaponBought.h"
#include "match/GameModeBase.h"
#include "match/GameModeSettings.h"
#include "match/PlayerStatManager.h"
#include "match/PlayerStats.h"
#include "platform/engine/Log.h"
#include "platform/engine/World.h"
#include "platform/engine/WorldLocal.h"

namespace {

using PlayerService::Data::PlayerWeaponData;

struct InstanceState {
    engine::TypeLookup<InGameDollarManager> _instance;
};

// A weapon without a catalogue entry counts as price 0.
int32_t CatalogPrice(const PlayerWeaponData& weapon) {
    const auto& catalog = weapon.CatalogWeapon();
    return catalog ? catalog->Price : 0;
}

}  // namespace

// With no settings loaded or no mode selected the answer is false, which makes CanBuy accept
// everything and DeductDollar do nothing.
bool InGameDollarManager::ModeCharges() {
    if (!Settings<GameModeSettings>::IsLoaded()) return false;
    const auto& mode = Settings<GameModeSettings>::Instance().SelectedGameMode;
    return mode && mode->BuyWeaponsWithCurrency();
}

InGameDollarManager* InGameDollarManager::Instance() {
    InGameDollarManager* live = engine::WorldLocal<InstanceState>::Get()._instance.Find(engine::World::Get());
    if (!live) MissingManager::Throw(typeid(InGameDollarManager));
    return live;
}

void InGameDollarManager::Awake() { engine::WorldLocal<InstanceState>::Get()._instance.Set(this); }

void InGameDollarManager::OnDestroy() {
    InstanceState* state = engine::WorldLocal<InstanceState>::Find();
    if (state) state->_instance.Forget(this);
}

// Without a record for the local player there is no team to compare, so nothing is added.
void InGameDollarManager::AddDollar(GainType type, PlayerTeam team) {
    PlayerStats* local = PlayerStatManager::Instance()->LocalPlayerStats();
    if (local && local->PlayerTeamValue() == team) AddDollar(type);
}

void InGameDollarManager::AddDollar(GainType type) {
    const int32_t old = _dollar;
    int32_t gain = 0;
    switch (type) {
        case GainType::KillPlayer: gain = _dollarData.KillPlayerReward(); break;
        case GainType::WinRound: gain = _dollarData.WinRoundReward(); break;
        case GainType::LoseRound: gain = _dollarData.LoseRoundReward(); break;
        case GainType::Plant: gain = _dollarData.PlantBombReward(); break;
        case GainType::Defuse: gain = _dollarData.DefuseBombReward(); break;
        case GainType::FirstRound: gain = _dollarData.RoundStartReward(); break;
    }
    // 64 bits: a raw add may have left the money far above the table's maximum.
    const int64_t sum = static_cast<int64_t>(_dollar) + gain;
    // The size is taken before the clamp below: with 900, a gain of 300 and a maximum of 1000, the
    // event says 300 and the balance becomes 1000. The cap covers a gain of INT32_MIN, whose
    // magnitude does not fit in 32 bits.
    const int32_t change = static_cast<int32_t>(std::min<int64_t>(std::llabs(sum - old), INT32_MAX));
    // The inner max keeps the upper bound from falling below 0, since std::clamp is undefined when
    // its bounds are reversed.
    _dollar = static_cast<int32_t>(std::clamp<int64_t>(sum, 0, std::max(0, _dollarData.MaxCurrency())));
    EventManager::Send(EventCurrencyChange::Create(_dollar, change, false));
}

void InGameDollarManager::AddDollar(int32_t amount) {
    // The sum saturates at the 32-bit limits instead of overflowing. A negative amount can take
    // the balance below 0, and the event carries it with its sign.
    const int64_t sum = static_cast<int64_t>(_dollar) + amount;
    _dollar = static_cast<int32_t>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
    EventManager::Send(EventCurrencyChange::Create(_dollar, amount, false));
}

bool InGameDollarManager::CanBuy(const WeaponData& weapon) const {
    return !ModeCharges() || _dollar >= weapon.Price();
}

bool InGameDollarManager::CanBuy(const PlayerWeaponData& weapon) const {
    return !ModeCharges() || _dollar >= CatalogPrice(weapon);
}

void InGameDollarManager::DeductDollar(const WeaponData& weapon) {
    if (ModeCharges()) Deduct(weapon.Price());
}

void InGameDollarManager::DeductDollar(const PlayerWeaponData& weapon) {
    if (ModeCharges()) Deduct(CatalogPrice(weapon));
}

// A balance below the price is left alone and no event is sent.
void InGameDollarManager::Deduct(int32_t price) {
    if (_dollar < price) return;
    _dollar -= price;
    EventManager::Send(EventCurrencyChange::Create(_dollar, price, true));
}

bool InGameDollarManager::AttemptToBuy(const WeaponData& weapon) {
    if (!CanBuy(weapon)) return false;
    DeductDollar(weapon);
    EventManager::Send(EventWeaponBought::Create(const_cast<WeaponData*>(&weapon)));
    return true;
}

bool InGameDollarManager::AttemptToBuy(const PlayerWeaponData& weapon) {
    if (!CanBuy(weapon)) return false;
    // Looked up before the deduction, so that no money is taken when there is no definition to
    // announce.
    const WeaponData* definition = weapon.Definition();
    if (!definition) {
        engine::LogError("InGameDollarManager: the weapon to buy has no catalog definition; nothing bought");
        return false;
    }
    DeductDollar(weapon);
    EventManager::Send(EventWeaponBought::Create(const_cast<WeaponData*>(definition)));
    return true;
}

void InGameDollarManager::ResetDollar() {
    _dollar = 0;
    EventManager::Send(EventCurrencyChange::Create(0, 0, true));
}

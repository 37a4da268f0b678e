#pragma once
// The local player's in-match money. It lives only on this client: gains come from the running
// mode's money table, every change is announced on the bus for the match screen, and nothing is
// sent or stored.
#include <cstdint>

#include "match/DollarData.h"
#include "platform/engine/Script.h"

namespace PlayerService::Data {
class PlayerWeaponData;
}  // namespace PlayerService::Data
class WeaponData;
enum class PlayerTeam : int32_t;

class InGameDollarManager : public engine::Script {
public:
    using PlayerWeaponData = PlayerService::Data::PlayerWeaponData;

    // The match scene's manager; throws std::logic_error when the scene has none.
    static InGameDollarManager* Instance();

    int32_t Dollar() const { return _dollar; }
    void Init(const DollarData& dollarData) { _dollarData = dollarData; }
    const DollarData& Table() const { return _dollarData; }

    // The gain, only when the team is the local player's.
    void AddDollar(GainType type, PlayerTeam team);
    // The table's gain, clamped to the table's maximum; an unknown type adds nothing.
    void AddDollar(GainType type);
    // A raw amount, not clamped.
    void AddDollar(int32_t amount);

    // Whether the catalogue's selected mode charges for weapons.
    static bool ModeCharges();
    // Every weapon is affordable in a mode that does not charge.
    bool CanBuy(const WeaponData& weapon) const;
    bool CanBuy(const PlayerWeaponData& weapon) const;
    void DeductDollar(const WeaponData& weapon);
    void DeductDollar(const PlayerWeaponData& weapon);
    // Buys when affordable: the price is taken and the loadout told; true when bought.
    bool AttemptToBuy(const WeaponData& weapon);
    bool AttemptToBuy(const PlayerWeaponData& weapon);
    void ResetDollar();

    void Awake() override;
    void OnDestroy() override;

    int32_t _dollar = 0;
    DollarData _dollarData;

private:
    void Deduct(int32_t price);
};

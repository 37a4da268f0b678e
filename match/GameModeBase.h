#pragma once
// A game-mode asset; the in-match controller runs a per-match copy of the selected one. Only
// what the loadout and the damage code read so far.
#include <memory>

#include "core/GameEnums.h"
#include "match/DefaultInventory.h"

class DamageManager;

class GameModeBase {
public:
    virtual ~GameModeBase() = default;

    GameModeTypes Type() const { return _type; }
    const std::shared_ptr<::DefaultInventory>& DefaultInventory() const { return _defaultInventory; }
    // The mode's damage rules; none until a mode sets them.
    const std::shared_ptr<::DamageManager>& DamageManager() const { return _damageManager; }

    GameModeTypes _type = GameModeTypes::TDM;
    std::shared_ptr<::DefaultInventory> _defaultInventory;
    std::shared_ptr<::DamageManager> _damageManager;
};

/*
 * Turns enumerator values into text. Each ToString overload holds a constant table of value and
 * text pairs and hands it to NameOf, which does the search and falls back to the decimal number
 * when no row matches. An enumerator added to the header needs a row here too, or it reads as its
 * number. Nothing is shared or changed between calls.
 */
#include "core/GameEnums.h"

#include <string_view>
#include <type_traits>

namespace {

// One table row. It stays a plain aggregate of constant-friendly members, so the tables can be
// constexpr and filled with braces.
template <typename E>
struct Name {
    E value;
    // Does not own its characters; the tables point it at string literals, which live as long as
    // the program.
    std::string_view text;
};

// Values without a name read as their number, so a saved key never comes out empty.
template <typename E, size_t N>
std::string NameOf(E value, const Name<E> (&names)[N]) {
    // A linear scan in which the first match wins. Row order does not affect the result as long as
    // no value appears twice.
    for (const Name<E>& name : names) {
        if (name.value == value) {
            // Copies the characters, so the caller owns the result and does not depend on the
            // table.
            return std::string(name.text);
        }
    }
    // A scoped enum does not convert to an integer by itself, hence the cast to its underlying
    // type. Widening to int64_t then gives one path for the int32_t enums and the uint8_t one, and
    // keeps the sign.
    return std::to_string(static_cast<int64_t>(static_cast<std::underlying_type_t<E>>(value)));
}

}  // namespace

std::string ToString(PlayerTeam value) {
    // The array size is deduced by NameOf, so a row can be added without changing a count.
    static constexpr Name<PlayerTeam> names[] = {
        {PlayerTeam::None, "None"},
        {PlayerTeam::BlueTeam, "BlueTeam"},
        {PlayerTeam::RedTeam, "RedTeam"},
        {PlayerTeam::Spectator, "Spectator"},
    };
    return NameOf(value, names);
}

std::string ToString(GameStates value) {
    static constexpr Name<GameStates> names[] = {
        {GameStates::NewRoom, "NewRoom"},
        {GameStates::WarpUp, "WarpUp"},
        {GameStates::RoundStart, "RoundStart"},
        {GameStates::Freeze, "Freeze"},
        {GameStates::Playing, "Playing"},
        {GameStates::BombPlanted, "BombPlanted"},
        {GameStates::BombDefused, "BombDefused"},
        {GameStates::RoundEnd, "RoundEnd"},
        {GameStates::GameEnd, "GameEnd"},
    };
    return NameOf(value, names);
}

// The one table whose text differs from the enumerator: NULL_ is written without its underscore.
std::string ToString(GameModeTypes value) {
    static constexpr Name<GameModeTypes> names[] = {
        {GameModeTypes::TDM, "TDM"},
        {GameModeTypes::FFA, "FFA"},
        {GameModeTypes::DEFUSE, "DEFUSE"},
        {GameModeTypes::AI, "AI"},
        {GameModeTypes::TUTORIAL, "TUTORIAL"},
        {GameModeTypes::NULL_, "NULL"},
        {GameModeTypes::Tournament, "Tournament"},
        {GameModeTypes::LAN, "LAN"},
    };
    return NameOf(value, names);
}

// Zero is a real result here, so a zero-initialised value reads "Lost".
std::string ToString(MatchResult value) {
    static constexpr Name<MatchResult> names[] = {
        {MatchResult::Lost, "Lost"},
        {MatchResult::Won, "Won"},
        {MatchResult::Draft, "Draft"},
    };
    return NameOf(value, names);
}

// The numbers skip 0: None is -1 and Limbs is 1, so a value of 0 comes out as "0" and not as
// "None".
std::string ToString(BodyParts value) {
    static constexpr Name<BodyParts> names[] = {
        {BodyParts::None, "None"},
        {BodyParts::Limbs, "Limbs"},
        {BodyParts::Torso, "Torso"},
        {BodyParts::Head, "Head"},
    };
    return NameOf(value, names);
}

// Ordinary ground movement, 0, has no row and is written as "0".
std::string ToString(PlayerMovementState value) {
    static constexpr Name<PlayerMovementState> names[] = {
        {PlayerMovementState::Standing, "Standing"},
        {PlayerMovementState::Crouch, "Crouch"},
        {PlayerMovementState::InAir, "InAir"},
        {PlayerMovementState::OnLadder, "OnLadder"},
    };
    return NameOf(value, names);
}

// Melee and Special also appear in SlotTypes under other numbers (Melee is 6 here and 2 there), so
// a text means something only together with its enum.
std::string ToString(WeaponTypes value) {
    static constexpr Name<WeaponTypes> names[] = {
        {WeaponTypes::Pistol, "Pistol"},
        {WeaponTypes::Shotgun, "Shotgun"},
        {WeaponTypes::Submachine, "Submachine"},
        {WeaponTypes::Rifle, "Rifle"},
        {WeaponTypes::Machinegun, "Machinegun"},
        {WeaponTypes::SniperRifle, "SniperRifle"},
        {WeaponTypes::Melee, "Melee"},
        {WeaponTypes::Special, "Special"},
    };
    return NameOf(value, names);
}

std::string ToString(SlotTypes value) {
    static constexpr Name<SlotTypes> names[] = {
        {SlotTypes::Primary, "Primary"},
        {SlotTypes::Secondary, "Secondary"},
        {SlotTypes::Melee, "Melee"},
        {SlotTypes::Special, "Special"},
    };
    return NameOf(value, names);
}

std::string ToString(AimTypes value) {
    static constexpr Name<AimTypes> names[] = {
        {AimTypes::None, "None"},
        {AimTypes::Scope, "Scope"},
        {AimTypes::CameraOnly, "CameraOnly"},
    };
    return NameOf(value, names);
}

// Other is a named value, 3, and not a catch-all: an unlisted 4 gives "4".
std::string ToString(ObjectCategories value) {
    static constexpr Name<ObjectCategories> names[] = {
        {ObjectCategories::PlayerBody, "PlayerBody"},
        {ObjectCategories::Environment, "Environment"},
        {ObjectCategories::MorvathAIBody, "MorvathAIBody"},
        {ObjectCategories::Other, "Other"},
    };
    return NameOf(value, names);
}

// These are the enumerator names, not the short backend codes noted in the header.
std::string ToString(CurrencyTypes value) {
    static constexpr Name<CurrencyTypes> names[] = {
        {CurrencyTypes::HardCurrency, "HardCurrency"},
        {CurrencyTypes::SoftCurrency, "SoftCurrency"},
        {CurrencyTypes::SpinTicket, "SpinTicket"},
    };
    return NameOf(value, names);
}

// Numbering starts at 1, so 0 reads as "0".
std::string ToString(StoreCategory value) {
    static constexpr Name<StoreCategory> names[] = {
        {StoreCategory::CurrencyExchange, "CurrencyExchange"},
        {StoreCategory::Gold, "Gold"},
        {StoreCategory::Case, "Case"},
        {StoreCategory::Subscription, "Subscription"},
        {StoreCategory::PremiumChest, "PremiumChest"},
        {StoreCategory::Promotion, "Promotion"},
    };
    return NameOf(value, names);
}

// PremiumChest is 3 here but 5 in StoreCategory, although both give the same text.
std::string ToString(ChestType value) {
    static constexpr Name<ChestType> names[] = {
        {ChestType::None, "None"},
        {ChestType::FreeChest, "FreeChest"},
        {ChestType::StandardChest, "StandardChest"},
        {ChestType::PremiumChest, "PremiumChest"},
    };
    return NameOf(value, names);
}

std::string ToString(SkinCategory value) {
    static constexpr Name<SkinCategory> names[] = {
        {SkinCategory::Common, "Common"},
        {SkinCategory::Rare, "Rare"},
        {SkinCategory::Epic, "Epic"},
        {SkinCategory::Legendary, "Legendary"},
        {SkinCategory::Special, "Special"},
        {SkinCategory::Premium, "Premium"},
    };
    return NameOf(value, names);
}

// Medium and Hard are 5 and 6, after the named opponents, so the numbers do not run straight from
// Easy to Medium to Hard.
std::string ToString(AIDifficulty value) {
    static constexpr Name<AIDifficulty> names[] = {
        {AIDifficulty::Easy, "Easy"},
        {AIDifficulty::Morvath, "Morvath"},
        {AIDifficulty::Brennik, "Brennik"},
        {AIDifficulty::Corvane, "Corvane"},
        {AIDifficulty::Pellior, "Pellior"},
        {AIDifficulty::Medium, "Medium"},
        {AIDifficulty::Hard, "Hard"},
    };
    return NameOf(value, names);
}

std::string ToString(DisconnectReason value) {
    static constexpr Name<DisconnectReason> names[] = {
        {DisconnectReason::None, "None"},
        {DisconnectReason::Ping, "Ping"},
        {DisconnectReason::Disconnect, "Disconnect"},
        {DisconnectReason::EarlyExit, "EarlyExit"},
        {DisconnectReason::SafecheckExit, "SafecheckExit"},
        {DisconnectReason::Normal, "Normal"},
    };
    return NameOf(value, names);
}

// Medium is 2 here and 5 in AIDifficulty; the overload is picked by the argument's type, so the
// two never mix.
std::string ToString(Qualities value) {
    static constexpr Name<Qualities> names[] = {
        {Qualities::VeryLow, "VeryLow"},
        {Qualities::Low, "Low"},
        {Qualities::Medium, "Medium"},
        {Qualities::High, "High"},
        {Qualities::VeryHigh, "VeryHigh"},
        {Qualities::Ultra, "Ultra"},
    };
    return NameOf(value, names);
}

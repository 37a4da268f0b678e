#pragma once
// Enumerations shared by every subsystem. Numbers are part of the wire and save formats.
// ToString gives the enumerator's name, or the decimal number for a value without a name.
#include <cstdint>
#include <string>

enum class PlayerTeam : int32_t {
    None = 0,
    BlueTeam = 1,
    RedTeam = 2,
    Spectator = 3,  // also a draw of two team totals
};

enum class GameStates : int32_t {
    NewRoom = 0,
    WarpUp = 1,
    RoundStart = 2,
    Freeze = 3,
    Playing = 4,
    BombPlanted = 5,
    BombDefused = 6,
    RoundEnd = 7,
    GameEnd = 8,
};

// NULL_ is written "NULL" as text; NULL itself is a macro. NULL_, Tournament and LAN play as TDM.
enum class GameModeTypes : int32_t {
    TDM = 0,
    FFA = 1,
    DEFUSE = 2,
    AI = 3,
    TUTORIAL = 4,
    NULL_ = 5,
    Tournament = 6,
    LAN = 7,
};

enum class MatchResult : int32_t {
    Lost = 0,
    Won = 1,
    Draft = 2,
};

// Travels as a byte.
enum class BodyParts : int32_t {
    None = -1,
    Limbs = 1,
    Torso = 2,
    Head = 3,
};

// A byte; 0 (no name) is ordinary movement on the ground.
enum class PlayerMovementState : uint8_t {
    Standing = 1,
    Crouch = 2,
    InAir = 3,
    OnLadder = 4,
};

enum class WeaponTypes : int32_t {
    Pistol = 0,
    Shotgun = 1,
    Submachine = 2,
    Rifle = 3,
    Machinegun = 4,
    SniperRifle = 5,
    Melee = 6,
    Special = 7,  // the bomb
};

enum class SlotTypes : int32_t {
    Primary = 0,
    Secondary = 1,
    Melee = 2,
    Special = 3,
};

enum class AimTypes : int32_t {
    None = 0,
    Scope = 1,
    CameraOnly = 2,
};

enum class ObjectCategories : int32_t {
    PlayerBody = 0,
    Environment = 1,
    MorvathAIBody = 2,
    Other = 3,
};

// Backend codes "HC", "SC", "ST".
enum class CurrencyTypes : int32_t {
    HardCurrency = 0,
    SoftCurrency = 1,
    SpinTicket = 2,
};

enum class StoreCategory : int32_t {
    CurrencyExchange = 1,
    Gold = 2,
    Case = 3,
    Subscription = 4,
    PremiumChest = 5,
    Promotion = 6,
};

enum class ChestType : int32_t {
    None = 0,
    FreeChest = 1,
    StandardChest = 2,
    PremiumChest = 3,
};

enum class SkinCategory : int32_t {
    Common = 0,
    Rare = 1,
    Epic = 2,
    Legendary = 3,
    Special = 4,
    Premium = 5,
};

enum class AIDifficulty : int32_t {
    Easy = 0,
    Morvath = 1,
    Brennik = 2,
    Corvane = 3,
    Pellior = 4,
    Medium = 5,
    Hard = 6,
};

enum class DisconnectReason : int32_t {
    None = 0,
    Ping = 1,
    Disconnect = 2,
    EarlyExit = 3,
    SafecheckExit = 4,
    Normal = 5,
};

enum class Qualities : int32_t {
    VeryLow = 0,
    Low = 1,
    Medium = 2,
    High = 3,
    VeryHigh = 4,
    Ultra = 5,
};

std::string ToString(PlayerTeam value);
std::string ToString(GameStates value);
std::string ToString(GameModeTypes value);
std::string ToString(MatchResult value);
std::string ToString(BodyParts value);
std::string ToString(PlayerMovementState value);
std::string ToString(WeaponTypes value);
std::string ToString(SlotTypes value);
std::string ToString(AimTypes value);
std::string ToString(ObjectCategories value);
std::string ToString(CurrencyTypes value);
std::string ToString(StoreCategory value);
std::string ToString(ChestType value);
std::string ToString(SkinCategory value);
std::string ToString(AIDifficulty value);
std::string ToString(DisconnectReason value);
std::string ToString(Qualities value);

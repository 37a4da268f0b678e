#pragma once
// The global state of the running game: match state, the input shared by the touch controls and
// the character, look sensitivities, match flags and the preference-backed counters. Never made.
#include "core/GameEnums.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

// The HUD layout in force: the one captured from the authored screen, or the player's own.
enum class HUDType : int32_t { DEFAULT = 0, CUSTOM = 1 };

class GameSettings {
public:
    GameSettings() = delete;

    // The run's state, one set per world; each returns a reference to read and write.
    static GameStates& CurrentGameState();
    static std::string& networkVersion();
    static glm::vec2& moveDirection();
    static glm::vec2& lookDirection();
    static int32_t& switchWeaponIndex();
    static bool& mobileJumping();
    static bool& mobileCrouch();
    static bool& IsAIMode();
    static bool& FireButton();
    static std::deque<std::string>& FeedbackData();
    static std::optional<std::string>& PlayingMapName();
    static bool& C4_Planted();
    static float& defaultFOV();
    static glm::vec4& HUDColor();  // r, g, b, a
    static float& mouseSensitivity();
    static constexpr float mouseScopeSensitivityPercentage = 0.25f;
    static constexpr float mouseCameraOnlySensitivityPercentage = 0.625f;
    static DisconnectReason& CurrentDisconnectReason();
    // Room player id of the bomb carrier, -1 for none: the room state value "BombOwner", so every
    // member and a late joiner read the same carrier; the setter publishes it as a batch of one.
    // Outside a room (a scene without a session) the value is kept in this world only.
    // Defined with the session (network/), which owns the room state.
    static int32_t C4_Owner();
    static void SetC4_Owner(int32_t playerId);
    // The carrier kept in this world when there is no room.
    static int32_t& LocalC4_Owner();
    // The local player's level is above 2. Defined with the player data cache (backend/).
    static bool IsLevel3();

    // Saved preferences: a getter first stores the default when the key is missing.
    static HUDType CurrentHUDType();
    static void SetCurrentHUDType(HUDType value);
    static float AimAssistAmount();
    static void SetAimAssistAmount(float value);
    static int32_t TDM_GameModeCount();
    static void SetTDM_GameModeCount(int32_t value);
    static int32_t FFA_GameModeCount();
    static void SetFFA_GameModeCount(int32_t value);
    static int32_t Defuse_GameModeCount();
    static void SetDefuse_GameModeCount(int32_t value);
    static int32_t AI_GameModeCount();
    static void SetAI_GameModeCount(int32_t value);
    static int32_t AI_Churn_GameModeCount();
    static void SetAI_Churn_GameModeCount(int32_t value);
    static int32_t OtherGameMode_Churn_GameModeCount();
    static void SetOtherGameMode_Churn_GameModeCount(int32_t value);
    static float AI_KillCount();
    static void SetAI_KillCount(float value);
    static float AI_DeathCount();
    static void SetAI_DeathCount(float value);

    // True only when the key holds 1; reading never writes it.
    static bool IsAsianGuy();
    static void SetIsAsianGuy(bool value);

    // False (once) until both HUD keys exist; that read stores them and resets the HUD to DEFAULT.
    static bool IsHUDInitialized();

    // The selected game mode of GameModeSettings is the tutorial. Defined with the game modes,
    // which own that selection (match/GameModeSettings.cpp).
    static bool tutorial();
    // Build index of the active scene.
    static int32_t CurrentMapAsInt();

    // Queues the text unless an equal one is waiting.
    static void EnqueueFeedback(const std::string& message);

    // Red, green and blue as six upper-case hex digits; alpha is ignored.
    static std::string ColorToHex(const glm::vec4& color);
    // Reads RRGGBB (characters after the sixth are ignored); alpha is 1. Throws
    // std::invalid_argument for text that does not start with six hex digits.
    static glm::vec4 HexToColor(std::string_view hex);

private:
    struct State;
    static State& Current();
};

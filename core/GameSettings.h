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

// The HUD layout in force (DEFAULT 0, CUSTOM 1). Its enumerators belong to the HUD.
enum class HUDType : int32_t;

class GameSettings {
public:
    GameSettings() = delete;

    static inline thread_local GameStates CurrentGameState = GameStates::NewRoom;
    static inline thread_local std::string networkVersion = "v3.0.6";
    static inline thread_local glm::vec2 moveDirection{0.0f, 0.0f};
    static inline thread_local glm::vec2 lookDirection{0.0f, 0.0f};
    static inline thread_local int32_t switchWeaponIndex = 1;
    static inline thread_local bool mobileJumping = false;
    static inline thread_local bool mobileCrouch = false;
    static inline thread_local bool IsAIMode = false;
    static inline thread_local bool FireButton = false;
    static inline thread_local std::deque<std::string> FeedbackData;
    static inline thread_local std::optional<std::string> PlayingMapName;
    static inline thread_local bool C4_Planted = false;
    static inline thread_local float defaultFOV = 60.0f;
    static inline thread_local glm::vec4 HUDColor{1.0f, 0.9137255f, 0.35686275f, 1.0f};  // r, g, b, a
    static inline thread_local float mouseSensitivity = 0.4f;
    static constexpr float mouseScopeSensitivityPercentage = 0.25f;
    static constexpr float mouseCameraOnlySensitivityPercentage = 0.625f;
    static inline thread_local DisconnectReason CurrentDisconnectReason = DisconnectReason::None;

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

    // The selected game mode of GameModeSettings is the tutorial.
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
};

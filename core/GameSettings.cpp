/*
 * Holds two kinds of game-wide values behind static methods. The run's state lives in one State
 * per world, reached through Current, and its accessors hand out references straight into it.
 * Preference values are not cached: their getters and setters go to engine::Prefs on each call.
 * The rest are small helpers: the one-time HUD reset, a feedback queue without duplicates, and the
 * conversion between colours and hex text, where HexToColor undoes ColorToHex to the nearest byte.
 */
#include "core/GameSettings.h"

#include "core/Ruvelle_Library.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/World.h"
#include "platform/engine/WorldLocal.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

using Keys = Ruvelle::Ruvelle_Library::PlayerPrefs;
constexpr const char* kIsAsianGuy = "IsAsianGuy";
constexpr auto kDefaultHUD = HUDType::DEFAULT;

// After the first read the key exists, so changing a default in code later does not reach players
// who already have the key stored.
int32_t GetIntOrStore(const char* key, int32_t defaultValue) {
    if (!engine::Prefs::HasKey(key)) engine::Prefs::SetInt(key, defaultValue);
    return engine::Prefs::GetInt(key);
}

float GetFloatOrStore(const char* key, float defaultValue) {
    if (!engine::Prefs::HasKey(key)) engine::Prefs::SetFloat(key, defaultValue);
    return engine::Prefs::GetFloat(key);
}

// Clamping comes first so that the result fits a byte. Rounding matters because a channel stored
// as n/255 may land just below n after the multiplication, and cutting off the fraction would then
// lose one.
uint8_t ToByte(float channel) {
    return static_cast<uint8_t>(std::nearbyint(std::clamp(channel, 0.0f, 1.0f) * 255.0f));
}

// Gives 0 to 15, or -1 for anything else, which HexToColor uses as its error mark.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

// The initial values are what a world starts with. The header only declares this type, so fields
// can change here without touching the files that include it; a new field needs its own accessor.
struct GameSettings::State {
    GameStates CurrentGameState = GameStates::NewRoom;
    std::string networkVersion = "v3.0.6";
    glm::vec2 moveDirection{0.0f, 0.0f};
    glm::vec2 lookDirection{0.0f, 0.0f};
    int32_t switchWeaponIndex = 1;
    bool mobileJumping = false;
    bool mobileCrouch = false;
    bool IsAIMode = false;
    bool FireButton = false;
    std::deque<std::string> FeedbackData;
    // Empty until a map name is set, which keeps "no map" apart from an empty name.
    std::optional<std::string> PlayingMapName;
    bool C4_Planted = false;
    float defaultFOV = 60.0f;
    // As bytes this is 255, 233, 91, so ColorToHex gives "FFE95B".
    glm::vec4 HUDColor{1.0f, 0.9137255f, 0.35686275f, 1.0f};
    float mouseSensitivity = 0.4f;
    DisconnectReason CurrentDisconnectReason = DisconnectReason::None;
    int32_t C4_Owner = -1;
};

// The state belongs to the current world, so call the accessor again after a change of world
// rather than keeping an old reference.
GameSettings::State& GameSettings::Current() { return engine::WorldLocal<State>::Get(); }

GameStates& GameSettings::CurrentGameState() { return Current().CurrentGameState; }
std::string& GameSettings::networkVersion() { return Current().networkVersion; }
glm::vec2& GameSettings::moveDirection() { return Current().moveDirection; }
glm::vec2& GameSettings::lookDirection() { return Current().lookDirection; }
int32_t& GameSettings::switchWeaponIndex() { return Current().switchWeaponIndex; }
bool& GameSettings::mobileJumping() { return Current().mobileJumping; }
bool& GameSettings::mobileCrouch() { return Current().mobileCrouch; }
bool& GameSettings::IsAIMode() { return Current().IsAIMode; }
bool& GameSettings::FireButton() { return Current().FireButton; }
std::deque<std::string>& GameSettings::FeedbackData() { return Current().FeedbackData; }
std::optional<std::string>& GameSettings::PlayingMapName() { return Current().PlayingMapName; }
bool& GameSettings::C4_Planted() { return Current().C4_Planted; }
float& GameSettings::defaultFOV() { return Current().defaultFOV; }
glm::vec4& GameSettings::HUDColor() { return Current().HUDColor; }
float& GameSettings::mouseSensitivity() { return Current().mouseSensitivity; }
DisconnectReason& GameSettings::CurrentDisconnectReason() { return Current().CurrentDisconnectReason; }
// Hands out this world's own copy only; writing through it does not publish anything to a room.
int32_t& GameSettings::LocalC4_Owner() { return Current().C4_Owner; }

// Saved as the enumerator's number, so renumbering HUDType would change the meaning of preferences
// already stored.
HUDType GameSettings::CurrentHUDType() {
    return static_cast<HUDType>(GetIntOrStore(Keys::CURRENT_HUD_TYPE, static_cast<int32_t>(kDefaultHUD)));
}
void GameSettings::SetCurrentHUDType(HUDType value) {
    engine::Prefs::SetInt(Keys::CURRENT_HUD_TYPE, static_cast<int32_t>(value));
}

float GameSettings::AimAssistAmount() { return GetFloatOrStore(Keys::AIM_ASSIST_AMOUNT, 1.0f); }
void GameSettings::SetAimAssistAmount(float value) { engine::Prefs::SetFloat(Keys::AIM_ASSIST_AMOUNT, value); }

// The counters below have no increment of their own: a caller reads the value, adds to it and
// passes the sum to the setter.
int32_t GameSettings::TDM_GameModeCount() { return GetIntOrStore(Keys::TDM_GameModeCount, 0); }
void GameSettings::SetTDM_GameModeCount(int32_t value) { engine::Prefs::SetInt(Keys::TDM_GameModeCount, value); }

int32_t GameSettings::FFA_GameModeCount() { return GetIntOrStore(Keys::FFA_GameModeCount, 0); }
void GameSettings::SetFFA_GameModeCount(int32_t value) { engine::Prefs::SetInt(Keys::FFA_GameModeCount, value); }

int32_t GameSettings::Defuse_GameModeCount() { return GetIntOrStore(Keys::Defuse_GameModeCount, 0); }
void GameSettings::SetDefuse_GameModeCount(int32_t value) { engine::Prefs::SetInt(Keys::Defuse_GameModeCount, value); }

int32_t GameSettings::AI_GameModeCount() { return GetIntOrStore(Keys::AI_GameModeCount, 0); }
void GameSettings::SetAI_GameModeCount(int32_t value) { engine::Prefs::SetInt(Keys::AI_GameModeCount, value); }

int32_t GameSettings::AI_Churn_GameModeCount() { return GetIntOrStore(Keys::AI_Churn_GameModeCount, 0); }
void GameSettings::SetAI_Churn_GameModeCount(int32_t value) {
    engine::Prefs::SetInt(Keys::AI_Churn_GameModeCount, value);
}

int32_t GameSettings::OtherGameMode_Churn_GameModeCount() {
    return GetIntOrStore(Keys::OtherGameMode_Churn_GameModeCount, 0);
}
void GameSettings::SetOtherGameMode_Churn_GameModeCount(int32_t value) {
    engine::Prefs::SetInt(Keys::OtherGameMode_Churn_GameModeCount, value);
}

// Kills and deaths are kept as float preferences, unlike the integer mode counters, so getter and
// setter must both stay on the float calls.
float GameSettings::AI_KillCount() { return GetFloatOrStore(Keys::AI_KillCount, 0.0f); }
void GameSettings::SetAI_KillCount(float value) { engine::Prefs::SetFloat(Keys::AI_KillCount, value); }

float GameSettings::AI_DeathCount() { return GetFloatOrStore(Keys::AI_DeathCount, 0.0f); }
void GameSettings::SetAI_DeathCount(float value) { engine::Prefs::SetFloat(Keys::AI_DeathCount, value); }

// Bypasses GetIntOrStore, so a player who was never classified keeps no key, which differs from a
// stored 0.
bool GameSettings::IsAsianGuy() {
    return engine::Prefs::HasKey(kIsAsianGuy) && engine::Prefs::GetInt(kIsAsianGuy) == 1;
}
void GameSettings::SetIsAsianGuy(bool value) { engine::Prefs::SetInt(kIsAsianGuy, value ? 1 : 0); }

bool GameSettings::IsHUDInitialized() {
    // Only the presence of the keys counts, not their values. A player who has the first key but
    // not the second still goes through the reset once.
    if (engine::Prefs::HasKey(Keys::IS_HUD_INITIALIZED) && engine::Prefs::HasKey(Keys::IS_V5_HUD_RESET_OCCURED)) {
        return true;
    }
    // Both keys are stored in the same call that returns false, so the next call returns true. The
    // reset overwrites a saved CUSTOM choice.
    engine::Prefs::SetInt(Keys::IS_HUD_INITIALIZED, 1);
    engine::Prefs::SetInt(Keys::IS_V5_HUD_RESET_OCCURED, 1);
    SetCurrentHUDType(kDefaultHUD);
    return false;
}

int32_t GameSettings::CurrentMapAsInt() { return engine::CurrentWorld().Scenes().ActiveSceneIndex(); }

void GameSettings::EnqueueFeedback(const std::string& message) {
    std::deque<std::string>& queue = Current().FeedbackData;
    // Compares only with messages still in the queue, so a text can be queued again once it has
    // been taken out.
    if (std::find(queue.begin(), queue.end(), message) != queue.end()) return;
    queue.push_back(message);
}

std::string GameSettings::ColorToHex(const glm::vec4& color) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    for (const float channel : {color.r, color.g, color.b}) {
        const uint8_t byte = ToByte(channel);
        // The high half comes first: 233 is 14 * 16 + 9 and gives "E9".
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 0x0F];
    }
    return hex;
}

glm::vec4 GameSettings::HexToColor(std::string_view hex) {
    float channels[3] = {};
    for (int i = 0; i < 3; ++i) {
        const size_t at = static_cast<size_t>(i) * 2;
        // The bounds test covers both digits of the pair before either is read. With "FFE95" the
        // third pair starts at 4, index 5 is past the end, and both digits become -1.
        const int high = at + 1 < hex.size() ? HexDigit(hex[at]) : -1;
        const int low = at + 1 < hex.size() ? HexDigit(hex[at + 1]) : -1;
        if (high < 0 || low < 0) throw std::invalid_argument("Not a hex colour: " + std::string(hex));
        // Dividing by 255 mirrors ToByte, so "5B" becomes 91/255 and converts back to "5B".
        channels[i] = static_cast<float>(high * 16 + low) / 255.0f;
    }
    return glm::vec4(channels[0], channels[1], channels[2], 1.0f);
}

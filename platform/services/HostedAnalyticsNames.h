#pragma once
// The hosted analytics service's standard event and parameter names. The engine analytics sink
// routes a measurement by whether its name contains the level-start or level-end name (or
// "level_quit"), so no event name here contains another one or "level_quit".
namespace platform::services::HostedAnalyticsNames {

inline constexpr const char* kEventLevelUp = "level_up";
inline constexpr const char* kEventLevelStart = "level_start";
inline constexpr const char* kEventLevelEnd = "level_end";
inline constexpr const char* kEventSignUp = "sign_up";
inline constexpr const char* kEventLogin = "login";
inline constexpr const char* kEventTutorialBegin = "tutorial_begin";
inline constexpr const char* kEventTutorialComplete = "tutorial_complete";
inline constexpr const char* kEventEarnVirtualCurrency = "earn_virtual_currency";
inline constexpr const char* kEventSpendVirtualCurrency = "spend_virtual_currency";
inline constexpr const char* kEventUnlockAchievement = "unlock_achievement";

inline constexpr const char* kParameterLevel = "level";
inline constexpr const char* kParameterLevelName = "level_name";
inline constexpr const char* kParameterSuccess = "success";
inline constexpr const char* kParameterSignUpMethod = "sign_up_method";
inline constexpr const char* kParameterVirtualCurrencyName = "virtual_currency_name";
inline constexpr const char* kParameterValue = "value";
inline constexpr const char* kParameterItemName = "item_name";
inline constexpr const char* kParameterAchievementId = "achievement_id";

}  // namespace platform::services::HostedAnalyticsNames

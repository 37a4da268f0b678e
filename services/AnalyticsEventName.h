/*
 * Gathers the strings that identify analytics events and their parameters, so that reporting code
 * can use a constant instead of repeating text. Constants starting with Event name an occurrence,
 * and those starting with Parameter name a value that goes with one. Some forward to
 * HostedAnalyticsNames, while the others are literals spelled here; one event name is put together
 * at run time from the game mode. Nothing is stored or sent here.
 */
#pragma once
// The names of what the game reports: events and parameters. The standard ones are the hosted
// service's own names.
#include "core/GameEnums.h"
#include "platform/services/HostedAnalyticsNames.h"

#include <string>

namespace Ruvelle::Analytics {

class AnalyticsEventName {
public:
    // The members are all static, so an instance would have no use.
    AnalyticsEventName() = delete;

    static constexpr const char* EventLevelUp = platform::services::HostedAnalyticsNames::kEventLevelUp;
    static constexpr const char* EventLevelStart = platform::services::HostedAnalyticsNames::kEventLevelStart;
    // The constant says Finish, but the string is the hosted name for a level's end.
    static constexpr const char* EventLevelFinish = platform::services::HostedAnalyticsNames::kEventLevelEnd;
    // A literal of the game's own: changing its text changes the event's name for whatever reads
    // the reports.
    static constexpr const char* EventLevelQuit = "level_quit";
    static constexpr const char* EventPlayerDied = "player_died";
    static constexpr const char* EventPlayerKilled = "player_killed";
    static constexpr const char* EventPlayerSpawned = "player_spawned";
    static constexpr const char* EventSignUp = platform::services::HostedAnalyticsNames::kEventSignUp;
    static constexpr const char* EventLogin = platform::services::HostedAnalyticsNames::kEventLogin;
    static constexpr const char* EventTutorialBegin = platform::services::HostedAnalyticsNames::kEventTutorialBegin;
    static constexpr const char* EventTutorialComplete =
        platform::services::HostedAnalyticsNames::kEventTutorialComplete;
    static constexpr const char* EventHUDChange = "hud_change";
    static constexpr const char* EventEarnVirtualCurrency =
        platform::services::HostedAnalyticsNames::kEventEarnVirtualCurrency;
    static constexpr const char* EventSpendVirtualCurrency =
        platform::services::HostedAnalyticsNames::kEventSpendVirtualCurrency;
    static constexpr const char* EventUnlockAchievement =
        platform::services::HostedAnalyticsNames::kEventUnlockAchievement;
    // Returns a std::string by value, unlike the constants, because the name depends on the mode:
    // the text of ToString(mode) comes first, then the fixed ending. A change to what ToString
    // returns therefore also renames these events.
    static std::string EventMatchMakingCompleted(GameModeTypes mode) {
        return ToString(mode) + "_matchmaking_completed";
    }

    static constexpr const char* ParameterLevel = platform::services::HostedAnalyticsNames::kParameterLevel;
    static constexpr const char* ParameterGameMode = "game_mode";
    // A map's name goes under the hosted key for a level name, which is a separate constant from
    // the one behind ParameterLevel.
    static constexpr const char* ParameterMapName = platform::services::HostedAnalyticsNames::kParameterLevelName;
    static constexpr const char* ParameterSuccess = platform::services::HostedAnalyticsNames::kParameterSuccess;
    static constexpr const char* ParameterKillCount = "kill_count";
    static constexpr const char* ParameterDeathCount = "death_count";
    static constexpr const char* ParameterExperience = "experience";
    static constexpr const char* ParameterLastHitBodyPart = "body_part";
    static constexpr const char* ParameterKillerWeapon = "killer_weapon";
    static constexpr const char* ParameterVictimWeapon = "victim_weapon";
    static constexpr const char* ParameterPrimaryWeapon = "primary_weapon";
    static constexpr const char* ParameterSecondaryWeapon = "secondary_weapon";
    static constexpr const char* ParameterSignUpMethod =
        platform::services::HostedAnalyticsNames::kParameterSignUpMethod;
    static constexpr const char* ParameterHUDChangeMode = "change_mode";
    static constexpr const char* ParameterVirtualCurrencyName =
        platform::services::HostedAnalyticsNames::kParameterVirtualCurrencyName;
    static constexpr const char* ParameterValue = platform::services::HostedAnalyticsNames::kParameterValue;
    // Spelled here as a literal, while ParameterSignUpMethod takes its text from the hosted names;
    // the two are set independently.
    static constexpr const char* ParameterMethod = "method";
    static constexpr const char* ParameterElapsedTime = "elapsed_time";
    static constexpr const char* ParameterEloRange = "elo_range";
    static constexpr const char* ParameterPlayerCount = "player_count";
    // The capital L is part of the key, unlike in the other literals here, so code that matches on
    // this text must spell it the same way.
    static constexpr const char* ParameterIsLobby = "is_Lobby";
    static constexpr const char* ParameterItemName = platform::services::HostedAnalyticsNames::kParameterItemName;
    static constexpr const char* ParameterAchievementID =
        platform::services::HostedAnalyticsNames::kParameterAchievementId;
};

}  // namespace Ruvelle::Analytics

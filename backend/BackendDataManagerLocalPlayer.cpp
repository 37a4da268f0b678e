// The local player data load: one combined backend request for everything the backend holds of
// the logged-in player, read into a new PlayerBackendData that the local cache takes before the
// caller gets it. Missing parts get defaults and data-integrity events; an answer without
// inventory, currency balances or recharge times, or one that cannot be read, is asked for again
// after a back-off (RetryBackoff), with the same callbacks, and neither callback hears of it.
#include "backend/BackendDataManager.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "backend/BackendLocalLayer.h"
#include "backend/BackendLoginManager.h"
#include "backend/CountryCode.h"
#include "backend/Keys.h"
#include "backend/LinkedAccounts.h"
#include "backend/PlayerBackendData.h"
#include "backend/PlayerInventoryHelper.h"
#include "backend/RetryBackoff.h"
#include "match/EloSettings.h"
#include "platform/backend/PlayerCombinedInfo.h"
#include "platform/backend/PlayerCombinedInfoRequest.h"
#include "platform/services/Services.h"

namespace PlayerService::Data {

namespace {

// Values a part of the answer gets when it is missing.
constexpr uint8_t kDefaultLevel = 1;
constexpr int32_t kDefaultElo = 1200;
constexpr const char* kDefaultDisplayName = "Player";
// Statistic "Level" values of 50 and above read as this level.
constexpr uint8_t kHighestLevel = 49;

// Data-integrity event names; the log line carries the same words.
namespace Events {
constexpr const char* PayloadNull = "InfoResultPayload_Null";
constexpr const char* StatisticsNull = "InfoResultPayload.PlayerStatistics_Null";
constexpr const char* LevelNull = "Player_Level_Null";
constexpr const char* ExperienceNull = "Player_Experience_Null";
constexpr const char* AccountInfoNull = "InfoResultPayload.AccountInfo_Null";
constexpr const char* TitleInfoNull = "InfoResultPayload.AccountInfo.TitleInfo_Null";
constexpr const char* ProfileNull = "InfoResultPayload.PlayerProfile_Null";
constexpr const char* InventoryNull = "InfoResultPayload.UserInventory_Null";
constexpr const char* InventoryEmpty = "InfoResultPayload.UserInventory_Count_0";
constexpr const char* CurrencyNull = "InfoResultPayload.UserVirtualCurrency_Null";
constexpr const char* CurrencyEmpty = "InfoResultPayload.UserVirtualCurrency_Count_0";
constexpr const char* RechargeNull = "InfoResultPayload.UserVirtualCurrencyRechargeTimes_Null";
constexpr const char* RechargeEmpty = "InfoResultPayload.UserVirtualCurrencyRechargeTimes_Count_0";
constexpr const char* DataException = "OnResultDataException";
}  // namespace Events

constexpr const char* kResetLine = "ERROR: Since the info payload is null we need to reset whole data process.";
constexpr const char* kAccountInfoStatus = "\n account info is not null";
// C++ exceptions carry no stack trace: the "StackTrace" of a failed read names where it happened.
constexpr const char* kStackTrace = " at BackendDataManager::RequestLocalPlayerData, reading the answer";

void ReportWarning(const char* event) {
    engine::LogWarning(std::string("WARNING: ") + event);
    platform::services::Services::MobileAnalytics().ReportEvent(event);
}

void ReportError(const char* event) {
    engine::LogError(std::string("ERROR: ") + event);
    platform::services::Services::MobileAnalytics().ReportEvent(event);
}

// The first statistic of that exact name.
const platform::backend::StatisticValue* FindStatistic(const std::vector<platform::backend::StatisticValue>& statistics,
                                             const char* name) {
    const auto it = std::find_if(statistics.begin(), statistics.end(),
                                 [name](const platform::backend::StatisticValue& s) { return s.StatisticName == name; });
    return it == statistics.end() ? nullptr : &*it;
}

// The country of the letters; none for letters not in the list.
std::optional<CountryCode> CountryOf(const std::string& letters) {
    for (int32_t value = 0; value <= static_cast<int32_t>(CountryCode::ZW); ++value) {
        if (ToString(static_cast<CountryCode>(value)) == letters) return static_cast<CountryCode>(value);
    }
    return std::nullopt;
}

// Each check reported on its own; false when the part is missing or empty.
template <class Part>
bool CheckPart(const std::optional<Part>& part, const char* missingEvent, const char* emptyEvent) {
    if (!part) {
        ReportError(missingEvent);
        return false;
    }
    if (part->empty()) {
        ReportError(emptyEvent);
        return false;
    }
    return true;
}

// What the caller's result callback is handed, and whether the answer was complete.
struct AnswerRead {
    std::shared_ptr<PlayerBackendData> record;
    bool complete = false;
};

// Reads the answer into a new record and refreshes the cache with it. Throws when it cannot be read.
AnswerRead ReadAnswer(BackendDataManager& gateway, const platform::backend::PlayerCombinedInfo* payload) {
    const std::string& id = BackendDataManager::LocalPlayerBackendID();
    auto record = std::make_shared<PlayerBackendData>(id);
    engine::Log("Reading the local player data of " + id);

    std::string displayName = kDefaultDisplayName;
    const std::string createdTime;  // never filled from the answer
    std::string userName;
    std::string avatarUrl;
    uint8_t level = kDefaultLevel;
    int32_t experience = 0;
    int32_t kills = 0;
    int32_t deaths = 0;
    int32_t rounds = 0;
    int32_t elo = kDefaultElo;
    int32_t totalValue = 0;
    bool complete = true;

    if (!payload) {
        ReportError(Events::PayloadNull);
        complete = false;
    } else {
        // Statistics.
        if (!payload->PlayerStatistics) {
            ReportWarning(Events::StatisticsNull);
        } else {
            const std::vector<platform::backend::StatisticValue>& statistics = *payload->PlayerStatistics;
            if (const auto* statistic = FindStatistic(statistics, Keys::Statistic::Level)) {
                // The low byte; levels 50 and above read as 49.
                level = static_cast<uint8_t>(static_cast<uint32_t>(statistic->Value) & 0xFFu);
                if (level >= 50) level = kHighestLevel;
            } else {
                ReportWarning(Events::LevelNull);
            }
            if (const auto* statistic = FindStatistic(statistics, Keys::Statistic::Experience)) {
                experience = statistic->Value;
            } else {
                ReportWarning(Events::ExperienceNull);
            }
            if (const auto* statistic = FindStatistic(statistics, Keys::Statistic::Kill)) kills = statistic->Value;
            if (const auto* statistic = FindStatistic(statistics, Keys::Statistic::Death)) deaths = statistic->Value;
            if (const auto* statistic = FindStatistic(statistics, Keys::Statistic::Round)) rounds = statistic->Value;
            const auto* eloStatistic = FindStatistic(statistics, Keys::Statistic::Elo);
            if (eloStatistic && eloStatistic->Value != 0) {
                elo = eloStatistic->Value;
            } else if (!EloSettings::IsLoaded()) {
                // Not the answer's fault: the record keeps 1200 and a later load writes the Elo.
                engine::LogError("The local player has no Elo, and without EloSettings no starter Elo is written");
            } else {
                // Sent and not awaited; the record keeps 1200 whatever the starter Elo is.
                gateway.RequestUpdatePlayerStatistics(id, 0, 0, 0, EloSettings::Instance().Data.StarterElo(), nullptr,
                                                      nullptr);
            }
        }

        // Account information.
        if (const auto& account = payload->AccountInfo) {
            if (auto* login = Login::BackendLoginManager::Instance()) login->AppendStatus(kAccountInfoStatus);
            userName = account->Username;
            if (account->Title) {
                avatarUrl = account->Title->AvatarUrl;
            } else {
                ReportWarning(Events::TitleInfoNull);
            }
        } else {
            ReportWarning(Events::AccountInfoNull);
        }

        // Profile.
        if (const auto& profile = payload->PlayerProfile) {
            displayName = profile->DisplayName;
            if (!profile->Locations.empty() && !profile->Locations.front().CountryCode.empty()) {
                const std::string& letters = profile->Locations.front().CountryCode;
                if (const auto country = CountryOf(letters)) {
                    record->SetCountryCode(*country);
                } else {
                    engine::LogWarning("The profile's country code " + letters + " is not known; the default stays");
                }
            }
            if (profile->TotalValueToDateInUsd) {
                totalValue = static_cast<int32_t>(std::min<uint32_t>(
                    *profile->TotalValueToDateInUsd, static_cast<uint32_t>(std::numeric_limits<int32_t>::max())));
            }
        } else {
            ReportWarning(Events::ProfileNull);
        }

        // Completeness: every check is made and reported.
        const bool hasInventory = CheckPart(payload->UserInventory, Events::InventoryNull, Events::InventoryEmpty);
        const bool hasCurrency = CheckPart(payload->UserVirtualCurrency, Events::CurrencyNull, Events::CurrencyEmpty);
        const bool hasRecharge =
            CheckPart(payload->UserVirtualCurrencyRechargeTimes, Events::RechargeNull, Events::RechargeEmpty);
        complete = hasInventory && hasCurrency && hasRecharge;
    }

    record->SetTotalValueToDateInUSD(totalValue);
    record->InitializePlayerInfo(id, createdTime, userName, displayName, avatarUrl, level, experience, kills, deaths,
                                 rounds, elo, false);

    Local::BackendLocalLayer* layer = Local::BackendLocalLayer::TryInstance();
    if (payload && payload->AccountInfo) {
        if (layer) {
            layer->UpdateLinkedAccounts(LinkedAccounts::SocialNetwork, payload->AccountInfo->SocialLinked);
            layer->UpdateLinkedAccounts(LinkedAccounts::Google, payload->AccountInfo->GoogleLinked);
        }
    }
    if (!complete) return {record, false};

    record->InitializePlayerCustomData(payload->UserData ? &*payload->UserData : nullptr);
    record->InitializePlayerCurrencyData(*payload->UserVirtualCurrency);
    record->InitializePlayerCurrencyRechargeData(*payload->UserVirtualCurrencyRechargeTimes);
    Helper::PlayerInventoryHelper::FillInventory(*record, *payload->UserInventory);
    if (layer) {
        layer->UpdatePlayerBackendDataValues(record);
    } else {
        engine::LogWarning("There is no BackendLocalLayer: the local player data is not cached");
    }
    return {record, true};
}

}  // namespace

void BackendDataManager::RequestLocalPlayerData(Callback<std::shared_ptr<PlayerBackendData>> onResult,
                                                ErrorTextCallback onError) {
    SendLocalPlayerDataRequest({LocalPlayerBackendID(), std::move(onResult), std::move(onError)}, 0);
}

void BackendDataManager::SendLocalPlayerDataRequest(LocalPlayerDataRecord record, int32_t failures) {
    platform::backend::IBackendClient* client = Client("the local player data request");
    if (!client) return;
    platform::backend::PlayerCombinedInfoRequest request;
    request.GetUserAccountInfo = true;
    request.GetUserInventory = true;
    request.GetUserVirtualCurrency = true;
    request.GetPlayerProfile = true;
    request.ProfileConstraints.ShowLocations = true;
    request.ProfileConstraints.ShowDisplayName = true;
    request.ProfileConstraints.ShowCreated = true;
    request.ProfileConstraints.ShowAvatarUrl = true;
    request.ProfileConstraints.ShowStatistics = true;
    request.ProfileConstraints.ShowTotalValueToDateInUsd = true;
    request.GetPlayerStatistics = true;  // no names: every statistic
    request.GetUserData = true;          // no keys: all user data
    const engine::Ref<BackendDataManager> self(this);
    client->GetPlayerCombinedInfo(
        request,
        [self, record, failures](const platform::backend::PlayerCombinedInfo& info) {
            if (self) self->OnLocalPlayerDataAnswer(&info, record, failures);
        },
        [self, record](const platform::backend::BackendError& error) {
            if (!self) return;
            // The callers retry a backend error (the launch after 3 s), not the gateway.
            record.RaiseError(error.Message);
            engine::LogError("OnErrorLocalPlayerData : " + error.Report());
        });
}

void BackendDataManager::OnLocalPlayerDataAnswer(const platform::backend::PlayerCombinedInfo* payload,
                                                 const LocalPlayerDataRecord& record, int32_t failures) {
    AnswerRead read;
    std::optional<std::string> failure;
    try {
        read = ReadAnswer(*this, payload);
    } catch (const std::exception& e) {
        failure = e.what();
    } catch (...) {
        failure = "an exception that is not a std::exception";
    }
    if (failure) {
        engine::LogError("ERROR: " + *failure + "." + kStackTrace);
        RetryLocalPlayerData(record, failures + 1);
        platform::services::Services::MobileAnalytics().ReportEvent(Events::DataException,
                                                          {{"Message", *failure}, {"StackTrace", kStackTrace}});
        return;  // NewCreated keeps its value
    }
    if (read.complete) {
        // The load is over: a result callback that throws is logged and does not ask again.
        try {
            record.RaiseResult(read.record);
        } catch (const std::exception& e) {
            engine::LogError(std::string("The result callback of the local player data load failed: ") + e.what());
        }
    } else {
        engine::LogError(kResetLine);
        RetryLocalPlayerData(record, failures + 1);
    }
    Login::BackendLoginManager::NewCreated() = false;
}

void BackendDataManager::RetryLocalPlayerData(const LocalPlayerDataRecord& record, int32_t failures) {
    // Not at once: a backend that keeps answering incompletely is not hammered.
    const float delay = RetryBackoff::Delay(failures);
    const engine::Ref<BackendDataManager> self(this);
    InvokeAfter(delay, [self, record, failures] {
        if (self) self->SendLocalPlayerDataRequest(record, failures);
    });
}

}  // namespace PlayerService::Data

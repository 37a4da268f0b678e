#pragma once
// The single gateway between the game and the game backend. Every backend request of the game
// but the logins, links, title news and store calls goes through it: the catalog, title data and
// server time, user data, the display name, leaderboards and the frame of every cloud-script
// call. It also holds the tables the game reads while it runs: the backend records of the players
// met in the room, the weapon, skin and store catalog, the last title data and server time.
//
// A component of the loading scene that survives every scene load; one instance lives for the
// whole run. The requests go to platform::backend::IBackendClient::Current() and are answered on the main
// thread in a later frame. Each request carries its own record (RequestData<T> or one of the two
// other records), copied when it is sent, so two requests in flight never share callbacks; an
// absent callback is skipped. Readers of the tables get the stored objects, not copies.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "backend/CloudScript.h"
#include "backend/DisplayNameResultType.h"
#include "backend/RequestData.h"
#include "core/JsonHelper.h"
#include "platform/backend/BackendError.h"
#include "platform/backend/CatalogItem.h"
#include "platform/backend/CloudScriptRequest.h"
#include "platform/backend/CloudScriptResult.h"
#include "platform/backend/IBackendClient.h"
#include "platform/backend/LeaderboardEntry.h"
#include "platform/backend/UserDataPermission.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/Script.h"
#include "platform/engine/WorldLocal.h"
#include "platform/engine/Time.h"

class BackendDataSettings;
class PlayerLeaderboardEntryDataContainer;
class RewardData;

namespace PlayerService::Data {

class CatalogSkinData;
class CatalogWeaponData;
class PlayerBackendData;
class StoreItemData;
struct PlayerExperienceLevelData;

class BackendDataManager : public engine::Script {
public:
    BackendDataManager();
    ~BackendDataManager() override;

    // The gateway, set when it is created (a later one replaces it); null before and after.
    static BackendDataManager* Instance() { return s_instance().Get(); }

    // Backend id of the logged-in local player; empty until the login sets it.
    static std::string& LocalPlayerBackendID() { return engine::WorldLocal<State>::Get().LocalPlayerBackendID; }

    const std::shared_ptr<BackendDataSettings>& Settings() const { return m_settings; }
    void SetSettings(std::shared_ptr<BackendDataSettings> settings);

    std::map<std::string, std::shared_ptr<PlayerBackendData>>& BackendDataList() { return m_backendDataList; }
    std::map<uint8_t, std::shared_ptr<CatalogWeaponData>>& WeaponCatalogItems() { return m_weaponCatalogItems; }
    std::map<uint8_t, std::map<uint8_t, std::shared_ptr<CatalogSkinData>>>& SkinCatalogItems() {
        return m_skinCatalogItems;
    }
    std::map<std::string, std::shared_ptr<StoreItemData>>& StoreItemDatas() { return m_storeItemDatas; }

    // False until the first title data has arrived.
    bool IsTitleDataReady() const { return m_isTitleDataReady; }
    // The last title data received: key to JSON text.
    const std::map<std::string, std::string>& TitleData() const { return m_titleData; }
    // The last backend server time received (UTC); none before the first.
    const std::optional<engine::DateTime>& LastServerTime() const { return m_lastServerTime; }

    // The record stored under LocalPlayerBackendID; none before the room code stored it.
    std::shared_ptr<PlayerBackendData> LocalPlayerData() const;
    // Empties BackendDataList (the local player's own record too).
    void ClearDatas();
    // Whether a record was removed.
    bool RemoveBackendData(const std::string& backendId);
    // Adds an empty record for the id when there is none.
    void CheckDictionary(const std::string& backendId);

    // The catalog skin; the weapon's skin 0 when the index is unknown; none when the catalog has
    // no skins for the weapon.
    std::shared_ptr<CatalogSkinData> FindSkin(uint8_t weaponId, uint8_t skinIndex) const;
    // By skin item id: weapon id, "_", skin index. None (logged) for an id not of that form.
    std::shared_ptr<CatalogSkinData> FindSkin(const std::string& itemId) const;

    // --- catalog, title data, server time ---------------------------------------------------

    // Reads the catalog "OfflineCatalog" into the weapon, skin and store tables; the result is the
    // number of catalog weapons. The tables change only when the whole catalog reads: a malformed
    // item (logged, naming the item) fails the read like a backend error. An error goes to the
    // error callback; without one the gateway tries again itself, after a back-off.
    void RequestCatalog(Callback<int32_t> onResult, ErrorTextCallback onError);
    // RequestCatalog without callbacks.
    void RequestCatalogData();
    // Every title-data key. Each error reaches the error callback and the request is sent again
    // with the same callbacks after a back-off, until it succeeds.
    void RequestTitleData(Callback<std::map<std::string, std::string>> onResult, ErrorTextCallback onError);
    // The backend's clock; kept as LastServerTime. Not retried.
    void RequestBackendServerTime(Callback<engine::DateTime> onResult, ErrorTextCallback onError);

    // --- local player data ------------------------------------------------------------------

    // Everything the backend holds of the logged-in player, read into a new record that the local
    // cache takes before the result callback gets it. Missing parts get defaults and data-integrity
    // events; an answer without inventory, balances or recharge times (or one that cannot be read)
    // is dropped and asked for again after a back-off, and neither callback hears of it. A backend
    // error goes to the error callback and is not retried here.
    void RequestLocalPlayerData(Callback<std::shared_ptr<PlayerBackendData>> onResult, ErrorTextCallback onError);

    // --- user data, display name, leaderboards ---------------------------------------------

    // A player's value under the key (another player's public keys only); none when absent.
    void RequestGetPlayerCustomData(const std::string& backendId, const std::string& key,
                                    Callback<std::optional<std::string>> onResult, ErrorTextCallback onError);
    // The requested keys that the player has, with their values.
    void RequestGetPlayerCustomDataList(const std::string& backendId, const std::vector<std::string>& keys,
                                        Callback<std::map<std::string, std::string>> onResult,
                                        ErrorTextCallback onError);
    // Writes the local player's data in one request (private); the result is the new data version
    // as decimal text.
    void RequestUpdatePlayerCustomData(const std::map<std::string, std::string>& data, Callback<std::string> onResult,
                                       ErrorTextCallback onError);
    void RequestUpdatePlayerCustomData(const std::string& key, const std::string& value, Callback<std::string> onResult,
                                       ErrorTextCallback onError, platform::backend::UserDataPermission permission);
    // Changes the local player's display name. Every outcome reaches the callback: Success, the
    // backend's rejection code, UndefiniedError, or at once StillProcessing while a change is in
    // flight (then nothing is sent).
    void RequestUpdateLocalPlayerDisplayName(const std::string& displayName, Callback<DisplayNameResultType> onResult);
    // The name "Player-" followed by LocalPlayerBackendID.
    void RequestUpdateLocalPlayerDisplayNameRandom(Callback<DisplayNameResultType> onResult);
    bool IsDisplayNameRequestInFlight() const { return m_displayNameRequestInFlight; }
    // The rows around the logged-in player (or the given one); an error is only logged. The start
    // position is not used.
    void RequestLeaderBoardAroundUser(const std::string& statisticName,
                                      Callback<std::vector<platform::backend::LeaderboardEntry>> onResult, int32_t maxCount,
                                      int32_t startPosition);
    void RequestLeaderBoardAroundUser(const std::string& backendId, const std::string& statisticName,
                                      Callback<std::vector<platform::backend::LeaderboardEntry>> onResult, int32_t maxCount,
                                      int32_t startPosition);
    // One page from the start position, with its statistic name; an error is ignored.
    void RequestLeaderBoard(const std::string& statisticName, Callback<PlayerLeaderboardEntryDataContainer> onResult,
                            int32_t maxCount, int32_t startPosition);

    // --- cloud scripts -----------------------------------------------------------------------
    // A result of the wrong shape for its script is logged and reaches the error callback.

    // The level reward table; read only when there is a result callback. Sent by the launch.
    void RequestRewardCounts(Callback<RewardData> onResult, ErrorTextCallback onError);
    // Adds one match's counts to a player's statistics and sets the Elo; the result is the
    // script's text. Sent without callbacks by the results upload, the data load and the Elo code.
    // A request id makes a repeat of the same upload (a retry, a new master) answer the first result.
    void RequestUpdatePlayerStatistics(const std::string& backendId, int32_t kill, int32_t death, int32_t round,
                                       int32_t elo, Callback<std::string> onResult, ErrorTextCallback onError,
                                       const std::string& requestId = {});
    // The match's experience and level-ups for a player (BackendId is the given id).
    void RequestUpdateMatchRewardExperience(const std::string& backendId, bool isWon, int32_t killCount,
                                            Callback<PlayerExperienceLevelData> onResult, ErrorTextCallback onError,
                                            const std::string& requestId = {});
    // The match's soft currency for a player; the result is the amount the script paid.
    void RequestUpdateMatchRewardSoftCurrency(const std::string& backendId, bool isWon, int32_t killCount,
                                              Callback<double> onResult, ErrorTextCallback onError,
                                              const std::string& requestId = {});
    // Pays a recorded reward (a Keys::History key) again by the server's multiplier; the result
    // is whether it paid.
    void RequestMultiplyReward(const std::string& historyKey, float multiplier, Callback<bool> onResult,
                               ErrorTextCallback onError);
    // Puts a skin on a weapon; the result is a CloudScript::FunctionResultCodes code.
    void RequestEquipSkin(int32_t weaponId, int32_t skinIndex,
                          std::function<void(int32_t weaponId, const std::string& resultText)> onResult,
                          std::function<void(int32_t weaponId, const std::string& errorText)> onError);
    // The free chest after a rewarded video; the result is whether the script granted it.
    void RequestRewardedFreeChest(Callback<bool> onResult, ErrorTextCallback onError);
    // Claims one mission step's reward ("MissionId" is the reward-collect id, "_" and the step;
    // missionType is the name of the mission's type); the result is the script's text, or none.
    void RequestCollectMissionReward(const std::string& rewardCollectId, const std::string& missionType,
                                     int32_t missionStep, bool rewardedVideo,
                                     Callback<std::optional<std::string>> onResult, ErrorTextCallback onError);
    // Another player's record, stored in BackendDataList under the id (replacing), and the stored
    // record as the result. Every failure hands the error callback the requested id. Sent without
    // the event option.
    void RequestBackendData(const std::string& backendId, Callback<std::shared_ptr<PlayerBackendData>> onResult,
                            ErrorTextCallback onError);
    // Empties BackendDataList and fills it with the records of the players read; the result is
    // their number. A record that cannot be built stops the fill there (the earlier stay).
    void RequestAllBackendData(const std::vector<std::string>& backendIds, Callback<int32_t> onResult,
                               ErrorTextCallback onError);
    // Whether the local player's level went up; the script's boolean.
    void RequestIsLevelIncreased(Callback<bool> onResult, ErrorTextCallback onError);
    // Developer scripts; the backend refuses them. Result and error are ignored.
    void RequestUpgradeLevel();
    void RequestAddCoinGold();
    // Logs "TRYING TO RESET WEAPONS" first; an error is logged.
    void RequestResetUpgradeWeapons();

    // --- the cloud-script frame ---------------------------------------------------------------

    template <class Record>
    using ScriptResultHandler = std::function<void(const platform::backend::CloudScriptResult& result, const Record& record)>;
    template <class Record>
    using ScriptErrorHandler = std::function<void(const platform::backend::BackendError& error, const Record& record)>;

    // Sends a script with revision selection Specific and revision 360, its argument (null: none)
    // and, with setEventOption, the event option set to true (otherwise left unset). The record is
    // copied into the request and handed back to the handler of its own answer. Without an error
    // handler the error text goes to the record's error callback (RaiseError). The operations
    // above check their results themselves; a result handler that still throws is logged and the
    // answer dropped. One gateway operation per script is built on this:
    //
    //   void BackendDataManager::RequestIsLevelIncreased(Callback<bool> onResult, ErrorTextCallback onError) {
    //       ExecuteCloudScript<RequestData<bool>>(
    //           CloudScript::FunctionNames::RequestIsLevelIncreased,
    //           ScriptArgument(RequestIsLevelIncreasedParameter(LocalPlayerBackendID)), true,
    //           {LocalPlayerBackendID, std::move(onResult), std::move(onError)},
    //           [](const platform::backend::CloudScriptResult& result, const RequestData<bool>& record) {
    //               if (record.ResultCallback) record.ResultCallback(result.FunctionResult.get<bool>());
    //           });
    //   }
    template <class Record>
    void ExecuteCloudScript(const std::string& functionName, nlohmann::json argument, bool setEventOption,
                            Record record, ScriptResultHandler<Record> onResult,
                            ScriptErrorHandler<Record> onError = nullptr, const std::string& requestId = {});

    // The JSON object of an argument record (keys are its declared member names), through the
    // game's JSON writer.
    template <class Argument>
    static nlohmann::json ScriptArgument(const Argument& argument) {
        return nlohmann::json::parse(JsonHelper::Serialize(argument));
    }
    // The script result as text: a JSON string as it stands, any other value as its JSON text;
    // none when the script returned nothing.
    static std::optional<std::string> ScriptResultText(const platform::backend::CloudScriptResult& result);

protected:
    void Awake() override;

private:
    void SendUserDataUpdate(const platform::backend::UpdateUserDataRequest& request, Callback<std::string> onResult,
                            ErrorTextCallback onError);
    static platform::backend::IBackendClient* Client(const char* operation);
    void SendCatalogRequest(RequestData<int32_t> record, int32_t failures);
    // Builds the three tables from the items; the first authoring error as text, none when all read.
    std::optional<std::string> ReadCatalog(const std::vector<platform::backend::CatalogItem>& items);
    void OnCatalogFailed(const RequestData<int32_t>& record, const std::string& errorText, int32_t failures);
    void SendTitleDataRequest(RequestData<std::map<std::string, std::string>> record, int32_t failures);
    void SendLeaderBoardAroundUser(const std::string& backendId, const std::string& statisticName,
                                   Callback<std::vector<platform::backend::LeaderboardEntry>> onResult, int32_t maxCount);
    // The local player data load (BackendDataManagerLocalPlayer.cpp). failures counts the answers
    // of this load in a row that were incomplete or could not be read; it sets the next back-off.
    using LocalPlayerDataRecord = RequestData<std::shared_ptr<PlayerBackendData>>;
    void SendLocalPlayerDataRequest(LocalPlayerDataRecord record, int32_t failures);
    void OnLocalPlayerDataAnswer(const platform::backend::PlayerCombinedInfo* payload, const LocalPlayerDataRecord& record,
                                 int32_t failures);
    void RetryLocalPlayerData(const LocalPlayerDataRecord& record, int32_t failures);

    struct State {
        engine::Ref<BackendDataManager> s_instance;
        std::string LocalPlayerBackendID;
    };
    static engine::Ref<BackendDataManager>& s_instance() { return engine::WorldLocal<State>::Get().s_instance; }

    std::shared_ptr<BackendDataSettings> m_settings;
    std::map<std::string, std::shared_ptr<PlayerBackendData>> m_backendDataList;
    std::map<uint8_t, std::shared_ptr<CatalogWeaponData>> m_weaponCatalogItems;
    std::map<uint8_t, std::map<uint8_t, std::shared_ptr<CatalogSkinData>>> m_skinCatalogItems;
    std::map<std::string, std::shared_ptr<StoreItemData>> m_storeItemDatas;
    bool m_isTitleDataReady = false;
    std::map<std::string, std::string> m_titleData;
    std::optional<engine::DateTime> m_lastServerTime;
    bool m_displayNameRequestInFlight = false;
};

template <class Record>
void BackendDataManager::ExecuteCloudScript(const std::string& functionName, nlohmann::json argument,
                                            bool setEventOption, Record record, ScriptResultHandler<Record> onResult,
                                            ScriptErrorHandler<Record> onError, const std::string& requestId) {
    platform::backend::IBackendClient* client = Client(functionName.c_str());
    if (!client) return;
    platform::backend::CloudScriptRequest request;
    request.FunctionName = functionName;
    request.FunctionParameter = std::move(argument);
    request.Revision = CloudScript::ExecutionSettings::RevisionSelection;
    request.SpecificRevision = CloudScript::ExecutionSettings::SpecificRevision;
    if (setEventOption) request.GenerateEvent = true;
    request.RequestId = requestId;
    const engine::Ref<BackendDataManager> self(this);
    client->ExecuteCloudScript(
        request,
        [self, functionName, record, onResult = std::move(onResult)](const platform::backend::CloudScriptResult& result) {
            if (!self || !onResult) return;
            try {
                onResult(result, record);
            } catch (const std::exception& e) {
                engine::LogError("Cloud script " + functionName + ": its result could not be read (" + e.what() +
                                 "); the answer is dropped");
            }
        },
        [self, record, onError = std::move(onError)](const platform::backend::BackendError& error) {
            if (!self) return;
            if (onError) {
                onError(error, record);
            } else if constexpr (requires { record.RaiseError(error.Message); }) {
                record.RaiseError(error.Message);
            }
        });
}

}  // namespace PlayerService::Data

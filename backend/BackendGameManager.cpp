/*
 * Carries a match room's traffic with the backend, from joining to the uploads at its end. Start
 * either announces the player at once or starts a loop that keeps asking for the players' stats
 * until StopSafeCheck ends it or the time runs out and the room is left. For the end of a match,
 * CachePlayerList copies results and scores into two lists, and the master's uploads read only
 * those lists, so it has to run before them. Uploads for the local player alone read the live
 * match records instead. BackendDataManager is looked up on each use and may be absent.
 */
#include "backend/BackendGameManager.h"

#include <cstdio>
#include <variant>

#include "backend/BackendDataManager.h"
#include "backend/CatalogWeaponData.h"
#include "backend/CloudScript.h"
#include "backend/PlayerBackendData.h"
#include "backend/RealtimeHelper.h"
#include "core/EventManager.h"
#include "core/GameSettings.h"
#include "core/Ruvelle_Library.h"
#include "core/ScriptLocalization.h"
#include "core/events/EventLoadingProgress.h"
#include "match/EloSettings.h"
#include "match/GameModeBase.h"
#include "match/InGameController.h"
#include "match/PlayerStatManager.h"
#include "match/PlayerStats.h"
#include "network/GameNetworkManager.h"
#include "network/NetworkLobbySettings.h"
#include "network/NetworkPlayer.h"
#include "network/RoomLoadingCanvas.h"
#include "platform/engine/Log.h"
#include "platform/engine/World.h"
#include "platform/realtime/IRoomClient.h"
#include "platform/services/Services.h"

using PlayerService::Data::BackendDataManager;
using PlayerService::Data::PlayerBackendData;

BackendGameManager::BackendGameManager() = default;
BackendGameManager::~BackendGameManager() = default;

namespace {

bool IsPrivateRoom() { return Settings<NetworkLobbySettings>::Instance().IsPrivateRoom; }
bool IsLobbyPlayer() { return Settings<NetworkLobbySettings>::Instance().IsLobbyPlayer; }

std::string RoomName() { return GameNetworkManager::Instance().GetRoomName(); }

}  // namespace

void BackendGameManager::Start() {
    GameNetworkManager& network = GameNetworkManager::Instance();
    network.SetIsMessageQueueRunning(true);
    s_instance() = this;
    // Without a room (a scene started on its own) there are no members to read.
    const realtime::IRoomClient* room = realtime::IRoomClient::Current();
    if (room && room->InRoom()) PlayerService::Realtime::RealtimeHelper::ProcessDatasForNewPlayer();
    // The master and lobby players announce themselves once and get no loop. For them _safeCheck
    // is not started here, so the time limit cannot throw them out of the room.
    if (network.IsMaster() || IsLobbyPlayer()) {
        network.PlayerJoinedRoom();
    } else {
        _safeCheck = StartRoutine(SafeCheck());
    }
    RoomLoadingCanvas::UpdateText(ScriptLocalization::MainMenu_Information_RoomEnter::RetrievingWeapons());
    EventManager::Send(EventLoadingProgress::Create(LoadingProgressType::InitializingData, 10.0f));
}

// Nothing in the loop looks at whether the data has arrived: unless StopSafeCheck is called in
// time, the player leaves the room. The counter adds up the waits, not the frames between them.
// With a limit of 30 and an interval of 5, for example, it asks at about 0, 5, 10, 15, 20 and 25
// seconds and gives up at about 30.
engine::Routine BackendGameManager::SafeCheck() {
    while (_timeCounter < _timeLimitInSeconds) {
        co_await engine::WaitForEndOfFrame();
        DoProcess();
        co_await engine::WaitForSeconds(static_cast<float>(kRequestIntervalSeconds));
        _timeCounter += kRequestIntervalSeconds;
    }
    RoomLoadingCanvas::UpdateText(ScriptLocalization::MainMenu_Information_RoomEnter::ErrorOccured());
    co_await engine::WaitForEndOfFrame();
    // Stored before LeaveRoom, so that code reacting to the leave can already read the reason.
    GameSettings::CurrentDisconnectReason() = DisconnectReason::SafecheckExit;
    co_await engine::WaitForEndOfFrame();
    platform::services::Services::MobileAnalytics().ReportEvent("SafeCheckExit");
    co_await engine::WaitForSeconds(1.0f);
    GameNetworkManager::Instance().LeaveRoom();
}

void BackendGameManager::DoProcess() {
    GameNetworkManager& network = GameNetworkManager::Instance();
    // The role is read again on each pass: a client that has become master since Start takes the
    // join path from then on instead of asking for stats.
    if (network.IsMaster() || IsLobbyPlayer()) {
        network.PlayerJoinedRoom();
    } else {
        network.RequestPlayerStats();
    }
}

void BackendGameManager::StopSafeCheck() {
    // Without a running loop, as on the master, the call does nothing, so callers need not check
    // first.
    if (_safeCheck.Running()) StopRoutine(_safeCheck);
}

bool BackendGameManager::IsSafeCheckRunning() const { return _safeCheck.Running(); }

bool BackendGameManager::IsPlayerBackendDataExist(int16_t playerId) const {
    GameNetworkManager& network = GameNetworkManager::Instance();
    const NetworkPlayer* member = network.FindNetworkPlayer(playerId);
    BackendDataManager* data = BackendDataManager::Instance();
    // Only the key is tested. An entry that holds a null record counts as existing, so the pointer
    // from FindPlayerBackendData still needs its own check.
    return member && data && data->BackendDataList().count(member->BackendId()) > 0;
}

// A member without a cached record gets both log lines, the first naming his backend id; an
// unknown player id gets only the second. The shared pointer keeps the record alive for the caller
// even if the cache drops it.
std::shared_ptr<PlayerBackendData> BackendGameManager::FindPlayerBackendData(int16_t playerId) const {
    if (const NetworkPlayer* member = GameNetworkManager::Instance().FindNetworkPlayer(playerId)) {
        if (BackendDataManager* data = BackendDataManager::Instance()) {
            const auto it = data->BackendDataList().find(member->BackendId());
            if (it != data->BackendDataList().end()) return it->second;
        }
        engine::LogError("there is no player with this id : " + member->BackendId());
    }
    engine::LogError("we couldnt find player");
    return nullptr;
}

// Takes copies of the numbers and shared pointers to the backend records, so the uploads no longer
// need the live match objects. Both lists are cleared first: a second call replaces the snapshot
// instead of doubling it, and without a game mode the results stay empty. Players without a
// backend record are kept here and skipped, with an error, at upload.
void BackendGameManager::CachePlayerList() {
    _playerResultDict.clear();
    _orderedPlayerStatsList.clear();
    if (GameModeBase* mode = InGameController::Instance()->CurrentGameMode()) {
        for (const auto& [record, result] : mode->GetAllMatchResults()) {
            if (record) _playerResultDict.push_back({record->BackendData(), result, record->KillCount});
        }
    }
    if (const auto ordered = PlayerStatManager::Instance()->OrderedPlayerStatsList()) {
        for (const PlayerStats* record : *ordered) {
            _orderedPlayerStatsList.push_back({record->PlayerId(), record->KillCount, record->DeathCount, record->BackendData()});
        }
    }
}

std::string BackendGameManager::UploadRequestId(const std::string& script, const std::string& roomName,
                                                const std::string& backendId) {
    // FNV-1a of the three parts: the same on every client of the room, and short.
    uint64_t hash = 1469598103934665603ull;
    // The order of the parts matters to the hash; changing it, or the constants, changes every id.
    for (const std::string* part : {&script, &roomName, &backendId}) {
        // Read as unsigned char: a signed char above 127 would be sign-extended and flip the upper
        // bits too, giving other ids on platforms where char is signed.
        for (const unsigned char c : *part) {
            hash ^= c;
            // The product is meant to overflow; unsigned 64-bit arithmetic wraps around in a
            // defined way.
            hash *= 1099511628211ull;
        }
        // Marks the end of each part with a byte that UTF-8 text does not contain. Without it "ab"
        // followed by "c" would hash like "a" followed by "bc".
        hash ^= 0xFF;
        hash *= 1099511628211ull;
    }
    // Sixteen hex digits, padded with zeros, and the terminating null. Every id is therefore 22
    // characters long, "match-" included.
    char text[17];
    std::snprintf(text, sizeof(text), "%016llx", static_cast<unsigned long long>(hash));
    return "match-" + std::string(text);
}

// Experience and soft currency go out as two independent requests, so one can fail while the other
// succeeds. The script name is part of the id, which keeps the two ids apart for the same player
// and room. No callbacks are passed, so the caller learns nothing of the outcome.
void BackendGameManager::SendRewards(const std::string& backendId, bool isWon, int32_t killCount) {
    BackendDataManager* data = BackendDataManager::Instance();
    if (!data) {
        engine::LogError("No backend data manager: the match rewards of " + backendId + " are not sent");
        return;
    }
    const std::string room = RoomName();
    using Names = PlayerService::Data::CloudScript::FunctionNames;
    data->RequestUpdateMatchRewardExperience(backendId, isWon, killCount, nullptr, nullptr,
                                             UploadRequestId(Names::RequestUpdateMatchRewardExperience, room, backendId));
    data->RequestUpdateMatchRewardSoftCurrency(backendId, isWon, killCount, nullptr, nullptr,
                                               UploadRequestId(Names::RequestUpdateMatchRewardSoftCurrency, room, backendId));
}

void BackendGameManager::SendStatistics(const std::string& backendId, int32_t kills, int32_t deaths, int32_t elo) {
    BackendDataManager* data = BackendDataManager::Instance();
    if (!data) {
        engine::LogError("No backend data manager: the statistics of " + backendId + " are not sent");
        return;
    }
    using Names = PlayerService::Data::CloudScript::FunctionNames;
    data->RequestUpdatePlayerStatistics(backendId, kills, deaths, 1, elo, nullptr, nullptr,
                                        UploadRequestId(Names::RequestUpdatePlayerStatistics, RoomName(), backendId));
}

// Private rooms give no rewards. With isLocal each client sends its own player's from the live
// record; otherwise the master alone sends everyone's from the snapshot, and an empty snapshot
// sends nothing.
void BackendGameManager::DistributeMatchRewards(bool isLocal) {
    if (IsPrivateRoom()) return;
    if (isLocal) {
        PlayerStats* local = PlayerStatManager::Instance()->LocalPlayerStats();
        GameModeBase* mode = InGameController::Instance()->CurrentGameMode();
        if (!local || !local->BackendData() || !mode) {
            engine::LogError("The local player's match rewards cannot be sent: no record or no mode");
            return;
        }
        // Any result other than Won is sent as not won.
        SendRewards(local->BackendData()->ID(), mode->GetLocalMatchResult() == MatchResult::Won, local->KillCount);
        return;
    }
    if (!GameNetworkManager::Instance().IsMaster()) {
        engine::LogWarning("Only the master uploads the room's match rewards; none are sent");
        return;
    }
    for (const CachedResult& entry : _playerResultDict) {
        if (!entry.BackendData) {
            engine::LogError("A player of the match results has no backend record; his rewards are not sent");
            continue;
        }
        SendRewards(entry.BackendData->ID(), entry.Result == MatchResult::Won, entry.KillCount);
    }
}

void BackendGameManager::DistributePlayerStatistics(bool isAIGameMode) {
    if (IsPrivateRoom()) return;
    if (isAIGameMode) {
        PlayerStats* local = PlayerStatManager::Instance()->LocalPlayerStats();
        if (!local || !local->BackendData()) {
            engine::LogError("The local player's statistics cannot be sent: no record");
            return;
        }
        // In this mode the Elo goes out as the record holds it: a player with 1200 sends 1200,
        // whatever the match result.
        SendStatistics(local->BackendData()->ID(), local->KillCount, local->DeathCount, local->BackendData()->Elo());
        return;
    }
    if (!GameNetworkManager::Instance().IsMaster()) {
        engine::LogWarning("Only the master uploads the room's statistics; none are sent");
        return;
    }
    for (const CachedPlayer& entry : _orderedPlayerStatsList) {
        if (!entry.BackendData) {
            engine::LogError("Player " + std::to_string(entry.PlayerId) + " has no backend record; his statistics are not sent");
            // One player without a record does not keep the others from being sent.
            continue;
        }
        // Kills and deaths come from the snapshot, but the new Elo is worked out now, from the
        // player id.
        const int32_t elo = Settings<EloSettings>::Instance().CalculatePlayerNewElo(entry.PlayerId, false);
        SendStatistics(entry.BackendData->ID(), entry.KillCount, entry.DeathCount, elo);
    }
}

void BackendGameManager::RequestMultiplyReward(const std::string& historyKey, float multiplier,
                                               std::function<void(const bool&)> onResult,
                                               std::function<void(const std::string&)> onError) {
    BackendDataManager* data = BackendDataManager::Instance();
    if (!data) {
        engine::LogError("No backend data manager: the reward is not multiplied");
        // Called before this method returns, so the caller must be ready for the error by the time
        // it makes the request. onResult is not called in this case.
        if (onError) onError("No backend data manager");
        return;
    }
    data->RequestMultiplyReward(historyKey, multiplier, std::move(onResult), std::move(onError));
}

// Copies the cached display name into the player's match record. If the player is not in the room,
// or either record is missing, the old name stays and nothing is logged. The two ids must belong
// to the same player, as they are not compared.
void BackendGameManager::UpdateName(int16_t playerId, const std::string& backendId) {
    if (!GameNetworkManager::Instance().IsNetworkPlayerExist(playerId)) return;
    BackendDataManager* data = BackendDataManager::Instance();
    if (!data) return;
    PlayerStatManager* stats = PlayerStatManager::Instance();
    const auto it = data->BackendDataList().find(backendId);
    if (it == data->BackendDataList().end() || !it->second) return;
    if (PlayerStats* record = stats->Find(playerId)) record->Name = it->second->DisplayName();
}

// Null means either that there is no data manager or that the catalog has no such weapon; callers
// cannot tell which.
std::shared_ptr<PlayerService::Data::CatalogWeaponData> BackendGameManager::GetCatalogWeaponData(uint8_t weaponId) const {
    BackendDataManager* data = BackendDataManager::Instance();
    if (!data) return nullptr;
    const auto it = data->WeaponCatalogItems().find(weaponId);
    return it == data->WeaponCatalogItems().end() ? nullptr : it->second;
}

void BackendGameManager::SendLoadEvent() {
    // Sends the percentage as it stands and does not advance it.
    EventManager::Send(EventLoadingProgress::Create(LoadingProgressType::DataGathering, _loadingPercent));
}

void BackendGameManager::LeaveRoomWithSafety() {
    engine::Log("we are leaving room because of safe check.");
    GameNetworkManager::Instance().LeaveRoom();
    GameSettings::CurrentDisconnectReason() = DisconnectReason::SafecheckExit;
    if (engine::World* world = engine::World::Current()) world->Scenes().LoadScene(Ruvelle::Ruvelle_Library::SceneIndex::MAIN_MENU);
    // Ends a SafeCheck that is still waiting, which would otherwise run on to its limit and leave
    // the room a second time.
    StopAllRoutines();
}

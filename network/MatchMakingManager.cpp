/*
 * Searches for a room by asking again and again until one is found, the deadline passes or the
 * search is stopped. StartMatchMaking resets the search state and fetches the player data, then
 * TryJoinGame picks the step: look for a room, create one, or open an offline bot room. A failed
 * look comes back to TryJoinGame through RetryAfter, while EloRoutine widens the range beside it.
 * The steps run as completions of NetworkConnectionHandler, so they can arrive after the search
 * has ended; m_matchMakingEnabled is what tells them to do nothing. In m_matchMakingStartTime and
 * m_targetTimeToCreateRoom, -1 means "not set".
 */
#include "network/MatchMakingManager.h"

#include "backend/BackendLocalLayer.h"
#include "backend/RealtimeHelper.h"
#include "core/EventManager.h"
#include "core/GameSettings.h"
#include "match/EloSettings.h"
#include "match/GameModeBase.h"
#include "match/GameModeSettings.h"
#include "match/MapSettings.h"
#include "menu/LoadingWindow.h"
#include "menu/NetworkLobbyWindow.h"
#include "menu/WindowController.h"
#include "network/NetworkConnectionHandler.h"
#include "network/NetworkLobbySettings.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/Time.h"
#include "platform/engine/World.h"
#include "platform/services/Localization.h"

#include <algorithm>
#include <utility>

namespace {

using UIWindowHandler::WindowController;
using UIWindowHandler::Torvex2::MainMenu::LoadingWindow;
using UIWindowHandler::Torvex2::MainMenu::NetworkLobbyWindow;

// The lobby window when the window controller can give it; the debug texts are a developer aid.
NetworkLobbyWindow* LobbyWindow(bool create) {
    WindowController* controller = WindowController::TryInstance();
    if (!controller || !controller->IsReady()) return nullptr;
    return controller->GetWindow<NetworkLobbyWindow>(create);
}

// Last stage of the loading display: NetworkConnectionHandler shows 10 while connecting, then 50
// for joining or 70 for creating, and this shows 95 once the room is reached.
void ShowJoiningRoom() {
    WindowController* controller = WindowController::TryInstance();
    if (!controller || !controller->IsReady()) return;
    if (auto* loading = controller->GetWindow<LoadingWindow>(true)) {
        loading->UpdateLoadingWindowData(
            platform::services::Localization::Translate("MainMenu/Information/RoomConnection/JoiningRoom"), 95.0f, false);
    }
}

}  // namespace

void MatchMakingManager::Awake() { InitSingleton(this, false); }

void MatchMakingManager::OnEnable() {
    EventManager::RegisterHandler<EventNetworkStatusChange, &MatchMakingManager::OnNetworkStatusChange>(this);
}

void MatchMakingManager::OnDisable() {
    EventManager::UnregisterHandler<EventNetworkStatusChange>(this, &MatchMakingManager::OnNetworkStatusChange);
}

// Only the change to Offline ends the search; other status changes leave it running.
void MatchMakingManager::OnNetworkStatusChange(EventNetworkStatusChange& message) {
    if (message.Status() == ReachabilityStatus::Offline) StopMatchMaking();
}

int32_t MatchMakingManager::EloRangeIncreaseValue() {
    return Settings<EloSettings>::Instance().EloRangeIncreaseValue();
}

int32_t MatchMakingManager::PlayerElo() { return PlayerService::Local::BackendLocalLayer::Instance()->Elo(); }

// The keys are the room properties that NetworkConnectionHandler::JoinOrCreateRoom writes: C0 the
// mode, C5 the creator's Elo, C2 the private flag, where 0 is public. With Elo 1200 and range 100
// the middle part reads "C5 BETWEEN 1100 AND 1300". A key renamed on one side has to be renamed on
// the other.
std::string MatchMakingManager::RoomFilter(GameModeTypes mode, int32_t elo, int32_t range) {
    const int64_t low = static_cast<int64_t>(elo) - range;
    const int64_t high = static_cast<int64_t>(elo) + range;
    return "C0=" + std::to_string(static_cast<int32_t>(mode)) + kAnd + "C5" + kBetween + std::to_string(low) + kAnd +
           std::to_string(high) + kAnd + "C2=0";
}

std::string MatchMakingManager::EloWindowText(int32_t elo, int32_t range) {
    const int64_t low = static_cast<int64_t>(elo) - range;
    const int64_t high = static_cast<int64_t>(elo) + range;
    return "(" + std::to_string(low) + ") xXx (" + std::to_string(high) + ")";
}

// A ratio on a limit belongs to the easier level: 30 kills to 20 deaths is 1.5 and Easy, 40 to 20
// is 2.0 and Medium, 41 to 20 is 2.05 and Hard. A player with 3 kills and no deaths counts as 3 to
// 1, so Hard.
AIDifficulty MatchMakingManager::DifficultyFor(int32_t kills, int32_t deaths) {
    const float ratio = static_cast<float>(std::max(kills, 1)) / static_cast<float>(std::max(deaths, 1));
    if (ratio <= 1.5f) return AIDifficulty::Easy;
    if (ratio <= 2.0f) return AIDifficulty::Medium;
    return AIDifficulty::Hard;
}

// Gives "Room11111" to "Room99998". The number is drawn without asking whether such a room exists.
std::string MatchMakingManager::RandomRoomName() {
    return "Room" + std::to_string(engine::World::Get().GetRandom().Range(kRoomNumberMin, kRoomNumberEnd));
}

std::shared_ptr<MapSettings> MatchMakingManager::BotMapFor(const GameModeBase& mode, int32_t botMatchCount) {
    // Null tells CreateAIMode to give up; past this line index 0 exists.
    if (mode.Maps.empty()) return nullptr;
    if (botMatchCount >= 4) return mode.RandomMap();
    if (botMatchCount == 3 && mode.Maps.size() >= 2) return mode.Maps[1];
    return mode.Maps[0];
}

float MatchMakingManager::ElapsedTime() {
    const float elapsed = engine::Time::time() - m_matchMakingStartTime;
    // Back to "not set", so the next StartMatchMaking takes a new start time.
    m_matchMakingStartTime = -1.0f;
    return elapsed;
}

// Passes false so that a debug text does not open the lobby window; without the window the text is
// dropped.
void MatchMakingManager::WriteState(const std::string& text, bool append) {
    if (NetworkLobbyWindow* window = LobbyWindow(false)) window->SetDebugState(text, append);
}

void MatchMakingManager::WriteEloRange(int32_t range) {
    if (NetworkLobbyWindow* window = LobbyWindow(false)) window->SetDebugEloRange(EloWindowText(PlayerElo(), range));
}

// Callers ask again at each step instead of keeping the result, because the selected mode can
// change during a search, for example when SetAIGameModeDifficulty switches it to the bots.
std::shared_ptr<GameModeBase> MatchMakingManager::SelectedModeWithMaps() const {
    const GameModeSettings& modes = Settings<GameModeSettings>::Instance();
    if (!modes.SelectedGameMode) {
        engine::LogError("Matchmaking: no game mode is selected");
        return nullptr;
    }
    if (modes.SelectedGameMode->Maps.empty()) {
        engine::LogError("Matchmaking: the selected game mode " + ToString(modes.SelectedGameMode->Type()) + " has no map");
        return nullptr;
    }
    return modes.SelectedGameMode;
}

void MatchMakingManager::StartMatchMaking() {
    // Without a mode or a map the search would have nothing to look for or to create.
    if (!SelectedModeWithMaps()) {
        StopMatchMaking();
        return;
    }
    // A start during a running search keeps the first start time, so ElapsedTime covers the whole
    // wait. Comparing a float for equality works here because -1 is assigned, not computed.
    if (m_matchMakingStartTime == -1.0f) m_matchMakingStartTime = engine::Time::time();
    // Opens the window now; the later debug writes only look for an existing one.
    LobbyWindow(true);
    m_matchMakingEnabled = true;
    // Left unset until the first TryJoinGame, so the time spent fetching the player data does not
    // shorten the search.
    m_targetTimeToCreateRoom = -1.0f;
    m_selectedWaitTime = 0.0f;
    m_selectedEloRange = EloRangeIncreaseValue();
    const engine::Ref<MatchMakingManager> self(this);
    PlayerService::Realtime::RealtimeHelper::UpdatePlayerCustomData(
        [self] {
            if (self) self->TryJoinGame();
        },
        [] { engine::LogError("Matchmaking: fetching the backend data failed"); });
}

void MatchMakingManager::StartEloRoutine() {
    // Ends the previous widening first, as two routines would both add to m_selectedEloRange.
    StopEloRoutine();
    m_eloRoutine = StartRoutine(EloRoutine());
}

void MatchMakingManager::StopEloRoutine() {
    StopRoutine(m_eloRoutine);
    m_eloRoutine = {};
}

// Starts at one step and adds one after each delay: with a step of 50 the range goes 50, 100, 150.
// It has no end of its own and runs until StopEloRoutine or StopAllRoutines.
engine::Routine MatchMakingManager::EloRoutine() {
    m_selectedEloRange = EloRangeIncreaseValue();
    while (true) {
        co_await engine::WaitForSeconds(Settings<EloSettings>::Instance().Data.EloRangeIncreaseDelay());
        const int32_t before = m_selectedEloRange;
        m_selectedEloRange = before + EloRangeIncreaseValue();
        WriteEloRange(before);
    }
}

void MatchMakingManager::TryJoinGame() {
    if (!m_matchMakingEnabled) return;
    // True on the first pass of a search. Retries skip the block and so keep both the deadline and
    // the range widened so far.
    if (m_targetTimeToCreateRoom == -1.0f) {
        StartEloRoutine();
        m_selectedWaitTime = NetworkConnectionHandler::PingBracketTime();
        m_targetTimeToCreateRoom = engine::Time::time() + m_selectedWaitTime;
    }
    if (Settings<GameModeSettings>::Instance().SelectedGameModeType() == GameModeTypes::AI) {
        CreateAIMode();
        return;
    }
    const engine::Ref<MatchMakingManager> self(this);
    NetworkConnectionHandler::Instance()->Connect([self] {
        // The search may have been stopped, or this component destroyed, while the connection was
        // being made.
        if (!self || !self->m_matchMakingEnabled) return;
        const float ping = static_cast<float>(NetworkConnectionHandler::Ping());
        const float limit = Settings<NetworkLobbySettings>::Instance().Data.OpenAIPingLimit();
        // The ping is tested after connecting, when it can be measured against the service. A ping
        // equal to the limit already counts as too high.
        if (ping >= limit && Settings<GameModeSettings>::Instance().SelectedGameModeType() == GameModeTypes::TDM) {
            // Has to come before CreateAIMode: it switches the selected mode to the bots, and
            // CreateAIMode takes its maps from the selected mode.
            self->SetAIGameModeDifficulty();
            self->CreateAIMode();
            return;
        }
        // Before the deadline keep looking, from it on create. With a search begun at 30 s and a
        // wait of 20 s, an attempt at 49.9 s still looks for a room and one at 50 s creates it.
        if (self->m_targetTimeToCreateRoom == -1.0f || engine::Time::time() < self->m_targetTimeToCreateRoom) {
            self->FindAvaibleRoom();
            return;
        }
        self->StopEloRoutine();
        self->CreateRandomForSelectedGameMode();
        // If the creation fails, its error completion calls TryJoinGame, which then finds no
        // deadline and begins a new search with the starting range.
        self->m_targetTimeToCreateRoom = -1.0f;
    });
}

void MatchMakingManager::FindAvaibleRoom() {
    const GameModeTypes mode = Settings<GameModeSettings>::Instance().SelectedGameModeType();
    const int32_t elo = PlayerElo();
    const std::string filter = RoomFilter(mode, elo, m_selectedEloRange);
    engine::Log("Matchmaking: looking for a room where " + filter);
    if (NetworkLobbyWindow* window = LobbyWindow(false)) {
        window->SetDebugQuery(filter);
        window->SetDebugState("Trying to find room-", true);
        window->SetDebugEloRange(EloWindowText(elo, m_selectedEloRange));
    }
    const engine::Ref<MatchMakingManager> self(this);
    NetworkConnectionHandler::Instance()->JoinRandomRoom(
        filter,
        [self] {
            if (!self) return;
            // The range matters no longer once a room is joined.
            self->StopEloRoutine();
            ShowJoiningRoom();
            self->WriteState("Trying room success-\n", true);
        },
        [self](int32_t) {
            if (!self) return;
            self->WriteState("No room found-\n", true);
            // Every failure lands here, whatever its code, and leads to another attempt after a
            // random pause between 0.1 s and this setting.
            const float upper = Settings<NetworkLobbySettings>::Instance().Data.JoinRandomRoomTryDelay();
            self->StartRoutine(self->RetryAfter(engine::World::Get().GetRandom().Range(0.1f, upper)));
        });
}

engine::Routine MatchMakingManager::RetryAfter(float seconds) {
    co_await engine::WaitForSeconds(seconds);
    // No check is needed here: TryJoinGame returns at once when the search is disabled, and
    // StopMatchMaking ends this wait through StopAllRoutines.
    TryJoinGame();
}

void MatchMakingManager::CreateRandomForSelectedGameMode() {
    if (!m_matchMakingEnabled) return;
    WriteState("Creating a room: ", false);
    const engine::Ref<MatchMakingManager> self(this);
    NetworkConnectionHandler::Instance()->Connect([self] {
        if (!self) return;
        const std::string name = RandomRoomName();
        // Mode and map are chosen inside the completion, so they match the selection at the time
        // the room is made.
        const std::shared_ptr<GameModeBase> mode = self->SelectedModeWithMaps();
        if (!mode) return;
        const std::shared_ptr<MapSettings> map = mode->RandomMap();
        if (!self->m_matchMakingEnabled || !map) return;
        // The room is made public (false), which gives it C2=0 and lets the RoomFilter of other
        // players find it.
        NetworkConnectionHandler::Instance()->JoinOrCreateRoom(
            name, map->Scene, map->DefaultLimit, mode->Type(), false, [] { ShowJoiningRoom(); },
            [self] {
                if (!self) return;
                NetworkConnectionHandler::Instance()->ReConnect();
                self->TryJoinGame();
            });
    });
}

// Makes a room in the client's offline mode, so no other player can join it. The map is fixed
// before the switch to offline mode and captured, so the room uses the same one that is stored as
// the selected map.
void MatchMakingManager::CreateAIMode() {
    if (!m_matchMakingEnabled) return;
    GameModeSettings& modes = Settings<GameModeSettings>::Instance();
    const std::shared_ptr<GameModeBase> mode = SelectedModeWithMaps();
    if (!mode) return;
    const std::shared_ptr<MapSettings> map = BotMapFor(*mode, GameSettings::AI_GameModeCount());
    if (!map) return;
    modes.SelectedMapSettings = map;
    const std::string name = RandomRoomName();
    const engine::Ref<MatchMakingManager> self(this);
    NetworkConnectionHandler::Instance()->SetOfflineMode([self, name, map] {
        if (!self) return;
        NetworkConnectionHandler::Instance()->JoinOrCreateRoom(name, map->Scene, map->DefaultLimit, GameModeTypes::AI, false,
                                                              {}, [self] {
                                                                  if (!self) return;
                                                                  NetworkConnectionHandler::Instance()->ReConnect();
                                                                  self->TryJoinGame();
                                                              });
    });
}

void MatchMakingManager::SetAIGameModeDifficulty() {
    const auto* local = PlayerService::Local::BackendLocalLayer::Instance();
    m_lastAIDifficulty = DifficultyFor(local->TotalKillCount, local->TotalDeathCount);
    // The bot rules of each difficulty come with the bots; until then the choice is recorded.
    engine::Log("Bot difficulty: " + ToString(m_lastAIDifficulty));
    Settings<GameModeSettings>::Instance().ChangeSelectedGameMode(GameModeTypes::AI);
}

// The mode is switched first, because StartMatchMaking checks the selected mode for maps and
// TryJoinGame branches on it.
void MatchMakingManager::CreateAIWithKDADifficulty() {
    SetAIGameModeDifficulty();
    StartMatchMaking();
}

// Also serves as the clean-up when a start is refused, so it has to work with no search running,
// no room client and no window.
void MatchMakingManager::StopMatchMaking() {
    m_matchMakingStartTime = -1.0f;
    // Completions already on their way cannot be recalled; they read this flag and return.
    m_matchMakingEnabled = false;
    StopEloRoutine();
    // Ends a RetryAfter that is still waiting, which has no handle of its own.
    StopAllRoutines();
    if (realtime::IRoomClient* client = realtime::IRoomClient::Current(); client && client->InRoom()) client->LeaveRoom();
    if (WindowController* controller = WindowController::TryInstance(); controller && controller->IsReady()) {
        controller->CloseWindow<NetworkLobbyWindow>(0.0f);
    }
}

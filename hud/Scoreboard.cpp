/*
 * Fills a fixed pool of row objects from the match records. InitPool makes the rows once; each
 * opening hides them all and refills them, AddPlayer taking the next free row of a list and
 * Populate writing the record into it. The per-list indexes mark that next free row, so filled
 * rows have to stay packed at the front, which RemoveFromList restores after taking a player out.
 * The event handlers do nothing while the panel is closed, since opening it refills the rows. The
 * room line is shared with the game-end countdown, which writes over it every frame while it runs.
 */
#include "hud/Scoreboard.h"

#include <cmath>
#include <utility>

#include "backend/PlayerBackendData.h"
#include "core/EventManager.h"
#include "core/ScriptLocalization.h"
#include "core/events/EventPlayerDisconnect.h"
#include "core/events/EventPlayerJoinTeam.h"
#include "core/events/EventPlayerSpawn.h"
#include "hud/ScoreBoardItem.h"
#include "match/EloSettings.h"
#include "match/EventPlayerKilled.h"
#include "match/GameModeSettings.h"
#include "match/KillcamManager.h"
#include "match/PlayerStatManager.h"
#include "match/PlayerStats.h"
#include "network/GameNetworkManager.h"
#include "platform/engine/Device.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/engine/World.h"
#include "platform/ui/Culture.h"
#include "platform/ui/Text.h"

namespace {

constexpr glm::vec4 kWhite{1.0f, 1.0f, 1.0f, 1.0f};
constexpr float kInitDelay = 0.2f;

// False for a player who has not picked a side; in the team modes he gets no row.
bool IsTeam(PlayerTeam team) { return team == PlayerTeam::BlueTeam || team == PlayerTeam::RedTeam; }

// The master's display name, as the editor shows it before the room line.
std::string MasterName() {
    // The name in the match record goes before the session's own name. Empty list entries are
    // skipped, and without a master the result is an empty string.
    for (const auto& member : GameNetworkManager::Instance().NetworkPlayerList()) {
        if (!member || !member->IsMaster()) continue;
        if (const PlayerStats* record = PlayerStatManager::Instance()->TryFind(member->PlayerID())) return record->Name;
        return member->PlayerName();
    }
    return "";
}

}  // namespace

void Scoreboard::OnEnable() {
    EventManager::RegisterHandler<EventPlayerJoinTeam, &Scoreboard::OnPlayerJoinTeam>(this);
    EventManager::RegisterHandler<EventPlayerSpawn, &Scoreboard::OnPlayerSpawn>(this);
    EventManager::RegisterHandler<EventPlayerDisconnect, &Scoreboard::OnPlayerDisconnect>(this);
    EventManager::RegisterHandler<EventPlayerKilled, &Scoreboard::OnPlayerKilled>(this);
}

// Has to name the same four pairs of event and method as OnEnable; a handler added there needs its
// line here too.
void Scoreboard::OnDisable() {
    EventManager::UnregisterHandler<EventPlayerJoinTeam>(this, &Scoreboard::OnPlayerJoinTeam);
    EventManager::UnregisterHandler<EventPlayerSpawn>(this, &Scoreboard::OnPlayerSpawn);
    EventManager::UnregisterHandler<EventPlayerDisconnect>(this, &Scoreboard::OnPlayerDisconnect);
    EventManager::UnregisterHandler<EventPlayerKilled>(this, &Scoreboard::OnPlayerKilled);
}

// ---- opening and closing

void Scoreboard::ChangeActivation(bool activation, bool endGame, float customWaitTime) {
    // Without a panel nothing happens at all, so endGame starts no countdown either.
    if (!_scoreBoardParent) return;
    if (!_initted) InitPool();
    // The rows are filled before the panel is switched on, so it never appears with the rows of
    // the last opening.
    if (activation) UpdateAllRows();
    _scoreBoardParent->SetActive(activation);
    // Comes after UpdateAllRows, which writes the room line; the other way round the room line
    // would replace the game-end text.
    if (endGame) StartGameEndCounter(customWaitTime);
}

void Scoreboard::ChangeActivationAuto() {
    if (!_initted) InitPool();
    const bool open = IsOpen();
    if (!open) UpdateAllRows();
    _scoreBoardParent->SetActive(!open);
}

void Scoreboard::Init() { InitPool(); }

engine::Routine Scoreboard::WaitForInit() {
    co_await engine::WaitForSeconds(kInitDelay);
    InitPool();
}

bool Scoreboard::IsOpen() const { return _scoreBoardParent && _scoreBoardParent->ActiveSelf(); }

void Scoreboard::InitPool() {
    if (_initted) return;
    // Set before the rows are made, so a template that fails is tried and logged once and not
    // again at each opening.
    _initted = true;
    // The mode is read only here. It fixes which lists get rows, and a later change of mode does
    // not move them.
    _nonTeam = Settings<GameModeSettings>::Instance().SelectedGameModeType() == GameModeTypes::FFA;
    _nonTeamParent->SetActive(_nonTeam);
    _redTeamParent->SetActive(!_nonTeam);
    _blueTeamParent->SetActive(!_nonTeam);
    const ScoreBoardSettings& settings = *_scoreBoardSettings;
    engine::World& world = GetGameObject()->GetWorld();
    for (int32_t i = 0; i < settings.MaxPlayerCount; ++i) {
        // In the team modes the rows go to Red and Blue in turn, Red first: a count of 10 gives 5
        // and 5, a count of 9 gives 5 Red and 4 Blue.
        const bool red = i % 2 == 0;
        engine::Transform* parent = _nonTeam ? _listParentNonTeamParent.Get() : red ? _listRedTeamParent.Get() : _listBlueTeamParent.Get();
        engine::GameObject* made = world.Instantiate(settings.Template, glm::vec3(0.0f), glm::quat(1, 0, 0, 0), parent);
        ScoreBoardItem* row = made ? made->GetComponent<ScoreBoardItem>() : nullptr;
        if (!row) {
            engine::LogError("Scoreboard: the row template \"" + settings.Template + "\" makes no row");
            if (made) engine::DestroyImmediate(made);
            // Each pass uses the same template, so the loop ends at the first failure. Rows made
            // before it stay in use.
            break;
        }
        row->ChangeSprites(settings.LocalPlayerBackground, settings.RemotePlayerBackground);
        row->Hide();
        made->GetTransform()->SetLocalScale(glm::vec3(1.0f));
        _ScoreItemsAllTeamList.emplace_back(row);
        (_nonTeam ? _ScoreItemsNonTeam : red ? _ScoreItemsRedTeam : _ScoreItemsBlueTeam).emplace_back(row);
    }
}

// ---- filling

void Scoreboard::UpdateAllRows() {
    nonTeamIndex = 0;
    redTeamIndex = 0;
    blueTeamIndex = 0;
    // Owns the vector but not the records it points to; the pointers are read only during this
    // call.
    _orderedPlayerStatsList = PlayerStatManager::Instance()->OrderedPlayerStatsList();
    if (!_orderedPlayerStatsList) return;
    // Rows past the new player count would otherwise go on showing players of the last filling.
    for (const engine::Ref<ScoreBoardItem>& row : _ScoreItemsAllTeamList) row->Hide();
    for (PlayerStats* record : *_orderedPlayerStatsList) AddPlayer(*record);
    const GameNetworkManager& session = GameNetworkManager::Instance();
    // The count takes in every record of the list, also players without a team, who get no row: 8
    // records, 2 of them without a team, in a room for 10 read "8/10" above six rows.
    std::string line = session.GetRoomName() + " - " + std::to_string(_orderedPlayerStatsList->size()) + "/" +
                       std::to_string(session.GetRoomMaxPlayerCount());
    if (engine::Device::Current()->isEditor) line = MasterName() + "(M)   ||  " + line;
    _textRoomInfo->SetText(std::move(line));
}

Scoreboard::Rows& Scoreboard::ListOf(const PlayerStats& record) {
    if (_nonTeam) return _ScoreItemsNonTeam;
    return record.PlayerTeamValue() == PlayerTeam::BlueTeam ? _ScoreItemsBlueTeam : _ScoreItemsRedTeam;
}

// Tells the lists apart by address, so the argument must be one of the three member lists itself.
// A copy, or the list of all rows, would get the Red index.
int32_t& Scoreboard::IndexOf(const Rows& list) {
    if (&list == &_ScoreItemsNonTeam) return nonTeamIndex;
    return &list == &_ScoreItemsBlueTeam ? blueTeamIndex : redTeamIndex;
}

void Scoreboard::AddPlayer(PlayerStats& record) {
    // Checked before ListOf, which would put a player without a team into the Red list. In
    // free-for-all the team plays no part.
    if (!_nonTeam && !IsTeam(record.PlayerTeamValue())) return;
    Rows& list = ListOf(record);
    int32_t& index = IndexOf(list);
    if (index < 0 || index >= static_cast<int32_t>(list.size())) {
        // The authored row count is meant to cover the room; a fuller list shows its first rows.
        if (!m_fullListLogged) engine::LogWarning("Scoreboard: more players than rows; the rest are not shown");
        // Not reset by a later opening, so the warning is logged once per scoreboard.
        m_fullListLogged = true;
        return;
    }
    Populate(*list[static_cast<size_t>(index)], record);
    ++index;
}

void Scoreboard::Populate(ScoreBoardItem& row, const PlayerStats& record) const {
    // Goes before SetText, which decides from the colour chosen here whether the background shows.
    // In the other order a reused row would follow its former player.
    row.ChangeBackgroundImage(record.PlayerId() == GameNetworkManager::Instance().LocalPlayerID());
    const auto& backend = record.BackendData();
    std::string name = record.Name;
    // With the debug mode on, a player Ann rated 1200 shows as "Ann(E:1200)"; without backend data
    // the rating reads 0.
    if (Settings<EloSettings>::Instance().DebugMode()) name += "(E:" + std::to_string(backend ? backend->Elo() : 0) + ")";
    // Any health below 1 counts as dead. Without backend data the row gets an empty id and the
    // country code TR.
    row.SetText(name, record.KillCount, record.DeathCount, record.Ping, record.Health < 1, backend ? backend->ID() : std::string(),
                record.PlayerId(), backend ? backend->CountryCode() : PlayerService::Data::CountryCode::TR);
}

// ---- row by row while open

void Scoreboard::RefreshPlayer(int32_t playerId, bool leaveOtherTeam) {
    // A display never makes records: an id without one (or a leaver's) changes nothing.
    PlayerStats* record = PlayerStatManager::Instance()->TryFind(playerId);
    if (!record || !record->Enabled) return;
    if (!_nonTeam) {
        const PlayerTeam team = record->PlayerTeamValue();
        if (!IsTeam(team)) {
            // Without a team he is in neither list.
            RemoveFromList(_ScoreItemsRedTeam, playerId);
            RemoveFromList(_ScoreItemsBlueTeam, playerId);
            return;
        }
        // His old row would otherwise stay, and he would show in both teams. Spawns and kills pass
        // false and skip this search.
        if (leaveOtherTeam) RemoveFromList(team == PlayerTeam::BlueTeam ? _ScoreItemsRedTeam : _ScoreItemsBlueTeam, playerId);
    }
    for (const engine::Ref<ScoreBoardItem>& row : ListOf(*record)) {
        // A hidden row keeps its PlayerID, so the id alone could match a row past the filled ones;
        // HoldsPlayer rules that out.
        if (row->HoldsPlayer() && row->PlayerID == playerId) {
            // Refilled in place: new kills or deaths do not move the row, and the ranking order
            // returns with the next opening.
            Populate(*row, *record);
            return;
        }
    }
    // A new player goes below the filled rows whatever his rank.
    AddPlayer(*record);
}

void Scoreboard::RemoveFromList(Rows& list, int32_t playerId) {
    size_t at = 0;
    while (at < list.size() && !(list[at]->HoldsPlayer() && list[at]->PlayerID == playerId)) ++at;
    // A player without a row leaves the list and its index as they were.
    if (at == list.size()) return;
    list[at]->Hide();
    // The hidden row sinks below the rows that still hold players, so the next add lands there.
    while (at + 1 < list.size() && list[at + 1]->HoldsPlayer()) {
        engine::Transform* hidden = list[at]->GetTransform();
        engine::Transform* next = list[at + 1]->GetTransform();
        // Both positions are read before either row moves, because moving one can shift the other.
        // Objects and list entries are swapped together, so the list stays in display order. When
        // B leaves A, B, C, the hidden row changes place with C, giving A, C and the hidden row.
        const int hiddenIndex = hidden->GetSiblingIndex();
        const int nextIndex = next->GetSiblingIndex();
        next->SetSiblingIndex(hiddenIndex);
        hidden->SetSiblingIndex(nextIndex);
        std::swap(list[at], list[at + 1]);
        ++at;
    }
    // The row at this place is now the first free one: in the example above 2, the number of
    // players left.
    IndexOf(list) = static_cast<int32_t>(at);
}

void Scoreboard::OnPlayerSpawn(EventPlayerSpawn& message) {
    if (!IsOpen()) return;
    RefreshPlayer(message.PlayerSpawnData().PlayerID(), false);
}

void Scoreboard::OnPlayerKilled(EventPlayerKilled& message) {
    if (!IsOpen()) return;
    RefreshPlayer(message.PlayerKillData().VictimID(), false);
}

void Scoreboard::OnPlayerJoinTeam(EventPlayerJoinTeam& message) {
    if (!IsOpen()) return;
    // The record decides the new list; true also clears his row from the other one.
    RefreshPlayer(message.PlayerJoinTeamData().PlayerID(), true);
}

void Scoreboard::OnPlayerDisconnect(EventPlayerDisconnect& message) {
    if (!IsOpen()) return;
    const int32_t playerId = message.PlayerDisconnectedData().PlayerActorId();
    const PlayerStats* record = PlayerStatManager::Instance()->TryFind(playerId);
    if (!record) return;
    // For a record without a team ListOf gives the Red list; if he has no row there, nothing
    // changes.
    RemoveFromList(ListOf(*record), playerId);
}

// ---- game end

void Scoreboard::StartGameEndCounter(float waitTime) {
    // A running countdown keeps its time, and the waitTime of a second call is dropped.
    if (_currentCounter > 0.0f) return;
    _textRoomInfo->SetColor(_roundEndInfoColor);
    _textRoomInfo->SetText(ScriptLocalization::InGame_General::GameEnd());
    // Set before the routine starts, as it is the routine's loop condition. With 0 the loop does
    // not run and the exit button comes straight back.
    _currentCounter = waitTime;
    _exitButton->SetActive(false);
    StartRoutine(GameEndCounter());
}

engine::Routine Scoreboard::GameEndCounter() {
    const std::string title = ui::Culture::ToUpper(ScriptLocalization::InGame_General::GameEnd()) + " ";
    while (_currentCounter > 0.0f) {
        _currentCounter -= engine::Time::deltaTime();
        // Rounds up, so 3.2 seconds left show as 4. The last pass takes the counter to 0 or just
        // below, as from 0.01 to -0.006, and shows 0. That value also lets StartGameEndCounter
        // start again.
        _textRoomInfo->SetText(title + std::to_string(static_cast<int32_t>(std::ceil(_currentCounter))));
        co_await engine::NextFrame();
    }
    _exitButton->SetActive(true);
    _textRoomInfo->SetColor(kWhite);
}

void Scoreboard::ShowGameEndPanel(int32_t blueTeamScore, int32_t redTeamScore, bool isPlayersTeamWon) {
    KillcamManager::Instance()->ActiveCamera();
    // Fills and opens the board without a countdown, so the exit button hidden next is not brought
    // back by a routine started here.
    ChangeActivation(true, false, 0.0f);
    _exitButton->SetActive(false);
    _textRoomInfo->GetGameObject()->SetActive(false);
    _gameEndPanelParent->SetActive(true);
    _victoryDefeatParent->SetActive(true);
    _blueTeamScoreText->SetText(std::to_string(blueTeamScore));
    _redTeamScoreText->SetText(std::to_string(redTeamScore));
    _victoryText->SetActive(isPlayersTeamWon);
    _defeatText->SetActive(!isPlayersTeamWon);
}

// Closes the board and gives back the exit button and room line that ShowGameEndPanel took away.
void Scoreboard::HideGameEndPanel() {
    ChangeActivation(false, false, 0.0f);
    _exitButton->SetActive(true);
    _textRoomInfo->GetGameObject()->SetActive(true);
    _gameEndPanelParent->SetActive(false);
}

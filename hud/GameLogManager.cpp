/*
 * Turns game events into lines of the event feed and chat messages into lines of the chat feed.
 * Event handlers build a LogItemData and pass it to AddLog, while chat goes through AddChatLog;
 * each of these starts a routine that fills a pooled line, waits out its lifetime and makes it
 * disappear. Each feed has its own pool, a parallel list of routine handles and a cursor to the
 * next slot. Start must have built both pools, which sets _allReady, before either feed accepts a
 * line.
 */
#include "hud/GameLogManager.h"

#include <utility>

#include "backend/PlayerWeaponData.h"
#include "combat/WeaponData.h"
#include "core/EventManager.h"
#include "core/GameSettings.h"
#include "core/ScriptLocalization.h"
#include "core/Settings.h"
#include "core/events/EventChatMessageSend.h"
#include "core/events/EventPlayerDisconnect.h"
#include "core/events/EventPlayerJoinRoom.h"
#include "core/events/EventPlayerJoinTeam.h"
#include "match/EventPlayerKilled.h"
#include "match/GameModeSettings.h"
#include "match/PlayerStatManager.h"
#include "network/GameNetworkManager.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/World.h"

namespace {

GameModeTypes SelectedType() { return Settings<GameModeSettings>::Instance().SelectedGameModeType(); }

}  // namespace

// Events can arrive from here on, even while the pools are still being made; _allReady makes
// AddLog and AddChatLog drop those. Each registration needs its counterpart in OnDisable, or the
// handler would stay registered while this script is disabled.
void GameLogManager::OnEnable() {
    EventManager::RegisterHandler<EventPlayerKilled, &GameLogManager::OnPlayerKilled>(this);
    EventManager::RegisterHandler<EventPlayerJoinRoom, &GameLogManager::OnPlayerJoinRoom>(this);
    EventManager::RegisterHandler<EventPlayerJoinTeam, &GameLogManager::OnPlayerJoinTeam>(this);
    EventManager::RegisterHandler<EventPlayerDisconnect, &GameLogManager::OnPlayerDisconnect>(this);
    EventManager::RegisterHandler<EventChatMessageSend, &GameLogManager::OnChatMessageSend>(this);
}

void GameLogManager::OnDisable() {
    EventManager::UnregisterHandler<EventPlayerKilled>(this, &GameLogManager::OnPlayerKilled);
    EventManager::UnregisterHandler<EventPlayerJoinRoom>(this, &GameLogManager::OnPlayerJoinRoom);
    EventManager::UnregisterHandler<EventPlayerJoinTeam>(this, &GameLogManager::OnPlayerJoinTeam);
    EventManager::UnregisterHandler<EventPlayerDisconnect>(this, &GameLogManager::OnPlayerDisconnect);
    EventManager::UnregisterHandler<EventChatMessageSend>(this, &GameLogManager::OnChatMessageSend);
}

void GameLogManager::Start() { StartRoutine(MakePools()); }

// Gives null in two cases: nothing was instantiated, or the new object has no T component. Both
// are logged with the template name, and MakePools stops on either.
template <class T>
T* GameLogManager::MakeLine(const std::string& templateName, engine::Transform* parent) {
    engine::GameObject* made =
        GetGameObject()->GetWorld().Instantiate(templateName, glm::vec3(0.0f), glm::quat(1, 0, 0, 0), parent);
    T* line = made ? made->GetComponent<T>() : nullptr;
    if (!line) engine::LogError("GameLogManager: the line template \"" + templateName + "\" makes no line");
    return line;
}

engine::Routine GameLogManager::MakePools() {
    // This reference is held across the waits below, so the settings object must not be replaced
    // while the pools are being made.
    const GameLogManagerSettings& settings = *_gameLogManagerData;
    const auto logCount = static_cast<size_t>(settings.LogMaxCount);
    const auto chatCount = static_cast<size_t>(settings.ChatLogMaxCount);
    // Both lists get their full size at once, filled with empty entries, so a slot number is a
    // valid index into the pool and into the handles alike.
    _logPool.assign(logCount, {});
    _logEnumeratorPool.assign(logCount, {});
    _chatLogPool.assign(chatCount, {});
    _chatLogEnumeratorPool.assign(chatCount, {});
    for (size_t i = 0; i < logCount; ++i) {
        co_await engine::WaitForEndOfFrame();
        LogItem* line = MakeLine<LogItem>(settings.LogTemplate, _logParent.Get());
        // Ending here leaves _allReady false, so one failed template silences both feeds, not just
        // its own.
        if (!line) co_return;
        _logPool[i] = line;
    }
    for (size_t i = 0; i < chatCount; ++i) {
        co_await engine::WaitForEndOfFrame();
        ChatLogItem* line = MakeLine<ChatLogItem>(settings.ChatLogTemplate, _chatLogParent.Get());
        if (!line) co_return;
        _chatLogPool[i] = line;
    }
    // Set last, after both loops. With the default counts of 4 and 4 that is after eight
    // end-of-frame waits.
    _allReady = true;
}

// There is no neutral colour here, unlike in NameColor: in a kill line a player of neither team
// appears in blue.
const glm::vec4& GameLogManager::GetColorForTeam(PlayerTeam team) const {
    return team == PlayerTeam::RedTeam ? _gameLogManagerData->RedTeamColor : _gameLogManagerData->BlueTeamColor;
}

void GameLogManager::AddLog(const LogItem::LogItemData& data) {
    // A line that comes too early is dropped, not queued for later.
    if (!_allReady || GameSettings::tutorial()) return;
    const auto slot = static_cast<size_t>(_logIndex);
    // The slot's former routine may still be waiting to hide its line, and would hide the new one
    // too soon. Say a line enters slot 0 at 0 s with a lifetime of 7 s and is replaced at 3 s:
    // without this stop the new line would go at 7 s instead of 10 s.
    StopRoutine(_logEnumeratorPool[slot]);
    _logEnumeratorPool[slot] = StartRoutine(ShowLog(data));
}

// The data is taken by value, so the routine holds its own copy and does not depend on the
// caller's temporary.
engine::Routine GameLogManager::ShowLog(LogItem::LogItemData data) {
    // AddLog files the handle under the same cursor value, so nothing may move _logIndex between
    // its read and this one. The local copy is needed after the wait, when newer lines have moved
    // the cursor on.
    const int32_t index = _logIndex;
    // Wraps at the end of the pool: with LogMaxCount 4 the slots run 0, 1, 2, 3, 0. The count must
    // stay what it was when MakePools sized the pool, or the index could run past it. Moving on
    // before the null check keeps a lost line from blocking the feed at its slot.
    _logIndex = index + 1 >= _gameLogManagerData->LogMaxCount ? 0 : index + 1;
    LogItem* line = _logPool[static_cast<size_t>(index)].Get();
    if (!line) co_return;
    line->UpdateLogItem(data);
    if (ui::RectTransform* rect = line->RectTransform()) rect->ForceRebuildLayoutImmediate();
    co_await engine::WaitForSeconds(_gameLogManagerData->LogLifeTime);
    // The line is fetched again because it may have been destroyed during the wait, which would
    // leave the earlier pointer dangling.
    if (LogItem* still = _logPool[static_cast<size_t>(index)].Get()) still->Disappear();
}

void GameLogManager::AddChatLog(PlayerTeam team, const std::string& name, const std::string& message,
                                MessageTypes messageType) {
    // Unlike AddLog this has no tutorial check, so chat still shows there.
    if (!_allReady) return;
    if (messageType == MessageTypes::Team) {
        const PlayerStats* local = PlayerStatManager::Instance()->LocalPlayerStats();
        // While the local player has no stats yet, their team is unknown and team messages are
        // dropped as well.
        if (!local || local->PlayerTeamValue() != team) return;
    }
    const GameLogManagerSettings& settings = *_gameLogManagerData;
    const glm::vec4 nameColor = settings.NameColor(team);
    // A team message is written wholly in the team's colour; in any other message only the name
    // carries it.
    const glm::vec4 messageColor = messageType == MessageTypes::Team ? nameColor : settings.NonTeamColor;
    // The limit counts characters, not bytes, and the dots come on top of it. With a limit of 80,
    // a message of 80 characters is shown whole and one of 81 becomes its first 80 plus "...".
    auto [shown, cut] = GameLogManagerSettings::FirstCharacters(message, settings.MaxChatLogCharacter);
    if (cut) shown += "...";
    const auto slot = static_cast<size_t>(_chatLogIndex);
    StopRoutine(_chatLogEnumeratorPool[slot]);
    _chatLogEnumeratorPool[slot] = StartRoutine(ShowChatLog(name, nameColor, std::move(shown), messageColor));
}

// Works on the chat pool as ShowLog does on the event pool, with its own cursor, count and
// lifetime, so a busy chat never pushes out event lines.
engine::Routine GameLogManager::ShowChatLog(std::string name, glm::vec4 nameColor, std::string message,
                                            glm::vec4 messageColor) {
    const int32_t index = _chatLogIndex;
    _chatLogIndex = index + 1 >= _gameLogManagerData->ChatLogMaxCount ? 0 : index + 1;
    ChatLogItem* line = _chatLogPool[static_cast<size_t>(index)].Get();
    if (!line) co_return;
    line->UpdateItem(name, nameColor, message, messageColor);
    if (ui::RectTransform* rect = line->RectTransform()) rect->ForceRebuildLayoutImmediate();
    co_await engine::WaitForSeconds(_gameLogManagerData->ChatLogLifeTime);
    if (ChatLogItem* still = _chatLogPool[static_cast<size_t>(index)].Get()) still->Disappear();
}

void GameLogManager::OnPlayerKilled(EventPlayerKilled& message) {
    const PlayerKilldData kill = message.PlayerKillData();
    PlayerStatManager* stats = PlayerStatManager::Instance();
    // Both players must still be known, even for the line that names only the victim. The team
    // lookup below relies on this, as it uses the result of TryFind without a null check.
    if (!stats->IsExist(kill.KillerID()) || !stats->IsExist(kill.VictimID())) return;
    const GameLogManagerSettings& settings = *_gameLogManagerData;
    const int32_t local = GameNetworkManager::Instance().LocalPlayerID();
    // Colours by viewpoint instead of team: blue for the local player, red for everybody else.
    const auto localOrOther = [&](int32_t player) -> const glm::vec4& {
        return player == local ? settings.BlueTeamColor : settings.RedTeamColor;
    };
    // A known weapon gives the full line with killer, weapon, victim and headshot mark. Any other
    // id falls through to the line with the victim alone.
    if (PlayerService::Data::PlayerWeaponData::IsExist(kill.WeaponUniqueId())) {
        const auto weapon = PlayerService::Data::PlayerWeaponData::Find(kill.WeaponUniqueId());
        const WeaponData* definition = weapon ? weapon->Definition() : nullptr;
        const bool freeForAll = SelectedType() == GameModeTypes::FFA;
        const auto colorOf = [&](int32_t player) -> const glm::vec4& {
            return freeForAll ? localOrOther(player) : GetColorForTeam(stats->TryFind(player)->PlayerTeamValue());
        };
        const glm::vec4 killerColor = colorOf(kill.KillerID());
        const glm::vec4 victimColor = colorOf(kill.VictimID());
        // A weapon without a definition still gets its line, with an empty sprite name.
        AddLog(LogItem::LogItemData(kill.KillerID(), killerColor, definition ? definition->LoggerSprite() : std::string(),
                                    kill.VictimID(), victimColor, kill.IsHeadShot()));
        return;
    }
    // This line uses the viewpoint colours in team modes too, so a victim of the local player's
    // own team shows in red.
    AddLog(LogItem::LogItemData(kill.VictimID(), localOrOther(kill.VictimID())));
}

void GameLogManager::OnPlayerJoinRoom(EventPlayerJoinRoom& message) {
    AddLog(LogItem::LogItemData(message.PlayerJoinData().PlayerId(), " " + ScriptLocalization::InGame_Information_Logs::JoinedRoom()));
}

void GameLogManager::OnPlayerDisconnect(EventPlayerDisconnect& message) {
    AddLog(LogItem::LogItemData(message.PlayerDisconnectedData().PlayerActorId(),
                                " " + ScriptLocalization::InGame_Information_Logs::LeftRoom()));
}

void GameLogManager::OnPlayerJoinTeam(EventPlayerJoinTeam& message) {
    const GameModeTypes type = SelectedType();
    // These two modes announce no team joins.
    if (type == GameModeTypes::FFA || type == GameModeTypes::TUTORIAL) return;
    const PlayerJoinTeamData data = message.PlayerJoinTeamData();
    const GameLogManagerSettings& settings = *_gameLogManagerData;
    // A target that is neither blue nor red produces no line.
    if (data.TargetTeam() == PlayerTeam::BlueTeam) {
        AddLog(LogItem::LogItemData(data.PlayerID(), settings.BlueTeamColor,
                                    " " + ScriptLocalization::InGame_Information_Logs::JoinedBlueTeam()));
    } else if (data.TargetTeam() == PlayerTeam::RedTeam) {
        AddLog(LogItem::LogItemData(data.PlayerID(), settings.RedTeamColor,
                                    " " + ScriptLocalization::InGame_Information_Logs::JoinedRedTeam()));
    }
}

void GameLogManager::OnChatMessageSend(EventChatMessageSend& message) {
    const MessageInfo info = message.MessageInfo();
    AddChatLog(info.Team, info.Name, info.Message, message.MessageType());
}

#pragma once
// The match screen's event feed (kills, joins, team joins, leaves) and chat feed. Each feed is a
// fixed pool of line objects, made one per frame when the manager starts, and reused in turn: a
// new line takes the oldest slot, cancelling that slot's pending exit. Nothing is logged before
// the pools exist, and no event line in the training level.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec4.hpp>

#include "core/GameEnums.h"
#include "core/events/MessageTypes.h"
#include "hud/ChatLogItem.h"
#include "hud/GameLogManagerSettings.h"
#include "hud/LogItem.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Script.h"
#include "platform/engine/Transform.h"

class EventPlayerKilled;
class EventPlayerJoinRoom;
class EventPlayerJoinTeam;
class EventPlayerDisconnect;
class EventChatMessageSend;

class GameLogManager : public engine::Script {
public:
    std::shared_ptr<GameLogManagerSettings> _gameLogManagerData;
    engine::Ref<engine::Transform> _logParent;
    engine::Ref<engine::Transform> _chatLogParent;

    // Shows an event line in the oldest slot.
    void AddLog(const LogItem::LogItemData& data);
    // Shows a chat line; a Team line of another team than the local player's is dropped.
    void AddChatLog(PlayerTeam team, const std::string& name, const std::string& message, MessageTypes messageType);
    // Red for Red, Blue for any other team.
    const glm::vec4& GetColorForTeam(PlayerTeam team) const;

    bool AllReady() const { return _allReady; }
    const std::vector<engine::Ref<LogItem>>& LogPool() const { return _logPool; }
    const std::vector<engine::Ref<ChatLogItem>>& ChatLogPool() const { return _chatLogPool; }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

private:
    engine::Routine MakePools();
    engine::Routine ShowLog(LogItem::LogItemData data);
    engine::Routine ShowChatLog(std::string name, glm::vec4 nameColor, std::string message, glm::vec4 messageColor);
    // The line of the template under the parent; none (logged) when the template makes none.
    template <class T>
    T* MakeLine(const std::string& templateName, engine::Transform* parent);

    void OnPlayerKilled(EventPlayerKilled& message);
    void OnPlayerJoinRoom(EventPlayerJoinRoom& message);
    void OnPlayerJoinTeam(EventPlayerJoinTeam& message);
    void OnPlayerDisconnect(EventPlayerDisconnect& message);
    void OnChatMessageSend(EventChatMessageSend& message);

    std::vector<engine::Ref<LogItem>> _logPool;
    std::vector<engine::RoutineHandle> _logEnumeratorPool;
    int32_t _logIndex = 0;
    std::vector<engine::Ref<ChatLogItem>> _chatLogPool;
    std::vector<engine::RoutineHandle> _chatLogEnumeratorPool;
    int32_t _chatLogIndex = 0;
    bool _allReady = false;
};

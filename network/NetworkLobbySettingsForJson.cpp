/*
 * Turns title-data text into a tuning record and answers the lobby's timing questions from it.
 * FromTitleData lets the JSON overwrite a mostly zeroed record. The wait getters read the record's
 * tables, and EmptyLobbyLeaveRoomDelay combines its own fields with a wait from
 * NetworkConnectionHandler. The member list is room state beside the tuning values and is not a
 * JSON field.
 */
#include "network/NetworkLobbySettingsForJson.h"

#include "network/NetworkConnectionHandler.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/World.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <exception>
#include <string>
#include <utility>

// The delay after the map opened has no parameter here, so it stays at 5.0 until its setter or a
// JSON key changes it.
NetworkLobbySettingsForJson::NetworkLobbySettingsForJson(
    int32_t realtimeSendRate, int32_t realtimeSendRateOnSerialize, int32_t openMapDelay, float emptyLobbyLeaveRoomDelay,
    float emptyLobbyLeaveMinDelay, float emptyLobbyLeaveMaxDelay, int32_t emptyLobbyTryTime, int32_t mapRPCComingDelay,
    std::vector<PlayerCountAndWaitTime> playerCountAndTimeArray, int32_t exitButtonActivationTime,
    std::vector<PingBracket> pingBrackets, int32_t mainMenuBackgroundTimeout, float lobbyLoadingBackgroundTimeout,
    float lobbyMasterBackgroundTimeout, float inGameBackgroundTimeout, float inGameMasterBackgroundTimeout,
    float joinRandomRoomTryDelay, int32_t openAIPingLimit)
    : m_realtimeSendRate(realtimeSendRate),
      m_realtimeSendRateOnSerialize(realtimeSendRateOnSerialize),
      m_openMapDelay(openMapDelay),
      m_emptyLobbyLeaveRoomDelay(emptyLobbyLeaveRoomDelay),
      m_emptyLobbyLeaveMinDelay(emptyLobbyLeaveMinDelay),
      m_emptyLobbyLeaveMaxDelay(emptyLobbyLeaveMaxDelay),
      m_emptyLobbyTryTime(emptyLobbyTryTime),
      m_mapRPCComingDelay(mapRPCComingDelay),
      m_playerCountAndTimeArray(std::move(playerCountAndTimeArray)),
      m_exitButtonActivationTime(exitButtonActivationTime),
      m_pingBrackets(std::move(pingBrackets)),
      m_mainMenuBackgroundTimeout(mainMenuBackgroundTimeout),
      m_lobbyLoadingBackgroundTimeout(lobbyLoadingBackgroundTimeout),
      m_lobbyMasterBackgroundTimeout(lobbyMasterBackgroundTimeout),
      m_inGameBackgroundTimeout(inGameBackgroundTimeout),
      m_inGameMasterBackgroundTimeout(inGameMasterBackgroundTimeout),
      m_joinRandomRoomTryDelay(joinRandomRoomTryDelay),
      m_openAIPingLimit(openAIPingLimit) {}

std::optional<NetworkLobbySettingsForJson> NetworkLobbySettingsForJson::FromTitleData(std::string_view text) {
    const std::string label = std::string("Cannot read JSON as ") + kTypeName + ": ";
    nlohmann::ordered_json json;
    try {
        json = nlohmann::ordered_json::parse(text);
    } catch (const std::exception& e) {
        engine::LogError(label + e.what());
        return std::nullopt;
    }
    // The text null is valid JSON and throws nothing, so it needs its own exit.
    if (json.is_null()) return std::nullopt;
    // Every key the title data leaves out reads as zero; the delay after the map opened keeps its default.
    NetworkLobbySettingsForJson record(0, 0, 0, 0.0f, 0.0f, 0.0f, 0, 0, {}, 0, {}, 0, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0);
    // Binding fills a local record, so a failure partway discards the half-filled values instead
    // of handing them out.
    try {
        JsonHelper::FromJson(json, record);
    } catch (const std::exception& e) {
        engine::LogError(label + e.what());
        return std::nullopt;
    }
    return record;
}

const std::vector<PingBracket>& NetworkLobbySettingsForJson::kDefaultPingBrackets() {
    // Limits must rise from row to row, since GetWaitTime takes the first one that is high enough.
    static const std::vector<PingBracket> table = {
        {100.0f, 0.0f, 0.5f}, {200.0f, 0.5f, 1.5f}, {300.0f, 1.0f, 2.5f}, {1000.0f, 2.0f, 4.0f}};
    return table;
}

const std::vector<PlayerCountAndWaitTime>& NetworkLobbySettingsForJson::kDefaultPlayerCountWaits() {
    static const std::vector<PlayerCountAndWaitTime> table = {{1, 20.0f}, {2, 15.0f}, {3, 12.0f}, {4, 10.0f},
                                                              {5, 8.0f},  {6, 6.0f},  {7, 5.0f},  {8, 4.0f},
                                                              {9, 3.0f},  {10, 2.0f}};
    return table;
}

float NetworkLobbySettingsForJson::GetWaitTime(float ping) const {
    const std::vector<PingBracket>& brackets = m_pingBrackets.empty() ? kDefaultPingBrackets() : m_pingBrackets;
    // Starting at the last bracket covers a ping above every limit. With the built-in table, 150
    // skips the 100 row and draws from 0.5 to 1.5, exactly 100 still uses the first row, and 1500
    // keeps the last row's 2.0 to 4.0.
    const PingBracket* chosen = &brackets.back();
    for (const PingBracket& bracket : brackets) {
        if (bracket.PingLimit >= ping) {
            chosen = &bracket;
            break;
        }
    }
    return engine::World::Require("random draw of a ping wait").GetRandom().Range(chosen->MinTime, chosen->MaxTime);
}

float NetworkLobbySettingsForJson::GetPlayerCountWaitTime(int32_t memberCount) const {
    const std::vector<PlayerCountAndWaitTime>& rows =
        m_playerCountAndTimeArray.empty() ? kDefaultPlayerCountWaits() : m_playerCountAndTimeArray;
    for (const PlayerCountAndWaitTime& row : rows) {
        if (row.PlayerCount == memberCount) return row.WaitTime;
    }
    // The fallback table keeps rows from being empty here. With that table, 4 members wait 10.0,
    // while 0 or 11 match no row and get the first row's 20.0.
    return rows.front().WaitTime;
}

float NetworkLobbySettingsForJson::EmptyLobbyLeaveRoomDelay() const {
    // With the default 10.0, 3.0 and 8.0, a draw of 1.5 leaves 8.5, which is cut to 8.0, while a
    // draw of 4.0 gives 6.0.
    const float wait = m_emptyLobbyLeaveRoomDelay - NetworkConnectionHandler::PingBracketTime();
    // Written so that a minimum above the maximum still gives a value between the two.
    return std::min(std::max(wait, m_emptyLobbyLeaveMinDelay), std::max(m_emptyLobbyLeaveMaxDelay, m_emptyLobbyLeaveMinDelay));
}

void NetworkLobbySettingsForJson::AddNetworkPlayer(std::shared_ptr<NetworkPlayer> player) {
    // The record already listed wins: a later one with the same id is dropped, not merged.
    if (!player || IsNetworkPlayerExist(player->PlayerID())) return;
    m_networkPlayerList.push_back(std::move(player));
}

void NetworkLobbySettingsForJson::RemoveNetworkPlayer(const NetworkPlayer& player) {
    // Matching goes by id because the caller's record may be a different object from the listed
    // one. Each listed pointer is dereferenced, so the list must hold no null entries.
    auto it = std::find_if(m_networkPlayerList.begin(), m_networkPlayerList.end(),
                           [&](const auto& listed) { return listed->PlayerID() == player.PlayerID(); });
    if (it != m_networkPlayerList.end()) m_networkPlayerList.erase(it);
}

bool NetworkLobbySettingsForJson::IsNetworkPlayerExist(int32_t playerId) const {
    return std::any_of(m_networkPlayerList.begin(), m_networkPlayerList.end(),
                       [&](const auto& listed) { return listed->PlayerID() == playerId; });
}

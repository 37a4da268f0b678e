#include "network/NetworkLobbySettingsForJson.h"

#include "platform/engine/Log.h"

#include <nlohmann/json.hpp>

#include <exception>
#include <string>
#include <utility>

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
    if (json.is_null()) return std::nullopt;
    // Every key the title data leaves out reads as zero; the delay after the map opened keeps its default.
    NetworkLobbySettingsForJson record(0, 0, 0, 0.0f, 0.0f, 0.0f, 0, 0, {}, 0, {}, 0, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0);
    try {
        JsonHelper::FromJson(json, record);
    } catch (const std::exception& e) {
        engine::LogError(label + e.what());
        return std::nullopt;
    }
    return record;
}

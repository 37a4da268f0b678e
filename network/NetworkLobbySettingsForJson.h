#pragma once
// The lobby tuning record: every timing and threshold of matchmaking, the pre-match lobby and the
// room service's background time-outs, plus the members of the current room. The settings asset
// authors one; the backend title data "NetworkLobbySettings_v5.5" replaces it whole at launch.
//
// Two readings with different gaps: the asset keeps the defaults below for keys it leaves out,
// while title data that lacks a key gives 0 or an empty table. Keys match without regard to
// letter case.
#include "core/JsonHelper.h"
#include "network/NetworkPlayer.h"
#include "network/PingBracket.h"
#include "network/PlayerCountAndWaitTime.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

class NetworkLobbySettingsForJson {
public:
    static constexpr const char* kTypeName = "NetworkLobbySettingsForJson";

    NetworkLobbySettingsForJson() = default;
    // Starts from the defaults with an empty member list, then takes every value given.
    NetworkLobbySettingsForJson(int32_t realtimeSendRate, int32_t realtimeSendRateOnSerialize, int32_t openMapDelay,
                                float emptyLobbyLeaveRoomDelay, float emptyLobbyLeaveMinDelay,
                                float emptyLobbyLeaveMaxDelay, int32_t emptyLobbyTryTime, int32_t mapRPCComingDelay,
                                std::vector<PlayerCountAndWaitTime> playerCountAndTimeArray,
                                int32_t exitButtonActivationTime, std::vector<PingBracket> pingBrackets,
                                int32_t mainMenuBackgroundTimeout, float lobbyLoadingBackgroundTimeout,
                                float lobbyMasterBackgroundTimeout, float inGameBackgroundTimeout,
                                float inGameMasterBackgroundTimeout, float joinRandomRoomTryDelay,
                                int32_t openAIPingLimit);

    // The record a title-data text gives, keys it lacks read as 0 or an empty table. None for the
    // text "null" and, with an error logged, for text that is not JSON or does not fit the record.
    static std::optional<NetworkLobbySettingsForJson> FromTitleData(std::string_view text);

    int32_t RealtimeSendRate() const { return m_realtimeSendRate; }
    int32_t RealtimeSendRateOnSerialize() const { return m_realtimeSendRateOnSerialize; }
    int32_t OpenMapDelay() const { return m_openMapDelay; }
    float DelayAfterMapOpened() const { return m_delayAfterMapOpened; }
    void SetDelayAfterMapOpened(float value) { m_delayAfterMapOpened = value; }
    int32_t EmptyLobbyTryTime() const { return m_emptyLobbyTryTime; }
    int32_t MapRPCComningDelay() const { return m_mapRPCComingDelay; }
    const std::vector<PlayerCountAndWaitTime>& PlayerCountAndTimeArray() const { return m_playerCountAndTimeArray; }
    int32_t ExitButtonActivationTime() const { return m_exitButtonActivationTime; }
    const std::vector<PingBracket>& PingBrackets() const { return m_pingBrackets; }
    int32_t MainMenuBackgroundTimeOut() const { return m_mainMenuBackgroundTimeout; }
    float LobbyLoadingBackgroundTimeOut() const { return m_lobbyLoadingBackgroundTimeout; }
    float LobbyMasterBackgroundTimeOut() const { return m_lobbyMasterBackgroundTimeout; }
    float InGameBackgroundTimeOut() const { return m_inGameBackgroundTimeout; }
    float InGameMasterBackgroundTimeOut() const { return m_inGameMasterBackgroundTimeout; }
    float JoinRandomRoomTryDelay() const { return m_joinRandomRoomTryDelay; }
    // Authored as a whole number of milliseconds; compared with measured pings.
    float OpenAIPingLimit() const { return static_cast<float>(m_openAIPingLimit); }
    // A random wait (seconds) for a round trip of ping ms: the first bracket whose limit is at least
    // the ping draws between its two bounds, both included; above every limit, the last bracket.
    // An empty table is read as the authored one (kDefaultPingBrackets). A new draw on every call.
    float GetWaitTime(float ping) const;
    // The wait of the first row for this member count, else the first row's; an empty table is
    // read as the authored one (kDefaultPlayerCountWaits).
    float GetPlayerCountWaitTime(int32_t memberCount) const;
    // The base wait of a player alone in the lobby less a fresh ping-bracket draw, kept within the
    // minimum and maximum waits.
    float EmptyLobbyLeaveRoomDelay() const;

    // Appends the record unless one with its member id is listed.
    void AddNetworkPlayer(std::shared_ptr<NetworkPlayer> player);
    // Removes the listed record with the member id of this one; nothing when none is listed.
    void RemoveNetworkPlayer(const NetworkPlayer& player);
    bool IsNetworkPlayerExist(int32_t playerId) const;
    void ClearNetworkPlayerList() { m_networkPlayerList.clear(); }

    // The tables the asset authors; the getters fall back to them when a table came empty.
    static const std::vector<PingBracket>& kDefaultPingBrackets();
    static const std::vector<PlayerCountAndWaitTime>& kDefaultPlayerCountWaits();

    // Members of the current room; never from title data.
    const std::vector<std::shared_ptr<NetworkPlayer>>& NetworkPlayerList() const { return m_networkPlayerList; }
    void SetNetworkPlayerList(std::vector<std::shared_ptr<NetworkPlayer>> value) {
        m_networkPlayerList = std::move(value);
    }

    static auto JsonFields() {
        using R = NetworkLobbySettingsForJson;
        return JsonHelper::Fields(
            JsonHelper::Field("photonSendRate", &R::m_realtimeSendRate),
            JsonHelper::Field("photonSendRateOnSerialize", &R::m_realtimeSendRateOnSerialize),
            JsonHelper::Field("openMapDelay", &R::m_openMapDelay),
            JsonHelper::Field("DelayAfterMapOpened", &R::m_delayAfterMapOpened),
            JsonHelper::Field("emptyLobbyLeaveRoomDelay", &R::m_emptyLobbyLeaveRoomDelay),
            JsonHelper::Field("emptyLobbyLeaveMinDelay", &R::m_emptyLobbyLeaveMinDelay),
            JsonHelper::Field("emptyLobbyLeaveMaxDelay", &R::m_emptyLobbyLeaveMaxDelay),
            JsonHelper::Field("emptyLobbyTryTime", &R::m_emptyLobbyTryTime),
            JsonHelper::Field("mapRPCComingDelay", &R::m_mapRPCComingDelay),
            JsonHelper::Field("playerCountAndTimeArray", &R::m_playerCountAndTimeArray),
            JsonHelper::Field("exitButtonActivationTime", &R::m_exitButtonActivationTime),
            JsonHelper::Field("pingBrackets", &R::m_pingBrackets),
            JsonHelper::Field("mainMenuBackgroundTimeout", &R::m_mainMenuBackgroundTimeout),
            JsonHelper::Field("lobbyLoadingBackgroundTimeout", &R::m_lobbyLoadingBackgroundTimeout),
            JsonHelper::Field("lobbyMasterBackgroundTimeout", &R::m_lobbyMasterBackgroundTimeout),
            JsonHelper::Field("inGameBackgroundTimeout", &R::m_inGameBackgroundTimeout),
            JsonHelper::Field("inGameMasterBackgroundTimeout", &R::m_inGameMasterBackgroundTimeout),
            JsonHelper::Field("joinRandomRoomTryDelay", &R::m_joinRandomRoomTryDelay),
            JsonHelper::Field("openAIPingLimit", &R::m_openAIPingLimit));
    }

private:
    int32_t m_realtimeSendRate = 10;
    int32_t m_realtimeSendRateOnSerialize = 10;
    int32_t m_openMapDelay = 3;
    float m_delayAfterMapOpened = 5.0f;
    // Read through the clamped empty-lobby wait of the lobby, which draws a ping wait.
    float m_emptyLobbyLeaveRoomDelay = 10.0f;
    float m_emptyLobbyLeaveMinDelay = 3.0f;
    float m_emptyLobbyLeaveMaxDelay = 8.0f;
    int32_t m_emptyLobbyTryTime = 3;
    int32_t m_mapRPCComingDelay = 3;
    std::vector<PlayerCountAndWaitTime> m_playerCountAndTimeArray;
    int32_t m_exitButtonActivationTime = 25;
    std::vector<PingBracket> m_pingBrackets;
    int32_t m_mainMenuBackgroundTimeout = 120;
    float m_lobbyLoadingBackgroundTimeout = 15.0f;
    float m_lobbyMasterBackgroundTimeout = 5.0f;
    float m_inGameBackgroundTimeout = 10.0f;
    float m_inGameMasterBackgroundTimeout = 1.0f;
    float m_joinRandomRoomTryDelay = 0.5f;
    int32_t m_openAIPingLimit = 300;
    std::vector<std::shared_ptr<NetworkPlayer>> m_networkPlayerList;
};

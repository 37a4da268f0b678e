#include "network/NetworkConnectionHandler.h"

#include "network/NetworkLobbySettings.h"
#include "platform/realtime/IRoomClient.h"

float NetworkConnectionHandler::PingBracketTime() {
    const realtime::IRoomClient* client = realtime::IRoomClient::Current();
    const float ping = client ? static_cast<float>(client->RoundTripTime()) : 0.0f;
    return Settings<NetworkLobbySettings>::Instance().Data.GetWaitTime(ping);
}

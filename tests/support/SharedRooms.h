#pragma once
// The room server every client of a run shares, and an InProcessRoomClient installed in each
// world as its room client. The server keeps the game's match ledger unless the options name
// another observer.
#include "platform/realtime/InProcessRoomClient.h"
#include "platform/realtime/RoomServer.h"

#include <functional>
#include "tests/support/MultiClientFixture.h"

#include <memory>
#include <vector>

namespace torvex::test {

class SharedRooms final : public SharedServer {
public:
    // The options' clock, when set, is every room client's clock too.
    explicit SharedRooms(int clients, realtime::RoomServerOptions options = {});

    realtime::RoomServer& Server() { return *m_server; }
    const std::shared_ptr<realtime::RoomServer>& ServerShared() const { return m_server; }
    // The world's room client; use it on that client's thread (inside Run) while it steps.
    realtime::InProcessRoomClient& Client(int client);
    // The client's connection id for the server's test controls; 0 while it is disconnected.
    // Safe between steps.
    int32_t ConnectionOf(int client) { return Client(client).ConnectionId(); }

    void Connect(int client, engine::World& world) override;
    void Disconnect(int client) override;

private:
    std::function<double()> m_clock;
    std::shared_ptr<realtime::RoomServer> m_server;
    std::vector<std::unique_ptr<realtime::InProcessRoomClient>> m_clients;  // slot i on client i's thread
};

}  // namespace torvex::test

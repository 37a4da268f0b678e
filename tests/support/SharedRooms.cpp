/*
 * Owns the one room server of a run and a room client per world, made in Connect and dropped in
 * Disconnect. Server and clients share the same clock option.
 */
#include "tests/support/SharedRooms.h"

#include "boot/MatchLedgerObserver.h"

#include <stdexcept>
#include <string>
#include <utility>

namespace torvex::test {

// The clock is copied before the options are moved into the server, which relies on m_clock being
// declared ahead of m_server.
SharedRooms::SharedRooms(int clients, realtime::RoomServerOptions options)
    : m_clock(options.Clock),
      m_server(std::make_shared<realtime::RoomServer>(options.Observer ? std::move(options) : MatchLedgerObserver::Install(std::move(options)))),
      m_clients(static_cast<size_t>(clients)) {}

realtime::InProcessRoomClient& SharedRooms::Client(int client) {
    const auto& slot = m_clients.at(static_cast<size_t>(client));
    if (!slot) throw std::logic_error("Client " + std::to_string(client) + " has no room client");
    return *slot;
}

void SharedRooms::Connect(int client, engine::World&) {
    auto& slot = m_clients.at(static_cast<size_t>(client));
    slot = std::make_unique<realtime::InProcessRoomClient>(m_server, m_clock);
    realtime::IRoomClient::SetCurrent(slot.get());
}

void SharedRooms::Disconnect(int client) { m_clients.at(static_cast<size_t>(client)).reset(); }

}  // namespace torvex::test

#pragma once
// The connection handler of the room service. For now only its ping-bracket wait, which the lobby
// tuning record draws from.
class NetworkConnectionHandler {
public:
    // A fresh random wait in seconds for the local client's current round trip, drawn from the lobby
    // settings' ping brackets (a round trip of 0 before the room service measured one).
    static float PingBracketTime();
};

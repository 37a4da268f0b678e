#pragma once
// The pre-match lobby of the main menu: while a public room is in its pre-match phase, tracks who
// comes and goes, keeps the room's Elo at the members' average (master), decides when the map
// opens (a full room at once; two or more players after a wait by their number; a lone player
// leaves and searches again, and opens alone after a set number of tries) and has the master send
// "RPC_OpenMap" that makes every member load the map. Other rooms load the map at once.
//
// The room's values and calls come from other players' clients: "C0" and "C1" must name a map of
// the catalogue, and "RPC_OpenMap" counts only when the server stamped its sender as the master.
#include "core/events/EventMainMenuOnJoinedRoom.h"
#include "core/events/EventMainMenuOnLeftRoom.h"
#include "core/events/EventMainMenuOnMasterSwitch.h"
#include "core/events/EventMainMenuOnNetworkPlayerConnected.h"
#include "core/events/EventMainMenuOnNetworkPlayerDisconnected.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Script.h"
#include "platform/realtime/IRoomClient.h"
#include "platform/realtime/RepeatedErrorFilter.h"

#include <cstdint>
#include <string>
#include <vector>

class NetworkLobbyHandler : public engine::Script, public realtime::IRemoteCallReceiver {
public:
    static constexpr int32_t kViewId = 102;
    static constexpr const char* kOpenMapCall = "RPC_OpenMap";
    static constexpr float kRematchDelay = 0.25f;

    void OnMainMenuJoinedRoom(EventMainMenuOnJoinedRoom& message);
    void OnMainMenuLeftRoom(EventMainMenuOnLeftRoom& message);
    void OnNetworkPlayerConnected(EventMainMenuOnNetworkPlayerConnected& message);
    void OnNetworkPlayerDisconnected(EventMainMenuOnNetworkPlayerDisconnected& message);
    void OnMasterSwitch(EventMainMenuOnMasterSwitch& message);

    void RPC_OpenMap();
    void OnRemoteCall(const realtime::RemoteCall& call) override;

    // The members' published "C5" summed in 64 bits over the count, truncated; a value of another
    // type counts as 0.
    static int32_t AverageElo(const std::vector<realtime::RoomMember>& members);

    bool InLobby() const { return m_inLobby; }
    bool OpeningMap() const { return m_openMapSet; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    static realtime::IRoomClient& Client();
    void SetLobbyTimeout();
    void UpdateLobbyElo();
    void CheckOpenningMapProcess();
    void EmptyRoomCheck();
    void StartMapOpenning();
    void RestartForceOpen();
    engine::Routine ForceOpenRoutine(float seconds);
    engine::Routine EmptyRoomRoutine();
    engine::Routine OpenMapRoutine();
    engine::Routine SafetyRoutine();
    engine::Routine RematchRoutine();
    void StopLobbyRoutines();

    bool m_hasView = false;
    bool m_inLobby = false;
    bool m_openMapSet = false;
    bool m_mapLoading = false;
    engine::RoutineHandle m_emptyRoomRoutine;
    engine::RoutineHandle m_forceOpenRoutine;
    engine::RoutineHandle m_openMapRoutine;
    engine::RoutineHandle m_safetyRoutine;
    realtime::RepeatedErrorFilter m_logged;
};

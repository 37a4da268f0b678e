#include "match/RoomController.h"

#include "network/GameNetworkManager.h"

PlayerNetwork* RoomController::LocalPlayerNetwork() const { return GameNetworkManager::Instance().LocalPlayer(); }

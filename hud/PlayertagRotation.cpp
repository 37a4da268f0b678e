/*
 * Faces the tag towards the target's position while there is one; otherwise it looks for the local
 * camera again each frame, doing nothing until avatar, movement controller and camera are all
 * present.
 */
#include "hud/PlayertagRotation.h"

#include "combat/FPSController.h"
#include "network/GameNetworkManager.h"
#include "network/PlayerNetwork.h"
#include "platform/engine/Transform.h"

void PlayertagRotation::Update() {
    if (engine::Transform* camera = target.Get()) {
        GetTransform()->LookAt(camera->Position());
        return;
    }
    // Turning starts on the frame after the camera is found.
    PlayerNetwork* local = GameNetworkManager::Instance().LocalPlayer();
    const FPSController* mover = local ? local->GetFPSController() : nullptr;
    if (mover && mover->PlayerMainCameraTransform) target = mover->PlayerMainCameraTransform;
}

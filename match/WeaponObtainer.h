#pragma once
// The avatar's pick-up trigger for dropped weapons. Only the local avatar picks up, so it is
// enabled on the local avatar alone; the pick-up itself belongs to the dropped weapons.
#include "platform/engine/Script.h"

class WeaponObtainer : public engine::Script {};

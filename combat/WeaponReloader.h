#pragma once
// Showcase scenes place it on weapon models; it does nothing.
#include "platform/engine/Component.h"

class WeaponReloader : public engine::Component {};

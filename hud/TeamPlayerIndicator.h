#pragma once
// The bomb mode's team strip on the match screen; the bomb mode fills it in. For now it is only
// the place the mode reaches through the screen.
#include "platform/engine/Script.h"

class TeamPlayerIndicator : public engine::Script {};

#pragma once
// A splash panel; showing it starts nothing.
#include "platform/engine/Script.h"

class SplashPanel : public engine::Script {};

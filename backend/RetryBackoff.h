#pragma once
// The game's retries wait as the engine's do.
#include "platform/engine/RetryBackoff.h"

using RetryBackoff = engine::RetryBackoff;

#pragma once
// A script hook that throws is logged and the frame goes on, as on a device.
#include "platform/engine/Log.h"

#include <exception>

namespace engine::detail {

template <class F>
void GuardHook(F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        LogException(e);
    } catch (...) {
        LogError("A script hook threw an unknown exception");
    }
}

}  // namespace engine::detail

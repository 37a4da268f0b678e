/*
 * Finds a Value's type name by visiting whichever alternative it holds.
 */
#include "platform/realtime/Value.h"

namespace realtime {

const char* TypeName(const Value& value) {
    return std::visit([](const auto& held) { return TypeNameOf<std::decay_t<decltype(held)>>(); }, value);
}

}  // namespace realtime

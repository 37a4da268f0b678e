#pragma once
// The error of asking for a manager the current scene does not hold. Scenes are composed in one
// place, so a missing manager is a wiring fault to fix there, not a case for the rules to handle.
#include <string>
#include <typeinfo>

namespace MissingManager {

// Throws std::logic_error naming the manager type.
[[noreturn]] void Throw(const std::type_info& type);

// "InGameController" for the type, namespaces kept.
std::string NameOf(const std::type_info& type);

}  // namespace MissingManager

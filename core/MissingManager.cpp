/*
 * Turns a missing manager into a std::logic_error whose text carries the type's readable name.
 */
#include "core/MissingManager.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

namespace MissingManager {

std::string NameOf(const std::type_info& type) {
    int status = 0;
    // __cxa_demangle allocates its result with malloc, so std::free must release it; on failure it
    // returns null and the raw type.name() is used.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                      std::free);
    return status == 0 && demangled ? demangled.get() : type.name();
}

void Throw(const std::type_info& type) {
    throw std::logic_error(std::string("No ") + NameOf(type) +
                           " in the current scene: the scene's builder must add it");
}

}  // namespace MissingManager

#pragma once
// The server's cloud scripts by name: what each runs and whose accounts it reaches. The
// developer scripts are listed so that a call of one is refused by name, never run.
#include "platform/backend/BackendResult.h"
#include "platform/backend/server/CloudScriptContext.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <span>
#include <string_view>

namespace platform::backend {

class CloudScriptRegistry {
public:
    using Function = BackendResult<nlohmann::json> (*)(CloudScriptContext& context);

    struct Entry {
        const char* Name;
        Function Run;  // nullptr for a developer script
        CloudScriptContext::Reach Reach;
        bool DeveloperOnly;
    };

    // The revision that the scripts answer as; a call asking for another specific one is refused.
    static constexpr int32_t kRevision = 360;

    CloudScriptRegistry() = delete;

    // nullptr for a name that is not listed (names are compared exactly).
    static const Entry* Find(std::string_view name);
    static std::span<const Entry> All();
};

}  // namespace platform::backend

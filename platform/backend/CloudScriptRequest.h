#pragma once
// A call of a server-side script by name with JSON arguments.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace platform::backend {

struct CloudScriptRequest {
    enum class RevisionSelection : int32_t { Live = 0, Latest = 1, Specific = 2 };

    std::string FunctionName;
    nlohmann::json FunctionParameter;  // null: no arguments
    RevisionSelection Revision = RevisionSelection::Live;
    std::optional<int32_t> SpecificRevision;
    std::optional<bool> GenerateEvent;  // none: the backend's default
    std::string RequestId;              // optional, see LinkDeviceRequest

    nlohmann::json ToJson() const {
        return {{"FunctionName", FunctionName},
                {"FunctionParameter", FunctionParameter},
                {"RevisionSelection", static_cast<int32_t>(Revision)},
                {"SpecificRevision", SpecificRevision ? nlohmann::json(*SpecificRevision) : nlohmann::json()},
                {"GenerateEvent", GenerateEvent ? nlohmann::json(*GenerateEvent) : nlohmann::json()},
                {"RequestId", RequestId}};
    }
};

}  // namespace platform::backend

/*
 * Holds one backend id, moved in at construction, for the JSON helper to read.
 */
#pragma once
// Arguments of "RequestPlayfabData": the player to read.
#include <string>
#include <utility>

#include "core/JsonHelper.h"

namespace PlayerService::Data {

struct RequestBackendDataParameter {
    explicit RequestBackendDataParameter(std::string playFabId) : PlayFabId(std::move(playFabId)) {}

    std::string PlayFabId;

    // The key is its own literal, so renaming the member would leave the request's key unchanged.
    static auto JsonFields() {
        return JsonHelper::Fields(JsonHelper::Field("PlayFabId", &RequestBackendDataParameter::PlayFabId));
    }
};

}  // namespace PlayerService::Data

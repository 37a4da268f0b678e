/*
 * Moves a list of backend ids in beside a count the caller states, and hands both to the JSON
 * helper through member pointers.
 */
#pragma once
// Arguments of "RequestAllPlayfabData": the players to read and their count.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/JsonHelper.h"

namespace PlayerService::Data {

struct RequestAllBackendDataRequestParameter {
    RequestAllBackendDataRequestParameter(std::vector<std::string> playFabIdList, int32_t length)
        : PlayFabIdList(std::move(playFabIdList)), Length(length) {}

    std::vector<std::string> PlayFabIdList;
    // Stored as passed, not taken from PlayFabIdList.size(): a caller with three ids passes 3
    // itself.
    int32_t Length = 0;

    static auto JsonFields() {
        using R = RequestAllBackendDataRequestParameter;
        return JsonHelper::Fields(JsonHelper::Field("PlayFabIdList", &R::PlayFabIdList),
                                  JsonHelper::Field("Length", &R::Length));
    }
};

}  // namespace PlayerService::Data

/*
 * Bundles a backend id with four int32 values and maps each to a JSON key of the same name.
 */
#pragma once
// Arguments of "RequestUpdatePlayerStatistics": one match's counts for a player and the Elo to set.
#include <cstdint>
#include <string>
#include <utility>

#include "core/JsonHelper.h"

namespace PlayerService::Data {

struct RequestUpdatePlayerStatisticsParameter {
    // The four numbers share one type, so the compiler accepts them in any order; callers must
    // keep kill, death, round, elo.
    RequestUpdatePlayerStatisticsParameter(std::string playFabId, int32_t kill, int32_t death, int32_t round, int32_t elo)
        : PlayFabId(std::move(playFabId)), Kill(kill), Death(death), Round(round), Elo(elo) {}

    std::string PlayFabId;
    int32_t Kill = 0;
    int32_t Death = 0;
    int32_t Round = 0;
    int32_t Elo = 0;

    // Values go out as stored, with no range check here.
    static auto JsonFields() {
        using R = RequestUpdatePlayerStatisticsParameter;
        return JsonHelper::Fields(JsonHelper::Field("PlayFabId", &R::PlayFabId), JsonHelper::Field("Kill", &R::Kill),
                                  JsonHelper::Field("Death", &R::Death), JsonHelper::Field("Round", &R::Round),
                                  JsonHelper::Field("Elo", &R::Elo));
    }
};

}  // namespace PlayerService::Data

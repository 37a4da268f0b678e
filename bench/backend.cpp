// The local backend against a database file (WAL, synchronous=FULL): device login of an existing
// account, creation of new accounts, and the combined player-information read of the launch.
#include "bench/support/BackendOnDisk.h"
#include "platform/backend/server/LocalBackend.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace {

// A server on a fresh database file, removed afterwards.
struct BenchBackend : bench::BackendOnDisk {
    BenchBackend() : bench::BackendOnDisk("torvex-bench-backend") {}

    platform::backend::LoginResult Login(const std::string& device) {
        auto r = server->LoginWithDeviceId(bench::DeviceLogin(device));
        if (!r) throw std::runtime_error(r.Error().Report());
        return r.Value();
    }
};

// Other players in the database, so lookups do not run on an empty file.
void AddPlayers(BenchBackend& b, int count) {
    for (int i = 0; i < count; ++i) b.Login("TX-other-" + std::to_string(i));
}

void BM_DeviceLoginExistingAccount(benchmark::State& state) {
    BenchBackend b;
    AddPlayers(b, 200);
    b.Login("TX-bench");
    for (auto _ : state) benchmark::DoNotOptimize(b.Login("TX-bench"));
}
BENCHMARK(BM_DeviceLoginExistingAccount)->Unit(benchmark::kMicrosecond);

void BM_DeviceLoginNewAccount(benchmark::State& state) {
    BenchBackend b;
    int64_t n = 0;
    for (auto _ : state) benchmark::DoNotOptimize(b.Login("TX-new-" + std::to_string(n++)));
}
BENCHMARK(BM_DeviceLoginNewAccount)->Unit(benchmark::kMicrosecond);

void BM_CombinedInfoRead(benchmark::State& state) {
    BenchBackend b;
    AddPlayers(b, 200);
    const std::string ticket = b.Login("TX-bench").SessionTicket;
    platform::backend::UpdateUserDataRequest data;
    data.Data = {{"DailyMissions", std::string(400, 'd')}, {"MainMissions", std::string(400, 'm')}, {"CustomFlag", "90"}};
    b.server->UpdateUserData(ticket, data);
    platform::backend::PlayerCombinedInfoRequest request;
    request.GetUserAccountInfo = request.GetUserInventory = request.GetUserVirtualCurrency = true;
    request.GetPlayerProfile = request.GetPlayerStatistics = request.GetUserData = true;
    request.ProfileConstraints.ShowDisplayName = request.ProfileConstraints.ShowCreated = true;
    request.ProfileConstraints.ShowLocations = request.ProfileConstraints.ShowAvatarUrl = true;
    request.ProfileConstraints.ShowStatistics = request.ProfileConstraints.ShowTotalValueToDateInUsd = true;
    for (auto _ : state) {
        auto info = b.server->GetPlayerCombinedInfo(ticket, request);
        if (!info) state.SkipWithError("combined info failed");
        benchmark::DoNotOptimize(info);
    }
}
BENCHMARK(BM_CombinedInfoRead)->Unit(benchmark::kMicrosecond);

}  // namespace

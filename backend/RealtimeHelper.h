#pragma once
// The bridge between the backend data and the room: publishes the local player's backend data as
// properties of the local room member before every room create, search or join, and rebuilds
// another member's record from that member's properties, once per room join.
//
// Full publication: "PlayfabId" string, "CountryCode" int32, "254" display name, "PlayerTeam" byte
// 0, "253" level byte, "252" kills, "251" deaths, "250" rounds, "C5" Elo (int32 each), "249"
// had-2400 bool (from the local cache), "W_Count" int32 n and "W_0".."W_<n-1>" weapon records
// (custom type 255). Counters only: "252", "251", "250", "C5", "249" and "PlayerTeam" from the
// local cache.
//
// A weapon list that repeats a weapon id, or is longer than the key table, is published without
// the repeats and within the table (and logged), so every receiver can read it back.
#include "backend/RequestData.h"
#include "platform/engine/WorldLocal.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace PlayerService::Data {
class PlayerBackendData;
}

namespace PlayerService::Realtime {

struct Keys {
    static constexpr const char* BackendId = "PlayfabId";
    static constexpr const char* CountryCode = "CountryCode";
    static constexpr const char* DisplayName = "254";
    static constexpr const char* Level = "253";
    static constexpr const char* TotalKillCount = "252";
    static constexpr const char* TotalDeathCount = "251";
    static constexpr const char* RoundCount = "250";
    static constexpr const char* Had2400Elo = "249";
    static constexpr const char* PlayerWeapon = "W_";
    static constexpr const char* PlayerWeaponCount = "W_Count";
    static constexpr uint8_t PlayerWeaponDataTypeCode = 255;
};

class RealtimeHelper {
public:
    using LocalPlayerDataReader =
        std::function<void(Data::Callback<std::shared_ptr<Data::PlayerBackendData>>, Data::ErrorTextCallback)>;

    // The local player's backend data changed since the last full publication; true at start so
    // the first publication of a run is a full one.
    static bool& IsDirty() { return engine::WorldLocal<State>::Get().IsDirty; }

    // Once per run: the "W_<i>" keys, one per catalog weapon. On every call: the weapon record's
    // custom type registered with the installed room client.
    static void Init();
    // Publishes, then calls result (or error when the read behind a full publication fails). While
    // a read is in flight a second call issues no second read, and only the latest caller's
    // continuations run.
    static void UpdatePlayerCustomData(std::function<void()> result, std::function<void()> error);
    static void UpdatePlayerDataForDirty();
    static void OnResultBackendData(const std::shared_ptr<Data::PlayerBackendData>& data);
    static void OnErrorBackendData(const std::string& error);
    // Builds a member's record from its properties into BackendDataList, unless one with its backend
    // id is there. Wrong or missing properties: logged as "Process player error." and no record.
    static void ProcessPlayer(int32_t playerId);
    static void ProcessDatasForNewPlayer();

    static const std::vector<std::string>& WeaponKeys() { return engine::WorldLocal<State>::Get().keys; }
    // The read behind a full publication; the backend gateway's local player data read by default.
    static void SetLocalPlayerDataReader(LocalPlayerDataReader reader) {
        engine::WorldLocal<State>::Get().reader = std::move(reader);
    }

private:
    struct State {
        bool IsDirty = true;
        bool _isInitted = false;
        std::vector<std::string> keys;
        bool pending = false;
        std::function<void()> _updatePlayerCustomDataResultAction;
        std::function<void()> _updatePlayerCustomDataErrorAction;
        LocalPlayerDataReader reader;
    };
    static void Read();
};

}  // namespace PlayerService::Realtime

#pragma once
// A LocalBackend on the shipped catalog, title data and script content, with the tests' clock,
// and helpers to run scripts and purchases, set an account up and compare what it holds.
#include "platform/realtime/RoomDirectory.h"
#include "tests/platform/backend/BackendTestSupport.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <functional>
#include <memory>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace torvex::test {

// What a room server would tell the backend, as the test lists it (the test's thread only). Unless
// the test lists its ledger's matches, each listed room stands for one ended match of its members
// with counts no result exceeds.
class ListedRooms final : public realtime::RoomDirectory {
public:
    std::vector<realtime::DirectoryRoom> Rooms;
    std::optional<std::vector<realtime::LedgerMatch>> Matches;
    // Without Matches: whether each listed room's players won the match it ended.
    bool Won = false;
    std::vector<realtime::LedgerMatch> MatchesWith(const std::string& account) const override {
        std::vector<realtime::LedgerMatch> found;
        if (Matches) {
            for (const auto& match : *Matches) {
                if (match.Find(account)) found.push_back(match);
            }
            return found;
        }
        for (const auto& room : RoomsWithMember(account)) {
            realtime::LedgerMatch match{room.Sequence, 1, true, 1, room.MasterAccount, {}, {}, false};
            for (const auto& member : room.Accounts) match.Players.push_back({member, 300, 300, 600.0, false, {}, 1, Won});
            found.push_back(std::move(match));
        }
        return found;
    }
    std::vector<realtime::DirectoryRoom> RoomsWithMember(const std::string& account) const override {
        std::vector<realtime::DirectoryRoom> found;
        for (const auto& room : Rooms) {
            if (std::find(room.Accounts.begin(), room.Accounts.end(), account) != room.Accounts.end()) found.push_back(room);
        }
        return found;
    }
};

class ScriptServer {
public:
    // configure may change the server's options before it opens (its clock stays the tests').
    explicit ScriptServer(const std::function<void(platform::backend::LocalBackendOptions&)>& configure = {});

    platform::backend::LocalBackend* operator->() const { return m_server.get(); }
    const std::shared_ptr<platform::backend::LocalBackend>& Server() const { return m_server; }

    void SetTime(SysTime t) { m_now->store(t.time_since_epoch().count()); }
    void Advance(std::chrono::system_clock::duration d) { m_now->fetch_add(d.count()); }

    // A new account's session ticket.
    std::string Login(const std::string& deviceId);
    std::string PlayerId(const std::string& ticket);

    // The script's answer (revision Specific 360).
    platform::backend::BackendResult<nlohmann::json> Run(const std::string& ticket, const std::string& script,
                                               const nlohmann::json& arguments = nullptr,
                                               const std::string& requestId = {});
    platform::backend::BackendResult<std::vector<platform::backend::ItemInstance>> Buy(const std::string& ticket, const std::string& itemId,
                                                                   const std::string& currency, int32_t price,
                                                                   const std::string& requestId = {});

    // Test set-up straight on the account.
    void SetCurrency(const std::string& ticket, const std::string& code, int32_t balance);
    void SetStatistic(const std::string& ticket, const std::string& name, int32_t value);
    void Grant(const std::string& ticket, const std::string& itemId, const std::string& itemClass,
               std::map<std::string, std::string> customData = {}, std::optional<int32_t> uses = std::nullopt);
    void SetWeapon(const std::string& ticket, const std::string& weaponId, const std::string& level,
                   const std::string& skin = "0");

    std::map<std::string, int32_t> Currencies(const std::string& ticket);
    int32_t Statistic(const std::string& ticket, const std::string& name);
    std::vector<platform::backend::ItemInstance> Inventory(const std::string& ticket);
    // The custom data of the weapon item; empty when not owned.
    std::map<std::string, std::string> Weapon(const std::string& ticket, const std::string& weaponId);
    // Remaining uses of the chest stack; 0 when none.
    int32_t Chests(const std::string& ticket, const std::string& chestId);
    // Currencies, statistics, inventory (ids, classes, custom data, uses) and user data, as one
    // value to compare before and after.
    nlohmann::json Snapshot(const std::string& ticket);

    // The shipped catalog.
    const std::vector<platform::backend::CatalogItem>& Catalog();

private:
    std::shared_ptr<std::atomic<int64_t>> m_now;
    std::shared_ptr<platform::backend::LocalBackend> m_server;
    std::vector<platform::backend::CatalogItem> m_catalog;
};

// The result code a script answered with; "" for an error or another answer.
std::string CodeOf(const platform::backend::BackendResult<nlohmann::json>& result);

}  // namespace torvex::test

/*
 * Covers an account's way in: login by device, what a new account is given, how long sessions
 * live, tokens for the room service, and links between devices and accounts. Each test starts its
 * own server and logs in devices by made-up names, then uses the returned ticket to act as that
 * player. Time moves when a test advances the clock, so expiry can be checked to the second.
 * Refusals are compared by error code, and a few codes also by their number.
 */
#include "tests/platform/backend/BackendTestSupport.h"

#include "platform/engine/Log.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <regex>
#include <set>

namespace torvex::test {
namespace {

using platform::backend::BackendErrorCode;

// Asks for each part the provisioning test reads. The profile needs its own flags on top, because
// its fields stay empty unless their constraint is set.
platform::backend::PlayerCombinedInfoRequest Everything() {
    platform::backend::PlayerCombinedInfoRequest r;
    r.GetUserAccountInfo = r.GetUserInventory = r.GetUserVirtualCurrency = r.GetPlayerProfile = true;
    r.GetPlayerStatistics = r.GetUserData = true;
    r.ProfileConstraints.ShowDisplayName = r.ProfileConstraints.ShowCreated = r.ProfileConstraints.ShowStatistics = true;
    return r;
}

TEST(BackendLogin, CreatesAnAccountOnceAndReusesItForTheDevice) {
    TestBackend server;
    const auto first = server.Login("TX-device-a");
    const auto second = server.Login("TX-device-a");
    const auto other = server.Login("TX-device-b");

    EXPECT_TRUE(first.NewlyCreated);
    EXPECT_FALSE(second.NewlyCreated);
    EXPECT_EQ(first.PlayerId, second.PlayerId);
    // The account is reused but the ticket is not: each login opens a session of its own.
    EXPECT_NE(first.SessionTicket, second.SessionTicket);
    EXPECT_NE(first.PlayerId, other.PlayerId);
    EXPECT_TRUE(std::regex_match(first.PlayerId, std::regex("[0-9A-F]{16}"))) << first.PlayerId;
}

TEST(BackendLogin, RefusesUnknownDeviceWithoutCreateTitleMismatchAndMissingDevice) {
    TestBackend server;
    const engine::LogCapture logs;

    // The second argument turns account creation off, so an unknown device is an error here.
    auto unknown = server->LoginWithDeviceId(DeviceLogin("TX-nobody", false));
    ASSERT_FALSE(unknown.Ok());
    EXPECT_EQ(unknown.Error().Code, BackendErrorCode::AccountNotFound);
    // The number is fixed as well as the name, so renumbering the enum fails the test.
    EXPECT_EQ(static_cast<int32_t>(unknown.Error().Code), 1001);
    EXPECT_TRUE(server.Login("TX-nobody").NewlyCreated) << "the refused login must not have created the account";

    auto wrongTitle = DeviceLogin("TX-a");
    wrongTitle.TitleId = "1234";
    auto refused = server->LoginWithDeviceId(wrongTitle);
    ASSERT_FALSE(refused.Ok());
    EXPECT_EQ(refused.Error().Code, BackendErrorCode::InvalidTitleId);

    auto missing = server->LoginWithDeviceId(DeviceLogin(""));
    ASSERT_FALSE(missing.Ok());
    EXPECT_EQ(missing.Error().Code, BackendErrorCode::InvalidParams);
    EXPECT_TRUE(logs.Contains(engine::LogType::Error, "LoginWithDeviceId refused")) << logs.Dump();
}

// Compares a new player's data with the provisioning file itself where it can, so changing the
// starting items or balances there does not need a change here. Statistics are written out by hand
// and do.
TEST(BackendLogin, NewAccountIsProvisionedFromTheNewAccountFile) {
    TestBackend server;
    const auto login = server.Login("TX-new");
    auto info = server->GetPlayerCombinedInfo(login.SessionTicket, Everything());
    ASSERT_TRUE(info.Ok()) << info.Error().Report();
    const auto& p = info.Value();

    std::ifstream file(std::filesystem::path(TORVEX_ASSETS_DIR) / "backend" / "new_account.json");
    const nlohmann::json provision = nlohmann::json::parse(file);

    ASSERT_TRUE(p.UserInventory);
    std::set<std::string> weapons;
    std::set<std::string> instanceIds;
    for (const auto& item : *p.UserInventory) {
        EXPECT_EQ(item.ItemClass, "Weapon");
        EXPECT_EQ(item.CatalogVersion, "OfflineCatalog");
        // Instance data holds text even for numbers, and the comparison is exact, so an extra key
        // fails it too.
        EXPECT_EQ(item.CustomData, (std::map<std::string, std::string>{{"Level", "1"}, {"Skin", "0"}}));
        EXPECT_TRUE(std::regex_match(item.ItemInstanceId, std::regex("[0-9A-F]{16}")));
        weapons.insert(item.ItemId);
        instanceIds.insert(item.ItemInstanceId);
    }
    EXPECT_EQ(p.UserInventory->size(), provision["Inventory"].size());
    // A set drops duplicates, so equal sizes prove that no two items share an instance id.
    EXPECT_EQ(instanceIds.size(), p.UserInventory->size());
    EXPECT_TRUE(weapons.count("9") && weapons.count("21")) << "the knife and the bomb are starting weapons";

    ASSERT_TRUE(p.UserVirtualCurrency);
    for (const auto& code : {"HC", "SC", "ST", "RC"}) {
        EXPECT_EQ(p.UserVirtualCurrency->at(code), provision["VirtualCurrencies"][code]["Initial"].get<int32_t>()) << code;
    }
    ASSERT_TRUE(p.UserVirtualCurrencyRechargeTimes);
    // Recharge times are listed apart from the balances; ST must have an entry, with a ceiling of
    // 1.
    ASSERT_EQ(p.UserVirtualCurrencyRechargeTimes->count("ST"), 1u);
    EXPECT_EQ(p.UserVirtualCurrencyRechargeTimes->at("ST").RechargeMax, 1);

    ASSERT_TRUE(p.PlayerStatistics);
    std::map<std::string, int32_t> stats;
    for (const auto& s : *p.PlayerStatistics) stats[s.StatisticName] = s.Value;
    // The whole map is compared, so an added statistic fails as surely as a missing one.
    EXPECT_EQ(stats, (std::map<std::string, int32_t>{
                         {"Death", 0}, {"Elo", 1000}, {"Experience", 0}, {"Kill", 0}, {"Level", 1}, {"Round", 0}}));
    ASSERT_TRUE(p.PlayerProfile);
    EXPECT_EQ(p.PlayerProfile->Statistics.size(), p.PlayerStatistics->size());

    ASSERT_TRUE(p.AccountInfo && p.AccountInfo->Title);
    EXPECT_EQ(p.AccountInfo->PlayerId, login.PlayerId);
    // The clock has not been advanced since the server started, so the creation time is exactly
    // the start time.
    EXPECT_EQ(p.AccountInfo->Created, TestStartTime());
    EXPECT_EQ(p.AccountInfo->Title->DisplayName, "");
    // Requested but empty: the part is present with no entries, which differs from a part that was
    // not asked for.
    ASSERT_TRUE(p.UserData);
    EXPECT_TRUE(p.UserData->empty());
}

TEST(BackendLogin, CombinedInfoHoldsOnlyTheRequestedParts) {
    TestBackend server;
    const auto login = server.Login("TX-a");
    platform::backend::UpdateDisplayNameRequest name;
    name.DisplayName = "Ranger";
    ASSERT_TRUE(server->UpdateDisplayName(login.SessionTicket, name).Ok());

    platform::backend::PlayerCombinedInfoRequest request;
    request.GetPlayerProfile = true;  // without ShowDisplayName
    auto info = server->GetPlayerCombinedInfo(login.SessionTicket, request);
    ASSERT_TRUE(info.Ok());
    EXPECT_EQ(info.Value().PlayerId, login.PlayerId);
    // Parts that were not requested are left unset, not returned empty.
    EXPECT_FALSE(info.Value().AccountInfo || info.Value().UserInventory || info.Value().UserVirtualCurrency ||
                 info.Value().UserVirtualCurrencyRechargeTimes || info.Value().PlayerStatistics || info.Value().UserData);
    ASSERT_TRUE(info.Value().PlayerProfile);
    // The profile comes back, but the name that was just set is withheld until its constraint is
    // turned on. Created is left unset in the same way.
    EXPECT_EQ(info.Value().PlayerProfile->DisplayName, "");
    EXPECT_FALSE(info.Value().PlayerProfile->Created);

    request.ProfileConstraints.ShowDisplayName = true;
    EXPECT_EQ(server->GetPlayerCombinedInfo(login.SessionTicket, request).Value().PlayerProfile->DisplayName, "Ranger");
}

TEST(BackendLogin, TheTicketIdentifiesTheCallerAndExpires) {
    TestBackend server;
    const auto a = server.Login("TX-a");
    const auto b = server.Login("TX-b");
    platform::backend::UpdateUserDataRequest write;
    // Written with a's ticket and no player id, so the ticket alone decides whose data changes.
    write.Data = {{"CustomFlag", "90"}};
    ASSERT_TRUE(server->UpdateUserData(a.SessionTicket, write).Ok());

    EXPECT_EQ(server->GetUserData(a.SessionTicket, {}).Value().Data.count("CustomFlag"), 1u);
    EXPECT_TRUE(server->GetUserData(b.SessionTicket, {}).Value().Data.empty()) << "b's own data is b's";
    EXPECT_EQ(server->GetPlayerCombinedInfo(b.SessionTicket, {}).Value().PlayerId, b.PlayerId);

    // A player id is included because other players can see it, on leaderboards for example, and
    // it must not work as a ticket.
    for (const std::string& ticket : std::vector<std::string>{"", "not-a-ticket", a.PlayerId}) {
        auto refused = server->GetUserData(ticket, {});
        ASSERT_FALSE(refused.Ok()) << ticket;
        EXPECT_EQ(refused.Error().Code, BackendErrorCode::NotAuthenticated);
    }

    // One second short of 24 hours the ticket still works, and at exactly 24 hours it does not.
    // The successful call in between also shows that use does not extend a session.
    server.Advance(std::chrono::hours(24) - std::chrono::seconds(1));
    EXPECT_TRUE(server->GetServerTime(a.SessionTicket).Ok());
    server.Advance(std::chrono::seconds(1));
    auto expired = server->GetServerTime(a.SessionTicket);
    ASSERT_FALSE(expired.Ok());
    EXPECT_EQ(expired.Error().Code, BackendErrorCode::NotAuthenticated);
    EXPECT_TRUE(server->GetServerTime(server.Login("TX-a").SessionTicket).Ok());
}

// Logs one device in more often than the limit allows and checks which tickets survive: the newest
// ones, while the older are ended early. Then it lets the rest expire and counts the sessions left
// after one more login.
TEST(BackendLogin, AnAccountKeepsItsNewestSessionsAndExpiredOnesAreSwept) {
    TestBackend server;
    const auto other = server.Login("TX-other");
    std::vector<std::string> tickets;
    // The limit must not exceed these ten logins. Above that, the expected count would be wrong
    // and the unsigned subtraction below would wrap around.
    for (int i = 0; i < 10; ++i) tickets.push_back(server.Login("TX-a").SessionTicket);
    const size_t kept = platform::backend::LocalBackend::kMaxSessionsPerAccount;
    // The extra one is the other account's session, which the limit does not touch.
    EXPECT_EQ(server->SessionCount(), kept + 1);
    for (size_t i = 0; i < tickets.size(); ++i) {
        EXPECT_EQ(server->GetServerTime(tickets[i]).Ok(), i >= tickets.size() - kept) << "login " << i;
    }
    EXPECT_TRUE(server->GetServerTime(other.SessionTicket).Ok()) << "another account's session is its own";

    // Past the 24-hour lifetime all earlier sessions are dead. The login that follows removes
    // them, leaving its own as the only one counted.
    server.Advance(std::chrono::hours(25));
    server.Login("TX-b");
    EXPECT_EQ(server->SessionCount(), 1u);
}

TEST(BackendLogin, RoomServiceTokenAuthenticatesThePlayer) {
    TestBackend server;
    const auto a = server.Login("TX-a");
    const auto b = server.Login("TX-b");
    auto token = server->GetRoomServiceAuthToken(a.SessionTicket, "room-app");
    ASSERT_TRUE(token.Ok());
    EXPECT_FALSE(token.Value().empty());
    EXPECT_NE(token.Value(), a.SessionTicket);
    EXPECT_TRUE(server->VerifyRoomServiceToken(a.PlayerId, token.Value()));
    // The token is tied to its player: a's token is refused when presented for b.
    EXPECT_FALSE(server->VerifyRoomServiceToken(b.PlayerId, token.Value()));
    EXPECT_FALSE(server->VerifyRoomServiceToken(a.PlayerId, "forged"));

    EXPECT_EQ(server->GetRoomServiceAuthToken("", "room-app").Error().Code, BackendErrorCode::NotAuthenticated);
    EXPECT_EQ(server->GetRoomServiceAuthToken(a.SessionTicket, "").Error().Code, BackendErrorCode::InvalidParams);
}

TEST(BackendLogin, DeviceLinksFollowTheirErrorCodes) {
    TestBackend server;
    const auto a = server.Login("TX-old");
    const auto b = server.Login("TX-other");
    auto link = [&](const platform::backend::LoginResult& who, const std::string& device, bool force) {
        platform::backend::LinkDeviceRequest r;
        r.DeviceId = device;
        r.ForceLink = force;
        return server->LinkDevice(who.SessionTicket, r);
    };
    // Finds a device's account by logging in without creating one, so a probe leaves no new
    // account behind. Each successful probe does open a session, and those count toward the
    // owner's limit; too many added here would end the ticket the test still uses.
    auto ownerOf = [&](const std::string& device) {
        auto r = server->LoginWithDeviceId(DeviceLogin(device, false));
        return r.Ok() ? r.Value().PlayerId : std::string("none");
    };

    ASSERT_TRUE(link(a, "TX-new", true).Ok());
    EXPECT_EQ(ownerOf("TX-new"), a.PlayerId);
    EXPECT_EQ(ownerOf("TX-old"), a.PlayerId) << "the old device keeps working";

    // Without force, the error tells whose device it is: one's own gives DeviceAlreadyLinked,
    // another account's gives LinkedDeviceAlreadyClaimed.
    EXPECT_EQ(link(a, "TX-new", false).Error().Code, BackendErrorCode::DeviceAlreadyLinked);
    EXPECT_EQ(static_cast<int32_t>(BackendErrorCode::DeviceAlreadyLinked), 1119);
    EXPECT_TRUE(link(a, "TX-new", true).Ok()) << "a forced repeat succeeds, so a retried link never loops";

    EXPECT_EQ(link(a, "TX-other", false).Error().Code, BackendErrorCode::LinkedDeviceAlreadyClaimed);
    EXPECT_EQ(static_cast<int32_t>(BackendErrorCode::LinkedDeviceAlreadyClaimed), 1118);
    // The refused attempt must leave the link where it was.
    EXPECT_EQ(ownerOf("TX-other"), b.PlayerId);
    // Force moves the device from b to a. The session b already holds is not ended by this, and
    // its ticket is used again below.
    ASSERT_TRUE(link(a, "TX-other", true).Ok());
    EXPECT_EQ(ownerOf("TX-other"), a.PlayerId);

    ASSERT_TRUE(server->UnlinkDevice(a.SessionTicket, "TX-new").Ok());
    EXPECT_EQ(ownerOf("TX-new"), "none");
    EXPECT_EQ(server->UnlinkDevice(a.SessionTicket, "TX-new").Error().Code, BackendErrorCode::DeviceNotLinked);
    // The device exists but belongs to a, and b gets the same answer as for a device that is not
    // linked at all.
    EXPECT_EQ(server->UnlinkDevice(b.SessionTicket, "TX-old").Error().Code, BackendErrorCode::DeviceNotLinked);
    // Force does not get past the check for an empty device id.
    EXPECT_EQ(link(b, "", true).Error().Code, BackendErrorCode::InvalidParams);
}

}  // namespace
}  // namespace torvex::test

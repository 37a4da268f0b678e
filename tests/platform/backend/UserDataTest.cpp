/*
 * Checks the key-value data and the display name that the backend stores for each player, always
 * through the public calls of a server with two logged-in players. Requests are mostly built by
 * Write, sent with a session ticket, and then judged by reading the data back. DataVersion serves
 * as the witness for refused requests: it goes up by one for each accepted write, so an unchanged
 * number shows that nothing was applied. Later steps in a test often rely on the versions and keys
 * left by earlier ones.
 */
#include "tests/platform/backend/BackendTestSupport.h"

namespace torvex::test {
namespace {

using platform::backend::BackendErrorCode;
using platform::backend::UserDataPermission;

// A missing permission is not "keep what is there": the key becomes private, even if it was public
// before. An empty request id means the request is not matched against earlier ones, so equal
// writes are each applied.
platform::backend::UpdateUserDataRequest Write(std::map<std::string, std::string> data,
                                     std::optional<UserDataPermission> permission = std::nullopt,
                                     std::string requestId = {}) {
    platform::backend::UpdateUserDataRequest r;
    r.Data = std::move(data);
    r.Permission = permission;
    r.RequestId = std::move(requestId);
    return r;
}

// Drops values and permissions and returns a sorted set, so a comparison covers exactly which keys
// came back, with none missing and none extra.
std::set<std::string> Keys(const platform::backend::UserDataResult& result) {
    std::set<std::string> keys;
    for (const auto& [key, record] : result.Data) keys.insert(key);
    return keys;
}

// Members are initialised in the order they are declared, so server must stay above the two logins
// that use it. The framework builds a new fixture for each test, which is why versions can be
// expected to start at 0.
class BackendUserData : public ::testing::Test {
protected:
    TestBackend server;
    platform::backend::LoginResult a = server.Login("TX-a");
    platform::backend::LoginResult b = server.Login("TX-b");
};

TEST_F(BackendUserData, AnotherPlayerReadsOnlyPublicKeys) {
    ASSERT_TRUE(server->UpdateUserData(a.SessionTicket, Write({{"ProfileData", "{}"}}, UserDataPermission::Public)).Ok());
    ASSERT_TRUE(server->UpdateUserData(a.SessionTicket, Write({{"CustomFlag", "90"}, {"MainMissions", "[]"}})).Ok());

    auto own = server->GetUserData(a.SessionTicket, {});
    ASSERT_TRUE(own.Ok());
    EXPECT_EQ(Keys(own.Value()), (std::set<std::string>{"CustomFlag", "MainMissions", "ProfileData"}));
    EXPECT_EQ(own.Value().Data.at("ProfileData").Permission, UserDataPermission::Public);
    EXPECT_EQ(own.Value().Data.at("CustomFlag").Permission, UserDataPermission::Private);

    // The first field names whose data is read and the second which keys. Left empty, they mean
    // the caller himself and all keys the caller may see.
    auto seenByB = server->GetUserData(b.SessionTicket, {a.PlayerId, {}});
    ASSERT_TRUE(seenByB.Ok());
    EXPECT_EQ(Keys(seenByB.Value()), (std::set<std::string>{"ProfileData"}));
    // Asking for a private key by name is not an error; the key is left out just like one that
    // does not exist, so the answer does not reveal it.
    auto askedForPrivate = server->GetUserData(b.SessionTicket, {a.PlayerId, {"CustomFlag", "ProfileData"}});
    EXPECT_EQ(Keys(askedForPrivate.Value()), (std::set<std::string>{"ProfileData"}));

    EXPECT_EQ(server->GetUserData(b.SessionTicket, {"0123456789ABCDEF", {}}).Error().Code, BackendErrorCode::AccountNotFound);
}

TEST_F(BackendUserData, ReadsOnlyTheRequestedKeysThatExist) {
    ASSERT_TRUE(server->UpdateUserData(a.SessionTicket, Write({{"MainMissions", "[1]"}})).Ok());
    // DailyMissions was never written. It is missing from the answer instead of coming back empty,
    // so callers must look a key up before using it.
    auto r = server->GetUserData(a.SessionTicket, {{}, {"DailyMissions", "MainMissions"}});
    ASSERT_TRUE(r.Ok());
    EXPECT_EQ(Keys(r.Value()), (std::set<std::string>{"MainMissions"}));
    EXPECT_EQ(r.Value().Data.at("MainMissions").Value, "[1]");
    EXPECT_EQ(r.Value().Data.at("MainMissions").LastUpdated, TestStartTime());
}

TEST_F(BackendUserData, EachWriteCountsOneDataVersion) {
    EXPECT_EQ(server->GetUserData(a.SessionTicket, {}).Value().DataVersion, 0u);
    // Two keys in one request raise the version by one, not by two.
    EXPECT_EQ(server->UpdateUserData(a.SessionTicket, Write({{"DailyMissions", "[]"}, {"MainMissions", "[]"}})).Value(), 1u);
    // A write without a permission makes an earlier public key private again.
    ASSERT_TRUE(server->UpdateUserData(a.SessionTicket, Write({{"ProfileData", "{}"}}, UserDataPermission::Public)).Ok());
    // Version 3 because the public write just above was the second. The key is rewritten without a
    // permission, so the other player then sees nothing.
    EXPECT_EQ(server->UpdateUserData(a.SessionTicket, Write({{"ProfileData", "{\"k\":1}"}})).Value(), 3u);
    EXPECT_TRUE(server->GetUserData(b.SessionTicket, {a.PlayerId, {}}).Value().Data.empty());

    platform::backend::UpdateUserDataRequest remove;
    // One key exists and one does not. Removing an absent key is no error, and the request still
    // counts as one write, giving version 4.
    remove.KeysToRemove = {"DailyMissions", "NeverWritten"};
    EXPECT_EQ(server->UpdateUserData(a.SessionTicket, remove).Value(), 4u);
    EXPECT_EQ(Keys(server->GetUserData(a.SessionTicket, {}).Value()), (std::set<std::string>{"MainMissions", "ProfileData"}));
    EXPECT_EQ(server->GetUserData(b.SessionTicket, {}).Value().DataVersion, 0u);
}

TEST_F(BackendUserData, BadWritesAreRefusedAndChangeNothing) {
    platform::backend::UpdateUserDataRequest both = Write({{"k", "v"}});
    both.KeysToRemove = {"k"};
    // In turn: a request that does nothing, an empty key, a key of 129 characters, and a key that
    // is both written and removed, for which no order of the two would be obvious.
    for (const auto& request : {platform::backend::UpdateUserDataRequest{}, Write({{"", "v"}}), Write({{std::string(129, 'k'), "v"}}), both}) {
        auto r = server->UpdateUserData(a.SessionTicket, request);
        ASSERT_FALSE(r.Ok());
        EXPECT_EQ(r.Error().Code, BackendErrorCode::InvalidParams);
    }
    EXPECT_EQ(server->GetUserData(a.SessionTicket, {}).Value().DataVersion, 0u);
}

TEST_F(BackendUserData, WritesOverTheSizeBoundsAreRefused) {
    using platform::backend::LocalBackend;
    // Exactly at the bound, so that one more byte further down is the smallest value over it.
    const std::string largest(LocalBackend::kMaxUserDataValueBytes, 'p');
    std::map<std::string, std::string> mostKeys;
    for (size_t i = 0; i < LocalBackend::kMaxUserDataKeysPerRequest; ++i) mostKeys["K" + std::to_string(i)] = "1";
    ASSERT_TRUE(server->UpdateUserData(a.SessionTicket, Write({{"ProfileData", largest}})).Ok());
    ASSERT_TRUE(server->UpdateUserData(a.SessionTicket, Write(mostKeys)).Ok());
    // Taken after the two accepted writes, so the check at the end notices a change by any of the
    // refused ones.
    const uint32_t version = server->GetUserData(a.SessionTicket, {}).Value().DataVersion;

    std::map<std::string, std::string> tooManyKeys = mostKeys;
    tooManyKeys["K-extra"] = "1";
    // Removals count towards the same limit as writes: the full number of keys plus one removal is
    // one too many, even though "Gone" was never stored.
    platform::backend::UpdateUserDataRequest tooManyWithRemovals = Write(mostKeys);
    tooManyWithRemovals.KeysToRemove = {"Gone"};
    for (const auto& request : {Write({{"ProfileData", largest + "p"}}), Write({{"Big", std::string(20 << 20, 'x')}}),
                                Write(tooManyKeys), tooManyWithRemovals}) {
        auto r = server->UpdateUserData(a.SessionTicket, request);
        ASSERT_FALSE(r.Ok());
        EXPECT_EQ(r.Error().Code, BackendErrorCode::InvalidParams);
    }
    EXPECT_EQ(server->GetUserData(a.SessionTicket, {}).Value().DataVersion, version);
    EXPECT_EQ(server->GetUserData(a.SessionTicket, {{}, {"ProfileData"}}).Value().Data.at("ProfileData").Value, largest);
}

TEST_F(BackendUserData, AnAccountKeepsABoundedNumberOfKeys) {
    using platform::backend::LocalBackend;
    const size_t bound = LocalBackend::kMaxUserDataKeysPerAccount;
    // Fills the account in requests of the largest allowed size. The inner loop advances written,
    // and the last request may be smaller: a bound of 250 with 100 keys per request would go as
    // 100, 100 and 50. The account ends exactly at its bound.
    for (size_t written = 0; written < bound;) {
        std::map<std::string, std::string> data;
        for (; data.size() < LocalBackend::kMaxUserDataKeysPerRequest && written < bound; ++written) {
            data["T:" + std::to_string(written)] = "1";
        }
        ASSERT_TRUE(server->UpdateUserData(a.SessionTicket, Write(data)).Ok()) << written;
    }
    // Mixes a rewrite that would be fine alone with a new key that is one too many. The request is
    // refused as a whole, so T:0 must keep its old value.
    auto over = server->UpdateUserData(a.SessionTicket, Write({{"T:0", "2"}, {"OneMore", "1"}}));
    ASSERT_FALSE(over.Ok());
    EXPECT_EQ(over.Error().Code, BackendErrorCode::InvalidParams);
    const auto data = server->GetUserData(a.SessionTicket, {}).Value().Data;
    EXPECT_EQ(data.size(), bound);
    EXPECT_EQ(data.at("T:0").Value, "1") << "the refused write changed nothing";

    // At the bound the keys can still be rewritten, and a removal makes room.
    EXPECT_TRUE(server->UpdateUserData(a.SessionTicket, Write({{"T:0", "2"}})).Ok());
    platform::backend::UpdateUserDataRequest swap = Write({{"OneMore", "1"}});
    // One key goes and one comes in the same request, so the total stays at the bound. The limit
    // must therefore be applied to the result of both, not to the additions alone.
    swap.KeysToRemove = {"T:1"};
    EXPECT_TRUE(server->UpdateUserData(a.SessionTicket, swap).Ok());
    EXPECT_TRUE(server->UpdateUserData(b.SessionTicket, Write({{"OneMore", "1"}})).Ok()) << "the bound is per account";
}

TEST_F(BackendUserData, ARepeatedRequestIdIsAnsweredFromTheFirstResult) {
    EXPECT_EQ(server->UpdateUserData(a.SessionTicket, Write({{"k", "first"}}, std::nullopt, "req-1")).Value(), 1u);
    // The data differs from the first request, but the id decides: the stored answer, version 1,
    // is returned and "second" is never written.
    EXPECT_EQ(server->UpdateUserData(a.SessionTicket, Write({{"k", "second"}}, std::nullopt, "req-1")).Value(), 1u);
    auto data = server->GetUserData(a.SessionTicket, {});
    EXPECT_EQ(data.Value().Data.at("k").Value, "first");
    EXPECT_EQ(data.Value().DataVersion, 1u) << "applied once";

    EXPECT_EQ(server->UpdateUserData(b.SessionTicket, Write({{"k", "b"}}, std::nullopt, "req-1")).Value(), 1u)
        << "request ids are per player";

    platform::backend::UpdateDisplayNameRequest rename{"Ranger", "req-1"};
    // The id was used for a data write, so using it for another kind of request is a conflict and
    // not a repeat.
    EXPECT_EQ(server->UpdateDisplayName(a.SessionTicket, rename).Error().Code, BackendErrorCode::RequestIdConflict);
}

TEST_F(BackendUserData, DisplayNamesAreUniqueWithoutLetterCase) {
    struct Case {
        const platform::backend::LoginResult* who;
        std::string name;
        std::optional<BackendErrorCode> error;
    };
    // The rows run in order on the same two accounts, so moving one can change what others find.
    // Names of 2 and 26 characters fall outside the length bounds, and \xff\xfe\xfd is not valid
    // UTF-8. The accented name is split into several literals because a hex escape takes in every
    // hex digit that follows, and the letter a is one.
    const std::vector<Case> cases = {
        {&a, "Ranger", std::nullopt},
        {&b, "rANGER", BackendErrorCode::NameNotAvailable},
        {&a, "ranger", std::nullopt},  // the owner may change its case
        {&b, "Player-" + b.PlayerId, std::nullopt},
        {&a, "ab", BackendErrorCode::InvalidParams},
        {&a, std::string(26, 'x'), BackendErrorCode::InvalidParams},
        {&a, "Tab\tName", BackendErrorCode::InvalidParams},
        {&a, "\xff\xfe\xfd", BackendErrorCode::InvalidParams},
        {&a, "<color=red>Ace", BackendErrorCode::InvalidParams},  // markup would restyle every list
        {&a, "<b>", BackendErrorCode::InvalidParams},
        {&a, "Ace>", BackendErrorCode::InvalidParams},
        {&a, "\xc3\x87" "a\xc4\x9f" "r\xc4\xb1", std::nullopt},  // five characters in eight bytes
        {&b, "RANGER", std::nullopt},  // freed by the rename above
    };
    for (const auto& c : cases) {
        auto r = server->UpdateDisplayName(c.who->SessionTicket, {c.name, {}});
        if (c.error) {
            ASSERT_FALSE(r.Ok()) << c.name;
            EXPECT_EQ(r.Error().Code, *c.error) << c.name;
        } else {
            ASSERT_TRUE(r.Ok()) << c.name << ": " << r.Error().Report();
            EXPECT_EQ(r.Value(), c.name);
        }
    }
    // Pins the number behind the enumerator, so that reordering the enum is noticed here.
    EXPECT_EQ(static_cast<int32_t>(BackendErrorCode::NameNotAvailable), 1058);
    platform::backend::PlayerCombinedInfoRequest info;
    info.GetUserAccountInfo = true;
    // The last row gave the name to the second player, and it is reported with the letter case he
    // asked for, though uniqueness ignores case.
    EXPECT_EQ(server->GetPlayerCombinedInfo(b.SessionTicket, info).Value().AccountInfo->Title->DisplayName, "RANGER");
}

}  // namespace
}  // namespace torvex::test

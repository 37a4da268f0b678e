// The stored profile through the backend: the exact public text the local player writes, read back
// by another player; failed writes sent again after the back-off; players without a profile.
#include "backend/ProfileRequests.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "backend/BackendLoginManager.h"
#include "backend/RetryBackoff.h"
#include "core/JsonHelper.h"
#include "tests/backend/BackendWorld.h"

namespace torvex::test {
namespace {

using platform::backend::BackendError;
using platform::backend::BackendErrorCode;
using platform::backend::BackendOperation;
using PlayerService::Data::RequestPlayerProfile;
using PlayerService::Data::UploadLocalPlayerProfile;

class ProfileRequests : public BackendWorld {
protected:
    // Every test starts logged in as the local player. The calls recorded during the launch are
    // cleared last, so the write counts below can be compared as absolute numbers.
    void SetUpWorld() override {
        BackendWorld::SetUpWorld();
        ASSERT_TRUE(Launch()) << Logs().Dump();
        id = BackendDataManager::LocalPlayerBackendID();
        client->ClearCalls();
    }

    // What another account on the same server reads as this player's profile text.
    std::optional<std::string> ReadAsOther(const std::string& backendId) {
        // A second client on the same server has its own login, so it can only see what the local
        // player's write made public.
        platform::backend::LocalBackendClient other(server);
        platform::backend::DeviceLoginRequest request;
        request.DeviceId = "TXreader";
        request.CreateAccount = true;
        request.TitleId = BackendLoginManager::BACKEND_TITLE_ID();
        bool in = false;
        other.LoginWithDeviceId(request, [&](const platform::backend::LoginResult&) { in = true; }, nullptr);
        EXPECT_TRUE(StepUntil([&] { return in; }));
        // RequestPlayerProfile takes no client and goes through the current one, so the reader is
        // made current for the request. The local client is put back before returning, because the
        // reader dies with this function.
        platform::backend::IBackendClient::SetCurrent(&other);
        std::optional<std::string> text;
        RequestPlayerProfile(backendId, [&](const std::string& t) { text = t; },
                             [](const std::string& e) { ADD_FAILURE() << e; });
        StepUntil([&] { return text.has_value(); });
        platform::backend::IBackendClient::SetCurrent(client.get());
        // Stays without a value when no answer came, which differs from the empty text of a player
        // who stored nothing.
        return text;
    }

    std::string id;
};

// The fractions are exact in binary (0.375, 0.125, 0.5), so the expected text can be compared
// character by character.
ProfileData Played() {
    ProfileData profile;
    profile.Kill = 3;
    profile.Match = 1;
    profile.Win = 1;
    profile.ShotAccuracy = 0.375f;
    profile.TimePlayed = 0.125f;
    // In field order: weapon 7, skin 1, level 2, used once, accuracy 0.5, 3 kills.
    profile.UsedWeapons[7] = WeaponStat{7, 1, 2, 1, 0.5f, 3};
    return profile;
}

WORLD_TEST_F(ProfileRequests, AFailedWriteIsSentAgainUntilItLandsAndOthersReadIt) {
    // Two failures mean the third write is the one that lands, hence the count of 3 below.
    client->FailNext(BackendOperation::UpdateUserData, 2, BackendError(BackendErrorCode::InternalServerError, "down"));
    UploadLocalPlayerProfile(Played());
    StepFrames(2);
    EXPECT_EQ(client->CountCalls(BackendOperation::UpdateUserData), 1);
    // Not at once: the second try waits for the first back-off.
    StepSeconds(RetryBackoff::Delay(1) * 0.5f);
    EXPECT_EQ(client->CountCalls(BackendOperation::UpdateUserData), 1);
    ASSERT_TRUE(StepUntil([&] { return client->CountCalls(BackendOperation::UpdateUserData) == 3; }, 600));
    StepFrames(3);
    EXPECT_EQ(client->CountCalls(BackendOperation::UpdateUserData), 3) << "the landed write is not sent again";
    // Two failed tries leave a single error in the log.
    EXPECT_EQ(Logs().Count(engine::LogType::Error), 1) << Logs().Dump();

    const std::string expected =
        "{\"Kill\":3,\"StatisticsKill\":0,\"Death\":0,\"StatisticsDeath\":0,\"Win\":1,\"Lose\":0,\"Match\":1,"
        "\"Headshot\":0,\"ShotAccuracy\":0.375,\"TimePlayed\":0.125,\"UsedWeapons\":{\"7\":{\"weaponID\":7,"
        "\"skinID\":1,\"Level\":2,\"UseCount\":1,\"Accuracy\":0.5,\"Kill\":3}}}";
    EXPECT_EQ(ReadAsOther(id), expected);
    // Parsing the stored text and writing it again must lose or reorder nothing.
    EXPECT_EQ(JsonHelper::Serialize(DeserializeProfileData(*ReadAsOther(id))), expected);
}

WORLD_TEST_F(ProfileRequests, APlayerWithoutAProfileReadsAsAnEmptyOneAndAnUnknownPlayerIsAnError) {
    // The account exists but has no profile entry: the request succeeds with an empty text, which
    // parses to the default profile.
    EXPECT_EQ(ReadAsOther(id), "");
    EXPECT_EQ(JsonHelper::Serialize(DeserializeProfileData("")), JsonHelper::Serialize(ProfileData{}));

    std::optional<std::string> error;
    // An id without an account takes the error callback instead.
    RequestPlayerProfile("0000000000000000", [](const std::string&) { ADD_FAILURE() << "no such player"; },
                         [&](const std::string& e) { error = e; });
    EXPECT_TRUE(StepUntil([&] { return error.has_value(); }));
}

}  // namespace
}  // namespace torvex::test

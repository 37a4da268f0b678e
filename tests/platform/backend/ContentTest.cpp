/*
 * Checks what the backend hands out as content: catalog items, title data, news and the server
 * clock, plus the refusals that guard these calls. The fixture builds a new test server for each
 * test and logs in once, and the tests pass that ticket to each call they expect to succeed.
 * Results carry either a value or an error, so a test asserts Ok before it reads into a value it
 * depends on. One test stands apart from the fixture: it opens a backend with default options to
 * compare the shipped catalog with what a new account receives.
 */
#include "tests/platform/backend/BackendTestSupport.h"

#include "platform/engine/Log.h"

#include <fstream>

namespace torvex::test {
namespace {

using platform::backend::BackendErrorCode;
using Json = nlohmann::json;

class BackendContentTest : public ::testing::Test {
protected:
    // Must stay declared before the ticket: members are initialized in declaration order, and the
    // ticket's initializer logs in through this server.
    TestBackend server;
    std::string ticket = server.Login("TX-reader").SessionTicket;
};

TEST_F(BackendContentTest, CatalogComesFromTheConfiguredFile) {
    auto catalog = server->GetCatalogItems(ticket, "OfflineCatalog");
    ASSERT_TRUE(catalog.Ok()) << catalog.Error().Report();
    const auto& items = catalog.Value();
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].ItemId, "1");
    EXPECT_EQ(items[0].ItemClass, "Weapon");
    EXPECT_EQ(items[0].CatalogVersion, "OfflineCatalog");
    EXPECT_EQ(items[0].Tags, std::vector<std::string>{"Pistol"});
    // CustomData is text, so it has to be parsed a second time before a field can be compared. The
    // level count inside it is itself a string, "2", not a number.
    EXPECT_EQ(Json::parse(*items[0].CustomData)["Total_Level_Count"], "2");
    EXPECT_EQ(Json::parse(*items[1].CustomData), (Json{{"Id", "1"}, {"WeaponId", "1"}})) << "an object becomes JSON text";
    EXPECT_EQ(items[1].VirtualCurrencyPrices, (std::map<std::string, uint32_t>{{"HC", 50}}));
    // The optional parts are asserted before they are dereferenced, because an EXPECT would let
    // the test run on into an empty value.
    ASSERT_TRUE(items[2].Consumable);
    EXPECT_EQ(items[2].Consumable->UsageCount, 1);
    EXPECT_TRUE(items[2].IsStackable);
    EXPECT_FALSE(items[2].CustomData);
    ASSERT_TRUE(items[3].Bundle);
    EXPECT_EQ(items[3].Bundle->BundledItems.size(), 5u);
    EXPECT_EQ(items[3].Bundle->BundledVirtualCurrencies.at("HC"), 5u);

    // Asking for a version other than the configured one is an error, not an empty list.
    EXPECT_EQ(server->GetCatalogItems(ticket, "OtherCatalog").Error().Code, BackendErrorCode::InvalidParams);
}

// Rewrites the catalog under a running server, one broken text after another, then a good one. The
// server is never reopened, so the last step passes only if a failed load is not remembered and
// the file is read again on a later call.
TEST_F(BackendContentTest, AMalformedCatalogIsLoggedAndAnsweredUntilItIsMended) {
    const std::filesystem::path file = server.Folder() / "catalog.json";
    // Each pair is the file's text and a fragment the log must hold. The cases go from text that
    // does not parse, through a missing array and a missing field, to a value out of range and a
    // duplicate id.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"{ not json", "parse error"},
        {R"({"CatalogVersion": "OfflineCatalog"})", "\"Catalog\" must be an array"},
        {R"({"CatalogVersion": "OfflineCatalog", "Catalog": [{"ItemClass": "Weapon"}]})", "Catalog item 0: \"ItemId\""},
        {R"({"CatalogVersion": "OfflineCatalog", "Catalog": [{"ItemId": "1", "ItemClass": "Weapon",
            "VirtualCurrencyPrices": {"SC": -5}}]})", "VirtualCurrencyPrices/SC must be from 0"},
        {R"({"CatalogVersion": "OfflineCatalog", "Catalog": [{"ItemId": "1", "ItemClass": "Weapon"},
            {"ItemId": "1", "ItemClass": "Weapon"}]})", "listed twice"},
    };
    for (const auto& [text, problem] : cases) {
        // The temporary stream truncates the file, writes, and closes at the end of this
        // statement, so the full text is on disk before the server is asked.
        std::ofstream(file) << text;
        // A new capture for each case, so a message logged for an earlier text cannot satisfy this
        // one.
        const engine::LogCapture logs;
        auto r = server->GetCatalogItems(ticket, "OfflineCatalog");
        ASSERT_FALSE(r.Ok()) << text;
        EXPECT_EQ(r.Error().Code, BackendErrorCode::InternalServerError);
        // The caller gets a general message, while the path and the exact problem go to the log.
        EXPECT_EQ(r.Error().Message, "The catalog is not available");
        EXPECT_TRUE(logs.Contains(engine::LogType::Error, file.string())) << logs.Dump();
        EXPECT_TRUE(logs.Contains(engine::LogType::Error, problem)) << problem << "\n" << logs.Dump();
    }
    std::ofstream(file) << R"({"CatalogVersion": "OfflineCatalog", "Catalog": []})";
    auto mended = server->GetCatalogItems(ticket, "OfflineCatalog");
    ASSERT_TRUE(mended.Ok());
    EXPECT_TRUE(mended.Value().empty());
}

// Logs in a device on a backend with default options and looks up each item of its inventory in
// the catalog by id, then compares the class. A starting item added to one file but not the other
// fails here.
TEST(BackendShippedContent, EveryStartingItemIsInTheShippedCatalog) {
    const platform::backend::LocalBackendOptions shipped;
    if (!std::filesystem::exists(shipped.CatalogFile)) GTEST_SKIP() << "no catalog authored yet: " << shipped.CatalogFile;
    auto server = platform::backend::LocalBackend::Open(shipped);
    ASSERT_TRUE(server.Ok());
    auto login = server.Value()->LoginWithDeviceId(DeviceLogin("TX-shipped"));
    ASSERT_TRUE(login.Ok()) << login.Error().Report();
    auto catalog = server.Value()->GetCatalogItems(login.Value().SessionTicket, "OfflineCatalog");
    ASSERT_TRUE(catalog.Ok()) << catalog.Error().Report();
    std::map<std::string, std::string> classOf;
    for (const auto& item : catalog.Value()) classOf[item.ItemId] = item.ItemClass;
    platform::backend::PlayerCombinedInfoRequest request;
    request.GetUserInventory = true;
    auto info = server.Value()->GetPlayerCombinedInfo(login.Value().SessionTicket, request);
    ASSERT_TRUE(info.Ok());
    for (const auto& item : *info.Value().UserInventory) {
        // The count check comes first because operator[] on the next line would insert an empty
        // class for an unknown id.
        ASSERT_TRUE(classOf.count(item.ItemId)) << "starting item " << item.ItemId << " is not in the catalog";
        EXPECT_EQ(classOf[item.ItemId], item.ItemClass) << item.ItemId;
    }
}

TEST_F(BackendContentTest, TitleDataHoldsTheTuningRecordsAsJsonText) {
    // An empty key list asks for all the records.
    auto all = server->GetTitleData(ticket, {});
    ASSERT_TRUE(all.Ok()) << all.Error().Report();
    const Json lobby = Json::parse(all.Value().at("NetworkLobbySettings_v5.5"));
    EXPECT_EQ(lobby.size(), 18u);
    for (const char* key : {"openMapDelay", "emptyLobbyTryTime", "playerCountAndTimeArray", "pingBrackets", "openAIPingLimit"}) {
        EXPECT_TRUE(lobby.contains(key)) << key;
    }
    EXPECT_TRUE(lobby["pingBrackets"][0].contains("pingLimit"));
    EXPECT_TRUE(lobby["playerCountAndTimeArray"][0].contains("waitTime"));
    const Json elo = Json::parse(all.Value().at("EloSettings_v5.5"));
    EXPECT_EQ(elo["starterElo"], 1000);
    EXPECT_TRUE(elo["roundAndEloMultipliers"][0].contains("multiplierWith2400Elo"));
    const Json rewards = Json::parse(all.Value().at("MatchEndRewards"));
    for (const char* part : {"SoftCurrency", "Experience"}) {
        for (const char* field : {"Win", "Lose", "PerKill"}) EXPECT_TRUE(rewards[part][field].is_number_integer()) << part << field;
    }

    // An unknown key is left out of the answer without failing the call: two keys asked for, one
    // record returned.
    auto some = server->GetTitleData(ticket, {"EloSettings_v5.5", "NoSuchKey"});
    ASSERT_TRUE(some.Ok());
    EXPECT_EQ(some.Value().size(), 1u);
    EXPECT_EQ(some.Value().count("EloSettings_v5.5"), 1u);
}

TEST_F(BackendContentTest, NewsAreNewestFirstAndCounted) {
    auto news = server->GetTitleNews(ticket, std::nullopt);
    ASSERT_TRUE(news.Ok()) << news.Error().Report();
    // At least two entries are needed, or the order check below would have no pair to compare.
    ASSERT_GE(news.Value().size(), 2u);
    // Equal timestamps are accepted, so the order among news of the same moment is not fixed here.
    for (size_t i = 1; i < news.Value().size(); ++i) EXPECT_GE(news.Value()[i - 1].Timestamp, news.Value()[i].Timestamp);
    const Json localized = Json::parse(news.Value()[0].Body);
    EXPECT_TRUE(localized["LocalizedNews"]["English"].contains("Title"));

    EXPECT_EQ(server->GetTitleNews(ticket, 1).Value().size(), 1u);
    // Zero and 101 are refused rather than clamped, while leaving the count out is allowed.
    EXPECT_EQ(server->GetTitleNews(ticket, 0).Error().Code, BackendErrorCode::InvalidParams);
    EXPECT_EQ(server->GetTitleNews(ticket, 101).Error().Code, BackendErrorCode::InvalidParams);
}

TEST_F(BackendContentTest, ServerTimeIsTheServersClock) {
    server.Advance(std::chrono::minutes(5));
    // Exact equality works because the test clock moves when it is told to, not with real time.
    EXPECT_EQ(server->GetServerTime(ticket).Value(), TestStartTime() + std::chrono::minutes(5));
}

TEST_F(BackendContentTest, EveryCallNeedsASessionAndEmptyRequestsAreRefused) {
    EXPECT_EQ(server->GetCatalogItems("", "OfflineCatalog").Error().Code, BackendErrorCode::NotAuthenticated);
    EXPECT_EQ(server->GetTitleData("", {}).Error().Code, BackendErrorCode::NotAuthenticated);
    EXPECT_EQ(server->GetTitleNews("", std::nullopt).Error().Code, BackendErrorCode::NotAuthenticated);
    EXPECT_EQ(server->GetServerTime("").Error().Code, BackendErrorCode::NotAuthenticated);
    // The same empty request gives InvalidParams below with a valid ticket, so this line also
    // fixes the order of the checks: session first, then content.
    EXPECT_EQ(server->ExecuteCloudScript("", {}).Error().Code, BackendErrorCode::NotAuthenticated);

    EXPECT_EQ(server->ExecuteCloudScript(ticket, {}).Error().Code, BackendErrorCode::InvalidParams);
    EXPECT_EQ(server->PurchaseItem(ticket, {}).Error().Code, BackendErrorCode::InvalidParams);
}

}  // namespace
}  // namespace torvex::test

// The launch's news request against the in-memory backend serving a news file of the test's own.
#include "menu/BackendNewsManager.h"

#include "boot/SettingsList.h"
#include "core/EventManager.h"
#include "core/events/EventNewsResult.h"
#include "menu/NewsSettings.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Prefs.h"
#include "tests/support/LocalBackendWorld.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace torvex::test {
namespace {

// The tests read and write this preference directly, so it must stay the same key that
// NewsSettings stores the read id under.
constexpr const char* kLastReadKey = "LastReadNewsId";
// Newest first, as the backend lists them.
const std::vector<std::string> kIds = {"n5", "n4", "n3", "n2", "n1"};
// Given to the newest entry alone; the others carry plain text, so both kinds of body pass through
// the backend.
constexpr const char* kLocalizedBody =
    R"({"LocalizedNews":{"English":{"Title":"Season two","Body":"New maps."},"Turkish":{"Title":"Sezon iki","Body":"Yeni haritalar."}}})";

// Each world gets a news file, a logged-in device and loaded settings before a test asks for news.
// The handler counts announced results, which is how tests tell that an answer has arrived.
class NewsWorld : public LocalBackendWorld {
protected:
    void SetUpWorld() override {
        // The file and the option naming it are prepared before the base set-up, so the backend
        // has its news from the start.
        WriteNewsFile();
        BackendOptions.NewsFile = DataDir() / "news.json";
        LocalBackendWorld::SetUpWorld();
        ASSERT_TRUE(LogInDevice("news-device")) << Logs().Dump();
        // Drops the calls made while logging in, so that call counts and the last call concern the
        // news alone.
        client->ClearCalls();

        SettingsList::AddSettingsInitter();
        ASSERT_TRUE(NewsSettings::IsLoaded()) << Logs().Dump();
        // The fixture outlives a RestartWorld, so the counter has to be reset by hand for the new
        // run.
        results = 0;
        EventManager::RegisterHandler<EventNewsResult>(this, &NewsWorld::OnNewsResult);
        // Start-up messages are dropped, so a test can demand that no errors were logged.
        Logs().Clear();
    }

    void TearDownWorld() override {
        EventManager::UnregisterHandler<EventNewsResult>(this, &NewsWorld::OnNewsResult);
    }

    static NewsSettings& News() { return NewsSettings::Instance(); }

    // Requests the news and steps until the answer was announced.
    void RequestAndWait() {
        // Compared with the count before the request, so a second request in the same run waits
        // for its own answer and not the earlier one.
        const int before = results;
        BackendNewsManager::RequestTitleNews();
        ASSERT_TRUE(StepUntil([&] { return results > before; })) << Logs().Dump();
    }

    // Gives an empty list both when no news has arrived and when the news is empty; tests that
    // care check has_value as well.
    std::vector<std::string> ReceivedIds() const {
        std::vector<std::string> ids;
        if (NewsSettings::Instance().News) {
            for (const auto& entry : *NewsSettings::Instance().News) ids.push_back(entry.NewsId);
        }
        return ids;
    }

    int results = 0;

private:
    void OnNewsResult(EventNewsResult&) { ++results; }

    // Listed oldest first in the file: the server itself puts the newest first.
    void WriteNewsFile() {
        nlohmann::json news = nlohmann::json::array();
        // Runs from n1 at index 4 to n5 at index 0. The day digit 5 - i rises from 1 to 5 with it,
        // so the timestamps agree with the order in the file.
        for (int i = static_cast<int>(kIds.size()) - 1; i >= 0; --i) {
            const bool localized = i == 0;
            news.push_back({{"NewsId", kIds[static_cast<size_t>(i)]},
                            {"Timestamp", "2024-06-1" + std::to_string(5 - i) + "T09:00:00Z"},
                            {"Title", "Title " + kIds[static_cast<size_t>(i)]},
                            {"Body", localized ? nlohmann::json::parse(kLocalizedBody)
                                               : nlohmann::json("Plain body " + kIds[static_cast<size_t>(i)])}});
        }
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the backend is set up.
        std::ofstream(DataDir() / "news.json", std::ios::trunc) << nlohmann::json{{"News", news}}.dump();
    }
};

// The entries before the last read one count as unread.
WORLD_TEST_F(NewsWorld, CountsTheEntriesBeforeTheLastReadOne) {
    struct Case {
        std::optional<std::string> savedId;
        int32_t unread;
    };
    // The unread count is the saved id's position in the newest-first list: n3 sits at index 2,
    // after n5 and n4. With nothing saved, all five count. The row without an id must stay first,
    // because a saved preference outlives RestartWorld.
    const Case cases[] = {
        {std::nullopt, 5},  // nothing read yet
        {"n3", 2},          // last read at position 2
        {"n5", 0},          // the newest one read
        {"gone", 0},        // saved id no longer listed, first result of the run
    };
    bool first = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.savedId.value_or("(none)"));
        // The first row uses the world the fixture has just set up; later rows need new settings
        // with no earlier count in them.
        if (!first) RestartWorld();
        first = false;
        // Saved before the request, since the count is worked out when the answer arrives.
        if (c.savedId) engine::Prefs::SetString(kLastReadKey, *c.savedId);
        EXPECT_FALSE(News().News.has_value());

        RequestAndWait();
        EXPECT_TRUE(Logs().Contains(engine::LogType::Log, "News requested"));
        ASSERT_EQ(client->CountCalls(platform::backend::BackendOperation::GetTitleNews), 1);
        EXPECT_TRUE(client->Calls().back().Arguments.at("Count").is_null()) << "the backend's default count applies";
        EXPECT_EQ(ReceivedIds(), kIds);
        EXPECT_EQ(News().AvaibleNewsCount, c.unread);
        // The index of the last read entry and the number of unread ones are the same number.
        EXPECT_EQ(News().LastReadNewsIndex, c.unread);
        EXPECT_EQ(results, 1);
        EXPECT_EQ(Logs().Count(engine::LogType::Error), 0) << Logs().Dump();
    }
}

// The read id is kept across runs; a later result without it keeps the earlier count.
WORLD_TEST_F(NewsWorld, EveryResultIsAnnouncedAndTheReadIdOutlivesTheRun) {
    RequestAndWait();
    EXPECT_EQ(News().AvaibleNewsCount, 5);
    // With nothing read the id is an empty string, though the count is already 5.
    EXPECT_EQ(News().LastReadNewsId(), "");

    News().SetLastReadNewsId("n4");
    // The id is written to the preferences at once, which lets it survive the restart below.
    EXPECT_EQ(engine::Prefs::GetString(kLastReadKey), "n4");
    RestartWorld();
    EXPECT_FALSE(News().News.has_value());
    // The count itself is not saved: it is 0 until a result arrives, and then n4 at index 1 makes
    // it 1.
    EXPECT_EQ(News().AvaibleNewsCount, 0);
    EXPECT_EQ(News().LastReadNewsId(), "n4");

    RequestAndWait();
    EXPECT_EQ(News().AvaibleNewsCount, 1);
    EXPECT_EQ(results, 1);

    News().SetLastReadNewsId("gone");
    RequestAndWait();
    // An id missing from the list leaves the earlier index of 1 alone. In a new run the same id
    // gives 0, since there is no earlier value to keep.
    EXPECT_EQ(News().LastReadNewsIndex, 1);
    EXPECT_EQ(News().AvaibleNewsCount, 1);
    EXPECT_EQ(results, 2);
    EXPECT_EQ(ReceivedIds(), kIds);
}

WORLD_TEST_F(NewsWorld, AFailedRequestIsOnlyLogged) {
    // Just one call is made to fail, so the request at the end of the test succeeds.
    client->FailNext(platform::backend::BackendOperation::GetTitleNews, 1,
                     platform::backend::BackendError(platform::backend::BackendErrorCode::InternalServerError, "news store down"));
    BackendNewsManager::RequestTitleNews();
    // A failure announces no result, so waiting for one would time out; a fixed number of frames
    // is stepped instead.
    StepFrames(5);
    // The log line names the operation, the backend's message, and the error code both as a name
    // and as a number.
    EXPECT_TRUE(Logs().Contains(engine::LogType::Error, "GetTitleNews: news store down (InternalServerError 1500"))
        << Logs().Dump();
    EXPECT_FALSE(News().News.has_value());
    EXPECT_EQ(News().AvaibleNewsCount, 0);
    EXPECT_EQ(results, 0);

    RequestAndWait();  // the next one goes through as usual
    EXPECT_EQ(News().AvaibleNewsCount, 5);
}

WORLD_TEST_F(NewsWorld, WithoutAClientOrSettingsNothingChanges) {
    // The fixture still holds the client object, so its calls can be counted even though it is no
    // longer the current one.
    platform::backend::IBackendClient::SetCurrent(nullptr);
    BackendNewsManager::RequestTitleNews();
    StepFrames(3);
    EXPECT_EQ(Logs().Count(engine::LogType::Error), 1) << Logs().Dump();
    EXPECT_EQ(client->CountCalls(platform::backend::BackendOperation::GetTitleNews), 0);

    // An answer that arrives once the settings are gone is dropped, not applied to a fresh copy.
    platform::backend::IBackendClient::SetCurrent(client.get());
    BackendNewsManager::RequestTitleNews();
    // Destroyed right after the request, before a frame is stepped, so the answer finds no
    // settings. The call count below proves that the request did go out.
    Settings<NewsSettings>::DestroyInstance();
    StepFrames(3);
    EXPECT_EQ(client->CountCalls(platform::backend::BackendOperation::GetTitleNews), 1);
    EXPECT_TRUE(Logs().Contains(engine::LogType::Error, "NewsSettings is not loaded")) << Logs().Dump();
    // The late answer must not have brought the settings back.
    EXPECT_FALSE(NewsSettings::IsLoaded());
    EXPECT_EQ(results, 0);
}

// A body as the backend sends it reads as per-language text; a plain one does not.
WORLD_TEST_F(NewsWorld, ALocalizedBodyReadsPerLanguage) {
    RequestAndWait();
    const auto& news = *News().News;
    // The file holds this body as a JSON object, but the entry delivers it as text that is parsed
    // again here. Index 0 is n5, the one localized entry.
    const auto localized = JsonHelper::Deserialize<NewsSettings::LocalizeNewsData>(news[0].Body);
    ASSERT_TRUE(localized.has_value()) << Logs().Dump();
    ASSERT_EQ(localized->LocalizedNews.size(), 2u);
    EXPECT_EQ(localized->LocalizedNews.at("Turkish").Title, "Sezon iki");
    EXPECT_EQ(localized->LocalizedNews.at("English").Body, "New maps.");
    // Plain text is not valid JSON, and it gives an empty optional rather than an exception.
    EXPECT_FALSE(JsonHelper::Deserialize<NewsSettings::LocalizeNewsData>(news[1].Body).has_value());
}

WORLD_TEST(NewsSettingsAsset, ReadsItsAuthoredFields) {
    NewsSettings defaults;
    EXPECT_FLOAT_EQ(defaults.AnimationDelayBetweenTemplate(), 0.5f);
    EXPECT_EQ(defaults.NewsButtonAvaibleColor, glm::vec4(0.0f, 0.0f, 1.0f, 1.0f));
    EXPECT_EQ(defaults.NewsButtonNotAvaibleColor, glm::vec4(1.0f));

    NewsSettings read;
    // The values differ from the defaults checked above, so a field that was not read would be
    // noticed. Colours are objects whose x, y, z and w fill the vector in that order.
    JsonHelper::FromJson(nlohmann::json::parse(R"({"_animationDelayBetweenTemplate": 0.25,
        "NewsButtonAvaibleColor": {"x": 0.5, "y": 0.25, "z": 1, "w": 1},
        "NewsButtonNotAvaibleColor": {"x": 0.1, "y": 0.2, "z": 0.3, "w": 0.4}})"),
                         read);
    EXPECT_FLOAT_EQ(read.AnimationDelayBetweenTemplate(), 0.25f);
    EXPECT_EQ(read.NewsButtonAvaibleColor, glm::vec4(0.5f, 0.25f, 1.0f, 1.0f));
    EXPECT_EQ(read.NewsButtonNotAvaibleColor, glm::vec4(0.1f, 0.2f, 0.3f, 0.4f));
    // News comes from the backend alone, so reading the authored fields leaves it unset.
    EXPECT_FALSE(read.News.has_value());
}

}  // namespace
}  // namespace torvex::test

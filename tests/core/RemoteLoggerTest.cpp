// Log lines forwarded as web GET requests, ten at most per request.
#include "core/RemoteLogger.h"

#include "platform/engine/Device.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Prefs.h"
#include "platform/services/RecordingWebClient.h"
#include "platform/services/Services.h"
#include "platform/services/WebUrl.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Plain http on purpose, because an https address makes the logger switch itself off. The
// recording client keeps the requested addresses for the tests to read.
constexpr const char* kEndpoint = "http://logs.example/exec";

// Puts a recording web client in place of the real service, so that a test can read back each
// address the logger asked for.
class Forwarding : public torvex::test::WorldFixture {
protected:
    // The raw pointer is taken before the move, since ownership then passes to Services and the
    // local unique_ptr is left empty.
    void SetUpWorld() override {
        auto web = std::make_unique<platform::services::RecordingWebClient>();
        m_web = web.get();
        platform::services::Services::SetWebClient(std::move(web));
    }

    // The endpoint must be set while the object is still inactive, because the logger checks it on
    // activation and decides then whether forwarding is on.
    RemoteLogger* MakeLogger(const std::string& endpoint = kEndpoint) {
        engine::GameObject* object = engine::GameObject::Create("RemoteLogger", nullptr, false);
        auto* logger = object->AddComponent<RemoteLogger>();
        logger->googleScriptUrl = endpoint;
        object->SetActive(true);
        return logger;
    }
    const std::vector<std::string>& Urls() const { return m_web->Urls(); }
    platform::services::RecordingWebClient& Web() { return *m_web; }

    // Needs an address that has a '?'. Without one, find gives npos and substr throws
    // std::out_of_range.
    static std::string Query(const std::string& url) { return url.substr(url.find('?')); }

private:
    // Not owned: Services holds the client, and this pointer gives access to its records and
    // controls.
    platform::services::RecordingWebClient* m_web = nullptr;
};

}  // namespace

WORLD_TEST_F(Forwarding, FifteenLinesGoAsTenThenFive) {
    MakeLogger();
    EXPECT_TRUE(RemoteLogger::IsEnabled());
    // Switching on is also saved in the preferences, as 1.
    EXPECT_EQ(engine::Prefs::GetInt("remoteLogger"), 1);
    for (int i = 0; i < 15; ++i) engine::Log("line " + std::to_string(i));
    StepFrames(1);
    ASSERT_EQ(Urls().size(), 1u);
    // The device name's hyphen is encoded as %2d with lowercase hex digits, while the spaces in
    // the lines below become '+'.
    std::string first = std::string(kEndpoint) + "?deviceId=torvex%2dheadless";
    for (int i = 0; i < 10; ++i) first += "&p" + std::to_string(i) + "=line+" + std::to_string(i);
    EXPECT_EQ(Urls()[0], first) << "the Enabled line itself is not forwarded";

    StepFrames(5);
    ASSERT_EQ(Urls().size(), 2u);
    EXPECT_EQ(Query(Urls()[1]), "?deviceId=torvex%2dheadless&p0=line+10&p1=line+11&p2=line+12&p3=line+13&p4=line+14");
    StepFrames(5);
    EXPECT_EQ(Urls().size(), 2u) << "nothing more to send";
}

// A plain warning goes through the log, while the errors are passed to HandleLog directly so that
// the test can choose their stack traces. The prefix, the message and then a newline (%0a) with
// the trace share one parameter.
WORLD_TEST_F(Forwarding, WarningsAndErrorsCarryTheirPrefixesAndStackTraces) {
    RemoteLogger* logger = MakeLogger();
    World().GetDevice().deviceName = "Jane's phone";
    engine::LogWarning("low ammo");
    logger->HandleLog("boom", "at Fire()", engine::LogType::Error);
    logger->HandleLog("bad", "at Load()", engine::LogType::Exception);
    StepFrames(1);
    ASSERT_EQ(Urls().size(), 1u);
    EXPECT_EQ(Query(Urls()[0]),
              "?deviceId=Jane%27s+phone&p0=Warning%3a+low+ammo&p1=Error%3a+boom%0aat+Fire%28%29"
              "&p2=Exception%3a+bad%0aat+Load%28%29");
}

WORLD_TEST_F(Forwarding, TheSenderIsThePlayersNameOnceKnownAndTheDeviceBefore) {
    RemoteLogger* logger = MakeLogger();
    World().GetDevice().deviceName = "Jane's phone";
    std::string displayName;
    // The source is asked again for later requests, so changing the captured string is enough to
    // change the sender. While it returns an empty string, the device name is used.
    logger->DisplayNameSource = [&] { return displayName; };
    logger->HandleLog("before", "", engine::LogType::Log);
    StepFrames(1);
    displayName = "Ace 7";
    logger->HandleLog("after", "", engine::LogType::Log);
    StepFrames(5);
    ASSERT_EQ(Urls().size(), 2u);
    EXPECT_EQ(Query(Urls()[0]), "?deviceId=Jane%27s+phone&p0=before");
    EXPECT_EQ(Query(Urls()[1]), "?deviceId=Ace+7&p0=after");
}

// Text is read as UTF-8, turned into UTF-16 units and encoded unit by unit. Results therefore
// differ from ordinary percent encoding, which works on bytes.
WORLD_TEST(RemoteLogger, UrlEncodeWorksOnUtf16Units) {
    struct Case {
        const char* text;
        const char* encoded;
    };
    // Units up to 0xFF take two hex digits and larger ones four. U+1F600 less 0x10000 is 0xF600:
    // its upper ten bits, 0x3D, give d83d and its lower ten, 0x200, give de00. Bytes that are not
    // valid UTF-8 become the replacement character fffd, and even '-', '_', '.' and '~' are
    // encoded.
    const Case cases[] = {
        {"a b-c", "a+b%2dc"},
        {"AZaz09", "AZaz09"},
        {"-_.~", "%2d%5f%2e%7e"},
        {"line\nnext", "line%0anext"},
        {"\xC3\xA9", "%e9"},                 // é
        {"\xE2\x82\xAC", "%20ac"},           // the euro sign
        {"\xF0\x9F\x98\x80", "%d83d%de00"},  // outside the basic plane: two surrogates
        {"\xFF"
         "a",
         "%fffda"},         // not UTF-8
        {"\xC3", "%fffd"},  // cut short
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(RemoteLogger::UrlEncode(c.text), c.encoded) << c.text;
}

WORLD_TEST_F(Forwarding, NoEndpointMeansNothingIsQueuedOrSent) {
    RemoteLogger* logger = MakeLogger("");
    EXPECT_TRUE(Logs().Contains(engine::LogType::Error, "Remote Logger - Error: Google Script Url is empty"));
    EXPECT_FALSE(RemoteLogger::IsEnabled());
    // Asking for forwarding by hand cannot get round the missing endpoint, and the preference
    // stays unwritten.
    RemoteLogger::Enable();
    EXPECT_FALSE(RemoteLogger::IsEnabled());
    for (int i = 0; i < 20; ++i) engine::Log("line");
    StepFrames(10);
    EXPECT_TRUE(Urls().empty());
    EXPECT_EQ(logger->QueuedLineCount(), 0u);
    EXPECT_FALSE(engine::Prefs::HasKey("remoteLogger"));
}

WORLD_TEST_F(Forwarding, AnEndpointTheWebClientWouldRefuseSwitchesForwardingOff) {
    MakeLogger("https://logs.example/exec");
    EXPECT_TRUE(Logs().Contains(engine::LogType::Error, "not an http:// address"));
    EXPECT_FALSE(Logs().Contains("logs.example")) << "the address is never logged";
    engine::Log("line");
    StepFrames(5);
    EXPECT_TRUE(Urls().empty());
}

WORLD_TEST_F(Forwarding, OneRequestAtATimeAndAFullQueueDropsTheOldestLines) {
    RemoteLogger* logger = MakeLogger();
    // Holding the answers keeps the first request open, so later lines have to pile up in the
    // queue.
    Web().HoldAnswers(true);
    engine::Log("first");
    StepFrames(1);
    ASSERT_EQ(Urls().size(), 1u);
    const size_t extra = 25;
    // 25 lines more than the queue takes push out numbers 0 to 24, so the next request has to
    // begin with number 25.
    for (size_t i = 0; i < RemoteLogger::kMaxQueuedLines + extra; ++i) engine::Log("queued " + std::to_string(i));
    StepFrames(5);
    EXPECT_EQ(Urls().size(), 1u) << "the first request is still under way";
    EXPECT_EQ(logger->QueuedLineCount(), RemoteLogger::kMaxQueuedLines);
    EXPECT_EQ(logger->DroppedLineCount(), extra);

    Web().HoldAnswers(false);
    StepFrames(3);
    ASSERT_EQ(Urls().size(), 2u);
    // The closing '&' keeps 25 from also matching a longer number such as 250, and shows that
    // another line follows in the request.
    EXPECT_NE(Urls()[1].find("&p0=queued+25&"), std::string::npos) << Urls()[1];
    EXPECT_TRUE(Logs().Contains(engine::LogType::Warning, "Remote Logger - 25 lines dropped"));
}

// A line too long for one request is shortened to fit instead of blocking the queue. It fills its
// request alone, and the line after it goes out next as p0.
WORLD_TEST_F(Forwarding, AVeryLongLineIsCutToARequestTheWebClientTakes) {
    MakeLogger();
    engine::Log(std::string(20000, 'x'));
    engine::Log("after");
    StepFrames(1);
    ASSERT_EQ(Urls().size(), 1u);
    EXPECT_LE(Urls()[0].size(), platform::services::WebUrl::kMaxLength);
    EXPECT_TRUE(platform::services::WebUrl::Parse(Urls()[0]).has_value());
    EXPECT_EQ(Urls()[0].find("&p1="), std::string::npos) << "the next line waits for its own request";
    StepFrames(3);
    ASSERT_EQ(Urls().size(), 2u);
    EXPECT_NE(Urls()[1].find("&p0=after"), std::string::npos);
}

// Forwarding state and the log callback belong to one world. If either outlived the restart,
// "before" would show up in the request or be sent twice.
WORLD_TEST_F(Forwarding, ANewWorldStartsWithForwardingOffAndNoCallbackLeftBehind) {
    MakeLogger();
    RestartWorld();
    EXPECT_FALSE(RemoteLogger::IsEnabled());
    engine::Log("before");  // nobody listens any more
    MakeLogger();
    EXPECT_TRUE(RemoteLogger::IsEnabled());
    engine::Log("after");
    StepFrames(1);
    ASSERT_EQ(Urls().size(), 1u);
    EXPECT_EQ(Query(Urls()[0]), "?deviceId=torvex%2dheadless&p0=after");

    RemoteLogger::Disable();
    EXPECT_FALSE(RemoteLogger::IsEnabled());
    // The default of -1 tells a saved 0 from a missing key: Disable writes the preference and does
    // not delete it.
    EXPECT_EQ(engine::Prefs::GetInt("remoteLogger", -1), 0);
    engine::Log("ignored");
    StepFrames(5);
    EXPECT_EQ(Urls().size(), 1u);
}

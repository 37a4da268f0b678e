/*
 * Tests the two web clients behind Services::WebClient. HttpWebClient is run against a real server
 * on the loopback address, and RecordingWebClient is checked for the URLs it stores and the
 * answers it gives. A request returns at once and its callback runs when a later frame is stepped,
 * so the tests alternate between stepping frames and looking at the captured replies. Server,
 * client worker and test run on different threads, and the server's slow page is coordinated
 * through a mutex and a condition variable.
 */
#include "platform/services/HttpWebClient.h"
#include "platform/services/RecordingWebClient.h"
#include "platform/services/Services.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

using platform::services::HttpWebClient;
using platform::services::RecordingWebClient;
using platform::services::Services;
using platform::services::WebAnswer;

namespace {

// One captured answer. The -1 defaults differ from the 0 used for transport failures and from real
// HTTP statuses and frames.
struct Reply {
    int32_t status = -1;
    std::string body;
    std::string error;
    int frame = -1;
    std::thread::id thread;
};

// A loopback server on a free port, serving until destroyed.
class LoopbackServer {
public:
    LoopbackServer() {
        // Sends back the request target as received, with its query, so a test can compare what
        // went over the wire with what it passed in.
        m_server.Get("/echo", [](const httplib::Request& request, httplib::Response& response) {
            response.set_content(request.target, "text/plain");
        });
        m_server.Get("/missing", [](const httplib::Request&, httplib::Response& response) {
            response.status = 404;
            response.set_content("no such page", "text/plain");
        });
        m_server.Get("/big", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(std::string(4096, 'x'), "text/plain");
        });
        // Reports that the request has arrived, then holds the response until Stop releases it or
        // ten seconds pass. Waiting gives up the mutex, which lets Stop set the flag meanwhile.
        m_server.Get("/slow", [this](const httplib::Request&, httplib::Response& response) {
            std::unique_lock lock(m_mutex);
            m_slowEntered = true;
            m_changed.notify_all();
            m_changed.wait_for(lock, std::chrono::seconds(10), [this] { return m_releaseSlow; });
            response.set_content("late", "text/plain");
        });
        // Binding happens before the thread starts, so the port is known when the constructor
        // returns. Listening blocks, hence the separate thread.
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // Waits up to five seconds for the server to report that it is running, so that a request
        // or a Stop does not come before the listening thread is ready.
        while (!m_server.is_running() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    ~LoopbackServer() { Stop(); }

    // Releases a held slow request before stopping and joining; otherwise the join could wait for
    // that handler's full ten seconds. The joinable check allows a second call, as when a test
    // stops the server and the destructor runs later.
    void Stop() {
        {
            // Changing the flag under the mutex keeps the change from falling between the
            // handler's test of it and its wait, where the notification would be lost.
            std::lock_guard lock(m_mutex);
            m_releaseSlow = true;
        }
        m_changed.notify_all();
        m_server.stop();
        if (m_thread.joinable()) m_thread.join();
    }
    // Returns false if no slow request arrives within five seconds. The flag stays set, so a
    // request that came in before this call counts as well.
    bool WaitForSlowRequest() {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(5), [this] { return m_slowEntered; });
    }

    std::string Url(const std::string& target) const { return "http://127.0.0.1:" + std::to_string(m_port) + target; }
    int Port() const { return m_port; }

private:
    httplib::Server m_server;
    int m_port = -1;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    // Both flags are guarded by m_mutex and go from false to true once.
    bool m_slowEntered = false;
    bool m_releaseSlow = false;
};

class WebClient : public torvex::test::WorldFixture {
protected:
    // The callback keeps a reference to the optional, so that object must live until the answer
    // has arrived or the client is destroyed. Frame and thread are read when the callback runs.
    platform::services::IWebClient::Done Into(std::optional<Reply>& reply) {
        return [&reply](int32_t status, const std::string& body, const std::string& error) {
            reply = Reply{status, body, error, engine::World::Get().GetTime().frameCount, std::this_thread::get_id()};
        };
    }
    // Steps frames until the predicate holds, for at most a few seconds of real time.
    bool StepUntilWithin(const std::function<bool()>& predicate) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // The condition is tested before the deadline, so one that already holds steps no frame.
        // The limit is real time because the network does not follow the frame count.
        while (!predicate()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            // Answers are delivered only while frames are stepped, so waiting alone would not
            // help. The short sleep gives the other threads time to work.
            StepFrames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
};

}  // namespace

WORLD_TEST_F(WebClient, RealRequestsAnswerOnTheMainThreadInALaterFrame) {
    LoopbackServer server;
    // A failed bind leaves no positive port, and the requests below would then fail for an
    // unrelated reason.
    ASSERT_GT(server.Port(), 0);
    std::optional<Reply> echo;
    std::optional<Reply> missing;
    const int callFrame = World().GetTime().frameCount;
    // The query goes out exactly as encoded by the caller.
    Services::WebClient().Get(server.Url("/echo?deviceId=a+b&p0=x%2dy%0a"), Into(echo));
    Services::WebClient().Get(server.Url("/missing"), Into(missing));
    EXPECT_FALSE(echo) << "never inside the call";

    ASSERT_TRUE(StepUntilWithin([&] { return echo && missing; }));
    EXPECT_EQ(echo->status, 200);
    // The plus sign, the lowercase %2d and the %0a come back unchanged, so the client neither
    // decodes nor encodes the query again.
    EXPECT_EQ(echo->body, "/echo?deviceId=a+b&p0=x%2dy%0a");
    EXPECT_EQ(echo->error, "");
    EXPECT_GT(echo->frame, callFrame);
    EXPECT_EQ(echo->thread, std::this_thread::get_id());
    // An HTTP error status is still a complete answer: it brings its body along, and the error
    // text stays empty.
    EXPECT_EQ(missing->status, 404);
    EXPECT_EQ(missing->body, "no such page");
    EXPECT_EQ(missing->error, "");
}

WORLD_TEST_F(WebClient, FailuresAnswerWithStatusZeroAndAnError) {
    LoopbackServer server;
    platform::services::HttpWebClientSettings settings;
    // The page has 4096 bytes, so it exceeds this limit. The limit is given to the client when it
    // is constructed, which is why a new one is installed.
    settings.maxBodyBytes = 1000;
    Services::SetWebClient(std::make_unique<HttpWebClient>(settings));

    std::optional<Reply> tooLarge;
    Services::WebClient().Get(server.Url("/big"), Into(tooLarge));
    ASSERT_TRUE(StepUntilWithin([&] { return tooLarge.has_value(); }));
    EXPECT_EQ(tooLarge->status, 0);
    // Nothing of an oversized body is handed over, not even the part below the limit.
    EXPECT_EQ(tooLarge->body, "");
    EXPECT_NE(tooLarge->error.find("larger than 1000"), std::string::npos) << tooLarge->error;

    const std::string closedUrl = server.Url("/echo");
    server.Stop();  // nothing listens on the port any more
    std::optional<Reply> refused;
    Services::WebClient().Get(closedUrl, Into(refused));
    ASSERT_TRUE(StepUntilWithin([&] { return refused.has_value(); }));
    EXPECT_EQ(refused->status, 0);
    EXPECT_FALSE(refused->error.empty());
    EXPECT_EQ(Logs().Count(engine::LogType::Error), 0) << "transport failures go to the caller, not the log";
}

WORLD_TEST_F(WebClient, ARefusedUrlIsLoggedWithoutItsQueryAndAnsweredInALaterFrame) {
    std::optional<Reply> reply;
    Services::WebClient().Get("https://example.test/log?token=secret", Into(reply));
    EXPECT_FALSE(reply);
    // One frame is enough because the URL is refused without using the network. The callback still
    // waits for that frame, so callers meet the same order as with a real request.
    StepFrames(1);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 0);
    EXPECT_NE(reply->error.find("only http://"), std::string::npos) << reply->error;
    EXPECT_TRUE(Logs().Contains(engine::LogType::Error, "https://example.test/log"));
    // A query can carry private values, so the log names the URL only up to its path.
    EXPECT_FALSE(Logs().Contains("secret"));
}

WORLD_TEST_F(WebClient, DestroyingTheClientCancelsTheRequestInFlight) {
    LoopbackServer server;
    std::optional<Reply> slow;
    std::optional<Reply> waiting;
    Services::WebClient().Get(server.Url("/slow"), Into(slow));
    Services::WebClient().Get(server.Url("/echo"), Into(waiting));
    // Makes sure the server is already handling the slow request. Without this wait the client
    // might be destroyed before sending it, and cancelling a running request would go untested.
    ASSERT_TRUE(server.WaitForSlowRequest());

    Services::SetWebClient(nullptr);  // joins the worker; the slow request is cut off
    StepFrames(3);
    EXPECT_FALSE(slow);
    EXPECT_FALSE(waiting);
}

WORLD_TEST(RecordingWebClient, RecordsUrlsAndAnswersLaterWithTheConfiguredAnswer) {
    auto recording = std::make_unique<RecordingWebClient>();
    // Taken before ownership moves to Services. Moving the unique_ptr leaves the object where it
    // is, so the reference is valid until the service is replaced.
    RecordingWebClient& web = *recording;
    Services::SetWebClient(std::move(recording));

    std::vector<std::string> replies;
    const auto record = [&](int32_t status, const std::string& body, const std::string& error) {
        replies.push_back(std::to_string(status) + "|" + body + "|" + error);
    };
    Services::WebClient().Get("http://log.test/?p0=a", record);
    // The answer is chosen when Get is called. The first request keeps the default status 200 with
    // an empty body, and only the next one gets the offline error. This client also takes text
    // that is no URL.
    web.SetAnswer({0, "", "offline"});
    Services::WebClient().Get("not even a url", record);
    EXPECT_TRUE(replies.empty());
    StepFrames(1);
    EXPECT_EQ(replies, (std::vector<std::string>{"200||", "0||offline"}));

    web.HoldAnswers(true);
    Services::WebClient().Get("http://log.test/?p0=b", record);
    StepFrames(3);
    EXPECT_EQ(replies.size(), 2u);
    EXPECT_EQ(web.HeldCount(), 1u);
    // A held request takes the answer set by the time of its release, so it reports "200|ok|" and
    // not the offline error that was configured when it was made.
    web.SetAnswer({200, "ok", ""});
    web.HoldAnswers(false);
    // Ending the hold does not run the callback directly; that still needs a frame.
    EXPECT_EQ(replies.size(), 2u);
    StepFrames(1);
    EXPECT_EQ(replies.back(), "200|ok|");
    EXPECT_EQ(web.Urls(), (std::vector<std::string>{"http://log.test/?p0=a", "not even a url", "http://log.test/?p0=b"}));
}

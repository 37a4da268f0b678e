/*
 * Runs WebUrl::Parse over tables of URLs. Accepted ones must split into host, port and request
 * target, and refused ones must give no value and, where the caller passes a string for it, an
 * error text.
 */
#include "platform/services/WebUrl.h"

#include <gtest/gtest.h>

#include <string>

using platform::services::WebUrl;

TEST(WebUrl, AcceptsHttpUrlsToAHostAndPort) {
    struct Case {
        const char* url;
        const char* host;
        uint16_t port;
        const char* target;
    };
    // A missing port becomes 80 and a missing path becomes "/", which is also put before a query
    // that follows the host directly. The fragment is dropped. The scheme may be in capitals, the
    // host keeps its case, and an @ is allowed after the host.
    const Case cases[] = {
        {"http://example.test", "example.test", 80, "/"},
        {"HTTP://Example.test:8080/log", "Example.test", 8080, "/log"},
        {"http://127.0.0.1:65535?deviceId=a+b&p0=x%2dy", "127.0.0.1", 65535, "/?deviceId=a+b&p0=x%2dy"},
        {"http://h/path/to?q=1#fragment", "h", 80, "/path/to?q=1"},
        {"http://h#only", "h", 80, "/"},
        {"http://my-host.local:1/a@b", "my-host.local", 1, "/a@b"},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto url = WebUrl::Parse(c.url, &error);
        ASSERT_TRUE(url) << c.url << ": " << error;
        EXPECT_EQ(url->host, c.host) << c.url;
        EXPECT_EQ(url->port, c.port) << c.url;
        EXPECT_EQ(url->target, c.target) << c.url;
    }
}

TEST(WebUrl, RefusesEverythingElse) {
    const std::string tooLong = "http://h/" + std::string(WebUrl::kMaxLength, 'a');
    const std::string withNul = std::string("http://h/a\0b", 12);
    const char* const urls[] = {
        "", "https://h/", "ftp://h/", "http:/h", "h/path", "http://", "http://:80/", "http:///path",
        "http://user:pw@h/", "http://user@h/", "http://[::1]:80/", "http://h:0/", "http://h:65536/",
        "http://h:-1/", "http://h:+80/", "http://h:80a/", "http://h:/", "http://h:123456/",
        "http://h/a b", "http://h/a\tb", "http://h/a\r\nHost: x", "http://h/\xc3\xa9", "http://h_1/",
        "http://h/\x7f",
    };
    for (const char* url : urls) {
        std::string error;
        EXPECT_FALSE(WebUrl::Parse(url, &error)) << url;
        EXPECT_FALSE(error.empty()) << url;
    }
    EXPECT_FALSE(WebUrl::Parse(tooLong));
    EXPECT_FALSE(WebUrl::Parse(withNul));
    // A host of 254 characters is one more than the longest DNS name.
    EXPECT_FALSE(WebUrl::Parse("http://" + std::string(254, 'a') + "/"));
}

/*
 * Checks the key and value settings that are loaded from remote_settings.json when the service is
 * created, which happens on first access or on the first access after a reset to nullptr. A test
 * therefore writes its file before touching the service. Reads take a fallback from the caller,
 * and LocalRemoteSettings can change the loaded values afterwards.
 */
#include "platform/services/InProcessRemoteSettings.h"
#include "platform/services/Services.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <fstream>

using platform::services::Services;

namespace {

void WriteSettings(const std::filesystem::path& dataDir, const std::string& text) {
    std::ofstream(dataDir / "remote_settings.json", std::ios::binary) << text;
}

}  // namespace

WORLD_TEST(RemoteSettings, ValuesComeFromTheDataFileAtCreation) {
    WriteSettings(DataDir(), R"({"forceToUpdateBool": true, "forceToUpdateVersion": 5.6, "whole": 3})");
    const auto& settings = Services::RemoteSettings();
    EXPECT_TRUE(settings.HasKey("forceToUpdateBool"));
    EXPECT_TRUE(settings.GetBool("forceToUpdateBool", false));
    EXPECT_FLOAT_EQ(settings.GetFloat("forceToUpdateVersion", 0.0f), 5.6f);
    // A whole JSON number is accepted as a float, so 3 needs no decimal point in the file.
    EXPECT_FLOAT_EQ(settings.GetFloat("whole", 0.0f), 3.0f);
    EXPECT_FALSE(settings.HasKey("missing"));
    EXPECT_TRUE(settings.GetBool("missing", true));
    EXPECT_FLOAT_EQ(settings.GetFloat("missing", 2.5f), 2.5f);
    // A missing key returns the fallback silently. Only a key that exists with the other type is
    // worth a warning.
    EXPECT_EQ(Logs().Count(engine::LogType::Warning), 0);

    // Asked as the other type: the caller's default, with a warning.
    EXPECT_TRUE(settings.GetBool("forceToUpdateVersion", true));
    // The fallback of -1 could not come from converting true to a number, so getting it back
    // proves that no conversion took place. This is the second mismatched read, hence two
    // warnings.
    EXPECT_FLOAT_EQ(settings.GetFloat("forceToUpdateBool", -1.0f), -1.0f);
    EXPECT_EQ(Logs().Count(engine::LogType::Warning), 2);

    WriteSettings(DataDir(), R"({"later": true})");
    EXPECT_FALSE(settings.HasKey("later")) << "the file is read once, at creation";
}

WORLD_TEST(RemoteSettings, WithoutAFileThereAreNoKeys) {
    EXPECT_FALSE(Services::RemoteSettings().HasKey("forceToUpdateBool"));
    // A missing file is a normal state, unlike a malformed one, and logs no error.
    EXPECT_EQ(Logs().Count(engine::LogType::Error), 0);
}

WORLD_TEST(RemoteSettings, AMalformedFileOrEntryIsLoggedAndDropped) {
    for (const char* text : {"{", "[true]", "null"}) {
        WriteSettings(DataDir(), text);
        Logs().Clear();
        // Dropping the service makes the next access create a new one, which reads the file just
        // written. The HasKey call below is that access, so the log can be checked only after it.
        Services::SetRemoteSettings(nullptr);
        EXPECT_FALSE(Services::RemoteSettings().HasKey("forceToUpdateBool")) << text;
        EXPECT_TRUE(Logs().Contains(engine::LogType::Error, "remote_settings.json")) << text;
    }
    // Text is not converted even when it looks like a number, a list has no matching type, and
    // 1e300 exceeds the largest float of about 3.4e38. The valid entry beside them is kept.
    WriteSettings(DataDir(), R"({"text": "5.6", "list": [], "huge": 1e300, "ok": false})");
    Logs().Clear();
    Services::SetRemoteSettings(nullptr);
    const auto& settings = Services::RemoteSettings();
    EXPECT_TRUE(settings.HasKey("ok"));
    for (const char* key : {"text", "list", "huge"}) {
        EXPECT_FALSE(settings.HasKey(key)) << key;
        EXPECT_TRUE(Logs().Contains(engine::LogType::Error, std::string("'") + key + "'")) << key;
    }
}

WORLD_TEST(RemoteSettings, TestControlsSetAndRemoveValues) {
    WriteSettings(DataDir(), R"({"forceToUpdateBool": true})");
    auto& local = Services::LocalRemoteSettings();
    // The file has already been loaded by the accessor above, so this overwrites its true. The
    // read below passes true as its fallback, and false can therefore come only from the stored
    // value.
    local.SetBool("forceToUpdateBool", false);
    local.SetFloat("forceToUpdateVersion", 7.5f);
    EXPECT_FALSE(Services::RemoteSettings().GetBool("forceToUpdateBool", true));
    EXPECT_FLOAT_EQ(Services::RemoteSettings().GetFloat("forceToUpdateVersion", 0.0f), 7.5f);
    local.RemoveKey("forceToUpdateBool");
    EXPECT_FALSE(Services::RemoteSettings().HasKey("forceToUpdateBool"));
}

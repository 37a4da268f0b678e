#pragma once
// Runs a test body on a fresh thread with a fresh world and a temporary data folder, so no
// class-wide state leaks between tests.
//
//   WORLD_TEST(Routines, ResumeInStartOrder) { ...; StepFrames(2); EXPECT_...; }
//
// Fixtures derive from WorldFixture and use WORLD_TEST_F; SetUpWorld runs on the test's thread
// right after its world is made (and again after RestartWorld), TearDownWorld right before the
// world ends and WorldEnded right after, once its objects are gone.
#include "platform/engine/Log.h"
#include "platform/engine/World.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

namespace torvex::test {

constexpr float kFrame = 1.0f / 60.0f;

// A fresh, empty folder under the system's temporary folder; removed with the object.
class TempFolder {
public:
    explicit TempFolder(const std::string& prefix = "torvex-test");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

class WorldFixture {
public:
    WorldFixture();
    virtual ~WorldFixture();

    // Runs SetUpWorld and Body on a new thread and waits for it.
    void Run();

protected:
    virtual void Body() = 0;
    virtual void SetUpWorld() {}
    virtual void TearDownWorld() {}
    // For what the world's objects may still use while they are destroyed (the app's services).
    virtual void WorldEnded() {}
    // Settings for the world made by Run and RestartWorld.
    virtual engine::WorldConfig MakeConfig();

    engine::World& World() { return *m_world; }
    const std::filesystem::path& DataDir() const { return m_data->Path(); }
    engine::LogCapture& Logs() { return *m_capture; }

    void StepFrames(int frames, float dt = kFrame);
    void StepSeconds(float seconds, float dt = kFrame);
    // Steps until the predicate holds (checked before each frame); false if it never did.
    bool StepUntil(const std::function<bool()>& predicate, int maxFrames = 600, float dt = kFrame);
    // Ends the world (objects destroyed, preferences saved) and makes a new one on the same data folder.
    void RestartWorld();

private:
    void MakeWorld();
    void EndWorld();

    std::unique_ptr<TempFolder> m_data;
    std::unique_ptr<engine::Logger> m_logger;  // outlives each world, so the capture spans restarts
    std::unique_ptr<engine::LogCapture> m_capture;
    std::unique_ptr<engine::World> m_world;
};

}  // namespace torvex::test

#define TORVEX_WORLD_TEST_IMPL(Fixture, Suite, Name)               \
    class Suite##_##Name##_WorldBody : public Fixture {            \
    protected:                                                     \
        void Body() override;                                      \
    };                                                             \
    TEST(Suite, Name) {                                            \
        Suite##_##Name##_WorldBody body;                           \
        body.Run();                                                \
    }                                                              \
    void Suite##_##Name##_WorldBody::Body()

#define WORLD_TEST(Suite, Name) TORVEX_WORLD_TEST_IMPL(::torvex::test::WorldFixture, Suite, Name)
#define WORLD_TEST_F(Fixture, Name) TORVEX_WORLD_TEST_IMPL(Fixture, Fixture, Name)

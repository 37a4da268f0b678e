#pragma once
// The build list of scenes: each scene is a builder that creates its objects from code and assets.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class World;

// Progress of an asynchronous scene load; progress runs from 0 to 0.9 while loading and is 1 when done.
struct AsyncOperation {
    float progress = 0.0f;
    bool isDone = false;
    bool allowSceneActivation = true;
};

class SceneManager {
public:
    using Builder = std::function<void(World&)>;
    using LoadedCallback = std::function<void(int32_t buildIndex, const std::string& name)>;

    explicit SceneManager(World& world) : m_world(world) {}

    // Appends a scene to the build list and returns its build index.
    int32_t AddScene(std::string name, Builder builder);
    int32_t SceneCount() const { return static_cast<int32_t>(m_scenes.size()); }
    std::optional<int32_t> IndexOf(std::string_view name) const;
    const std::string& NameOf(int32_t buildIndex) const;

    // Takes effect at the end of the frame; an unknown scene is logged and ignored.
    void LoadScene(int32_t buildIndex);
    void LoadScene(std::string_view name);
    std::shared_ptr<AsyncOperation> LoadSceneAsync(int32_t buildIndex);
    std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name);
    bool LoadPending() const { return m_pending.has_value(); }

    int32_t ActiveSceneIndex() const { return m_active; }
    const std::string& ActiveSceneName() const;

    int AddSceneLoadedListener(LoadedCallback callback);
    void RemoveSceneLoadedListener(int id);

private:
    friend class World;
    struct Scene {
        std::string name;
        Builder builder;
    };
    struct Pending {
        int32_t index;
        std::shared_ptr<AsyncOperation> operation;  // null for a plain load
    };
    struct Listener {
        int id;
        LoadedCallback callback;
    };

    // Called by the world at the end of a frame; returns the index to load now, if any.
    std::optional<int32_t> TakeDueLoad();
    void Loaded(int32_t index);
    bool Request(int32_t index, std::shared_ptr<AsyncOperation> operation);

    World& m_world;
    std::vector<Scene> m_scenes;
    std::optional<Pending> m_pending;
    int32_t m_active = -1;
    std::vector<Listener> m_listeners;
    int m_nextListenerId = 1;
};

}  // namespace engine

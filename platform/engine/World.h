#pragma once
// One game client: its objects, frame loop, time, routines, scenes and device services.
// A world lives on one thread and is that thread's current world while it exists.
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Routine.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Prefab.h"
#include "platform/engine/Time.h"
#include "platform/engine/WorldLocal.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Assets;
class DataFiles;
class Device;
class MainThreadQueue;
class PrefsStore;
class Random;
class Script;

struct WorldConfig {
    std::filesystem::path dataDir;  // saved preferences and data files; required
    std::filesystem::path assetsDir = TORVEX_ASSETS_DIR;
    uint32_t seed = 0;
    float fixedDeltaTime = 0.02f;
    float maximumDeltaTime = 1.0f / 3.0f;  // a longer frame is simulated as this long
    std::string prefsFileName = "prefs.json";
    Logger* logger = nullptr;  // used instead of the world's own when set; must outlive the world
};

struct TimeState {
    double timeExact = 0.0;
    double unscaledTimeExact = 0.0;
    double fixedTimeExact = 0.0;
    float time = 0.0f;
    float deltaTime = 0.0f;
    float unscaledTime = 0.0f;
    float unscaledDeltaTime = 0.0f;
    float fixedTime = 0.0f;
    float fixedDeltaTime = 0.02f;
    float maximumDeltaTime = 1.0f / 3.0f;
    float timeScale = 1.0f;
    int32_t frameCount = 0;
    bool inFixedStep = false;
};

// Platform layers that need a share of every frame (physics, UI input) register one of these.
class WorldSystem {
public:
    virtual ~WorldSystem() = default;
    virtual void FixedStep() {}     // after the scripts' FixedUpdate, once per fixed step
    virtual void BeforeUpdate() {}  // after pending Starts, before Update
    virtual void EndOfFrame() {}    // after LateUpdate and end-of-frame routines
    virtual void ApplicationPaused(bool /*paused*/) {}  // before the scripts hear it
};

class World {
public:
    explicit World(WorldConfig config);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The world of the calling thread; Get() throws std::logic_error when there is none.
    static World* Current() { return detail::t_currentWorld.world; }
    static World& Get();
    // Get() for a caller that names what it needs the world for: without a world, the
    // std::logic_error says "No world runs on this thread, so there is no <what>".
    static World& Require(std::string_view what);

    // One frame of dt real seconds, in this order: main-thread queue; fixed steps; pending Starts;
    // Update; routines waiting on the next frame or on time; LateUpdate; end-of-frame routines;
    // deferred destroys; a pending scene load.
    void Step(float dt);

    const TimeState& GetTime() const { return m_time; }
    void SetTimeScale(float scale);
    void SetFixedDeltaTime(float seconds) { m_time.fixedDeltaTime = seconds; }

    GameObject* CreateGameObject(std::string name = "GameObject", Transform* parent = nullptr, bool active = true);
    // Deferred to the end of the frame (or of the frame in which the delay runs out).
    void Destroy(Object* object, float delay = 0.0f);
    void DestroyImmediate(Object* object);
    // Keeps a root object (with its children) across scene loads.
    void DontDestroyOnLoad(GameObject* object);

    const std::vector<std::unique_ptr<GameObject>>& Roots() const { return m_roots; }
    GameObject* Find(std::string_view name) const;  // active objects only
    GameObject* FindWithTag(std::string_view tag) const;
    std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;
    // Counts the times a T may have appeared in this world (one added, or an object holding one
    // made active); counting starts with the first call. A lookup that found none remembers the
    // count and needs no new scan while it stays (see TypeLookup).
    template <class T>
    uint64_t AppearancesOf() {
        return m_componentKinds.AppearancesOf(detail::ComponentType<T>::kId, &detail::ComponentIs<T>);
    }
    // What the type tests of this world's lookups have learnt (see ComponentTypes.h).
    detail::ComponentKinds& ComponentKindsTable() { return m_componentKinds; }

    SceneManager& Scenes() { return m_scenes; }
    Prefabs& GetPrefabs() { return m_prefabs; }
    RoutineScheduler& Routines() { return m_routines; }
    GameObject* Instantiate(std::string_view prefab, const glm::vec3& position = glm::vec3(0.0f),
                            const glm::quat& rotation = glm::quat(1, 0, 0, 0), Transform* parent = nullptr);

    // The next instance id of an object made in this world; ids count from 1 in every world.
    int32_t NextInstanceId() { return m_nextInstanceId++; }

    Logger& GetLogger() { return *m_logger; }
    PrefsStore& GetPrefs() { return *m_prefs; }
    DataFiles& GetDataFiles() { return *m_files; }
    Device& GetDevice() { return *m_device; }
    Random& GetRandom() { return *m_random; }
    Assets& GetAssets() { return *m_assets; }
    const std::shared_ptr<MainThreadQueue>& Queue() const { return m_queue; }
    const WorldConfig& Config() const { return m_config; }
    // Class-wide state of this client (see WorldLocal.h); destroyed after the objects.
    WorldLocals& Locals() { return m_locals; }

    IWallClock& WallClock() { return *m_wallClock; }
    void SetWallClock(std::unique_ptr<IWallClock> clock);
    IStopwatch& Stopwatch() { return *m_stopwatch; }
    void SetStopwatch(std::unique_ptr<IStopwatch> stopwatch);

    template <class T, class... Args>
    T& AddSystem(Args&&... args);
    template <class T>
    T* GetSystem() const;

    // The hardware back key: pressed for the next frame's updates.
    void PressBackKey() { m_backKeyQueued = true; }
    bool BackKeyDown() const { return m_backKeyDown; }

    // Application pause and quit, delivered to every script.
    void SetApplicationPaused(bool paused);
    void Quit();
    bool QuitRequested() const;

    // Internal: lifecycle bookkeeping used by GameObject, Component and Script.
    void RegisterScript(Script* script);
    void UnregisterScript(Script* script);
    void QueueStart(Script* script);
    void RootAdded(GameObject* object);
    std::unique_ptr<GameObject> TakeRoot(GameObject* object);

private:
    struct PendingDestroy {
        Ref<Object> object;
        double dueTime;
    };

    // The scripts that override one per-frame hook, in the order they were added. A removed
    // script leaves a hole until the end of the frame, so a pass never shifts under its walk.
    struct HookList {
        std::vector<Script*> scripts;
        size_t holes = 0;
    };
    enum HookIndex : size_t { kFixedUpdateHook, kUpdateHook, kLateUpdateHook, kHookCount };

    void RunFixedSteps();
    void SavePrefsWhenDue();
    void RunStarts();
    template <class F>
    void ForEachScript(HookIndex hook, F&& f);
    void CloseScriptHoles();
    void ProcessDestroys();
    void RemoveNow(Object* object);
    static void MarkDestroying(Object* object);
    void RemoveGameObject(GameObject* object);
    void RemoveComponent(Component* component);
    void LoadPendingScene();
    template <class T, class F>
    void ForEachObject(bool includeInactive, F&& f) const;

    WorldConfig m_config;
    TimeState m_time;
    double m_fixedAccumulator = 0.0;

    Logger m_ownLogger;
    Logger* m_logger;
    detail::ComponentKinds m_componentKinds;
    int32_t m_nextInstanceId = 1;
    std::unique_ptr<PrefsStore> m_prefs;
    std::unique_ptr<DataFiles> m_files;
    std::unique_ptr<Device> m_device;
    std::unique_ptr<Random> m_random;
    std::unique_ptr<Assets> m_assets;
    std::shared_ptr<MainThreadQueue> m_queue;
    std::unique_ptr<IWallClock> m_wallClock;
    std::unique_ptr<IStopwatch> m_stopwatch;

    std::vector<std::unique_ptr<GameObject>> m_roots;
    std::vector<Script*> m_scripts;  // every script, for pause and quit
    size_t m_scriptHoles = 0;
    std::array<HookList, kHookCount> m_hookLists;
    std::vector<Ref<Script>> m_pendingStarts;
    std::vector<Ref<Script>> m_startsScratch;
    std::vector<PendingDestroy> m_pendingDestroys;
    std::vector<std::unique_ptr<WorldSystem>> m_systems;

    WorldLocals m_locals;
    RoutineScheduler m_routines;
    SceneManager m_scenes;
    Prefabs m_prefabs;

    bool m_backKeyQueued = false;
    bool m_backKeyDown = false;
    bool m_shuttingDown = false;
    // The end-of-frame save of the preferences backs off after failures instead of retrying every frame.
    int64_t m_prefsFailuresSeen = 0;
    double m_prefsLastTryTime = 0.0;
    double m_nextPrefsSaveTime = 0.0;
};

template <class T, class F>
void World::ForEachObject(bool includeInactive, F&& f) const {
    for (const auto& root : m_roots) {
        if (root->IsDestroying()) continue;
        if (!root->ForEachInChildren<T>(includeInactive, f)) return;
    }
}

template <class T>
T* World::FindObjectOfType(bool includeInactive) const {
    T* found = nullptr;
    ForEachObject<T>(includeInactive, [&](T* t) {
        found = t;
        return false;
    });
    return found;
}

template <class T>
std::vector<T*> World::FindObjectsOfType(bool includeInactive) const {
    std::vector<T*> out;
    ForEachObject<T>(includeInactive, [&](T* t) {
        out.push_back(t);
        return true;
    });
    return out;
}

template <class T, class... Args>
T& World::AddSystem(Args&&... args) {
    auto system = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *system;
    m_systems.push_back(std::move(system));
    return ref;
}

template <class T>
T* World::GetSystem() const {
    for (const auto& s : m_systems) {
        if (auto* t = dynamic_cast<T*>(s.get())) return t;
    }
    return nullptr;
}

// The first T that FindObjectOfType finds, remembered, for Instance()-style lookups that fall back
// to a scan of the world: the one found (or set) until it is removed, then a new scan; and a miss
// until a T may have appeared, so a world without one is not scanned on every call.
template <class T>
class TypeLookup {
public:
    T* Find(World& world) {
        if (T* found = m_found.Get()) return found;
        const uint64_t appearances = world.AppearancesOf<T>();
        if (m_missed && !m_held && m_appearancesAtMiss == appearances) return nullptr;
        m_found = world.FindObjectOfType<T>();
        m_held = static_cast<bool>(m_found);
        m_missed = !m_held;
        m_appearancesAtMiss = appearances;
        return m_found.Get();
    }
    void Set(T* t) {
        m_found = t;
        m_held = t != nullptr;
    }
    // The object is going: the next lookup scans for another.
    void Forget(const T* t) {
        if (m_found.Get() == t) Set(nullptr);
        m_missed = false;
    }
    T* Get() const { return m_found.Get(); }

private:
    Ref<T> m_found;
    bool m_held = false;    // m_found was set, so a null one was removed since
    bool m_missed = false;  // the last scan found none
    uint64_t m_appearancesAtMiss = 0;
};

// Short forms for game code: the services of the calling thread's world.
inline World& CurrentWorld() { return World::Get(); }
void Destroy(Object* object, float delay = 0.0f);
void DestroyImmediate(Object* object);
void DontDestroyOnLoad(GameObject* object);

}  // namespace engine

/*
 * Runs one game client on its thread: it owns the object tree, drives the script hooks in a fixed
 * order each frame and takes everything down at the end. Step is the frame; Destroy only queues an
 * object for its end, while DestroyImmediate, a scene load and the destructor remove at once
 * through the same removal code. The script lists hold raw pointers, and a removed script leaves a
 * null there until CloseScriptHoles packs the lists, so a pass can go on while scripts come and
 * go. A hook may destroy the very object being worked on, so code that needs an object after a
 * hook checks it again through a Ref.
 */
#include "platform/engine/World.h"

#include "platform/engine/Assets.h"
#include "platform/engine/DataFiles.h"
#include "platform/engine/Device.h"
#include "platform/engine/HookGuard.h"
#include "platform/engine/MainThreadQueue.h"
#include "platform/engine/PrefsStore.h"
#include "platform/engine/Random.h"
#include "platform/engine/RetryBackoff.h"
#include "platform/engine/Script.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <stdexcept>

namespace engine {
namespace {


// Visits an object before its children, in sibling order. The transform is read after f returns,
// so f must not remove the object it is given.
template <class F>
void ForSubtree(GameObject* go, F&& f) {
    f(go);
    const Transform* t = go->GetTransform();
    for (int i = 0; i < t->ChildCount(); ++i) ForSubtree(t->GetChild(i)->GetGameObject(), f);
}

}  // namespace

// Both checks come before the thread's current world is set, so a failed check leaves that as it
// was.
World::World(WorldConfig config)
    : m_config(std::move(config)), m_logger(m_config.logger ? m_config.logger : &m_ownLogger), m_scenes(*this) {
    if (detail::t_currentWorld.world) throw std::logic_error("A world already runs on this thread");
    if (m_config.dataDir.empty()) throw std::invalid_argument("A world needs a data folder");
    detail::t_currentWorld = {this, &m_locals};

    m_time.fixedDeltaTime = m_config.fixedDeltaTime;
    m_time.maximumDeltaTime = m_config.maximumDeltaTime;

    // Made first, because the data files and the preferences store are both handed the queue.
    m_queue = std::make_shared<MainThreadQueue>();
    // The writers report back through the queue, so their results are logged during a frame.
    m_files = std::make_unique<DataFiles>(m_config.dataDir, m_queue);
    m_prefs = std::make_unique<PrefsStore>(m_config.dataDir / m_config.prefsFileName, m_queue);
    m_device = std::make_unique<Device>();
    m_random = std::make_unique<Random>(m_config.seed);
    m_assets = std::make_unique<Assets>(m_config.assetsDir);
    m_wallClock = std::make_unique<SystemWallClock>();
    m_stopwatch = std::make_unique<SteppedStopwatch>();
}

// The order matters: objects go before systems and locals, so their last hooks can still use both,
// and the world stays current until the writes are done.
World::~World() {
    m_shuttingDown = true;
    // Every object gets OnDisable and OnDestroy, as when the app closes.
    while (!m_roots.empty()) {
        // Takes the last root afresh on each turn, because the hooks may add or remove roots.
        GameObject* root = m_roots.back().get();
        RemoveGameObject(root);
        // Keeps the loop moving: a root still at the end of the list after its removal is dropped
        // here, or the loop would not end.
        if (!m_roots.empty() && m_roots.back().get() == root) m_roots.pop_back();
    }
    m_pendingDestroys.clear();
    m_systems.clear();
    m_locals.Clear();
    // The last save waits for what is in flight, then gives what is left one more try, back-off or not.
    m_prefs->WaitForWrites();
    m_prefs->Save();
    m_prefs->WaitForWrites();
    m_files->WaitForWrites();  // the data files' last writes, and their results logged while the world is current
    detail::t_currentWorld = {};
}


namespace detail {

namespace {
// Constant-initialised, so slots numbered before main see it ready.
constinit std::atomic<std::size_t> g_worldLocalSlots{0};
}  // namespace

std::size_t NextWorldLocalSlot() {
    // Each caller needs a different number and nothing else is passed between threads here, so
    // relaxed order is enough.
    const std::size_t slot = g_worldLocalSlots.fetch_add(1, std::memory_order_relaxed);
    if (slot >= kMaxWorldLocals) {
        // Before main, with nothing to catch an exception: say why, then stop.
        std::fputs("engine: more WorldLocal types than kMaxWorldLocals; raise it\n", stderr);
        std::abort();
    }
    return slot;
}


void ThrowNoWorldForLocal(const char* typeName) {
    int status = 0;
    // The demangler returns a malloc'd buffer, hence std::free as the deleter. When it fails, the
    // raw type name goes into the message instead.
    std::unique_ptr<char, void (*)(void*)> readable(abi::__cxa_demangle(typeName, nullptr, nullptr, &status), std::free);
    throw std::logic_error(std::string("No world runs on this thread, so there is no ") +
                           (status == 0 && readable ? readable.get() : typeName) + " to use");
}

}  // namespace detail

World& World::Get() {
    if (!detail::t_currentWorld.world) throw std::logic_error("No world runs on this thread");
    return *detail::t_currentWorld.world;
}

World& World::Require(std::string_view what) {
    if (!detail::t_currentWorld.world) throw std::logic_error("No world runs on this thread, so there is no " + std::string(what));
    return *detail::t_currentWorld.world;
}

// A negative scale becomes 0, and so does NaN, since 0 < NaN is false. At 0 the scaled clock
// stands still while unscaled time runs on.
void World::SetTimeScale(float scale) { m_time.timeScale = std::max(0.0f, scale); }

void World::SetWallClock(std::unique_ptr<IWallClock> clock) {
    // A null clock is ignored, so WallClock() keeps one to return; SetStopwatch does the same.
    if (clock) m_wallClock = std::move(clock);
}

void World::SetStopwatch(std::unique_ptr<IStopwatch> stopwatch) {
    if (stopwatch) m_stopwatch = std::move(stopwatch);
}

// --- objects ------------------------------------------------------------------------------

GameObject* World::CreateGameObject(std::string name, Transform* parent, bool active) {
    std::unique_ptr<GameObject> owned(new GameObject(*this, std::move(name)));
    // Stays valid after the moves below, which hand over ownership without moving the object.
    GameObject* go = owned.get();
    go->m_activeSelf = active;
    go->m_scene = m_scenes.ActiveSceneIndex();
    // An object has one owner, its parent's child list or m_roots, and m_parent tells which.
    // RemoveGameObject relies on the two agreeing.
    if (parent) {
        GameObject* p = parent->GetGameObject();
        go->m_parent = p;
        p->m_children.push_back(std::move(owned));
    } else {
        m_roots.push_back(std::move(owned));
    }
    return go;
}

// Takes ownership of the raw pointer, so the caller must have released its own first.
void World::RootAdded(GameObject* object) { m_roots.emplace_back(object); }

// Hands ownership to the caller; dropping the result frees the object. Returns null when the
// object is not a root.
std::unique_ptr<GameObject> World::TakeRoot(GameObject* object) {
    auto it = std::find_if(m_roots.begin(), m_roots.end(), [&](const auto& r) { return r.get() == object; });
    if (it == m_roots.end()) return nullptr;
    std::unique_ptr<GameObject> owned = std::move(*it);
    m_roots.erase(it);
    return owned;
}

void World::DontDestroyOnLoad(GameObject* object) {
    if (!object) return;
    // The mark goes on the root because a scene load looks at roots alone to decide what stays.
    GameObject* root = object;
    while (root->m_parent) root = root->m_parent;
    if (root != object) LogWarning("DontDestroyOnLoad applies to root objects; keeping the root of '" + object->Name() + "'");
    root->m_persistent = true;
}

GameObject* World::Find(std::string_view name) const {
    GameObject* found = nullptr;
    for (const auto& root : m_roots) {
        ForSubtree(root.get(), [&](GameObject* go) {
            // The walk can't stop inside a tree, so the test on found keeps the first match; later
            // roots are then skipped.
            if (!found && go->Name() == name && go->ActiveInHierarchy() && !go->IsDestroying()) found = go;
        });
        if (found) break;
    }
    return found;
}

GameObject* World::FindWithTag(std::string_view tag) const {
    auto all = FindGameObjectsWithTag(tag);
    return all.empty() ? nullptr : all.front();
}

std::vector<GameObject*> World::FindGameObjectsWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    for (const auto& root : m_roots) {
        ForSubtree(root.get(), [&](GameObject* go) {
            if (go->CompareTag(tag) && go->ActiveInHierarchy() && !go->IsDestroying()) out.push_back(go);
        });
    }
    return out;
}

// The object is built inactive and switched on only after its builder has finished, so it is posed
// and complete by then. A prefab entry that is not active stays off.
GameObject* World::Instantiate(std::string_view prefab, const glm::vec3& position, const glm::quat& rotation,
                               Transform* parent) {
    const Prefabs::Entry* entry = m_prefabs.FindEntry(prefab);
    if (!entry) {
        LogError("No prefab named '" + std::string(prefab) + "'");
        return nullptr;
    }
    GameObject* root = CreateGameObject(std::string(prefab), parent, false);
    root->GetTransform()->SetPosition(position);
    root->GetTransform()->SetRotation(rotation);
    Ref<GameObject> alive(root);
    detail::GuardHook([&] { entry->builder(*root); });
    // The builder may have destroyed the object it was filling.
    if (!alive) return nullptr;
    if (entry->active) root->SetActive(true);
    // Activation can run hooks too, so this reads the Ref again and gives null if the object went.
    return alive.Get();
}

// --- destroy ------------------------------------------------------------------------------

void World::MarkDestroying(Object* object) {
    // Marks a game object with its whole subtree and their components. Marked scripts get no more
    // frame hooks and the finders pass over marked objects, although they stay in memory until
    // removed.
    if (auto* go = dynamic_cast<GameObject*>(object)) {
        ForSubtree(go, [](GameObject* g) {
            g->m_destroying = true;
            for (size_t i = 0; i < g->ComponentCount(); ++i) g->ComponentAt(i)->m_destroying = true;
        });
    } else if (auto* c = dynamic_cast<Component*>(object)) {
        c->m_destroying = true;
    }
}

void World::Destroy(Object* object, float delay) {
    if (!object) return;
    // ForSubtree uses each object's transform without a test, so one must never go alone.
    if (dynamic_cast<Transform*>(object)) {
        LogError("A transform can't be destroyed on its own; destroy its game object");
        return;
    }
    // A delayed object is not marked, so it goes on updating until it is due.
    if (delay <= 0.0f) MarkDestroying(object);
    // Due times are in scaled time: at time 10 a delay of 2 gives 12, and the object goes at the
    // end of the first frame that reaches 12. With the time scale at 0 that moment does not come.
    m_pendingDestroys.push_back({Ref<Object>(object), m_time.timeExact + std::max(0.0f, delay)});
}

// The hooks run and the object is freed before this returns, so raw pointers to it must not be
// used afterwards.
void World::DestroyImmediate(Object* object) {
    if (!object) return;
    if (dynamic_cast<Transform*>(object)) {
        LogError("A transform can't be destroyed on its own; destroy its game object");
        return;
    }
    RemoveNow(object);
}

void World::RemoveNow(Object* object) {
    if (auto* go = dynamic_cast<GameObject*>(object)) {
        RemoveGameObject(go);
    } else if (auto* c = dynamic_cast<Component*>(object)) {
        RemoveComponent(c);
    }
}

void World::RemoveGameObject(GameObject* object) {
    Ref<GameObject> alive(object);
    MarkDestroying(object);
    // OnDisable over the whole tree first, then OnDestroy, parents before children.
    std::vector<Ref<Component>> components;
    // The components are listed before any hook runs, as Refs, because a hook may remove some of
    // them or change the tree.
    ForSubtree(object, [&](GameObject* g) {
        for (size_t i = 0; i < g->ComponentCount(); ++i) components.emplace_back(g->ComponentAt(i));
    });
    for (auto& ref : components) {
        Component* c = ref.Get();
        if (!c) continue;
        if (auto* script = detail::ComponentAs<Script>(c, m_componentKinds)) m_routines.StopAll(script);
        if (c->m_onEnableCalled) {
            // Cleared before the call, so a removal started inside OnDisable does not call it a
            // second time. OnDestroy below is guarded the same way.
            c->m_onEnableCalled = false;
            detail::GuardHook([&] { c->OnDisable(); });
        }
    }
    for (auto& ref : components) {
        Component* c = ref.Get();
        // A component that never woke gets no OnDestroy.
        if (!c || !c->m_awake) continue;
        c->m_awake = false;
        detail::GuardHook([&] { c->OnDestroy(); });
    }
    for (auto& ref : components) {
        Component* c = ref.Get();
        if (!c) continue;
        // Must happen before the memory goes, because the script lists hold raw pointers.
        if (auto* script = detail::ComponentAs<Script>(c, m_componentKinds)) UnregisterScript(script);
    }
    // A hook may have removed this object already, and then its parent link can't be read.
    if (!alive) return;
    if (GameObject* parent = object->m_parent) {
        auto& siblings = parent->m_children;
        auto it = std::find_if(siblings.begin(), siblings.end(), [&](const auto& c) { return c.get() == object; });
        // Erasing the owning pointer frees the object and, through its child list, the subtree.
        if (it != siblings.end()) siblings.erase(it);
    } else {
        // The returned owner is dropped at once, which frees the root.
        TakeRoot(object);
    }
}

// The same order as for a whole object: routines stop, then OnDisable, OnDestroy, leaving the
// script lists, and the release. The Ref is tested after each hook, since either may already have
// removed the component.
void World::RemoveComponent(Component* component) {
    Ref<Component> alive(component);
    component->m_destroying = true;
    auto* script = detail::ComponentAs<Script>(component, m_componentKinds);
    if (script) m_routines.StopAll(script);
    if (component->m_onEnableCalled) {
        component->m_onEnableCalled = false;
        detail::GuardHook([&] { component->OnDisable(); });
    }
    if (alive && component->m_awake) {
        component->m_awake = false;
        detail::GuardHook([&] { component->OnDestroy(); });
    }
    if (!alive) return;
    if (script) UnregisterScript(script);
    auto& list = component->GetGameObject()->m_components;
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& c) { return c.get() == component; });
    if (it != list.end()) list.erase(it);
}

void World::ProcessDestroys() {
    size_t i = 0;
    while (i < m_pendingDestroys.size()) {
        // Only a later due time waits, so an object destroyed without delay in this frame goes
        // now.
        if (m_pendingDestroys[i].dueTime > m_time.timeExact) {
            ++i;
            continue;
        }
        Ref<Object> ref = m_pendingDestroys[i].object;
        // The entry leaves the list before any hook runs, because OnDestroy may queue more and
        // make the vector grow. The index stays put, as the next entry has moved into its place;
        // undelayed entries added by hooks are handled in this same pass.
        m_pendingDestroys.erase(m_pendingDestroys.begin() + static_cast<std::ptrdiff_t>(i));
        if (Object* object = ref.Get()) RemoveNow(object);
    }
}

// --- scripts ------------------------------------------------------------------------------

void World::RegisterScript(Script* script) {
    // The slot is the script's index in the list, so removal needs no search: with 5 entries
    // present, the new one gets slot 5. Hook lists work alike but take only scripts that have the
    // hook.
    script->m_slot = static_cast<int32_t>(m_scripts.size());
    m_scripts.push_back(script);
    const bool hooks[kHookCount] = {script->m_hasFixedUpdate, script->m_hasUpdate, script->m_hasLateUpdate};
    for (size_t hook = 0; hook < kHookCount; ++hook) {
        if (!hooks[hook]) continue;
        std::vector<Script*>& list = m_hookLists[hook].scripts;
        script->m_hookSlots[hook] = static_cast<int32_t>(list.size());
        list.push_back(script);
    }
}

void World::UnregisterScript(Script* script) {
    // A slot of -1 means not listed, so a second call does nothing.
    if (script->m_slot < 0) return;
    m_scripts[static_cast<size_t>(script->m_slot)] = nullptr;
    script->m_slot = -1;
    ++m_scriptHoles;
    for (size_t hook = 0; hook < kHookCount; ++hook) {
        int32_t& slot = script->m_hookSlots[hook];
        if (slot < 0) continue;
        m_hookLists[hook].scripts[static_cast<size_t>(slot)] = nullptr;
        ++m_hookLists[hook].holes;
        slot = -1;
    }
}

// Packs the lists in their old order and renumbers the slots: with a hole at 1, the script at slot
// 2 moves to 1. It must not run during a pass over these lists, whose indices would shift.
void World::CloseScriptHoles() {
    if (m_scriptHoles > 0) {
        std::erase(m_scripts, nullptr);
        for (size_t i = 0; i < m_scripts.size(); ++i) m_scripts[i]->m_slot = static_cast<int32_t>(i);
        m_scriptHoles = 0;
    }
    for (size_t hook = 0; hook < kHookCount; ++hook) {
        HookList& list = m_hookLists[hook];
        if (list.holes == 0) continue;
        std::erase(list.scripts, nullptr);
        for (size_t i = 0; i < list.scripts.size(); ++i) list.scripts[i]->m_hookSlots[hook] = static_cast<int32_t>(i);
        list.holes = 0;
    }
}

void World::QueueStart(Script* script) {
    // The flags keep a script in the queue at most once and stop a second Start.
    if (script->m_started || script->m_startQueued) return;
    script->m_startQueued = true;
    m_pendingStarts.emplace_back(script);
}

template <class F>
void World::ForEachScript(HookIndex hook, F&& f) {
    // Scripts added during the pass wait for their Start anyway.
    const std::vector<Script*>& scripts = m_hookLists[hook].scripts;
    // The count is fixed up front and the list is read by index, because f may add scripts and
    // make the vector reallocate.
    const size_t count = scripts.size();
    for (size_t i = 0; i < count; ++i) {
        Script* s = scripts[i];
        // Tested at each script's turn, so one disabled or destroyed earlier in the pass is
        // skipped.
        if (!s || !s->m_started || !s->m_onEnableCalled || s->m_destroying) continue;
        f(s);
    }
}

void World::RunStarts() {
    // The scratch list is empty here, so the swap leaves an empty queue. Scripts queued by a Start
    // land there and wait for the next frame.
    m_startsScratch.swap(m_pendingStarts);
    for (auto& ref : m_startsScratch) {
        Script* s = ref.Get();
        if (!s) continue;
        // Cleared before the tests, so a script that is disabled now can be queued again later.
        s->m_startQueued = false;
        if (s->m_started || s->m_destroying || !s->m_onEnableCalled) continue;
        s->m_started = true;
        detail::GuardHook([&] { s->Start(); });
    }
    m_startsScratch.clear();
}

void World::RunFixedSteps() {
    m_fixedAccumulator += m_time.deltaTime;
    const double step = m_time.fixedDeltaTime;
    // A step of zero or less would never drain the accumulator, and the loop would not end.
    if (step <= 0.0) return;
    // With a step of 0.02 and 0.05 gathered, two steps run and 0.01 carries over to the next
    // frame. The small tolerance keeps rounding from pushing a step that is just due into the next
    // frame.
    while (m_fixedAccumulator + 1e-9 >= step) {
        m_fixedAccumulator -= step;
        m_time.fixedTimeExact += step;
        m_time.fixedTime = static_cast<float>(m_time.fixedTimeExact);
        m_time.inFixedStep = true;
        ForEachScript(kFixedUpdateHook, [](Script* s) { detail::GuardHook([&] { s->FixedUpdate(); }); });
        for (size_t i = 0; i < m_systems.size(); ++i) m_systems[i]->FixedStep();
        m_time.inFixedStep = false;
    }
}

// --- the frame ----------------------------------------------------------------------------

void World::Step(float dt) {
    // Written as a negation so that NaN becomes 0 along with negative values.
    if (!(dt >= 0.0f)) dt = 0.0f;
    ++m_time.frameCount;
    m_time.unscaledDeltaTime = dt;
    // Time is summed in doubles and the floats are copied from them, so float rounding does not
    // build up over a long run.
    m_time.unscaledTimeExact += dt;
    m_time.unscaledTime = static_cast<float>(m_time.unscaledTimeExact);
    // The cap comes before the scale: dt 0.5 with a maximum of 1/3 and a scale of 2 gives about
    // 0.667, while unscaled time still advances by 0.5.
    m_time.deltaTime = std::min(dt, m_time.maximumDeltaTime) * m_time.timeScale;
    m_time.timeExact += m_time.deltaTime;
    m_time.time = static_cast<float>(m_time.timeExact);
    m_wallClock->OnFrame(dt);
    m_stopwatch->OnFrame(dt);
    // A press is seen in exactly one frame; one that arrives during this frame counts for the
    // next.
    m_backKeyDown = m_backKeyQueued;
    m_backKeyQueued = false;

    m_queue->RunPending();
    // Fixed steps come before the Starts, so a script started in this frame gets Update now but
    // its first FixedUpdate in a later frame.
    RunFixedSteps();
    RunStarts();
    for (size_t i = 0; i < m_systems.size(); ++i) m_systems[i]->BeforeUpdate();
    ForEachScript(kUpdateHook, [](Script* s) { detail::GuardHook([&] { s->Update(); }); });
    m_routines.ResumeDue(false);
    ForEachScript(kLateUpdateHook, [](Script* s) { detail::GuardHook([&] { s->LateUpdate(); }); });
    m_routines.ResumeDue(true);
    for (size_t i = 0; i < m_systems.size(); ++i) m_systems[i]->EndOfFrame();
    ProcessDestroys();
    // Follows the destroys to close the holes they leave. Holes from the scene load below stay
    // until the next frame's end, and the passes skip them.
    CloseScriptHoles();
    SavePrefsWhenDue();
    LoadPendingScene();
}

void World::SavePrefsWhenDue() {
    // A failure reported since the last look puts the next try back, counted from the try that
    // failed. The save only hands a snapshot to the store's writer, so the frame never waits on the disk.
    const auto noteFailures = [this] {
        // FailedSaves is compared with the count last seen, so one failure moves the next try only
        // once.
        if (m_prefs->FailedSaves() == m_prefsFailuresSeen) return;
        m_prefsFailuresSeen = m_prefs->FailedSaves();
        if (m_prefs->FailuresInARow() > 0) {
            // A try at 30 seconds with a delay of 4 allows the next at 34, however late the
            // failure was reported.
            m_nextPrefsSaveTime = m_prefsLastTryTime + RetryBackoff::Delay(m_prefs->FailuresInARow());
        }
    };
    noteFailures();
    // Uses unscaled time, so saving goes on while the time scale is 0.
    if (!m_prefs->HasUnsentChanges() || m_time.unscaledTimeExact < m_nextPrefsSaveTime) return;
    // Noted before the save, because noteFailures counts the delay from it.
    m_prefsLastTryTime = m_time.unscaledTimeExact;
    m_prefs->Save();
    noteFailures();  // a store that refuses to write says so at once
}

void World::LoadPendingScene() {
    const std::optional<int32_t> index = m_scenes.TakeDueLoad();
    if (!index) return;
    // Listed first because each removal changes m_roots; the Refs cover a root that another root's
    // hooks remove.
    std::vector<Ref<GameObject>> leaving;
    for (const auto& root : m_roots) {
        if (!root->m_persistent) leaving.emplace_back(root.get());
    }
    for (auto& ref : leaving) {
        if (GameObject* go = ref.Get()) RemoveGameObject(go);
    }
    // Switched after the old objects have gone and before the builder runs, since CreateGameObject
    // stamps new objects with the active scene's index.
    m_scenes.m_active = *index;
    const SceneManager::Builder& builder = m_scenes.m_scenes[static_cast<size_t>(*index)].builder;
    if (builder) detail::GuardHook([&] { builder(*this); });
    // Comes last, once the builder has run, and also for a scene without one.
    m_scenes.Loaded(*index);
}

// --- application --------------------------------------------------------------------------

void World::SetApplicationPaused(bool paused) {
    for (size_t i = 0; i < m_systems.size(); ++i) m_systems[i]->ApplicationPaused(paused);
    for (size_t i = 0; i < m_scripts.size(); ++i) {
        Script* s = m_scripts[i];
        // Unlike the frame hooks, this also reaches scripts that are disabled or not yet started,
        // as long as they are awake.
        if (s && s->m_awake && !s->m_destroying) detail::GuardHook([&] { s->OnApplicationPause(paused); });
    }
}

// Tells the scripts first and then the device. The world is not taken down here: objects stay
// until the destructor, and Step does not look at the request.
void World::Quit() {
    for (size_t i = 0; i < m_scripts.size(); ++i) {
        Script* s = m_scripts[i];
        if (s && s->m_awake && !s->m_destroying) detail::GuardHook([&] { s->OnApplicationQuit(); });
    }
    m_device->Quit();
}

bool World::QuitRequested() const { return m_device->quitRequested; }

// These three act on the calling thread's world and throw std::logic_error without one, even for a
// null object.
void Destroy(Object* object, float delay) { World::Get().Destroy(object, delay); }
void DestroyImmediate(Object* object) { World::Get().DestroyImmediate(object); }
void DontDestroyOnLoad(GameObject* object) { World::Get().DontDestroyOnLoad(object); }

}  // namespace engine

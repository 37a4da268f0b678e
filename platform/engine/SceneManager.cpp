/*
 * Keeps the build list, at most one pending load and the listeners told about finished loads. A
 * load request only records an index; nothing is built here. The world polls TakeDueLoad, which
 * holds back an asynchronous load until its progress and its activation flag allow it, and then
 * reports through Loaded. Loaded makes the index active, completes the operation and calls the
 * listeners.
 */
#include "platform/engine/SceneManager.h"

#include "platform/engine/Log.h"

#include <algorithm>

namespace engine {
namespace {
// NameOf returns a reference, so an index out of range, such as the initial active index of -1,
// needs a string that outlives the call.
const std::string kNoScene;
// Frames an asynchronous load spends before the scene can activate.
constexpr float kAsyncProgressPerFrame = 0.3f;
}  // namespace

int32_t SceneManager::AddScene(std::string name, Builder builder) {
    m_scenes.push_back({std::move(name), std::move(builder)});
    return static_cast<int32_t>(m_scenes.size()) - 1;
}

std::optional<int32_t> SceneManager::IndexOf(std::string_view name) const {
    for (size_t i = 0; i < m_scenes.size(); ++i) {
        // With duplicate names the first scene added wins; the later ones can be reached by index
        // only.
        if (m_scenes[i].name == name) return static_cast<int32_t>(i);
    }
    return std::nullopt;
}

const std::string& SceneManager::NameOf(int32_t buildIndex) const {
    if (buildIndex < 0 || buildIndex >= SceneCount()) return kNoScene;
    return m_scenes[static_cast<size_t>(buildIndex)].name;
}

const std::string& SceneManager::ActiveSceneName() const { return NameOf(m_active); }

bool SceneManager::Request(int32_t index, std::shared_ptr<AsyncOperation> operation) {
    if (index < 0 || index >= SceneCount()) {
        LogError("Scene with build index " + std::to_string(index) + " is not in the build list");
        return false;
    }
    if (m_pending && m_pending->operation) {
        // A later request replaces one not yet loaded; its operation will never complete.
        m_pending->operation->progress = 0.0f;
    }
    m_pending = Pending{index, std::move(operation)};
    return true;
}

void SceneManager::LoadScene(int32_t buildIndex) { Request(buildIndex, nullptr); }

void SceneManager::LoadScene(std::string_view name) {
    if (auto index = IndexOf(name)) {
        Request(*index, nullptr);
    } else {
        LogError("Scene '" + std::string(name) + "' is not in the build list");
    }
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int32_t buildIndex) {
    auto operation = std::make_shared<AsyncOperation>();
    // A refused index gives the caller null instead of an operation that would stay at 0.
    if (!Request(buildIndex, operation)) return nullptr;
    return operation;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(std::string_view name) {
    if (auto index = IndexOf(name)) return LoadSceneAsync(*index);
    LogError("Scene '" + std::string(name) + "' is not in the build list");
    return nullptr;
}

std::optional<int32_t> SceneManager::TakeDueLoad() {
    if (!m_pending) return std::nullopt;
    if (auto& op = m_pending->operation) {
        // With activation allowed, three calls raise progress to 0.3, 0.6 and 0.9 and return
        // nothing; the fourth returns the index. The cap keeps progress at exactly 0.9 while
        // activation is held back.
        if (op->progress < 0.9f) {
            op->progress = std::min(0.9f, op->progress + kAsyncProgressPerFrame);
            return std::nullopt;
        }
        if (!op->allowSceneActivation) return std::nullopt;
    }
    // The request stays pending here; Loaded clears it.
    return m_pending->index;
}

void SceneManager::Loaded(int32_t index) {
    std::shared_ptr<AsyncOperation> op = m_pending ? m_pending->operation : nullptr;
    // Cleared before the listeners run, so a load requested from a callback is kept for later.
    m_pending.reset();
    m_active = index;
    if (op) {
        op->progress = 1.0f;
        op->isDone = true;
    }
    // A copy, because a callback that adds a scene can reallocate the list NameOf refers into.
    const std::string name = NameOf(index);
    const size_t count = m_listeners.size();
    for (size_t i = 0; i < count && i < m_listeners.size(); ++i) {
        if (m_listeners[i].callback) m_listeners[i].callback(index, name);
    }
}

int SceneManager::AddSceneLoadedListener(LoadedCallback callback) {
    // Ids count up and are not reused after a removal.
    const int id = m_nextListenerId++;
    m_listeners.push_back({id, std::move(callback)});
    return id;
}

void SceneManager::RemoveSceneLoadedListener(int id) {
    std::erase_if(m_listeners, [id](const Listener& l) { return l.id == id; });
}

}  // namespace engine

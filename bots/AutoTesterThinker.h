#pragma once
// The unattended player of soak runs. Nothing in the game makes one: a build that wants it places
// it (boot/SelfPlay), and from then on it persists across scenes. It thinks with its brains every
// frame and initialises them when the main menu loads or the local character spawns, each after
// its own delay. The brains share one memory of named values, kept across scenes and matches.
//
// Reading a key stored with another type than the one asked for is a fault of the brains: it
// throws std::logic_error naming the key.
#include <any>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "bots/AutoTesterBrain.h"
#include "core/SingletonComponent.h"
#include "platform/engine/Routine.h"

class EventPlayerSpawn;

class AutoTesterThinker : public SingletonComponent<AutoTesterThinker> {
public:
    static constexpr int32_t kMainMenuScene = 2;

    // Set before the object wakes.
    std::vector<std::shared_ptr<AutoTesterBrain>> AutoTesterBrains;

    // The stored value, or T's default (false, 0, none) when the key is absent.
    template <class T>
    T Remember(std::string_view key) const {
        const auto it = _memory.find(key);
        if (it == _memory.end()) return T{};
        const T* value = std::any_cast<T>(&it->second);
        if (!value) throw std::logic_error("AutoTesterThinker: the memory \"" + std::string(key) + "\" holds another type");
        return *value;
    }
    // Stores or replaces the value.
    template <class T>
    void Remember(std::string_view key, T value) {
        const auto it = _memory.find(key);
        if (it == _memory.end()) {
            _memory.emplace(std::string(key), std::any(std::move(value)));
        } else {
            it->second = std::move(value);
        }
    }

    // For each brain of the state, in list order: its Init after its InitDelay.
    void InitBrains(::DesiredInitState state);

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    engine::Routine DelayedInit(std::shared_ptr<AutoTesterBrain> brain);
    void OnSceneLoaded(int32_t buildIndex);
    void OnPlayerSpawn(EventPlayerSpawn& message);

    std::map<std::string, std::any, std::less<>> _memory;
    int m_sceneListener = 0;
    bool m_listening = false;
};

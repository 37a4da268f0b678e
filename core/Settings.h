#pragma once
// Base of the authored settings assets. Each settings type T has one class-wide instance, made at
// start-up by the settings initialiser; every reader goes through Settings<T>::Instance().
//
//   class EloSettings : public Settings<EloSettings> {
//   public:
//       static constexpr const char* kTypeName = "EloSettings";  // namespace-qualified, as written
//       ...
//   };
//
// kTypeName is the full name the error texts carry. The instance is a run-time copy of the
// authored asset, or the asset itself in resource-only mode. The class-wide state belongs to the
// current world: a new world starts uninitialised, as a fresh run of the app would, and without
// a world every call throws std::logic_error.
#include "platform/engine/Log.h"
#include "platform/engine/WorldLocal.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>

template <class T>
class Settings {
public:
    // Throws std::logic_error "Instance for <T> not initialized" before initialisation.
    static T& Instance() {
        const State& state = Current();
        if (!state._instance) throw std::logic_error("Instance for " + FullName() + " not initialized");
        return *state._instance;
    }

    static bool IsLoaded() { return Current()._instance != nullptr; }

    // Takes T's asset from the settings initialiser's list; defined in core/SettingsInitter.h.
    static void Init(bool useOnlyResource);

    static void Init(std::shared_ptr<T> resource, bool useOnlyResource) {
        State& state = Current();
        if (state._instance) throw std::logic_error("Instance for " + FullName() + " already assigned");
        if (!resource) throw std::invalid_argument("Cannot initialize " + FullName() + " from no asset");
        state._usingOnlyResource = useOnlyResource;
        state._resource = resource;
        state._instance = useOnlyResource ? std::move(resource) : std::make_shared<T>(*state._resource);
    }

    static void DestroyInstance() {
        State& state = Current();
        if (state._usingOnlyResource) {
            engine::LogError(kResourceOnlyError);
            return;
        }
        if (!state._instance) throw std::logic_error("Cannot destroy " + FullName() + " before it is assigned");
        state._resource.reset();
        state._instance.reset();
    }

    static void ResetInstance() {
        State& state = Current();
        if (state._usingOnlyResource) {
            engine::LogError(kResourceOnlyError);
            return;
        }
        if (!state._resource) {
            throw std::logic_error("Cannot reset instance for " + FullName() + " before it is assigned");
        }
        state._instance.reset();
        state._instance = std::make_shared<T>(*state._resource);
    }

protected:
    Settings() = default;

private:
    static constexpr const char* kResourceOnlyError =
        "This system using only resource logic so you cannot destroy or reset it.";

    static std::string FullName() {
        static_assert(std::is_base_of_v<Settings<T>, T>, "a settings type derives from Settings of itself");
        return T::kTypeName;
    }

    struct State {
        std::shared_ptr<T> _instance;
        std::shared_ptr<T> _resource;
        bool _usingOnlyResource = false;
    };

    static State& Current() { return engine::WorldLocal<State>::Get(); }
};

#include "core/SettingsInitter.h"

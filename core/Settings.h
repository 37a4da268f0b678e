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
// authored asset, or the asset itself in resource-only mode. The class-wide state is per thread
// and belongs to the world that made it: a new world on the same thread starts uninitialised,
// as a fresh run of the app would.
#include "platform/engine/Log.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace settings_detail {
// Identifies the calling thread's current world; empty without one.
std::shared_ptr<const void> CurrentWorldToken();
}  // namespace settings_detail

template <class T>
class Settings {
public:
    // Throws std::logic_error "Instance for <T> not initialized" before initialisation.
    static T& Instance() {
        ForgetOtherWorld();
        if (!_instance) throw std::logic_error("Instance for " + FullName() + " not initialized");
        return *_instance;
    }

    static bool IsLoaded() {
        ForgetOtherWorld();
        return _instance != nullptr;
    }

    // Takes T's asset from the settings initialiser's list; defined in core/SettingsInitter.h.
    static void Init(bool useOnlyResource);

    static void Init(std::shared_ptr<T> resource, bool useOnlyResource) {
        ForgetOtherWorld();
        if (_instance) throw std::logic_error("Instance for " + FullName() + " already assigned");
        if (!resource) throw std::invalid_argument("Cannot initialize " + FullName() + " from no asset");
        _usingOnlyResource = useOnlyResource;
        _resource = resource;
        _instance = useOnlyResource ? std::move(resource) : std::make_shared<T>(*_resource);
    }

    static void DestroyInstance() {
        ForgetOtherWorld();
        if (_usingOnlyResource) {
            engine::LogError(kResourceOnlyError);
            return;
        }
        if (!_instance) throw std::logic_error("Cannot destroy " + FullName() + " before it is assigned");
        _resource.reset();
        _instance.reset();
    }

    static void ResetInstance() {
        ForgetOtherWorld();
        if (_usingOnlyResource) {
            engine::LogError(kResourceOnlyError);
            return;
        }
        if (!_resource) throw std::logic_error("Cannot reset instance for " + FullName() + " before it is assigned");
        _instance.reset();
        _instance = std::make_shared<T>(*_resource);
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

    // State left by an earlier world on this thread is dropped, not carried into the new run.
    static void ForgetOtherWorld() {
        const std::shared_ptr<const void> current = settings_detail::CurrentWorldToken();
        if (!_world.owner_before(current) && !current.owner_before(_world)) return;
        _instance.reset();
        _resource.reset();
        _usingOnlyResource = false;
        _world = current;
    }

    static inline thread_local std::shared_ptr<T> _instance;
    static inline thread_local std::shared_ptr<T> _resource;
    static inline thread_local bool _usingOnlyResource = false;
    static inline thread_local std::weak_ptr<const void> _world;
};

#include "core/SettingsInitter.h"

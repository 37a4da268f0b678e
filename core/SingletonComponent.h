#pragma once
// Base of the manager components: one class-wide Instance per manager type T.
//
// A manager calls InitSingleton(this, canPersistBetweenScenes) from its Awake. The first one
// becomes the Instance (and, when persistent, survives scene loads); a later one destroys its own
// game object at the end of the frame, so it never starts. The instance is gone again once the
// object it names has been removed, e.g. with its scene, so the copy in a reloaded scene takes its
// place. The instance belongs to the current world.
//
// A scene's managers are required: Instance() throws std::logic_error naming the manager when the
// current scene has none. TryInstance() is for the few callers that test whether one exists.
#include "core/MissingManager.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"
#include "platform/engine/Script.h"
#include "platform/engine/World.h"
#include "platform/engine/WorldLocal.h"

#include <typeinfo>

template <class T>
class SingletonComponent : public engine::Script {
public:
    // The live instance of T; never null.
    static T* Instance() {
        T* live = TryInstance();
        if (!live) MissingManager::Throw(typeid(T));
        return live;
    }
    // The live instance of T, or nullptr.
    static T* TryInstance() { return engine::WorldLocal<State>::Get().s_instance.Get(); }

    virtual void InitSingleton(T* t, bool canPersistBetweenScenes) {
        engine::Ref<T>& instance = engine::WorldLocal<State>::Get().s_instance;
        if (instance) {
            engine::Destroy(t->GetGameObject());
            return;
        }
        instance = t;
        if (canPersistBetweenScenes) engine::DontDestroyOnLoad(t->GetGameObject());
    }

protected:
    SingletonComponent() = default;

private:
    struct State {
        engine::Ref<T> s_instance;
    };
};

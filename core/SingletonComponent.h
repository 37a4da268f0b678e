#pragma once
// Base of the manager components: one class-wide Instance per manager type T.
//
// A manager calls InitSingleton(this, canPersistBetweenScenes) from its Awake. The first one
// becomes the Instance (and, when persistent, survives scene loads); a later one destroys its own
// game object at the end of the frame, so it never starts. Instance reads as null again once the
// object it names has been removed, e.g. with its scene, so the copy in a reloaded scene takes its
// place. The instance is per thread, i.e. per world.
#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"
#include "platform/engine/Script.h"
#include "platform/engine/World.h"

template <class T>
class SingletonComponent : public engine::Script {
public:
    // The live instance of T, or nullptr.
    static T* Instance() { return s_instance.Get(); }

    virtual void InitSingleton(T* t, bool canPersistBetweenScenes) {
        if (s_instance) {
            engine::Destroy(t->GetGameObject());
            return;
        }
        s_instance = t;
        if (canPersistBetweenScenes) engine::DontDestroyOnLoad(t->GetGameObject());
    }

protected:
    SingletonComponent() = default;

private:
    static inline thread_local engine::Ref<T> s_instance;
};

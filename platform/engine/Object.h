#pragma once
// Base of game objects, components and assets, and the weak handle that outlives them.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace engine {

class Object;

// Shared between an object and every Ref to it; cleared when the object is removed.
struct ObjectControl {
    Object* object = nullptr;
};

class Object {
public:
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    const std::string& Name() const { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }
    // Unique within the object's world; every world counts from 1.
    int32_t GetInstanceID() const { return m_instanceId; }
    const std::shared_ptr<ObjectControl>& Control() const { return m_control; }

    // Runs once the object is gone: from its destructor, when its Refs already read null, in the
    // order added. For registries that must forget the object with it: `gone` is the object's
    // address, a key only; a callback must not touch the object, and throws nothing. Adding a
    // callback that is already there does nothing, so a registry may add it on every use.
    using RemovedCallback = void (*)(const Object* gone);
    void AddRemovedCallback(RemovedCallback callback);

protected:
    // Throws std::logic_error when no world runs on the calling thread.
    explicit Object(std::string name);

private:
    std::string m_name;
    int32_t m_instanceId;
    std::shared_ptr<ObjectControl> m_control;
    // The first few callbacks sit in the object, so watching one costs no allocation.
    std::array<RemovedCallback, 4> m_removedCallbacks{};
    std::vector<RemovedCallback> m_moreRemovedCallbacks;
};

// A weak handle: reads as null once its object has been removed. Keep a Ref, never a raw
// pointer, for anything held beyond one call.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) : m_control(object ? object->Control() : nullptr), m_ptr(object) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : Ref(other.Get()) {}

    T* Get() const { return (m_control && m_control->object) ? m_ptr : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool IsNull() const { return Get() == nullptr; }
    void Reset() {
        m_control.reset();
        m_ptr = nullptr;
    }

    friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.Get() == nullptr; }
    friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }

private:
    std::shared_ptr<ObjectControl> m_control;
    T* m_ptr = nullptr;
};

}  // namespace engine

#pragma once
// The in-process message bus, keyed by the exact message type.
//
// A send calls every handler registered for that type at once, on the sender's thread, in
// registration order, then returns the message to its type's pool. The handler list is taken once
// per send: a handler registered during a send first runs on the next one, and one removed during
// a send still runs in it. A handler that throws ends the send; the exception reaches the sender
// and the message is destroyed instead of pooled. Lists and pools belong to the current world
// (one world per thread), so nothing here locks, and a send without a world throws.
//
// A receiver that is an engine object (a component) is registered for as long as it exists: once
// it is removed (at once for DestroyImmediate, at the end of the frame for Destroy) its
// registrations are gone, and it is skipped even by a send already running. Other receivers stay
// registered until unregistered.
//
// A registration is identified by (receiver, member function), or by the function alone for a
// free function, so the same pair removes it again:
//     EventManager::RegisterHandler<EventPlayerLevelUp>(this, &MissionManager::OnLevelUp);
//     EventManager::UnregisterHandler<EventPlayerLevelUp>(this, &MissionManager::OnLevelUp);
//     EventManager::Send(EventPlayerLevelUp::Create(level));
// The member function may also be named as a template argument, which makes the send call it
// directly rather than through a stored pointer; the registration is the same pair, so either
// form removes what the other registered:
//     EventManager::RegisterHandler<EventPlayerLevelUp, &MissionManager::OnLevelUp>(this);
#include <array>
#include <concepts>
#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "core/CustomEvent.h"
#include "core/EventPool.h"
#include "core/QueryBase.h"
#include "platform/engine/Object.h"

class EventManager {
public:
    EventManager() = delete;

    template <class T>
    class EventHandlers;
    template <class T>
    class QueryHandlers;

    // Who a registration belongs to; two registrations are equal when receiver and operation are.
    class HandlerIdentity {
    public:
        // Room for any member function pointer, kept as plain bytes.
        using Bytes = std::array<unsigned char, 2 * sizeof(void*)>;

        template <class Receiver, class Operation>
        static HandlerIdentity Of(const Receiver* receiver, Operation operation);

        bool operator==(const HandlerIdentity& other) const;

        const void* ReceiverAddress() const { return m_receiver; }
        const Bytes& OperationBytes() const { return m_operation; }

    private:
        // What is known of an operation's type: one constant per type, so an identity is small.
        struct OperationType {
            const std::type_info* type;
            bool (*same)(const Bytes& left, const Bytes& right);
        };
        template <class Operation>
        static bool SameOperation(const Bytes& left, const Bytes& right);
        template <class Operation>
        static inline const OperationType kOperationType{&typeid(Operation), &SameOperation<Operation>};

        const void* m_receiver = nullptr;  // null for a free function
        const OperationType* m_operationType = nullptr;
        Bytes m_operation{};
    };

    // Appends the handler to T's list; registering the same pair twice calls it twice per send.
    template <class T, class Receiver, class Operation>
        requires std::derived_from<T, CustomEvent> && std::is_member_function_pointer_v<Operation> &&
                 std::is_invocable_v<Operation, Receiver*, T&>
    static void RegisterHandler(Receiver* receiver, Operation operation);
    // The same, with the member function bound when compiled: one call fewer per handler and send.
    template <class T, auto Operation, class Receiver>
        requires std::derived_from<T, CustomEvent> && std::is_member_function_pointer_v<decltype(Operation)> &&
                 std::is_invocable_v<decltype(Operation), Receiver*, T&>
    static void RegisterHandler(Receiver* receiver);
    template <class T>
        requires std::derived_from<T, CustomEvent>
    static void RegisterHandler(void (*function)(T&));
    template <class T>
        requires std::derived_from<T, CustomEvent>
    static void RegisterHandler(void (*function)(const T&));
    // Always fails with the not-implemented error; registers nothing.
    template <class T>
    [[noreturn]] static void RegisterHandler();

    // Removes the last registration equal to the handler; an unknown handler is ignored.
    template <class T, class Receiver, class Operation>
        requires std::derived_from<T, CustomEvent> && std::is_member_function_pointer_v<Operation>
    static void UnregisterHandler(Receiver* receiver, Operation operation);
    template <class T, auto Operation, class Receiver>
        requires std::derived_from<T, CustomEvent> && std::is_member_function_pointer_v<decltype(Operation)>
    static void UnregisterHandler(Receiver* receiver);
    template <class T>
        requires std::derived_from<T, CustomEvent>
    static void UnregisterHandler(void (*function)(T&));
    template <class T>
        requires std::derived_from<T, CustomEvent>
    static void UnregisterHandler(void (*function)(const T&));

    // The number of registrations in T's list.
    template <class T>
        requires std::derived_from<T, CustomEvent>
    static std::size_t HandlerCount();

    // Delivers the message to T's current handlers, then returns it to T's pool.
    template <class T>
        requires std::derived_from<T, CustomEvent>
    [[gnu::always_inline]] static void Send(std::unique_ptr<T> message);

    // Request-and-answer form. With a handler set, the handler fills the query and the caller gets
    // it back; without one, the query goes to T's pool and the caller gets null.
    template <class T>
        requires std::derived_from<T, QueryBase>
    static std::unique_ptr<T> Query(std::unique_ptr<T> query);
    // Sets T's single query handler, replacing any previous one.
    template <class T>
        requires std::derived_from<T, QueryBase>
    static void RegisterQueryHandler(std::function<void(T&)> handler);
    // Clears T's query handler, whichever one is set: there is only one slot.
    template <class T>
        requires std::derived_from<T, QueryBase>
    static void UnregisterQueryHandler(const std::function<void(T&)>& handler);

private:
    template <class T, class Calling, class Receiver, class Operation>
    static void RegisterMember(Receiver* receiver, Operation operation);

    [[noreturn]] static void ThrowNotImplemented();
    static void ReportMissingMessage();
    static void ReportMissingHandler();

};

#include "core/EventHandlers.h"
#include "core/QueryHandlers.h"

template <class Receiver, class Operation>
EventManager::HandlerIdentity EventManager::HandlerIdentity::Of(const Receiver* receiver, Operation operation) {
    static_assert(std::is_trivially_copyable_v<Operation> && sizeof(Operation) <= sizeof(Bytes));
    HandlerIdentity identity;
    identity.m_receiver = receiver;
    identity.m_operationType = &kOperationType<Operation>;
    std::memcpy(identity.m_operation.data(), &operation, sizeof(Operation));
    return identity;
}

template <class Operation>
bool EventManager::HandlerIdentity::SameOperation(const Bytes& left, const Bytes& right) {
    Operation a;
    Operation b;
    std::memcpy(&a, left.data(), sizeof(Operation));
    std::memcpy(&b, right.data(), sizeof(Operation));
    return a == b;
}

template <class T, class Calling, class Receiver, class Operation>
void EventManager::RegisterMember(Receiver* receiver, Operation operation) {
    if (receiver == nullptr || operation == nullptr) {
        ReportMissingHandler();
        return;
    }
    const engine::Object* owner = nullptr;
    if constexpr (std::is_base_of_v<engine::Object, Receiver>) {
        engine::Object& object = *receiver;
        // Adding it again is free: the object keeps one callback per message type.
        object.AddRemovedCallback(&EventHandlers<T>::Forget);
        owner = &object;
    }
    EventHandlers<T>::template Register<Calling>(HandlerIdentity::Of(receiver, operation), owner);
}

template <class T, class Receiver, class Operation>
    requires std::derived_from<T, CustomEvent> && std::is_member_function_pointer_v<Operation> &&
             std::is_invocable_v<Operation, Receiver*, T&>
void EventManager::RegisterHandler(Receiver* receiver, Operation operation) {
    RegisterMember<T, typename EventHandlers<T>::template MemberCall<Receiver, Operation>>(receiver, operation);
}

template <class T, auto Operation, class Receiver>
    requires std::derived_from<T, CustomEvent> && std::is_member_function_pointer_v<decltype(Operation)> &&
             std::is_invocable_v<decltype(Operation), Receiver*, T&>
void EventManager::RegisterHandler(Receiver* receiver) {
    RegisterMember<T, typename EventHandlers<T>::template BoundCall<Receiver, Operation>>(receiver, Operation);
}

template <class T>
    requires std::derived_from<T, CustomEvent>
void EventManager::RegisterHandler(void (*function)(T&)) {
    if (function == nullptr) {
        ReportMissingHandler();
        return;
    }
    EventHandlers<T>::template Register<typename EventHandlers<T>::template FunctionCall<decltype(function)>>(
        HandlerIdentity::Of<void>(nullptr, function), nullptr);
}

template <class T>
    requires std::derived_from<T, CustomEvent>
void EventManager::RegisterHandler(void (*function)(const T&)) {
    if (function == nullptr) {
        ReportMissingHandler();
        return;
    }
    EventHandlers<T>::template Register<typename EventHandlers<T>::template FunctionCall<decltype(function)>>(
        HandlerIdentity::Of<void>(nullptr, function), nullptr);
}

template <class T>
void EventManager::RegisterHandler() {
    ThrowNotImplemented();
}

template <class T, class Receiver, class Operation>
    requires std::derived_from<T, CustomEvent> && std::is_member_function_pointer_v<Operation>
void EventManager::UnregisterHandler(Receiver* receiver, Operation operation) {
    EventHandlers<T>::Unregister(HandlerIdentity::Of(receiver, operation));
}

template <class T, auto Operation, class Receiver>
    requires std::derived_from<T, CustomEvent> && std::is_member_function_pointer_v<decltype(Operation)>
void EventManager::UnregisterHandler(Receiver* receiver) {
    EventHandlers<T>::Unregister(HandlerIdentity::Of(receiver, Operation));
}

template <class T>
    requires std::derived_from<T, CustomEvent>
void EventManager::UnregisterHandler(void (*function)(T&)) {
    EventHandlers<T>::Unregister(HandlerIdentity::Of<void>(nullptr, function));
}

template <class T>
    requires std::derived_from<T, CustomEvent>
void EventManager::UnregisterHandler(void (*function)(const T&)) {
    EventHandlers<T>::Unregister(HandlerIdentity::Of<void>(nullptr, function));
}

template <class T>
    requires std::derived_from<T, CustomEvent>
inline void EventManager::Send(std::unique_ptr<T> message) {
    if (!message) {
        ReportMissingMessage();
        return;
    }
    EventHandlers<T>::Deliver(std::move(message));
}

template <class T>
    requires std::derived_from<T, CustomEvent>
std::size_t EventManager::HandlerCount() {
    return EventHandlers<T>::Count();
}

template <class T>
    requires std::derived_from<T, QueryBase>
std::unique_ptr<T> EventManager::Query(std::unique_ptr<T> query) {
    // A copy, so that a handler clearing the slot does not destroy itself while it runs.
    const std::function<void(T&)> handler = QueryHandlers<T>::Handler();
    if (!handler || !query) {
        EventPool<T>::Release(std::move(query));
        return nullptr;
    }
    handler(*query);
    return query;
}

template <class T>
    requires std::derived_from<T, QueryBase>
void EventManager::RegisterQueryHandler(std::function<void(T&)> handler) {
    QueryHandlers<T>::SetHandler(std::move(handler));
}

template <class T>
    requires std::derived_from<T, QueryBase>
void EventManager::UnregisterQueryHandler(const std::function<void(T&)>&) {
    QueryHandlers<T>::SetHandler(nullptr);
}

#include "core/EventManager.h"

#include <algorithm>
#include <stdexcept>
#include <unordered_map>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/engine/WorldLocal.h"

bool EventManager::HandlerIdentity::operator==(const HandlerIdentity& other) const {
    if (m_receiver != other.m_receiver || m_operationType == nullptr || other.m_operationType == nullptr) {
        return false;
    }
    return *m_operationType == *other.m_operationType && m_sameOperation(m_operation, other.m_operation);
}

void EventManager::ThrowNotImplemented() {
    throw std::logic_error("The requested feature is not implemented.");
}

void EventManager::ReportMissingMessage() {
    engine::LogError("EventManager: Send was given no message; nothing was delivered.");
}

void EventManager::ReportMissingHandler() {
    engine::LogError("EventManager: a handler without receiver or operation was not registered.");
}

// The message types each live engine-object receiver is registered for, so its destruction
// reaches exactly those lists. An entry lasts as long as its receiver.
struct EventManager::Receivers {
    std::unordered_map<const engine::ObjectControl*, std::vector<ForgetReceiverFn>> forgetters;
};

void EventManager::TrackReceiver(engine::Object& receiver, ForgetReceiverFn forget) {
    const engine::ObjectControl* control = receiver.Control().get();
    auto [entry, added] = engine::WorldLocal<Receivers>::Get().forgetters.try_emplace(control);
    if (added) {
        receiver.AddRemovedListener([control] { ForgetReceiver(control); });
    }
    std::vector<ForgetReceiverFn>& forgetters = entry->second;
    if (std::find(forgetters.begin(), forgetters.end(), forget) == forgetters.end()) {
        forgetters.push_back(forget);
    }
}

void EventManager::ForgetReceiver(const engine::ObjectControl* receiver) {
    Receivers* receivers = engine::WorldLocal<Receivers>::Find();
    if (!receivers) {
        return;
    }
    auto node = receivers->forgetters.extract(receiver);
    if (node.empty()) {
        return;
    }
    for (const ForgetReceiverFn forget : node.mapped()) {
        forget(receiver);
    }
}

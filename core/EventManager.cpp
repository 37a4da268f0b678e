#include "core/EventManager.h"

#include <stdexcept>

#include "platform/engine/Log.h"

bool EventManager::HandlerIdentity::operator==(const HandlerIdentity& other) const {
    if (m_receiver != other.m_receiver || m_operationType == nullptr || other.m_operationType == nullptr) {
        return false;
    }
    // The constants of one type may sit at two addresses (one per shared library), so the type decides.
    return (m_operationType == other.m_operationType || *m_operationType->type == *other.m_operationType->type) &&
           m_operationType->same(m_operation, other.m_operation);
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

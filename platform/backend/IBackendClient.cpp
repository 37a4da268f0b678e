#include "platform/backend/IBackendClient.h"

namespace platform::backend {
namespace {

thread_local IBackendClient* t_current = nullptr;

}  // namespace

IBackendClient* IBackendClient::Current() { return t_current; }

IBackendClient* IBackendClient::SetCurrent(IBackendClient* client) {
    IBackendClient* previous = t_current;
    t_current = client;
    return previous;
}

}  // namespace platform::backend

/*
 * Wraps each answer with a weak reference to the queue's token, so destroying the queue turns
 * waiting answers into no-ops.
 */
#include "platform/services/AnswerQueue.h"

#include "platform/engine/Log.h"
#include "platform/engine/MainThreadQueue.h"
#include "platform/engine/World.h"

#include <utility>

namespace platform::services {

AnswerQueue::AnswerQueue() : m_alive(std::make_shared<char>(0)) {}

AnswerQueue::~AnswerQueue() = default;

void AnswerQueue::Post(std::function<void()> answer) {
    // An empty answer returns before the world is required, so it never throws.
    if (!answer) return;
    engine::World& world = engine::World::Require("main-thread queue for a service's answer");
    std::weak_ptr<char> alive = m_alive;
    world.Queue()->Post([alive = std::move(alive), answer = std::move(answer)] {
        if (alive.lock()) answer();
    });
}

}  // namespace platform::services

/*
 * Keeps one flag per world rather than per process, false until SetActive changes it, and readable
 * without any object.
 */
#include "menu/ChestTimelineContainer.h"

#include "platform/engine/WorldLocal.h"

namespace {

struct TimelineState {
    bool active = false;
};

}  // namespace

bool ChestTimelineContainer::IsActive() { return engine::WorldLocal<TimelineState>::Get().active; }
void ChestTimelineContainer::SetActive(bool active) { engine::WorldLocal<TimelineState>::Get().active = active; }

/*
 * Keeps the list of aim assist targets and clears out entries whose target is gone.
 */
#include "combat/AimAssistManager.h"

#include <algorithm>

#include "combat/AimAssistTarget.h"

void AimAssistManager::Add(AimAssistTarget* target) {
    if (target == nullptr) return;
    std::erase_if(AimAssistTargets, [](const engine::Ref<AimAssistTarget>& t) { return !t; });
    // A target added twice is listed twice; Remove drops both.
    AimAssistTargets.emplace_back(target);
}

void AimAssistManager::Remove(AimAssistTarget* target) {
    std::erase_if(AimAssistTargets, [target](const engine::Ref<AimAssistTarget>& t) { return !t || t.Get() == target; });
}

#include "menu/RewardPanel.h"

#include "platform/engine/GameObject.h"

void RewardPanel::ChangeActivation(bool activate) { _rewardPanelParent->SetActive(activate); }

bool RewardPanel::IsShown() const { return _rewardPanelParent->ActiveSelf(); }

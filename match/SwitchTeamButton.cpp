/*
 * Decides, each time the component is enabled, whether the player may use the switch-team button,
 * and carries out the switch. OnEnable tests the mode and the time since the last switch; only
 * when it gets past them does it listen for team joins, which refresh whether the button can be
 * pressed. Switch stamps the time that the next OnEnable reads.
 */
#include "match/SwitchTeamButton.h"

#include "combat/PlayerInventory.h"
#include "core/EventManager.h"
#include "core/events/EventPlayerJoinTeam.h"
#include "match/GameModeSettings.h"
#include "match/InGameController.h"
#include "match/PlayerStatManager.h"
#include "match/RoomController.h"
#include "network/GameNetworkManager.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/ui/Button.h"

namespace {

// Team deathmatch stands in while the settings are not loaded, so the button takes the ordinary
// path.
GameModeTypes SelectedType() {
    return Settings<GameModeSettings>::IsLoaded() ? Settings<GameModeSettings>::Instance().SelectedGameModeType()
                                                   : GameModeTypes::TDM;
}

GameModeBase* CurrentMode() { return InGameController::Instance()->CurrentGameMode(); }

bool EitherTeamSelectable() {
    GameModeBase* mode = CurrentMode();
    return mode && (mode->IsTerroristTeamSelectable() || mode->IsCounterTeamSelectable());
}

}  // namespace

void SwitchTeamButton::ShowButton(bool shown) {
    if (ui::Button* button = _switchButton.Get()) button->GetGameObject()->SetActive(shown);
}

void SwitchTeamButton::ShowNotice(bool shown) {
    if (engine::GameObject* notice = _autoTeamBalance.Get()) notice->SetActive(shown);
}

void SwitchTeamButton::OnEnable() {
    const GameModeTypes type = SelectedType();
    if (type == GameModeTypes::FFA) {
        ShowButton(false);
        return;
    }
    // With a limit of 30 and a switch at 100, enabling at 120 hides the button (20 < 30), while
    // enabling at 130 goes on.
    if (engine::Time::time() - _theLastSwitch < _teamSwithTimeLimit) {
        ShowButton(false);
        return;
    }
    if (type == GameModeTypes::DEFUSE) {
        ShowButton(false);
        ShowNotice(true);
        return;
    }
    // The early returns above skip registration, so the flag tells OnDisable whether there is a
    // handler to remove and prevents a second registration.
    if (!_registered) {
        EventManager::RegisterHandler<EventPlayerJoinTeam, &SwitchTeamButton::OnPlayerJoinTeam>(this);
        _registered = true;
    }
    ShowButton(true);
    ShowNotice(false);
    if (ui::Button* button = _switchButton.Get()) {
        button->SetInteractable(EitherTeamSelectable() && GameNetworkManager::Instance().LocalPlayer() != nullptr);
    }
}

void SwitchTeamButton::OnDisable() {
    if (!_registered) return;
    EventManager::UnregisterHandler<EventPlayerJoinTeam>(this, &SwitchTeamButton::OnPlayerJoinTeam);
    _registered = false;
}

void SwitchTeamButton::OnPlayerJoinTeam(EventPlayerJoinTeam& /*message*/) {
    if (ui::Button* button = _switchButton.Get()) button->SetInteractable(EitherTeamSelectable());
}

void SwitchTeamButton::Switch() {
    RoomController* room = RoomController::Instance();
    room->JoinedTeam(room->ourTeam == 1 ? 2 : 1);
    // In the bomb mode the item in the Special slot does not go along to the other side.
    GameModeBase* mode = CurrentMode();
    if (mode && mode->Type() == GameModeTypes::DEFUSE) {
        if (PlayerStats* local = PlayerStatManager::Instance()->LocalPlayerStats()) {
            local->Inventory().RemoveSlotAndItem(SlotTypes::Special);
        }
    }
    _theLastSwitch = engine::Time::time();
}

#include "hud/PickupPanel.h"

#include "backend/CatalogWeaponData.h"
#include "backend/OwnerProfile.h"
#include "backend/PlayerWeaponData.h"
#include "match/DroppedWeapon.h"
#include "match/GameModeBase.h"
#include "match/GameModeSettings.h"
#include "match/PlayerStatManager.h"
#include "match/PlayerStats.h"
#include "network/GameNetworkManager.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

void PickupPanel::Start() {
    const engine::Ref<PickupPanel> self(this);
    if (_weaponPickupButton) m_listener = _weaponPickupButton->AddClickListener([self] {
        if (self) self->Click_Button();
    });
}

void PickupPanel::OnDestroy() {
    if (_weaponPickupButton && m_listener >= 0) _weaponPickupButton->RemoveClickListener(m_listener);
}

void PickupPanel::Init(DroppedWeapon* droppedWeapon) {
    _droppedWeapon = droppedWeapon;
    const auto& record = droppedWeapon ? droppedWeapon->PlayerWeaponData : nullptr;
    if (record) {
        const auto& catalog = record->CatalogWeapon();
        if (_weaponNameText) _weaponNameText->SetText(catalog ? catalog->DisplayName : std::string());
        if (_ownerName) _ownerName->SetText(record->OwnerProfile() ? record->OwnerProfile()->DisplayName : std::string());
        if (_levelText) _levelText->SetText(record->LevelView());
    }
    if (_parent) _parent->SetActive(true);
}

void PickupPanel::Disable(int64_t weaponUniqueId) {
    const DroppedWeapon* shown = _droppedWeapon.Get();
    const bool matches = weaponUniqueId == -1 || !shown || !shown->PlayerWeaponData ||
                         shown->PlayerWeaponData->UniqueId() == weaponUniqueId;
    if (matches && _parent) _parent->SetActive(false);
}

bool PickupPanel::Shown() const { return _parent && _parent->ActiveSelf(); }

void PickupPanel::Click_Button() {
    const DroppedWeapon* shown = _droppedWeapon.Get();
    if (!shown || !shown->PlayerWeaponData) return;
    GameNetworkManager::Instance().PickupWeapon(shown->PlayerWeaponData->UniqueId());
    const auto& selected = Settings<GameModeSettings>::Instance().SelectedGameMode;
    if (selected && selected->KeepPickedWeapon()) {
        if (PlayerStats* local = PlayerStatManager::Instance()->LocalPlayerStats())
            local->Inventory().SetDefaultWeapon(shown->PlayerWeaponData->WeaponId());
    }
}

#pragma once
// Shown while the local player stands at a dropped weapon: the weapon, its former owner and its
// level; the button asks the room to hand it over.
#include <cstdint>

#include "platform/engine/Object.h"
#include "platform/engine/Script.h"

namespace engine {
class GameObject;
}
namespace ui {
class Button;
class Text;
}  // namespace ui
class DroppedWeapon;

class PickupPanel : public engine::Script {
public:
    void Init(DroppedWeapon* droppedWeapon);
    // Hides the panel for that weapon, for none remembered, or for -1 whatever it shows.
    void Disable(int64_t weaponUniqueId);
    void Click_Button();

    bool Shown() const;
    DroppedWeapon* Weapon() const { return _droppedWeapon.Get(); }

    engine::Ref<engine::GameObject> _parent;
    engine::Ref<ui::Text> _weaponNameText;
    engine::Ref<ui::Text> _ownerName;
    engine::Ref<ui::Text> _levelText;
    engine::Ref<ui::Button> _weaponPickupButton;

protected:
    void Start() override;
    void OnDestroy() override;

private:
    engine::Ref<DroppedWeapon> _droppedWeapon;
    int m_listener = -1;
};

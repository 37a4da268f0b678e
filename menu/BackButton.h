#pragma once
// A menu button that the back key clicks: the one enabled last takes the key, beside the window
// controller's own back handling and regardless of tutorials.
#include "platform/engine/Object.h"
#include "platform/engine/Script.h"
#include "platform/ui/Button.h"

namespace UIWindowHandler {

class BackButton : public engine::Script {
public:
    // The back button enabled most recently; nothing resets it when that one is disabled.
    static BackButton* TargetButton();

    engine::Ref<ui::Button> _button;  // its own object's button when left empty

protected:
    void Awake() override;
    void OnEnable() override;
    void Update() override;
};

}  // namespace UIWindowHandler

#pragma once
// A button that refuses to act while offline: a click then shows the no-internet overlay and
// reaches none of its listeners.
#include "platform/ui/Button.h"

class InternetSafeCheckButton : public ui::Button {
public:
    void OnPointerClick(const ui::PointerEventData& data) override;
};

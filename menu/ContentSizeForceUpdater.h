#pragma once
// Rebuilds its own layout at once when it is shown or hidden, or its parent or children change.
#include "platform/engine/Script.h"
#include "platform/ui/LayoutChangeWatcher.h"

class ContentSizeForceUpdater : public engine::Script {
protected:
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

private:
    void Rebuild();

    ui::LayoutChangeWatcher m_watcher;
};

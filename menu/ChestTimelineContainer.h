#pragma once
// Whether a chest-opening timeline is being shown; the menu's back handling waits meanwhile.
// The chest opening sets it; until that is built nothing does and it stays false.
class ChestTimelineContainer {
public:
    ChestTimelineContainer() = delete;

    static bool IsActive();
    static void SetActive(bool active);
};

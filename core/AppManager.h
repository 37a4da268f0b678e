#pragma once
#include "core/Manager.h"

// Never calls InitSingleton, so its Instance stays null.
class AppManager : public Manager<AppManager> {
public:
    AppManager();
    ~AppManager() override;
};

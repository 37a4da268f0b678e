#pragma once
// Every settings type of the game, in the order the settings initialiser sets them up.
#include "core/SettingsInitter.h"

#include <vector>

class SettingsList {
public:
    SettingsList() = delete;

    static std::vector<SettingsType> Types();

    // The loading scene's first object: the settings initialiser with every type and its authored asset.
    static SettingsInitter* AddSettingsInitter();
};

#pragma once
#include "core/GameEnums.h"
#include "core/JsonHelper.h"
#include "core/Settings.h"

class GameModeSettings : public Settings<GameModeSettings> {
public:
    static constexpr const char* kTypeName = "GameModeSettings";

    GameModeTypes SelectedGameModeType() const { return _selectedGameMode; }

    GameModeTypes _selectedGameMode = GameModeTypes::TDM;

    static auto JsonFields() { return JsonHelper::Fields(); }
};

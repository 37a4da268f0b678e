#include "match/GameModeSettings.h"

#include "core/GameSettings.h"

// Declared with the rest of the run's state in core/, answered here where the selection lives.
bool GameSettings::tutorial() {
    return Settings<GameModeSettings>::Instance().SelectedGameModeType() == GameModeTypes::TUTORIAL;
}

/*
 * Has the mode catalogue build the buttons under this window's parent on each enabling. Play
 * passes no mode to matchmaking, so the selection has to be made beforehand.
 */
#include "menu/ModeWindow.h"

#include "match/GameModeSettings.h"
#include "network/MatchMakingManager.h"
#include "platform/engine/Transform.h"
#include "services/SoundManager.h"

namespace UIWindowHandler::Torvex2::MainMenu {

void ModeWindow::OnEnable() { Settings<GameModeSettings>::Instance().InstantiateModeButtons(_gameModeButtonParent.Get()); }

void ModeWindow::_PlayButtonClick() {
    SoundManager::Instance()->PlayClickSound();
    MatchMakingManager::Instance()->StartMatchMaking();
}

}  // namespace UIWindowHandler::Torvex2::MainMenu

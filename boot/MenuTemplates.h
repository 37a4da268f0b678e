#pragma once
// The menu's prefabs: the main-menu canvas and every window template the window controller's data
// names. The window controller of the loading scene makes its templates from them.
namespace engine {
class Prefabs;
}

namespace MenuTemplates {

inline constexpr const char* kCanvasView = "menu/MainMenuCanvasView";
inline constexpr const char* kMainMenuWindow = "menu/MainMenuWindow";
inline constexpr const char* kLoadingWindow = "menu/LoadingWindow";
inline constexpr const char* kPlayerProfileWindow = "menu/PlayerProfileWindow";
inline constexpr const char* kLevelUpWindow = "menu/LevelUpWindow";
inline constexpr const char* kProfileWeaponItem = "menu/ProfileWeaponItem";
inline constexpr const char* kNetworkLobbyWindow = "menu/NetworkLobbyWindow";
inline constexpr const char* kNetworkLobbyPlayerItem = "menu/NetworkLobbyPlayerItem";
inline constexpr const char* kInGameChatWindow = "menu/InGameChatWindow";
inline constexpr const char* kChatTabButton = "menu/ChatTabButton";
inline constexpr const char* kChatItem = "menu/ChatItem";
inline constexpr const char* kRoomListWindow = "menu/RoomListWindow";
inline constexpr const char* kRoomListItem = "menu/RoomListItem";
inline constexpr const char* kCreateRoomWindow = "menu/CreateRoomWindow";
inline constexpr const char* kModeWindow = "menu/ModeWindow";
inline constexpr const char* kModeButton = "menu/ModeButton";

void Register(engine::Prefabs& prefabs);
// The match screen's windows: the chat window with its tab button and line.
void RegisterInGame(engine::Prefabs& prefabs);

}  // namespace MenuTemplates

/*
 * Turns each localization accessor into one lookup of its key. An accessor takes the constant of
 * the same group and name from ScriptTerms and hands it to Get, which asks the localization
 * service and returns the text by value. No text, language or earlier result is stored here, so
 * accessors don't depend on one another or on any order among themselves. The definitions follow
 * the order of the groups in the header, which makes the two files easy to compare side by side.
 */
#include "core/ScriptLocalization.h"

#include "core/ScriptTerms.h"
#include "platform/services/Localization.h"

namespace {

// The one place where this file touches the localization service, so a change to how terms are
// looked up belongs here rather than in the accessors. The service's answer is passed through as
// it is: no placeholder is filled in, nothing is cached and no fallback text is added. The
// accessors find this function by ordinary name lookup from inside their structs, so a group that
// gained a member called Get would hide it.
std::string Get(const char* termKey) {
    return platform::services::Localization::Translate(termKey);
}

}  // namespace

// The pairing of accessor and key is not checked by the compiler, since every key arrives as a
// const char*. If All() were given the Team constant, it would still build and the window would
// show the wrong text.
std::string ScriptLocalization::InGame_ChatWindow::All() { return Get(ScriptTerms::InGame_ChatWindow::All); }
std::string ScriptLocalization::InGame_ChatWindow::Team() { return Get(ScriptTerms::InGame_ChatWindow::Team); }

// The ScriptTerms prefix is required. Inside this body a plain InGame_General::LeavingRoomInfo
// names the accessor itself, which does not convert to const char*, so the build would fail.
std::string ScriptLocalization::InGame_General::LeavingRoomInfo() { return Get(ScriptTerms::InGame_General::LeavingRoomInfo); }
std::string ScriptLocalization::InGame_General::PingDisconnectExplanation() { return Get(ScriptTerms::InGame_General::PingDisconnectExplanation); }
// GameEnd, Won and NoWinningPlayer are independent lookups; which one fits the outcome of a match
// is for the caller to decide.
std::string ScriptLocalization::InGame_General::GameEnd() { return Get(ScriptTerms::InGame_General::GameEnd); }
std::string ScriptLocalization::InGame_General::Won() { return Get(ScriptTerms::InGame_General::Won); }
std::string ScriptLocalization::InGame_General::NoWinningPlayer() { return Get(ScriptTerms::InGame_General::NoWinningPlayer); }
// There is no parameter for an amount, so a caller that wants to show a damage figure has to
// combine it with the returned text itself.
std::string ScriptLocalization::InGame_General::DamageGiven() { return Get(ScriptTerms::InGame_General::DamageGiven); }
std::string ScriptLocalization::InGame_General::DamageTaken() { return Get(ScriptTerms::InGame_General::DamageTaken); }

// The team is chosen by which accessor is called. Code that holds the team as a value has to
// branch between this one and JoinedRedTeam.
std::string ScriptLocalization::InGame_Information_Logs::JoinedBlueTeam() { return Get(ScriptTerms::InGame_Information_Logs::JoinedBlueTeam); }
std::string ScriptLocalization::InGame_Information_Logs::JoinedRedTeam() { return Get(ScriptTerms::InGame_Information_Logs::JoinedRedTeam); }
std::string ScriptLocalization::InGame_Information_Logs::JoinedRoom() { return Get(ScriptTerms::InGame_Information_Logs::JoinedRoom); }
std::string ScriptLocalization::InGame_Information_Logs::LeftRoom() { return Get(ScriptTerms::InGame_Information_Logs::LeftRoom); }

// Despite their names, this pair reports no setting and changes none; both just fetch a message.
std::string ScriptLocalization::MainMenu_CustomHudWindow::ChangedToCustom() { return Get(ScriptTerms::MainMenu_CustomHudWindow::ChangedToCustom); }
std::string ScriptLocalization::MainMenu_CustomHudWindow::ChangedToDefault() { return Get(ScriptTerms::MainMenu_CustomHudWindow::ChangedToDefault); }

// These return wording for display, not a status. The text depends on the language, so comparing
// it to find out whether a login worked would break as soon as the language changes.
std::string ScriptLocalization::MainMenu_Social::LoginError() { return Get(ScriptTerms::MainMenu_Social::LoginError); }
std::string ScriptLocalization::MainMenu_Social::LoginResult() { return Get(ScriptTerms::MainMenu_Social::LoginResult); }
std::string ScriptLocalization::MainMenu_Social::LogoutResult() { return Get(ScriptTerms::MainMenu_Social::LogoutResult); }

// The caller receives its own copy of the text. A label filled from it keeps the old wording after
// a change of language until the accessor is called again.
std::string ScriptLocalization::MainMenu_Information_RoomConnection::ConnectingToServer() { return Get(ScriptTerms::MainMenu_Information_RoomConnection::ConnectingToServer); }
std::string ScriptLocalization::MainMenu_Information_RoomConnection::CreatingRoom() { return Get(ScriptTerms::MainMenu_Information_RoomConnection::CreatingRoom); }
std::string ScriptLocalization::MainMenu_Information_RoomConnection::EvaluatingRooms() { return Get(ScriptTerms::MainMenu_Information_RoomConnection::EvaluatingRooms); }
std::string ScriptLocalization::MainMenu_Information_RoomConnection::GameClosed() { return Get(ScriptTerms::MainMenu_Information_RoomConnection::GameClosed); }
std::string ScriptLocalization::MainMenu_Information_RoomConnection::JoiningRoom() { return Get(ScriptTerms::MainMenu_Information_RoomConnection::JoiningRoom); }
// Fetches the message only; the loading itself goes through SceneChangeHelper::LoadScene.
std::string ScriptLocalization::MainMenu_Information_RoomConnection::LoadingScene() { return Get(ScriptTerms::MainMenu_Information_RoomConnection::LoadingScene); }
std::string ScriptLocalization::MainMenu_Information_RoomConnection::PlayerDataUpdating() { return Get(ScriptTerms::MainMenu_Information_RoomConnection::PlayerDataUpdating); }
std::string ScriptLocalization::MainMenu_Information_RoomConnection::RefreshingRooms() { return Get(ScriptTerms::MainMenu_Information_RoomConnection::RefreshingRooms); }
// RoomFull and RoomNotFound are messages, not checks. They return std::string, which does not
// convert to bool, so using one as a condition does not compile.
std::string ScriptLocalization::MainMenu_Information_RoomConnection::RoomFull() { return Get(ScriptTerms::MainMenu_Information_RoomConnection::RoomFull); }
std::string ScriptLocalization::MainMenu_Information_RoomConnection::RoomNotFound() { return Get(ScriptTerms::MainMenu_Information_RoomConnection::RoomNotFound); }
std::string ScriptLocalization::MainMenu_Information_RoomConnection::ConnectionProblem() { return Get(ScriptTerms::MainMenu_Information_RoomConnection::ConnectionProblem); }
std::string ScriptLocalization::MainMenu_Information_RoomConnection::Room() { return Get(ScriptTerms::MainMenu_Information_RoomConnection::Room); }

// Room entry has its own group, apart from room connection. Moving an accessor between the two
// means changing its declaration, its definition and the ScriptTerms constant it reads together.
std::string ScriptLocalization::MainMenu_Information_RoomEnter::AllPlayerInfo() { return Get(ScriptTerms::MainMenu_Information_RoomEnter::AllPlayerInfo); }
std::string ScriptLocalization::MainMenu_Information_RoomEnter::AttemptingNewPlayer() { return Get(ScriptTerms::MainMenu_Information_RoomEnter::AttemptingNewPlayer); }
// The spelling has to agree in the header, here and in ScriptTerms; altering just one of them
// stops the build.
std::string ScriptLocalization::MainMenu_Information_RoomEnter::ErrorOccured() { return Get(ScriptTerms::MainMenu_Information_RoomEnter::ErrorOccured); }
std::string ScriptLocalization::MainMenu_Information_RoomEnter::EnteringRoom() { return Get(ScriptTerms::MainMenu_Information_RoomEnter::EnteringRoom); }
std::string ScriptLocalization::MainMenu_Information_RoomEnter::PlayerConnectionResult() { return Get(ScriptTerms::MainMenu_Information_RoomEnter::PlayerConnectionResult); }
// PlayerInfo and PlayerInfoReceived are separate terms, and swapping their keys would go unnoticed
// by the compiler.
std::string ScriptLocalization::MainMenu_Information_RoomEnter::PlayerInfo() { return Get(ScriptTerms::MainMenu_Information_RoomEnter::PlayerInfo); }
std::string ScriptLocalization::MainMenu_Information_RoomEnter::PlayerInfoReceived() { return Get(ScriptTerms::MainMenu_Information_RoomEnter::PlayerInfoReceived); }
std::string ScriptLocalization::MainMenu_Information_RoomEnter::RetrievingWeapons() { return Get(ScriptTerms::MainMenu_Information_RoomEnter::RetrievingWeapons); }
std::string ScriptLocalization::MainMenu_Information_RoomEnter::ReturningMainMenu() { return Get(ScriptTerms::MainMenu_Information_RoomEnter::ReturningMainMenu); }
std::string ScriptLocalization::MainMenu_Information_RoomEnter::TryingAgain() { return Get(ScriptTerms::MainMenu_Information_RoomEnter::TryingAgain); }

// The period is fixed by the accessor, so a leaderboard that switches between periods must pick
// the matching call itself.
std::string ScriptLocalization::MainMenu_LeaderboardWindow::AllTimeKills() { return Get(ScriptTerms::MainMenu_LeaderboardWindow::AllTimeKills); }
std::string ScriptLocalization::MainMenu_LeaderboardWindow::MonthlyKills() { return Get(ScriptTerms::MainMenu_LeaderboardWindow::MonthlyKills); }
std::string ScriptLocalization::MainMenu_LeaderboardWindow::WeeklyKills() { return Get(ScriptTerms::MainMenu_LeaderboardWindow::WeeklyKills); }

// Nothing here remembers how far the search for a battle has come; the caller holds that state and
// asks for the matching text.
std::string ScriptLocalization::MainMenu_LobbyWindow::SearchingForBattle() { return Get(ScriptTerms::MainMenu_LobbyWindow::SearchingForBattle); }
std::string ScriptLocalization::MainMenu_LobbyWindow::BattleFound() { return Get(ScriptTerms::MainMenu_LobbyWindow::BattleFound); }
std::string ScriptLocalization::MainMenu_LobbyWindow::PreparingForBattle() { return Get(ScriptTerms::MainMenu_LobbyWindow::PreparingForBattle); }

// Returned exactly as the service gives it; anything specific to one invitation has to be added by
// the caller.
std::string ScriptLocalization::MainMenu_MainCanvas::InviteString() { return Get(ScriptTerms::MainMenu_MainCanvas::InviteString); }

// Error exists in the name change group as well. The two use different constants, so the group in
// front decides which message appears.
std::string ScriptLocalization::MainMenu_MainCanvas_DailyChestPopupMessages::Error() { return Get(ScriptTerms::MainMenu_MainCanvas_DailyChestPopupMessages::Error); }
std::string ScriptLocalization::MainMenu_MainCanvas_DailyChestPopupMessages::Header() { return Get(ScriptTerms::MainMenu_MainCanvas_DailyChestPopupMessages::Header); }

// No accessor in this group takes an error code. Mapping a failed name change to InvalidPartner,
// NameNotAvailable or another message is left to the caller.
std::string ScriptLocalization::MainMenu_MainCanvas_NameChangePopupMessages::Error() { return Get(ScriptTerms::MainMenu_MainCanvas_NameChangePopupMessages::Error); }
std::string ScriptLocalization::MainMenu_MainCanvas_NameChangePopupMessages::InvalidPartner() { return Get(ScriptTerms::MainMenu_MainCanvas_NameChangePopupMessages::InvalidPartner); }
std::string ScriptLocalization::MainMenu_MainCanvas_NameChangePopupMessages::NameNotAvailable() { return Get(ScriptTerms::MainMenu_MainCanvas_NameChangePopupMessages::NameNotAvailable); }
std::string ScriptLocalization::MainMenu_MainCanvas_NameChangePopupMessages::ProfaneDisplayName() { return Get(ScriptTerms::MainMenu_MainCanvas_NameChangePopupMessages::ProfaneDisplayName); }
std::string ScriptLocalization::MainMenu_MainCanvas_NameChangePopupMessages::Success() { return Get(ScriptTerms::MainMenu_MainCanvas_NameChangePopupMessages::Success); }
std::string ScriptLocalization::MainMenu_MainCanvas_NameChangePopupMessages::UndefinedError() { return Get(ScriptTerms::MainMenu_MainCanvas_NameChangePopupMessages::UndefinedError); }
std::string ScriptLocalization::MainMenu_MainCanvas_NameChangePopupMessages::StillProcessing() { return Get(ScriptTerms::MainMenu_MainCanvas_NameChangePopupMessages::StillProcessing); }
std::string ScriptLocalization::MainMenu_MainCanvas_NameChangePopupMessages::TitleNameChange() { return Get(ScriptTerms::MainMenu_MainCanvas_NameChangePopupMessages::TitleNameChange); }

// Fetches the wording and grants nothing, so it can be called again each time the text is redrawn.
std::string ScriptLocalization::MainMenu_RewardedVideo::ClaimRewards() { return Get(ScriptTerms::MainMenu_RewardedVideo::ClaimRewards); }
std::string ScriptLocalization::MainMenu_RewardedVideo::NoAdAvailable() { return Get(ScriptTerms::MainMenu_RewardedVideo::NoAdAvailable); }
std::string ScriptLocalization::MainMenu_RewardedVideo::RewardedVideoText() { return Get(ScriptTerms::MainMenu_RewardedVideo::RewardedVideoText); }

std::string ScriptLocalization::MainMenu_StoreWindow::StandardChest() { return Get(ScriptTerms::MainMenu_StoreWindow::StandardChest); }

// This group is a sibling of MainMenu_StoreWindow, not nested in it: the underscore is part of one
// name.
std::string ScriptLocalization::MainMenu_StoreWindow_PopupMessage::InsufficientFunds() { return Get(ScriptTerms::MainMenu_StoreWindow_PopupMessage::InsufficientFunds); }
std::string ScriptLocalization::MainMenu_StoreWindow_PopupMessage::PurchaseCompleted() { return Get(ScriptTerms::MainMenu_StoreWindow_PopupMessage::PurchaseCompleted); }

// No date is checked here; the caller decides when the message applies.
std::string ScriptLocalization::MainMenu_WeaponSkinWindow::HalloweenSpecialFinished() { return Get(ScriptTerms::MainMenu_WeaponSkinWindow::HalloweenSpecialFinished); }
std::string ScriptLocalization::MainMenu_WeaponSkinWindow::WouldYouLikeToUnlock() { return Get(ScriptTerms::MainMenu_WeaponSkinWindow::WouldYouLikeToUnlock); }

std::string ScriptLocalization::Missions_Daily::Daily() { return Get(ScriptTerms::Missions_Daily::Daily); }

std::string ScriptLocalization::Missions_Main::Main() { return Get(ScriptTerms::Missions_Main::Main); }

// Such short names are usable because the group must be written in front of them.
std::string ScriptLocalization::Shared_General::Name() { return Get(ScriptTerms::Shared_General::Name); }
std::string ScriptLocalization::Shared_General::Level() { return Get(ScriptTerms::Shared_General::Level); }
// Draw, like Open below, returns a text and performs no action.
std::string ScriptLocalization::Shared_General::Draw() { return Get(ScriptTerms::Shared_General::Draw); }
std::string ScriptLocalization::Shared_General::LevelIncreased() { return Get(ScriptTerms::Shared_General::LevelIncreased); }
std::string ScriptLocalization::Shared_General::OpenNewChest() { return Get(ScriptTerms::Shared_General::OpenNewChest); }
std::string ScriptLocalization::Shared_General::ShopNewChest() { return Get(ScriptTerms::Shared_General::ShopNewChest); }
std::string ScriptLocalization::Shared_General::Open() { return Get(ScriptTerms::Shared_General::Open); }
// The level number is not part of the call, so the caller supplies it where it is to be shown.
std::string ScriptLocalization::Shared_General::RequiredLevel() { return Get(ScriptTerms::Shared_General::RequiredLevel); }
std::string ScriptLocalization::Shared_General::Week() { return Get(ScriptTerms::Shared_General::Week); }

// Texts only; the player's figures come from elsewhere.
std::string ScriptLocalization::Shared_ProfileWindow::Kill() { return Get(ScriptTerms::Shared_ProfileWindow::Kill); }
std::string ScriptLocalization::Shared_ProfileWindow::Accuracy() { return Get(ScriptTerms::Shared_ProfileWindow::Accuracy); }

// The rarities stand in order of name, not of rank: Rare comes last, after Legendary. Take no
// ranking from their position.
std::string ScriptLocalization::Shared_Rarity::Common() { return Get(ScriptTerms::Shared_Rarity::Common); }
std::string ScriptLocalization::Shared_Rarity::Epic() { return Get(ScriptTerms::Shared_Rarity::Epic); }
std::string ScriptLocalization::Shared_Rarity::Legendary() { return Get(ScriptTerms::Shared_Rarity::Legendary); }
std::string ScriptLocalization::Shared_Rarity::Rare() { return Get(ScriptTerms::Shared_Rarity::Rare); }

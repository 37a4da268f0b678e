/*
 * Holds only compile-time string pointers, so nothing here needs an object, a set-up call or a
 * release. Code picks a category struct and a member, as in ScriptTerms::InGame_General::Won, and
 * gets the slash-separated key "InGame/General/Won". The struct name gives the path with
 * underscores in place of slashes, with MainMenu_Social as the exception, and the member name is
 * the last segment. A mistyped member therefore fails to compile, while a mistyped key text does
 * not.
 */
#pragma once
// The full key of every localization term that code reads, by category.

class ScriptTerms {
public:
    // Each member points to a literal that lives for the whole run, so a caller may keep the
    // pointer without copying the text. Comparing two members with == compares addresses; compare
    // the text through std::string_view instead.
    struct InGame_ChatWindow {
        static constexpr const char* All = "InGame/ChatWindow/All";
        static constexpr const char* Team = "InGame/ChatWindow/Team";
    };

    // The member names are plain C++ identifiers and can be renamed together with their callers,
    // but the quoted text is data: changing it changes the key that code asks for.
    struct InGame_General {
        static constexpr const char* LeavingRoomInfo = "InGame/General/LeavingRoomInfo";
        static constexpr const char* PingDisconnectExplanation = "InGame/General/PingDisconnectExplanation";
        static constexpr const char* GameEnd = "InGame/General/GameEnd";
        static constexpr const char* Won = "InGame/General/Won";
        static constexpr const char* NoWinningPlayer = "InGame/General/NoWinningPlayer";
        static constexpr const char* DamageGiven = "InGame/General/DamageGiven";
        static constexpr const char* DamageTaken = "InGame/General/DamageTaken";
    };

    // Three path levels are folded into one struct name: InGame_Information_Logs::LeftRoom is
    // "InGame/Information/Logs/LeftRoom". The structs are siblings and do not nest, so there is no
    // InGame::Information scope to open.
    struct InGame_Information_Logs {
        static constexpr const char* JoinedBlueTeam = "InGame/Information/Logs/JoinedBlueTeam";
        static constexpr const char* JoinedRedTeam = "InGame/Information/Logs/JoinedRedTeam";
        static constexpr const char* JoinedRoom = "InGame/Information/Logs/JoinedRoom";
        static constexpr const char* LeftRoom = "InGame/Information/Logs/LeftRoom";
    };

    struct MainMenu_CustomHudWindow {
        static constexpr const char* ChangedToCustom = "MainMenu/CustomHudWindow/ChangedToCustom";
        static constexpr const char* ChangedToDefault = "MainMenu/CustomHudWindow/ChangedToDefault";
    };

    // The struct name does not give the path here: the middle segment of the strings is Facebook,
    // not Social. Take the key from the member, since one built from the struct name would differ.
    struct MainMenu_Social {
        static constexpr const char* LoginError = "MainMenu/Facebook/LoginError";
        static constexpr const char* LoginResult = "MainMenu/Facebook/LoginResult";
        static constexpr const char* LogoutResult = "MainMenu/Facebook/LogoutResult";
    };

    // The Room key is also the beginning of the RoomFull and RoomNotFound keys, so keys must be
    // matched whole; a prefix match on RoomConnection/Room would hit all three.
    struct MainMenu_Information_RoomConnection {
        static constexpr const char* ConnectingToServer = "MainMenu/Information/RoomConnection/ConnectingToServer";
        static constexpr const char* CreatingRoom = "MainMenu/Information/RoomConnection/CreatingRoom";
        static constexpr const char* EvaluatingRooms = "MainMenu/Information/RoomConnection/EvaluatingRooms";
        static constexpr const char* GameClosed = "MainMenu/Information/RoomConnection/GameClosed";
        static constexpr const char* JoiningRoom = "MainMenu/Information/RoomConnection/JoiningRoom";
        static constexpr const char* LoadingScene = "MainMenu/Information/RoomConnection/LoadingScene";
        static constexpr const char* PlayerDataUpdating = "MainMenu/Information/RoomConnection/PlayerDataUpdating";
        static constexpr const char* RefreshingRooms = "MainMenu/Information/RoomConnection/RefreshingRooms";
        static constexpr const char* RoomFull = "MainMenu/Information/RoomConnection/RoomFull";
        static constexpr const char* RoomNotFound = "MainMenu/Information/RoomConnection/RoomNotFound";
        static constexpr const char* ConnectionProblem = "MainMenu/Information/RoomConnection/ConnectionProblem";
        static constexpr const char* Room = "MainMenu/Information/RoomConnection/Room";
    };

    // PlayerInfo begins PlayerInfoReceived, so the same whole-key match is needed here. This
    // category shares the path MainMenu/Information with RoomConnection and differs from the third
    // segment on.
    struct MainMenu_Information_RoomEnter {
        static constexpr const char* AllPlayerInfo = "MainMenu/Information/RoomEnter/AllPlayerInfo";
        static constexpr const char* AttemptingNewPlayer = "MainMenu/Information/RoomEnter/AttemptingNewPlayer";
        static constexpr const char* ErrorOccured = "MainMenu/Information/RoomEnter/ErrorOccured";
        static constexpr const char* EnteringRoom = "MainMenu/Information/RoomEnter/EnteringRoom";
        static constexpr const char* PlayerConnectionResult = "MainMenu/Information/RoomEnter/PlayerConnectionResult";
        static constexpr const char* PlayerInfo = "MainMenu/Information/RoomEnter/PlayerInfo";
        static constexpr const char* PlayerInfoReceived = "MainMenu/Information/RoomEnter/PlayerInfoReceived";
        static constexpr const char* RetrievingWeapons = "MainMenu/Information/RoomEnter/RetrievingWeapons";
        static constexpr const char* ReturningMainMenu = "MainMenu/Information/RoomEnter/ReturningMainMenu";
        static constexpr const char* TryingAgain = "MainMenu/Information/RoomEnter/TryingAgain";
    };

    struct MainMenu_LeaderboardWindow {
        static constexpr const char* AllTimeKills = "MainMenu/LeaderboardWindow/AllTimeKills";
        static constexpr const char* MonthlyKills = "MainMenu/LeaderboardWindow/MonthlyKills";
        static constexpr const char* WeeklyKills = "MainMenu/LeaderboardWindow/WeeklyKills";
    };

    // These are separate pointers, not numbered states, so code cannot step from
    // SearchingForBattle to BattleFound by adding one.
    struct MainMenu_LobbyWindow {
        static constexpr const char* SearchingForBattle = "MainMenu/LobbyWindow/SearchingForBattle";
        static constexpr const char* BattleFound = "MainMenu/LobbyWindow/BattleFound";
        static constexpr const char* PreparingForBattle = "MainMenu/LobbyWindow/PreparingForBattle";
    };

    // This category is also the parent path of the two popup structs below, yet their members are
    // not reachable through MainMenu_MainCanvas.
    struct MainMenu_MainCanvas {
        static constexpr const char* InviteString = "MainMenu/MainCanvas/InviteString";
    };

    // Error here and Error in the name-change struct share a last segment but are different keys,
    // so the category has to be written out at the call.
    struct MainMenu_MainCanvas_DailyChestPopupMessages {
        static constexpr const char* Error = "MainMenu/MainCanvas/DailyChestPopupMessages/Error";
        static constexpr const char* Header = "MainMenu/MainCanvas/DailyChestPopupMessages/Header";
    };

    // Error and UndefinedError are two distinct keys. A new result needs its own member, whose
    // text starts with MainMenu/MainCanvas/NameChangePopupMessages/.
    struct MainMenu_MainCanvas_NameChangePopupMessages {
        static constexpr const char* Error = "MainMenu/MainCanvas/NameChangePopupMessages/Error";
        static constexpr const char* InvalidPartner = "MainMenu/MainCanvas/NameChangePopupMessages/InvalidPartner";
        static constexpr const char* NameNotAvailable = "MainMenu/MainCanvas/NameChangePopupMessages/NameNotAvailable";
        static constexpr const char* ProfaneDisplayName = "MainMenu/MainCanvas/NameChangePopupMessages/ProfaneDisplayName";
        static constexpr const char* Success = "MainMenu/MainCanvas/NameChangePopupMessages/Success";
        static constexpr const char* UndefinedError = "MainMenu/MainCanvas/NameChangePopupMessages/UndefinedError";
        static constexpr const char* StillProcessing = "MainMenu/MainCanvas/NameChangePopupMessages/StillProcessing";
        static constexpr const char* TitleNameChange = "MainMenu/MainCanvas/NameChangePopupMessages/TitleNameChange";
    };

    struct MainMenu_RewardedVideo {
        static constexpr const char* ClaimRewards = "MainMenu/RewardedVideo/ClaimRewards";
        static constexpr const char* NoAdAvailable = "MainMenu/RewardedVideo/NoAdAvailable";
        static constexpr const char* RewardedVideoText = "MainMenu/RewardedVideo/RewardedVideoText";
    };

    struct MainMenu_StoreWindow {
        static constexpr const char* StandardChest = "MainMenu/StoreWindow/StandardChest";
    };

    // The segment is the singular PopupMessage, while the MainCanvas popup categories end in the
    // plural PopupMessages; the difference is part of the key.
    struct MainMenu_StoreWindow_PopupMessage {
        static constexpr const char* InsufficientFunds = "MainMenu/StoreWindow/PopupMessage/InsufficientFunds";
        static constexpr const char* PurchaseCompleted = "MainMenu/StoreWindow/PopupMessage/PurchaseCompleted";
    };

    struct MainMenu_WeaponSkinWindow {
        static constexpr const char* HalloweenSpecialFinished = "MainMenu/WeaponSkinWindow/HalloweenSpecialFinished";
        static constexpr const char* WouldYouLikeToUnlock = "MainMenu/WeaponSkinWindow/WouldYouLikeToUnlock";
    };

    // Category and term have the same name here, so the key really ends in Daily/Daily;
    // Missions_Main doubles Main in the same way.
    struct Missions_Daily {
        static constexpr const char* Daily = "Missions/Daily/Daily";
    };

    struct Missions_Main {
        static constexpr const char* Main = "Missions/Main/Main";
    };

    struct Shared_General {
        static constexpr const char* Name = "Shared/General/Name";
        static constexpr const char* Level = "Shared/General/Level";
        static constexpr const char* Draw = "Shared/General/Draw";
        static constexpr const char* LevelIncreased = "Shared/General/LevelIncreased";
        static constexpr const char* OpenNewChest = "Shared/General/OpenNewChest";
        static constexpr const char* ShopNewChest = "Shared/General/ShopNewChest";
        static constexpr const char* Open = "Shared/General/Open";
        static constexpr const char* RequiredLevel = "Shared/General/RequiredLevel";
        static constexpr const char* Week = "Shared/General/Week";
    };

    struct Shared_ProfileWindow {
        static constexpr const char* Kill = "Shared/ProfileWindow/Kill";
        static constexpr const char* Accuracy = "Shared/ProfileWindow/Accuracy";
    };

    // The members stand in alphabetical order, not in order of rarity, and carry no rank, so
    // comparing or sorting these pointers says nothing about how rare an item is.
    struct Shared_Rarity {
        static constexpr const char* Common = "Shared/Rarity/Common";
        static constexpr const char* Epic = "Shared/Rarity/Epic";
        static constexpr const char* Legendary = "Shared/Rarity/Legendary";
        static constexpr const char* Rare = "Shared/Rarity/Rare";
    };
};

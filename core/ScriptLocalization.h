/*
 * Lets game code ask for a translated text by a checked name instead of a raw key string, so a
 * misspelt term fails to compile. Terms are grouped in nested structs, and each accessor is
 * defined in the source file, where it passes its ScriptTerms key to the localization service. The
 * caller gets its own std::string each time, and nothing is kept between calls.
 */
#pragma once
// One accessor per localization term: the term's text in the current language, asked anew on
// every read so a change of language shows at once.
#include <string>

// Has no data and no instance members, so it is used without an object, as in
// ScriptLocalization::InGame_General::Won(). The nested structs serve purely as name scopes.
class ScriptLocalization {
public:
    // A new term needs a declaration here, a definition in the source file and a constant in
    // ScriptTerms. If only the definition is left out, code that calls the accessor compiles but
    // fails to link.
    struct InGame_ChatWindow {
        // The text is returned by value. A pointer taken with c_str() from the temporary dangles
        // once the full expression ends, so store the string first.
        static std::string All();
        static std::string Team();
    };

    struct InGame_General {
        static std::string LeavingRoomInfo();
        static std::string PingDisconnectExplanation();
        static std::string GameEnd();
        static std::string Won();
        static std::string NoWinningPlayer();
        static std::string DamageGiven();
        static std::string DamageTaken();
    };

    struct InGame_Information_Logs {
        static std::string JoinedBlueTeam();
        static std::string JoinedRedTeam();
        static std::string JoinedRoom();
        static std::string LeftRoom();
    };

    struct MainMenu_CustomHudWindow {
        static std::string ChangedToCustom();
        static std::string ChangedToDefault();
    };

    struct MainMenu_Social {
        static std::string LoginError();
        static std::string LoginResult();
        static std::string LogoutResult();
    };

    // Names such as CreatingRoom or RoomFull describe messages; calling them neither starts an
    // action nor tests a state.
    struct MainMenu_Information_RoomConnection {
        static std::string ConnectingToServer();
        static std::string CreatingRoom();
        static std::string EvaluatingRooms();
        static std::string GameClosed();
        static std::string JoiningRoom();
        static std::string LoadingScene();
        static std::string PlayerDataUpdating();
        static std::string RefreshingRooms();
        static std::string RoomFull();
        static std::string RoomNotFound();
        static std::string ConnectionProblem();
        static std::string Room();
    };

    struct MainMenu_Information_RoomEnter {
        static std::string AllPlayerInfo();
        static std::string AttemptingNewPlayer();
        static std::string ErrorOccured();
        static std::string EnteringRoom();
        static std::string PlayerConnectionResult();
        static std::string PlayerInfo();
        static std::string PlayerInfoReceived();
        static std::string RetrievingWeapons();
        static std::string ReturningMainMenu();
        static std::string TryingAgain();
    };

    struct MainMenu_LeaderboardWindow {
        static std::string AllTimeKills();
        static std::string MonthlyKills();
        static std::string WeeklyKills();
    };

    struct MainMenu_LobbyWindow {
        static std::string SearchingForBattle();
        static std::string BattleFound();
        static std::string PreparingForBattle();
    };

    struct MainMenu_MainCanvas {
        static std::string InviteString();
    };

    // Shares the accessor name Error with the name change group below; the enclosing struct keeps
    // them apart.
    struct MainMenu_MainCanvas_DailyChestPopupMessages {
        static std::string Error();
        static std::string Header();
    };

    struct MainMenu_MainCanvas_NameChangePopupMessages {
        static std::string Error();
        static std::string InvalidPartner();
        static std::string NameNotAvailable();
        static std::string ProfaneDisplayName();
        static std::string Success();
        static std::string UndefinedError();
        static std::string StillProcessing();
        static std::string TitleNameChange();
    };

    struct MainMenu_RewardedVideo {
        static std::string ClaimRewards();
        static std::string NoAdAvailable();
        static std::string RewardedVideoText();
    };

    struct MainMenu_StoreWindow {
        static std::string StandardChest();
    };

    struct MainMenu_StoreWindow_PopupMessage {
        static std::string InsufficientFunds();
        static std::string PurchaseCompleted();
    };

    struct MainMenu_WeaponSkinWindow {
        static std::string HalloweenSpecialFinished();
        static std::string WouldYouLikeToUnlock();
    };

    // The accessor is Daily rather than the group's full name, because a static function may not
    // have the same name as its own struct.
    struct Missions_Daily {
        static std::string Daily();
    };

    struct Missions_Main {
        static std::string Main();
    };

    // Texts not tied to a single window by their group name.
    struct Shared_General {
        static std::string Name();
        static std::string Level();
        static std::string Draw();
        static std::string LevelIncreased();
        static std::string OpenNewChest();
        static std::string ShopNewChest();
        static std::string Open();
        static std::string RequiredLevel();
        static std::string Week();
    };

    struct Shared_ProfileWindow {
        static std::string Kill();
        static std::string Accuracy();
    };

    // Sorted by name, so the order of declaration says nothing about which rarity is higher.
    struct Shared_Rarity {
        static std::string Common();
        static std::string Epic();
        static std::string Legendary();
        static std::string Rare();
    };
};

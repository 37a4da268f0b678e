/*
 * Checks the localization service and the generated accessors that read through it. The first two
 * tests load the authored tables and hold each listed accessor against its key. The rest write
 * small JSON tables into a temporary folder, point Localization at it and check language choice,
 * fallback, change listeners and load errors. Localization is used through static calls, so the
 * folder, the current language and the listeners are shared state. A test therefore sets its
 * folder before it looks anything up, and takes its listeners off again before the locals they
 * capture go away.
 */
#include "platform/services/Localization.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "core/ScriptLocalization.h"
#include "platform/engine/Log.h"
#include "tests/support/WorldFixture.h"

namespace {

using platform::services::Localization;

// The path is built by joining adjacent string literals, so TORVEX_ASSETS_DIR must expand to a
// quoted literal. A macro holding a bare path would not compile here.
const std::string kAuthoredFolder = TORVEX_ASSETS_DIR "/localization";

// Pairs a function with the key text it is expected to look up, so that one loop can check them
// all. An accessor that is not entered in the table below gets no check from that loop.
struct Accessor {
    // A plain function pointer, so an accessor has to be static, take no arguments and return its
    // text by value.
    std::string (*read)();
    // Compared with std::string results below, which compares the characters and not the address.
    // It points at a string literal and needs no owner.
    const char* key;
};

// Every accessor with the key it must read.
const Accessor kAccessors[] = {
    {&ScriptLocalization::InGame_ChatWindow::All, "InGame/ChatWindow/All"},
    {&ScriptLocalization::InGame_ChatWindow::Team, "InGame/ChatWindow/Team"},
    {&ScriptLocalization::InGame_General::LeavingRoomInfo, "InGame/General/LeavingRoomInfo"},
    {&ScriptLocalization::InGame_General::PingDisconnectExplanation, "InGame/General/PingDisconnectExplanation"},
    {&ScriptLocalization::InGame_General::GameEnd, "InGame/General/GameEnd"},
    {&ScriptLocalization::InGame_General::Won, "InGame/General/Won"},
    {&ScriptLocalization::InGame_General::NoWinningPlayer, "InGame/General/NoWinningPlayer"},
    {&ScriptLocalization::InGame_General::DamageGiven, "InGame/General/DamageGiven"},
    {&ScriptLocalization::InGame_General::DamageTaken, "InGame/General/DamageTaken"},
    {&ScriptLocalization::InGame_Information_Logs::JoinedBlueTeam, "InGame/Information/Logs/JoinedBlueTeam"},
    {&ScriptLocalization::InGame_Information_Logs::JoinedRedTeam, "InGame/Information/Logs/JoinedRedTeam"},
    {&ScriptLocalization::InGame_Information_Logs::JoinedRoom, "InGame/Information/Logs/JoinedRoom"},
    {&ScriptLocalization::InGame_Information_Logs::LeftRoom, "InGame/Information/Logs/LeftRoom"},
    {&ScriptLocalization::MainMenu_CustomHudWindow::ChangedToCustom, "MainMenu/CustomHudWindow/ChangedToCustom"},
    {&ScriptLocalization::MainMenu_CustomHudWindow::ChangedToDefault, "MainMenu/CustomHudWindow/ChangedToDefault"},
    {&ScriptLocalization::MainMenu_Social::LoginError, "MainMenu/Facebook/LoginError"},
    {&ScriptLocalization::MainMenu_Social::LoginResult, "MainMenu/Facebook/LoginResult"},
    {&ScriptLocalization::MainMenu_Social::LogoutResult, "MainMenu/Facebook/LogoutResult"},
    {&ScriptLocalization::MainMenu_Information_RoomConnection::ConnectingToServer, "MainMenu/Information/RoomConnection/ConnectingToServer"},
    {&ScriptLocalization::MainMenu_Information_RoomConnection::CreatingRoom, "MainMenu/Information/RoomConnection/CreatingRoom"},
    {&ScriptLocalization::MainMenu_Information_RoomConnection::EvaluatingRooms, "MainMenu/Information/RoomConnection/EvaluatingRooms"},
    {&ScriptLocalization::MainMenu_Information_RoomConnection::GameClosed, "MainMenu/Information/RoomConnection/GameClosed"},
    {&ScriptLocalization::MainMenu_Information_RoomConnection::JoiningRoom, "MainMenu/Information/RoomConnection/JoiningRoom"},
    {&ScriptLocalization::MainMenu_Information_RoomConnection::LoadingScene, "MainMenu/Information/RoomConnection/LoadingScene"},
    {&ScriptLocalization::MainMenu_Information_RoomConnection::PlayerDataUpdating, "MainMenu/Information/RoomConnection/PlayerDataUpdating"},
    {&ScriptLocalization::MainMenu_Information_RoomConnection::RefreshingRooms, "MainMenu/Information/RoomConnection/RefreshingRooms"},
    {&ScriptLocalization::MainMenu_Information_RoomConnection::RoomFull, "MainMenu/Information/RoomConnection/RoomFull"},
    {&ScriptLocalization::MainMenu_Information_RoomConnection::RoomNotFound, "MainMenu/Information/RoomConnection/RoomNotFound"},
    {&ScriptLocalization::MainMenu_Information_RoomConnection::ConnectionProblem, "MainMenu/Information/RoomConnection/ConnectionProblem"},
    {&ScriptLocalization::MainMenu_Information_RoomConnection::Room, "MainMenu/Information/RoomConnection/Room"},
    {&ScriptLocalization::MainMenu_Information_RoomEnter::AllPlayerInfo, "MainMenu/Information/RoomEnter/AllPlayerInfo"},
    {&ScriptLocalization::MainMenu_Information_RoomEnter::AttemptingNewPlayer, "MainMenu/Information/RoomEnter/AttemptingNewPlayer"},
    {&ScriptLocalization::MainMenu_Information_RoomEnter::ErrorOccured, "MainMenu/Information/RoomEnter/ErrorOccured"},
    {&ScriptLocalization::MainMenu_Information_RoomEnter::EnteringRoom, "MainMenu/Information/RoomEnter/EnteringRoom"},
    {&ScriptLocalization::MainMenu_Information_RoomEnter::PlayerConnectionResult, "MainMenu/Information/RoomEnter/PlayerConnectionResult"},
    {&ScriptLocalization::MainMenu_Information_RoomEnter::PlayerInfo, "MainMenu/Information/RoomEnter/PlayerInfo"},
    {&ScriptLocalization::MainMenu_Information_RoomEnter::PlayerInfoReceived, "MainMenu/Information/RoomEnter/PlayerInfoReceived"},
    {&ScriptLocalization::MainMenu_Information_RoomEnter::RetrievingWeapons, "MainMenu/Information/RoomEnter/RetrievingWeapons"},
    {&ScriptLocalization::MainMenu_Information_RoomEnter::ReturningMainMenu, "MainMenu/Information/RoomEnter/ReturningMainMenu"},
    {&ScriptLocalization::MainMenu_Information_RoomEnter::TryingAgain, "MainMenu/Information/RoomEnter/TryingAgain"},
    {&ScriptLocalization::MainMenu_LeaderboardWindow::AllTimeKills, "MainMenu/LeaderboardWindow/AllTimeKills"},
    {&ScriptLocalization::MainMenu_LeaderboardWindow::MonthlyKills, "MainMenu/LeaderboardWindow/MonthlyKills"},
    {&ScriptLocalization::MainMenu_LeaderboardWindow::WeeklyKills, "MainMenu/LeaderboardWindow/WeeklyKills"},
    {&ScriptLocalization::MainMenu_LobbyWindow::SearchingForBattle, "MainMenu/LobbyWindow/SearchingForBattle"},
    {&ScriptLocalization::MainMenu_LobbyWindow::BattleFound, "MainMenu/LobbyWindow/BattleFound"},
    {&ScriptLocalization::MainMenu_LobbyWindow::PreparingForBattle, "MainMenu/LobbyWindow/PreparingForBattle"},
    {&ScriptLocalization::MainMenu_MainCanvas::InviteString, "MainMenu/MainCanvas/InviteString"},
    {&ScriptLocalization::MainMenu_MainCanvas_DailyChestPopupMessages::Error, "MainMenu/MainCanvas/DailyChestPopupMessages/Error"},
    {&ScriptLocalization::MainMenu_MainCanvas_DailyChestPopupMessages::Header, "MainMenu/MainCanvas/DailyChestPopupMessages/Header"},
    {&ScriptLocalization::MainMenu_MainCanvas_NameChangePopupMessages::Error, "MainMenu/MainCanvas/NameChangePopupMessages/Error"},
    {&ScriptLocalization::MainMenu_MainCanvas_NameChangePopupMessages::InvalidPartner, "MainMenu/MainCanvas/NameChangePopupMessages/InvalidPartner"},
    {&ScriptLocalization::MainMenu_MainCanvas_NameChangePopupMessages::NameNotAvailable, "MainMenu/MainCanvas/NameChangePopupMessages/NameNotAvailable"},
    {&ScriptLocalization::MainMenu_MainCanvas_NameChangePopupMessages::ProfaneDisplayName, "MainMenu/MainCanvas/NameChangePopupMessages/ProfaneDisplayName"},
    {&ScriptLocalization::MainMenu_MainCanvas_NameChangePopupMessages::Success, "MainMenu/MainCanvas/NameChangePopupMessages/Success"},
    {&ScriptLocalization::MainMenu_MainCanvas_NameChangePopupMessages::UndefinedError, "MainMenu/MainCanvas/NameChangePopupMessages/UndefinedError"},
    {&ScriptLocalization::MainMenu_MainCanvas_NameChangePopupMessages::StillProcessing, "MainMenu/MainCanvas/NameChangePopupMessages/StillProcessing"},
    {&ScriptLocalization::MainMenu_MainCanvas_NameChangePopupMessages::TitleNameChange, "MainMenu/MainCanvas/NameChangePopupMessages/TitleNameChange"},
    {&ScriptLocalization::MainMenu_RewardedVideo::ClaimRewards, "MainMenu/RewardedVideo/ClaimRewards"},
    {&ScriptLocalization::MainMenu_RewardedVideo::NoAdAvailable, "MainMenu/RewardedVideo/NoAdAvailable"},
    {&ScriptLocalization::MainMenu_RewardedVideo::RewardedVideoText, "MainMenu/RewardedVideo/RewardedVideoText"},
    {&ScriptLocalization::MainMenu_StoreWindow::StandardChest, "MainMenu/StoreWindow/StandardChest"},
    {&ScriptLocalization::MainMenu_StoreWindow_PopupMessage::InsufficientFunds, "MainMenu/StoreWindow/PopupMessage/InsufficientFunds"},
    {&ScriptLocalization::MainMenu_StoreWindow_PopupMessage::PurchaseCompleted, "MainMenu/StoreWindow/PopupMessage/PurchaseCompleted"},
    {&ScriptLocalization::MainMenu_WeaponSkinWindow::HalloweenSpecialFinished, "MainMenu/WeaponSkinWindow/HalloweenSpecialFinished"},
    {&ScriptLocalization::MainMenu_WeaponSkinWindow::WouldYouLikeToUnlock, "MainMenu/WeaponSkinWindow/WouldYouLikeToUnlock"},
    {&ScriptLocalization::Missions_Daily::Daily, "Missions/Daily/Daily"},
    {&ScriptLocalization::Missions_Main::Main, "Missions/Main/Main"},
    {&ScriptLocalization::Shared_General::Name, "Shared/General/Name"},
    {&ScriptLocalization::Shared_General::Level, "Shared/General/Level"},
    {&ScriptLocalization::Shared_General::Draw, "Shared/General/Draw"},
    {&ScriptLocalization::Shared_General::LevelIncreased, "Shared/General/LevelIncreased"},
    {&ScriptLocalization::Shared_General::OpenNewChest, "Shared/General/OpenNewChest"},
    {&ScriptLocalization::Shared_General::ShopNewChest, "Shared/General/ShopNewChest"},
    {&ScriptLocalization::Shared_General::Open, "Shared/General/Open"},
    {&ScriptLocalization::Shared_General::RequiredLevel, "Shared/General/RequiredLevel"},
    {&ScriptLocalization::Shared_General::Week, "Shared/General/Week"},
    {&ScriptLocalization::Shared_ProfileWindow::Kill, "Shared/ProfileWindow/Kill"},
    {&ScriptLocalization::Shared_ProfileWindow::Accuracy, "Shared/ProfileWindow/Accuracy"},
    {&ScriptLocalization::Shared_Rarity::Common, "Shared/Rarity/Common"},
    {&ScriptLocalization::Shared_Rarity::Epic, "Shared/Rarity/Epic"},
    {&ScriptLocalization::Shared_Rarity::Legendary, "Shared/Rarity/Legendary"},
    {&ScriptLocalization::Shared_Rarity::Rare, "Shared/Rarity/Rare"},
};

// Runs the whole table against the authored English texts. Each entry must give a text that is not
// empty, is not the key itself and equals what a direct lookup of the key gives. The expectations
// in the loop do not stop the test, so one run names every key that fails.
WORLD_TEST(ScriptLocalizationTest, EveryAccessorReadsItsKeyAndEnglishHasATextForIt) {
    // Must come before the first lookup, since the accessors read from whichever folder was set
    // last.
    Localization::SetTableFolder(kAuthoredFolder);
    engine::LogCapture log;
    // Stops the test at once if the English table is not there. Otherwise each entry would fail in
    // turn and bury the real cause.
    ASSERT_TRUE(Localization::HasLanguage("English"));
    for (const Accessor& accessor : kAccessors) {
        const std::string text = accessor.read();
        EXPECT_FALSE(text.empty()) << accessor.key;
        // A lookup that finds no text returns the key, so a result equal to the key means the
        // table lacks it. The check for empty text alone would let that through.
        EXPECT_NE(text, accessor.key) << "no English text for " << accessor.key;
        // Catches an accessor wired to a different key. If Team read InGame/ChatWindow/All, it
        // would pass both checks above and fail here, as long as the two texts differ.
        EXPECT_EQ(text, Localization::Translate(accessor.key)) << accessor.key;
    }
    // A missing text logs a warning even when a fallback is found, so a count of zero also shows
    // that no lookup in the loop needed one.
    EXPECT_EQ(log.Count(engine::LogType::Warning), 0) << log.Dump();
    EXPECT_EQ(log.Count(engine::LogType::Error), 0) << log.Dump();
}

// The accessor group is named differently from the category in its keys. Renaming the key to match
// the C++ name would cut the accessor off from the table entry, and this test would fail.
WORLD_TEST(ScriptLocalizationTest, SocialTermsKeepTheirOwnCategoryPath) {
    Localization::SetTableFolder(kAuthoredFolder);
    EXPECT_EQ(ScriptLocalization::MainMenu_Social::LoginError(), Localization::Translate("MainMenu/Facebook/LoginError"));
}

// A table folder of its own per test; the localization state ends with the test's world.
class LocalizationTest : public torvex::test::WorldFixture {
protected:
    // Gives each test object its own directory, so tests running at the same time do not see each
    // other's tables. The folder starts without tables and Localization is not pointed at it until
    // Use runs.
    LocalizationTest() {
        std::random_device seed;
        // The random number is drawn once and becomes part of the folder name, as decimal digits
        // after the fixed prefix.
        m_folder = std::filesystem::temp_directory_path() / ("torvex-l10n-" + std::to_string(seed()));
        std::filesystem::create_directories(m_folder);
    }

    // Removes the folder with everything the test wrote. The overload with an error code is used
    // because the throwing one could end the whole test program if it threw out of a destructor.
    ~LocalizationTest() override {
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    // Writes one table file, replacing an earlier one of the same name. The stream is a temporary,
    // so it is flushed and closed at the end of the statement and the file is complete when the
    // next line runs. Binary mode keeps the bytes as given, with no newline translation.
    void Write(const std::string& file, const std::string& content) {
        std::ofstream(m_folder / file, std::ios::binary) << content;
    }

    // Points the service at this test's folder. Tests call it after writing their tables and,
    // where load errors matter, after opening the log capture.
    void Use() { Localization::SetTableFolder(m_folder.string()); }

    // Sets up the three cases the tests rely on. Level has a text in both tables, Open is empty in
    // Deutsch but present in English, and a key such as Week is in neither.
    void WriteTwoLanguages() {
        Write("English.json", R"({"Shared/General/Level": "Level", "Shared/General/Open": "Open"})");
        Write("Deutsch.json", R"({"Shared/General/Level": "Stufe", "Shared/General/Open": ""})");
        Use();
    }

    // Set by the constructor and removed by the destructor. The path stays the same for the life
    // of the test.
    std::filesystem::path m_folder;
};

// Language names are the file names without their extension. No language is chosen here, yet
// English is current although Deutsch is listed first, so the default goes by name and not by
// position.
WORLD_TEST_F(LocalizationTest, LanguagesAreTheLoadedTablesAndEnglishIsTheDefault) {
    WriteTwoLanguages();
    Write("notes.txt", "not a table");
    // The vectors must match in order as well as content, which pins the list to alphabetical
    // order and not to the order in which the files were written.
    EXPECT_EQ(Localization::GetAllLanguages(), (std::vector<std::string>{"Deutsch", "English"}));
    EXPECT_EQ(Localization::GetCurrentLanguage(), "English");
    EXPECT_EQ(Localization::Translate("Shared/General/Level"), "Level");
}

// Follows the fallback chain with Deutsch current. Level is found there, Open is empty there and
// comes from English, and Week is in neither table and comes back as its own key.
WORLD_TEST_F(LocalizationTest, MissingTextFallsBackToEnglishThenToTheKeyAndWarnsOncePerKey) {
    WriteTwoLanguages();
    // The fallback can only be seen from a language other than English, so the test stops if the
    // switch fails.
    ASSERT_TRUE(Localization::SetCurrentLanguage("Deutsch"));
    engine::LogCapture log;
    EXPECT_EQ(Localization::Translate("Shared/General/Level"), "Stufe");
    EXPECT_EQ(Localization::Translate("Shared/General/Open"), "Open");  // empty text counts as missing
    EXPECT_EQ(Localization::Translate("Shared/General/Week"), "Shared/General/Week");
    EXPECT_EQ(Localization::Translate("Shared/General/Week"), "Shared/General/Week");
    EXPECT_EQ(Localization::Translate("Shared/General/Open"), "Open");
    // Four of the five lookups miss a Deutsch text, two for Open and two for Week. With one
    // warning per key that makes two, not four.
    EXPECT_EQ(log.Count(engine::LogType::Warning), 2) << log.Dump();
    EXPECT_EQ(log.CountContaining("Shared/General/Week"), 1) << log.Dump();
}

// Covers one listener that stays and one that is removed before any change. The accessor is read
// before and after the switch to show that it follows the current language on each call and does
// not hold on to its first text.
WORLD_TEST_F(LocalizationTest, LanguageChangeNotifiesListenersAndAccessorsReadTheNewLanguage) {
    WriteTwoLanguages();
    int calls = 0;
    int removedCalls = 0;
    // The callback captures the counter by reference, so the listener has to be removed before
    // this function returns. The returned id is the handle for that.
    const int id = Localization::AddLanguageChangedListener([&] { ++calls; });
    const int removed = Localization::AddLanguageChangedListener([&] { ++removedCalls; });
    Localization::RemoveLanguageChangedListener(removed);

    EXPECT_EQ(ScriptLocalization::Shared_General::Level(), "Level");
    EXPECT_TRUE(Localization::SetCurrentLanguage("Deutsch"));
    EXPECT_EQ(ScriptLocalization::Shared_General::Level(), "Stufe");
    // Choosing the language that is already current still returns true. The return value tells
    // whether the language is in force, not whether it changed.
    EXPECT_TRUE(Localization::SetCurrentLanguage("Deutsch"));  // no change, no call
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(removedCalls, 0);
    Localization::RemoveLanguageChangedListener(id);
}

// Removes a listener from inside another listener's callback. The removed one must not be called
// any more in the same round, even though it was registered when the round began.
WORLD_TEST_F(LocalizationTest, ListenerMayRemoveAnotherDuringTheNotification) {
    WriteTwoLanguages();
    // Declared before the first listener because that callback captures it by reference. It gets
    // its real id one statement later, and the callback reads it only when the language changes.
    int second = 0;
    int secondCalls = 0;
    // Registered first on purpose. The expected count of zero needs this callback to run before
    // the second listener's turn comes.
    const int first = Localization::AddLanguageChangedListener([&] { Localization::RemoveLanguageChangedListener(second); });
    second = Localization::AddLanguageChangedListener([&] { ++secondCalls; });
    EXPECT_TRUE(Localization::SetCurrentLanguage("Deutsch"));
    EXPECT_EQ(secondCalls, 0);
    // Only the first listener is left to remove, as its callback has already taken off the second.
    Localization::RemoveLanguageChangedListener(first);
}

// A rejected language must leave everything as it was: the call returns false, English stays
// current and listeners hear nothing. The logged error has to name the requested language.
WORLD_TEST_F(LocalizationTest, UnknownLanguageIsAnErrorAndKeepsTheCurrentOne) {
    WriteTwoLanguages();
    int calls = 0;
    const int id = Localization::AddLanguageChangedListener([&] { ++calls; });
    engine::LogCapture log;
    EXPECT_FALSE(Localization::SetCurrentLanguage("Klingon"));
    EXPECT_EQ(Localization::GetCurrentLanguage(), "English");
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "Klingon")) << log.Dump();
    Localization::RemoveLanguageChangedListener(id);
}

// Loads three kinds of damage at once. A number in place of a text costs only that entry, while
// text that does not parse and a top level that is not an object cost the whole file. Each case
// must log an error naming the file or the key.
WORLD_TEST_F(LocalizationTest, MalformedTablesAreLoggedAndTheRestLoads) {
    Write("English.json", R"({"Shared/General/Level": "Level", "Shared/General/Draw": 7, "Shared/General/Open": "Open"})");
    // Cut off inside a string, so it is not valid JSON at all.
    Write("Broken.json", R"({"Shared/General/Level": "Lev)");
    // Valid JSON, but an array has no keys to look up, so it cannot serve as a table.
    Write("List.json", R"(["Level"])");
    // Opened before the folder is set, so that errors from loading are captured.
    engine::LogCapture log;
    Use();
    EXPECT_EQ(Localization::GetAllLanguages(), std::vector<std::string>{"English"});
    EXPECT_EQ(Localization::Translate("Shared/General/Open"), "Open");
    // The number 7 is dropped and not turned into the text "7", so the lookup ends at the key.
    EXPECT_EQ(Localization::Translate("Shared/General/Draw"), "Shared/General/Draw");
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "Broken.json")) << log.Dump();
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "List.json")) << log.Dump();
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "Shared/General/Draw")) << log.Dump();
}

// With no tables at all the service still answers: the language list is empty, the current
// language is still named English and a lookup gives the key.
WORLD_TEST_F(LocalizationTest, MissingFolderIsAnErrorAndKeysShowThemselves) {
    engine::LogCapture log;
    // The fixture creates only the parent folder, so this path does not exist.
    Localization::SetTableFolder((m_folder / "absent").string());
    EXPECT_TRUE(Localization::GetAllLanguages().empty());
    EXPECT_EQ(Localization::GetCurrentLanguage(), "English");
    EXPECT_EQ(ScriptLocalization::Missions_Daily::Daily(), "Missions/Daily/Daily");
    // The missing folder counts as one error, and the calls made after it add none.
    EXPECT_EQ(log.Count(engine::LogType::Error), 1) << log.Dump();
}

// With no English table the first name in order becomes current, here Deutsch before Espanol. The
// last lookup then has no English text to fall back on and gives the key.
WORLD_TEST_F(LocalizationTest, WithoutEnglishTheFirstTableIsCurrent) {
    Write("Deutsch.json", R"({"Shared/General/Level": "Stufe"})");
    Write("Espanol.json", R"({"Shared/General/Level": "Nivel"})");
    Use();
    EXPECT_EQ(Localization::GetCurrentLanguage(), "Deutsch");
    EXPECT_EQ(Localization::Translate("Shared/General/Level"), "Stufe");
    EXPECT_EQ(Localization::Translate("Shared/General/Open"), "Shared/General/Open");
}

}  // namespace

/*
 * Tests how shared settings are set up, copied and torn down, and how singleton components behave
 * across duplicates and scene loads. Settings<T> holds one instance per type, either a private
 * copy of an asset or the asset itself, and SettingsInitter fills these in a fixed order from a
 * list of assets. The table returned by Kinds() mirrors that order, and the initialiser tests step
 * through it by index. The singleton tests record hook calls in t_events, which has to be cleared
 * before each use. Instances last until the world is restarted, so tests that initialise
 * repeatedly must restart it in between.
 */
#include "core/AppManager.h"
#include "core/Settings.h"
#include "core/SettingsInitter.h"
#include "core/SingletonComponent.h"

#include "backend/PlayerProfileSettings.h"
#include "boot/SettingsList.h"
#include "combat/WeaponsSettings.h"
#include "hud/CustomHUDSettings.h"
#include "match/EloSettings.h"
#include "match/GameModeSettings.h"
#include "match/MatchEndSettings.h"
#include "menu/FlagSettings.h"
#include "menu/MissionSettings.h"
#include "menu/NewsSettings.h"
#include "menu/StoreSettings.h"
#include "menu/TimerHandlerSettings.h"
#include "network/NetworkLobbySettings.h"
#include "network/RoomListSettings.h"
#include "tutorial/TutorialSettings.h"

#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <any>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace SettingsTestTypes {

// A small settings type of the tests' own, so that copying and resetting can be checked without
// the game's assets. Value starts at 1, which lets any change be seen.
class Tuning : public Settings<Tuning> {
public:
    // The error texts print this name, so it has to be spelled with its namespace.
    static constexpr const char* kTypeName = "SettingsTestTypes::Tuning";
    int32_t Value = 1;
};

}  // namespace SettingsTestTypes

namespace {

using SettingsTestTypes::Tuning;

constexpr const char* kMissing = "There is no this type of settings in settings initter please assign one.";
constexpr const char* kResourceOnly = "This system using only resource logic so you cannot destroy or reset it.";

// Turns a failure into its text so that it can be compared in one line. The fallback text makes a
// call that unexpectedly succeeds show up as a mismatch.
std::string ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(no error)";
}

// --- Settings<T> ------------------------------------------------------------------------------

WORLD_TEST(SettingsInstance, MisuseFailsWithTheFixedTexts) {
    // With nothing assigned, reading, destroying and resetting each throw their own text, so the
    // log tells which kind of misuse happened.
    EXPECT_FALSE(Settings<Tuning>::IsLoaded());
    EXPECT_EQ(ErrorOf([] { Settings<Tuning>::Instance(); }),
              "Instance for SettingsTestTypes::Tuning not initialized");
    EXPECT_EQ(ErrorOf([] { Settings<Tuning>::DestroyInstance(); }),
              "Cannot destroy SettingsTestTypes::Tuning before it is assigned");
    EXPECT_EQ(ErrorOf([] { Settings<Tuning>::ResetInstance(); }),
              "Cannot reset instance for SettingsTestTypes::Tuning before it is assigned");

    auto first = std::make_shared<Tuning>();
    first->Value = 5;
    Settings<Tuning>::Init(first, false);
    // Both forms of Init refuse a second assignment, and the 5 read back below shows that the
    // refused calls left the first instance in place.
    EXPECT_EQ(ErrorOf([] { Settings<Tuning>::Init(std::make_shared<Tuning>(), false); }),
              "Instance for SettingsTestTypes::Tuning already assigned");
    EXPECT_EQ(ErrorOf([] { Settings<Tuning>::Init(true); }), "Instance for SettingsTestTypes::Tuning already assigned");
    EXPECT_EQ(Settings<Tuning>::Instance().Value, 5);

    // The real types carry their namespace-qualified names.
    EXPECT_EQ(ErrorOf([] { Settings<Missions::MissionSettings>::Instance(); }),
              "Instance for Missions::MissionSettings not initialized");
    EXPECT_EQ(ErrorOf([] { Settings<TorvexTutorial::TutorialSettings>::Instance(); }),
              "Instance for TorvexTutorial::TutorialSettings not initialized");
    EXPECT_EQ(ErrorOf([] { Settings<EloSettings>::Instance(); }), "Instance for EloSettings not initialized");
}

WORLD_TEST(SettingsInstance, ACopyLeavesTheAssetAloneAndCanBeResetOrDestroyed) {
    auto asset = std::make_shared<Tuning>();
    // Passing false asks for a copy. The 9 written next goes into that copy, and the asset still
    // reads 1.
    Settings<Tuning>::Init(asset, false);
    Settings<Tuning>::Instance().Value = 9;
    EXPECT_EQ(asset->Value, 1);

    // Resetting brings back the asset's values: the copy's 9 is discarded and 1 is read again.
    Settings<Tuning>::ResetInstance();
    EXPECT_EQ(Settings<Tuning>::Instance().Value, 1);

    Settings<Tuning>::DestroyInstance();
    EXPECT_FALSE(Settings<Tuning>::IsLoaded());
    EXPECT_EQ(ErrorOf([] { Settings<Tuning>::ResetInstance(); }),
              "Cannot reset instance for SettingsTestTypes::Tuning before it is assigned");
    // After a destroy the type counts as unassigned, so the same asset can be used to initialise
    // it anew.
    Settings<Tuning>::Init(asset, false);
    EXPECT_TRUE(Settings<Tuning>::IsLoaded());
}

WORLD_TEST(SettingsInstance, ResourceOnlyWorksOnTheAssetAndRefusesToReset) {
    auto asset = std::make_shared<Tuning>();
    // Passing true shares the asset itself, so a write through the instance is a write to the
    // asset.
    Settings<Tuning>::Init(asset, true);
    Settings<Tuning>::Instance().Value = 9;
    EXPECT_EQ(asset->Value, 9);

    // Neither call throws here. Each one logs the refusal, which makes two lines, and the instance
    // stays the same object.
    Settings<Tuning>::DestroyInstance();
    Settings<Tuning>::ResetInstance();
    EXPECT_EQ(Logs().CountContaining(kResourceOnly), 2);
    EXPECT_EQ(&Settings<Tuning>::Instance(), asset.get());
}

WORLD_TEST(SettingsInstance, InitialisingWithoutAnInitterOrAnAssetFailsClearly) {
    // The form without an asset has to get one from the initialiser, and this world has none. A
    // null asset is refused as well, and neither failure leaves the type half loaded.
    EXPECT_EQ(ErrorOf([] { Settings<Tuning>::Init(false); }),
              "No settings initter to initialize SettingsTestTypes::Tuning");
    EXPECT_EQ(ErrorOf([] { Settings<Tuning>::Init(nullptr, false); }),
              "Cannot initialize SettingsTestTypes::Tuning from no asset");
    EXPECT_FALSE(Settings<Tuning>::IsLoaded());
}

WORLD_TEST(SettingsInstance, ANewWorldOnTheSameThreadStartsUninitialised) {
    Settings<Tuning>::Init(std::make_shared<Tuning>(), true);
    // The restart clears the per-type instance even though the thread stays the same. Without
    // that, the next Init would throw.
    RestartWorld();
    EXPECT_FALSE(Settings<Tuning>::IsLoaded());
    Settings<Tuning>::Init(std::make_shared<Tuning>(), false);  // not "already assigned"
    EXPECT_TRUE(Settings<Tuning>::IsLoaded());
}

// --- the initialiser --------------------------------------------------------------------------

// One settings type of the initialiser's list, in its order.
struct Kind {
    std::string fullName;
    // True when the initialiser must hand out the asset itself, false when it must make a copy.
    bool resourceOnly;
    // The asset comes wrapped as a shared_ptr of the concrete type, the form in which the
    // initialiser receives its list.
    std::function<std::any()> makeAsset;
    std::function<const void*(const std::any&)> assetOf;
    // Sets the type up ahead of the initialiser, which provokes an "already assigned" failure at a
    // chosen step.
    std::function<void()> initAlone;
    std::function<bool()> isLoaded;
    // The address of the current instance, compared with that of the asset to tell sharing from
    // copying. It throws when the type is not loaded.
    std::function<const void*()> instance;
};

// Wraps the calls for one concrete type in type-free functions, so that a loop can treat different
// settings types alike. The any_cast needs exactly the shared_ptr<T> that makeAsset produced and
// throws for anything else.
template <class T>
Kind KindOf(bool resourceOnly) {
    return Kind{T::kTypeName,
                resourceOnly,
                [] { return std::any(std::make_shared<T>()); },
                [](const std::any& a) -> const void* { return std::any_cast<std::shared_ptr<T>>(a).get(); },
                [] { Settings<T>::Init(std::make_shared<T>(), false); },
                [] { return Settings<T>::IsLoaded(); },
                [] { return static_cast<const void*>(&Settings<T>::Instance()); }};
}

// The order here is part of what is tested and has to match the initialiser's. Tests also use
// fixed positions, with GameModeSettings at 0, MissionSettings at 12 and EloSettings at 13, so
// inserting an entry means adjusting those too.
const std::vector<Kind>& Kinds() {
    static const std::vector<Kind> kinds = {
        KindOf<GameModeSettings>(false),     KindOf<RoomListSettings>(false),
        KindOf<WeaponsSettings>(false),      KindOf<StoreSettings>(false),
        KindOf<NewsSettings>(false),         KindOf<TimerHandlerSettings>(false),
        KindOf<FlagSettings>(true),          KindOf<TorvexTutorial::TutorialSettings>(true),
        KindOf<PlayerProfileSettings>(false), KindOf<NetworkLobbySettings>(false),
        KindOf<MatchEndSettings>(false),     KindOf<CustomHUDSettings>(false),
        KindOf<Missions::MissionSettings>(false), KindOf<EloSettings>(true),
    };
    return kinds;
}

// Fresh assets in the order of the table, so asset i belongs to kind i until a test rearranges the
// list.
std::vector<std::any> AllAssets() {
    std::vector<std::any> assets;
    for (const Kind& k : Kinds()) assets.push_back(k.makeAsset());
    return assets;
}

// The component takes its type list and assets as constructor arguments and does its work while
// being added, so callers can check the results at once without stepping a frame.
SettingsInitter* AddInitter(std::vector<std::any> assets) {
    return engine::GameObject::Create("SettingsInitter")->AddComponent<SettingsInitter>(SettingsList::Types(),
                                                                                          std::move(assets));
}

// Counts errors and exceptions but not warnings.
int Problems(engine::LogCapture& logs) {
    return logs.Count(engine::LogType::Error) + logs.Count(engine::LogType::Exception);
}

WORLD_TEST(SettingsInitterOrder, InitialisesEveryTypeWithACopyOrTheAssetItself) {
    const std::vector<std::any> assets = AllAssets();
    SettingsInitter* initter = AddInitter(assets);
    EXPECT_EQ(SettingsInitter::TryInstance(), initter);
    EXPECT_TRUE(initter->GetGameObject()->IsPersistent());
    for (size_t i = 0; i < Kinds().size(); ++i) {
        const Kind& k = Kinds()[i];
        ASSERT_TRUE(k.isLoaded()) << k.fullName;
        // Both sides are booleans: the addresses have to be equal for shared types and different
        // for copied ones, so one line covers both cases.
        EXPECT_EQ(k.instance() == k.assetOf(assets[i]), k.resourceOnly) << k.fullName;
    }
    // Writing to the first type's copy must leave asset 0 at its default, TDM.
    Settings<GameModeSettings>::Instance()._selectedGameMode = GameModeTypes::FFA;
    EXPECT_EQ(std::any_cast<std::shared_ptr<GameModeSettings>>(assets[0])->_selectedGameMode, GameModeTypes::TDM);
    EXPECT_EQ(Problems(Logs()), 0) << Logs().Dump();
}

// A type set up beforehand makes the initialiser throw at that type's step: every earlier type is
// initialised by then and no later one.
WORLD_TEST(SettingsInitterOrder, FollowsTheFixedOrder) {
    for (size_t stop = 0; stop < Kinds().size(); ++stop) {
        // Each round needs a new world, because the types initialised in the round before would
        // otherwise still be loaded.
        RestartWorld();
        Kinds()[stop].initAlone();
        Logs().Clear();
        AddInitter(AllAssets());
        EXPECT_TRUE(Logs().Contains(engine::LogType::Exception,
                                    "Instance for " + Kinds()[stop].fullName + " already assigned"))
            << Logs().Dump();
        // The type at the stopping point counts as loaded too, because it was set up by hand. With
        // stop = 2, kinds 0 to 2 are loaded and 3 onwards are not.
        for (size_t j = 0; j < Kinds().size(); ++j) {
            EXPECT_EQ(Kinds()[j].isLoaded(), j <= stop) << "stopped at " << Kinds()[stop].fullName << ", "
                                                        << Kinds()[j].fullName;
        }
    }
}

WORLD_TEST(SettingsInitterOrder, AMissingTypeIsLoggedAndTheOthersStillInitialise) {
    std::vector<std::any> assets = AllAssets();
    assets.erase(assets.begin() + 12);  // MissionSettings
    assets.push_back(std::make_shared<EloSettings>());  // a second Elo asset; the first one wins
    // Erasing entry 12 moved the first Elo asset from 13 down to 12, while its kind is still
    // number 13. Since Elo shares its asset, comparing addresses shows which of the two was taken.
    const void* firstElo = Kinds()[13].assetOf(assets[12]);
    AddInitter(assets);
    EXPECT_EQ(Logs().CountContaining(kMissing), 1);
    EXPECT_TRUE(Settings<EloSettings>::IsLoaded());
    EXPECT_EQ(&Settings<EloSettings>::Instance(), firstElo);
    EXPECT_TRUE(Settings<CustomHUDSettings>::IsLoaded());
    EXPECT_EQ(ErrorOf([] { Settings<Missions::MissionSettings>::Instance(); }),
              "Instance for Missions::MissionSettings not initialized");
}

// Uses the real asset files, so a file that is missing or cannot be read fails here.
WORLD_TEST(SettingsInitterAssets, TheAuthoredAssetsAllLoad) {
    SettingsInitter* initter = AddInitter(SettingsInitter::LoadAllSettings(SettingsList::Types()));
    EXPECT_EQ(initter->AllSettings.size(), Kinds().size());
    for (const Kind& k : Kinds()) EXPECT_TRUE(k.isLoaded()) << k.fullName;
    EXPECT_EQ(Problems(Logs()), 0) << Logs().Dump();
}

// An assets folder with one settings file missing and one that is not JSON.
class SettingsDamagedAssets : public torvex::test::WorldFixture {
public:
    // Copies the real settings folder and damages just the copy. One file is left out and another
    // is replaced by JSON that breaks off after its first key.
    SettingsDamagedAssets() {
        const std::filesystem::path from = std::filesystem::path(TORVEX_ASSETS_DIR) / "settings";
        const std::filesystem::path to = m_assets.Path() / "settings";
        std::filesystem::create_directories(to);
        for (const auto& entry : std::filesystem::directory_iterator(from)) {
            if (entry.path().filename() == "MissionSettings.json") continue;
            std::filesystem::copy_file(entry.path(), to / entry.path().filename());
        }
        // Truncation drops the valid text copied a moment ago, leaving just the broken line.
        std::ofstream(to / "StoreSettings.json", std::ios::trunc) << "{\"broken\": ";
    }

protected:
    // Starts from the fixture's usual configuration and redirects the assets folder alone.
    engine::WorldConfig MakeConfig() override {
        engine::WorldConfig config = WorldFixture::MakeConfig();
        config.assetsDir = m_assets.Path();
        return config;
    }

private:
    // As a member it exists before the constructor body runs, which needs its path to copy the
    // files.
    torvex::test::TempFolder m_assets{"torvex-settings-assets"};
};

WORLD_TEST_F(SettingsDamagedAssets, AnAssetThatDoesNotLoadIsLoggedAndTheOthersStillInitialise) {
    AddInitter(SettingsInitter::LoadAllSettings(SettingsList::Types()));
    EXPECT_TRUE(Logs().Contains(engine::LogType::Error, "Asset settings/MissionSettings.json")) << Logs().Dump();
    EXPECT_TRUE(Logs().Contains(engine::LogType::Error, "Asset settings/StoreSettings.json")) << Logs().Dump();
    // Each damaged file is reported twice over: once by name when loading fails, and once as a
    // missing type when the initialiser reaches its turn.
    EXPECT_EQ(Logs().CountContaining(kMissing), 2);
    EXPECT_FALSE(Settings<Missions::MissionSettings>::IsLoaded());
    EXPECT_FALSE(Settings<StoreSettings>::IsLoaded());
    EXPECT_TRUE(Settings<NewsSettings>::IsLoaded());
    EXPECT_TRUE(Settings<EloSettings>::IsLoaded());
}

// --- singletons -------------------------------------------------------------------------------

thread_local std::vector<std::string> t_events;

// A manager that records its hooks; scene-bound unless told to persist.
template <bool Persistent>
class RecordingManager : public SingletonComponent<RecordingManager<Persistent>> {
public:
    explicit RecordingManager(std::string name) : m_name(std::move(name)) {}
    void Start() override { t_events.push_back(m_name + ":Start"); }

protected:
    void Awake() override {
        // The call needs this-> because the base class depends on the template parameter. Awake is
        // recorded even for a duplicate, which lets a test see that it woke but did not start.
        this->InitSingleton(this, Persistent);
        t_events.push_back(m_name + ":Awake");
    }

private:
    std::string m_name;
};
using SceneManagerProbe = RecordingManager<false>;

// An ordinary script placed beside a duplicate manager, to show that the whole object goes and not
// just the manager.
class Recorder : public engine::Script {
public:
    explicit Recorder(std::string name) : m_name(std::move(name)) {}
    void Start() override { t_events.push_back(m_name + ":Start"); }

private:
    std::string m_name;
};

// The second manager wakes, finds the place taken and removes its object. Neither it nor the
// recorder beside it reaches Start, so the events hold two Awake entries and one Start.
WORLD_TEST(SingletonComponentInstance, ASecondCopyDestroysItsOwnObjectBeforeItStarts) {
    t_events.clear();
    // TryInstance answers an absent manager with null, while Instance throws a logic_error. Code
    // that can do without the manager has to use the former.
    EXPECT_EQ(SceneManagerProbe::TryInstance(), nullptr);
    // Asking for a manager the scene lacks is a wiring error that names it.
    try {
        SceneManagerProbe::Instance();
        // Reached when Instance returns normally. It marks the test as failed without throwing, so
        // the catch below does not hide it.
        ADD_FAILURE() << "an absent manager was handed out";
    } catch (const std::logic_error& e) {
        EXPECT_NE(std::string(e.what()).find("RecordingManager<false> in the current scene"), std::string::npos) << e.what();
    }
    auto* first = engine::GameObject::Create("first")->AddComponent<SceneManagerProbe>("first");
    engine::GameObject* second = engine::GameObject::Create("second");
    second->AddComponent<Recorder>("second-other");
    second->AddComponent<SceneManagerProbe>("second");
    engine::Ref<engine::GameObject> secondRef(second);
    StepFrames(2);
    EXPECT_EQ(SceneManagerProbe::TryInstance(), first);
    EXPECT_EQ(SceneManagerProbe::Instance(), first);
    EXPECT_FALSE(secondRef);
    EXPECT_EQ(t_events, (std::vector<std::string>{"first:Awake", "second:Awake", "first:Start"}));

    engine::GameObject::Create("app")->AddComponent<AppManager>();
    // Adding an AppManager to an object does not by itself make it the instance.
    EXPECT_EQ(AppManager::TryInstance(), nullptr);
}

// Registers one scene with persistent managers and one with a scene-bound manager, so that the
// tests can compare what survives a load.
class SingletonScenes : public torvex::test::WorldFixture {
protected:
    void SetUpWorld() override {
        t_events.clear();
        // The builder runs on each load of the scene, so loading it a second time creates a second
        // set of managers.
        World().Scenes().AddScene("Loading", [](engine::World&) {
            AddInitter(SettingsInitter::LoadAllSettings(SettingsList::Types()));
            engine::GameObject::Create("keeper")->AddComponent<RecordingManager<true>>("keeper");
        });
        World().Scenes().AddScene("Match", [](engine::World&) {
            engine::GameObject::Create("match")->AddComponent<SceneManagerProbe>("match");
        });
    }

    // Two frames give the load time to finish and the new objects time to start before a test
    // looks at them.
    void Load(const char* scene) {
        World().Scenes().LoadScene(scene);
        StepFrames(2);
    }
};

WORLD_TEST_F(SingletonScenes, ASceneBoundManagerInAReloadedSceneBecomesTheInstance) {
    Load("Match");
    // A Ref is needed because the first manager is destroyed by the reload, and a raw pointer
    // would not reveal that.
    engine::Ref<SceneManagerProbe> old(SceneManagerProbe::TryInstance());
    ASSERT_TRUE(old);
    Load("Match");
    EXPECT_FALSE(old);
    // The old manager must give up its place before the new one wakes. Otherwise the new one would
    // see itself as a duplicate and remove its object.
    ASSERT_NE(SceneManagerProbe::TryInstance(), nullptr);
    EXPECT_TRUE(SceneManagerProbe::TryInstance()->HasStarted());
    EXPECT_EQ(World().FindObjectsOfType<SceneManagerProbe>().size(), 1u);
}

WORLD_TEST_F(SingletonScenes, PersistentManagersSurviveAReloadAndTheNewCopiesRemoveThemselves) {
    Load("Loading");
    SettingsInitter* initter = SettingsInitter::TryInstance();
    auto* keeper = RecordingManager<true>::TryInstance();
    ASSERT_NE(initter, nullptr);
    ASSERT_NE(keeper, nullptr);
    // The address is kept because equal values would not show whether the settings had been
    // initialised again.
    const GameModeSettings* modes = &Settings<GameModeSettings>::Instance();

    Load("Match");
    Load("Loading");
    EXPECT_EQ(SettingsInitter::TryInstance(), initter);
    EXPECT_EQ(RecordingManager<true>::TryInstance(), keeper);
    EXPECT_EQ(World().FindObjectsOfType<SettingsInitter>().size(), 1u);
    EXPECT_EQ(World().FindObjectsOfType<RecordingManager<true>>().size(), 1u);
    EXPECT_EQ(&Settings<GameModeSettings>::Instance(), modes);
    // The second keeper removes itself before Start, so reloading the scene adds no further entry.
    EXPECT_EQ(std::count(t_events.begin(), t_events.end(), "keeper:Start"), 1);
    EXPECT_EQ(SceneManagerProbe::TryInstance(), nullptr);  // went with the match scene
    // The second initialiser has to step aside before initialising anything. Going through the
    // list again would throw "already assigned" and be counted here.
    EXPECT_EQ(Problems(Logs()), 0) << Logs().Dump();
}

}  // namespace

#include "boot/MatchScene.h"

#include <cmath>
#include <exception>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "boot/BuyMenuTemplates.h"
#include "boot/BombTemplates.h"
#include "boot/GameLogTemplates.h"
#include "boot/HUDLayoutTemplates.h"
#include "boot/MenuTemplates.h"
#include "boot/MinimapTemplates.h"
#include "boot/KillcamTemplates.h"
#include "boot/PickupTemplates.h"
#include "boot/PingWatchTemplates.h"
#include "boot/ScoreboardTemplates.h"
#include "boot/TeamStripTemplates.h"
#include "backend/BackendGameManager.h"
#include "combat/AimAssistManager.h"
#include "combat/DecalProfile.h"
#include "combat/EffectManager.h"
#include "combat/EffectManagerSettings.h"
#include "combat/LocalInventoryManager.h"
#include "combat/WeaponSwitch.h"
#include "combat/MaterialTypes.h"
#include "combat/RaycastManager.h"
#include "combat/WeaponViewTemplates.h"
#include "combat/WeaponsSettings.h"
#include "core/JsonHelper.h"
#include "core/MissingManager.h"
#include "core/Ruvelle_Library.h"
#include "hud/Badge.h"
#include "hud/BadgeManager.h"
#include "hud/CrossHair.h"
#include "hud/GameEndScoreboard.h"
#include "hud/GameLogManagerSettings.h"
#include "hud/DefuseUI.h"
#include "hud/HitDetector.h"
#include "hud/HUDLayout.h"
#include "hud/HUDManager.h"
#include "hud/MinimapManager.h"
#include "hud/PickupPanel.h"
#include "hud/WeaponSwipe.h"
#include "hud/RoomUI.h"
#include "hud/RoundScorePanel.h"
#include "hud/Scoreboard.h"
#include "hud/TeamPlayerIndicator.h"
#include "match/CharacterTemplateLoader.h"
#include "match/GameModeBase.h"
#include "match/GameModeSettings.h"
#include "match/InGameController.h"
#include "match/InGameDollarManager.h"
#include "match/KillcamManager.h"
#include "match/PlayerStatManager.h"
#include "match/RoomController.h"
#include "match/SpawnManager.h"
#include "match/TeamSelectPanel.h"
#include "match/maps/MapLoader.h"
#include "menu/InGameChatWindow.h"
#include "network/GameNetworkManager.h"
#include "network/PingCheckerSettings.h"
#include "platform/engine/Assets.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/World.h"
#include "platform/media/LineRenderer.h"
#include "platform/physics/Physics.h"
#include "platform/media/Animation.h"
#include "platform/media/AnimationClip.h"
#include "platform/media/Animator.h"
#include "platform/media/AudioClip.h"
#include "platform/media/AudioSource.h"
#include "platform/ui/AxisButton.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/FloatingJoystick.h"
#include "platform/ui/Image.h"
#include "platform/ui/LookArea.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/Widgets.h"

namespace {

constexpr const char* kCatalogue = "settings/GameModeSettings.json";

// The authored values of the scene's components, each read as a whole.
struct ShotMasks {
    physics::LayerMask _cosMaskLocal = physics::kAllLayers;
    physics::LayerMask _aimAssistMask = physics::kAllLayers;
    physics::LayerMask _shootMaskRemote = physics::kAllLayers;
    physics::LayerMask _shootMaskLocal = physics::kAllLayers;
    static auto JsonFields() {
        return JsonHelper::Fields(JsonHelper::Field("_cosMaskLocal", &ShotMasks::_cosMaskLocal),
                                  JsonHelper::Field("_aimAssistMask", &ShotMasks::_aimAssistMask),
                                  JsonHelper::Field("_shootMaskRemote", &ShotMasks::_shootMaskRemote),
                                  JsonHelper::Field("_shootMaskLocal", &ShotMasks::_shootMaskLocal));
    }
};

struct SpawnValues {
    float _maxDistanceToClosestFriend = 30.0f;
    float _minDistanceToClosestEnemy = 10.0f;
    float _minMemberDistance = 2.0f;
    static auto JsonFields() {
        return JsonHelper::Fields(
            JsonHelper::Field("_maxDistanceToClosestFriend", &SpawnValues::_maxDistanceToClosestFriend),
            JsonHelper::Field("_minDistanceToClosestEnemy", &SpawnValues::_minDistanceToClosestEnemy),
            JsonHelper::Field("_minMemberDistance", &SpawnValues::_minMemberDistance));
    }
};

struct LoadoutValues {
    int32_t _bombData = 0;  // the bomb's weapon id
    float _autoReloadWaitTime = 0.5f;
    static auto JsonFields() {
        return JsonHelper::Fields(JsonHelper::Field("_bombData", &LoadoutValues::_bombData),
                                  JsonHelper::Field("_autoReloadWaitTime", &LoadoutValues::_autoReloadWaitTime));
    }
};

// The damage-direction marker's looks: shown and faded-out colours, fade speed and hold.
struct HitDetectorValues {
    glm::vec4 _mainColor{1.0f, 0.0f, 0.0f, 1.0f};
    glm::vec4 _transparentColor{1.0f, 0.0f, 0.0f, 0.0f};
    float _lerpSpeed = 6.0f;
    float _fadeDelay = 2.0f;
    static auto JsonFields() {
        return JsonHelper::Fields(JsonHelper::Field("_mainColor", &HitDetectorValues::_mainColor),
                                  JsonHelper::Field("_transparentColor", &HitDetectorValues::_transparentColor),
                                  JsonHelper::Field("_lerpSpeed", &HitDetectorValues::_lerpSpeed),
                                  JsonHelper::Field("_fadeDelay", &HitDetectorValues::_fadeDelay));
    }
};

// The match screen's authored look: team tints, the kill announcement's colour, and where the
// move stick stands and the region it floats in (canvas pixels from the screen's centre).
struct ScreenValues {
    glm::vec4 counterColor{0.2f, 0.5f, 1.0f, 1.0f};
    glm::vec4 teroristColor{1.0f, 0.3f, 0.2f, 1.0f};
    glm::vec4 killSayTextColor{1.0f, 0.85f, 0.2f, 1.0f};
    glm::vec2 moveJoystickPosition{-700.0f, -300.0f};
    glm::vec2 moveJoystickSize{200.0f, 200.0f};
    glm::vec2 moveJoystickRegionPosition{-480.0f, -270.0f};
    glm::vec2 moveJoystickRegionSize{960.0f, 540.0f};
    static auto JsonFields() {
        return JsonHelper::Fields(JsonHelper::Field("counterColor", &ScreenValues::counterColor),
                                  JsonHelper::Field("teroristColor", &ScreenValues::teroristColor),
                                  JsonHelper::Field("killSayTextColor", &ScreenValues::killSayTextColor),
                                  JsonHelper::Field("moveJoystickPosition", &ScreenValues::moveJoystickPosition),
                                  JsonHelper::Field("moveJoystickSize", &ScreenValues::moveJoystickSize),
                                  JsonHelper::Field("moveJoystickRegionPosition", &ScreenValues::moveJoystickRegionPosition),
                                  JsonHelper::Field("moveJoystickRegionSize", &ScreenValues::moveJoystickRegionSize));
    }
};

struct DecalSetValues {
    std::vector<std::string> Decals;
    std::string MaterialType;  // a surface name, "Concrete"
    int32_t PoolCount = 0;
    static auto JsonFields() {
        return JsonHelper::Fields(JsonHelper::Field("Decals", &DecalSetValues::Decals),
                                  JsonHelper::Field("MaterialType", &DecalSetValues::MaterialType),
                                  JsonHelper::Field("PoolCount", &DecalSetValues::PoolCount));
    }
};

struct EffectValues {
    std::string BulletTracePrefab;
    int32_t BulletTraceMaxAmount = 25;
    float BulletTraceFadeTime = 0.07f;
    float BulletTraceNonHitDistance = 100.0f;
    float MuzzleVelocity = 180.0f;
    float DecalFadeTime = 2.0f;
    int32_t DecalVariants = 1;  // the visual variants of every decal
    std::vector<DecalSetValues> DecalArray;
    static auto JsonFields() {
        return JsonHelper::Fields(JsonHelper::Field("BulletTracePrefab", &EffectValues::BulletTracePrefab),
                                  JsonHelper::Field("BulletTraceMaxAmount", &EffectValues::BulletTraceMaxAmount),
                                  JsonHelper::Field("BulletTraceFadeTime", &EffectValues::BulletTraceFadeTime),
                                  JsonHelper::Field("BulletTraceNonHitDistance", &EffectValues::BulletTraceNonHitDistance),
                                  JsonHelper::Field("MuzzleVelocity", &EffectValues::MuzzleVelocity),
                                  JsonHelper::Field("DecalFadeTime", &EffectValues::DecalFadeTime),
                                  JsonHelper::Field("DecalVariants", &EffectValues::DecalVariants),
                                  JsonHelper::Field("DecalArray", &EffectValues::DecalArray));
    }
};

// The most objects a ring or pool of the scene may place; beyond it an authored count is a typo.
constexpr int32_t kMaxPlaced = 256;

std::runtime_error SceneError(const std::string& what) { return std::runtime_error("Match scene: " + what); }

class SceneValues {
public:
    SceneValues() {
        try {
            m_values = engine::Assets::Current()->ReadJson(MatchScene::kValues);
        } catch (const std::exception& e) {
            throw SceneError(e.what());
        }
        if (!m_values.is_object())
            throw SceneError(std::string("Asset ") + MatchScene::kValues + ": expected an object of component values");
    }

    // The component's values; every member it leaves out keeps the code's default.
    template <class T>
    T Read(const char* component) const {
        T values;
        const auto it = m_values.find(component);
        if (it == m_values.end()) return values;
        try {
            JsonHelper::FromJson(*it, values);
        } catch (const std::exception& e) {
            throw SceneError(std::string("Asset ") + MatchScene::kValues + ": " + component + ": " + e.what());
        }
        return values;
    }

    static void CheckCount(const char* component, const char* member, int32_t count) {
        if (count < 0 || count > kMaxPlaced)
            throw SceneError(std::string("Asset ") + MatchScene::kValues + ": " + component + ": " + member +
                             ": expected a count from 0 to " + std::to_string(kMaxPlaced));
    }

private:
    nlohmann::json m_values;
};

// Every value of the scene, read and checked before anything is built.
struct Authored {
    SpawnValues Spawns;
    ShotMasks Masks;
    CrossHairValues CrossHair;
    HitDetectorValues Marker;
    BadgeManagerAsset Badges;
    LoadoutValues Loadout;
    ScreenValues Screen;
    std::shared_ptr<WeaponData> Bomb;
    EffectValues Effects;
    std::shared_ptr<EffectManagerSettings> EffectSettings;
    int32_t DecalCount = 0;
    std::shared_ptr<GameLogManagerSettings> GameLog;
    TeamStripTemplates::Colors Strips;
    std::shared_ptr<const PingCheckerSettings> Ping;
    HUDLayout Layout;
};

std::string ValueError(const char* component, const std::string& problem) {
    return std::string("Asset ") + MatchScene::kValues + ": " + component + ": " + problem;
}

Authored ReadAuthored() {
    const SceneValues values;
    Authored a;
    a.Spawns = values.Read<SpawnValues>("SpawnManager");
    a.Masks = values.Read<ShotMasks>("RaycastManager");
    a.CrossHair = values.Read<CrossHairValues>("CrossHair");
    if (const std::optional<std::string> problem = a.CrossHair.CheckValues()) throw SceneError(ValueError("CrossHair", *problem));
    try {
        a.Badges = BadgeManagerAsset::FromJson(engine::Assets::Current()->ReadJson(BadgeManagerAsset::kFile), BadgeManagerAsset::kFile);
    } catch (const std::exception& e) {
        throw SceneError(e.what());
    }
    a.Marker = values.Read<HitDetectorValues>("HitDetector");
    const HitDetectorValues& marker = a.Marker;
    if (!std::isfinite(marker._lerpSpeed) || marker._lerpSpeed < 0.0f || !std::isfinite(marker._fadeDelay) || marker._fadeDelay < 0.0f)
        throw SceneError(ValueError("HitDetector", "_lerpSpeed and _fadeDelay: expected numbers of 0 or more"));
    a.Loadout = values.Read<LoadoutValues>("LocalInventoryManager");
    a.Screen = values.Read<ScreenValues>("RoomUI");
    if (a.Loadout._bombData != 0) {
        if (Settings<WeaponsSettings>::IsLoaded()) a.Bomb = Settings<WeaponsSettings>::Instance().GetWeapon(a.Loadout._bombData);
        if (!a.Bomb)
            throw SceneError(ValueError("LocalInventoryManager", "_bombData: no weapon " +
                                                                     std::to_string(a.Loadout._bombData) + " in the roster"));
    }
    a.Effects = values.Read<EffectValues>("EffectManager");
    const EffectValues& e = a.Effects;
    SceneValues::CheckCount("EffectManager", "BulletTraceMaxAmount", e.BulletTraceMaxAmount);
    SceneValues::CheckCount("EffectManager", "DecalVariants", e.DecalVariants);
    a.EffectSettings = std::make_shared<EffectManagerSettings>();
    EffectManagerSettings& settings = *a.EffectSettings;
    settings.BulletTracePrefab = e.BulletTracePrefab;
    settings.BulletTraceMaxAmount = e.BulletTraceMaxAmount;
    settings.BulletTraceFadeTime = e.BulletTraceFadeTime;
    settings.BulletTraceNonHitDistance = e.BulletTraceNonHitDistance;
    settings.MuzzleVelocity = e.MuzzleVelocity;
    settings.DecalFadeTime = e.DecalFadeTime;
    for (const DecalSetValues& set : e.DecalArray) {
        SceneValues::CheckCount("EffectManager", "DecalArray/PoolCount", set.PoolCount);
        const std::optional<MaterialTypes> surface = ParseMaterialTypes(set.MaterialType);
        if (!surface) throw SceneError(ValueError("EffectManager", "DecalArray: no surface \"" + set.MaterialType + "\""));
        settings.DecalArray.push_back({set.Decals, *surface, set.PoolCount});
        a.DecalCount += set.PoolCount;
    }
    if (a.DecalCount > kMaxPlaced) SceneValues::CheckCount("EffectManager", "DecalArray/PoolCount", a.DecalCount);
    try {
        a.GameLog = GameLogManagerSettings::Load();
        a.Ping = PingCheckerSettings::Load();
        a.Layout = HUDLayout::Load();
    } catch (const std::exception& error) {
        throw SceneError(error.what());
    }
    a.Strips = values.Read<TeamStripTemplates::Colors>("TeamPlayerIndicator");
    if (!a.Strips.Finite()) throw SceneError(ValueError("TeamPlayerIndicator", "expected colours of finite components"));
    return a;
}

// A root whose components get their values before they wake; activate it when done.
engine::GameObject* Sleeping(const char* name) { return engine::GameObject::Create(name, nullptr, false); }

template <class T>
T* Required(T* made) {
    if (!made) MissingManager::Throw(typeid(T));
    return made;
}

// The pool parents and what the mode's character pool takes at scene start: copies of the avatar
// and of every team character, parked inactive, so no copy is made while playing.
void PlacePool(InGameController& controller) {
    CharacterTemplateSet templates;
    try {
        templates = CharacterTemplateLoader::Read();
    } catch (const std::exception& e) {
        throw SceneError(e.what());
    }
    engine::World& world = engine::World::Get();
    // The avatars' rigs and the characters' hands make their views from the roster's templates.
    if (Settings<WeaponsSettings>::IsLoaded()) WeaponViewTemplates::Register(Settings<WeaponsSettings>::Instance(), world);
    CharacterTemplateLoader::Register(templates, world);
    // Dead characters' hit boxes (the ragdoll layer) make no trigger contacts among themselves. The
    // living ones share the default layer with the map and every other collider, so the matrix
    // can't part them; no script listens to a hit box, so their pairs are never tested anyway.
    using Layers = Ruvelle::Ruvelle_Library::Layers;
    physics::Physics::IgnoreLayerCollision(Layers::Ragdoll, Layers::Ragdoll);
    engine::GameObject* pool = engine::GameObject::Create("Character Pooling Parent", nullptr, false);
    engine::Transform* players = engine::GameObject::Create("Players", pool->GetTransform())->GetTransform();
    engine::Transform* characters = engine::GameObject::Create("Characters", pool->GetTransform())->GetTransform();
    controller._poolParent = pool->GetTransform();
    controller._playerParent = players;
    controller._characterParent = characters;
    for (int32_t i = 0; i < templates.PlayerTemplatePoolCount; ++i)
        controller._players.emplace_back(world.Instantiate(templates.Avatar.Name, glm::vec3(0.0f), glm::quat(1, 0, 0, 0), players));
    for (int32_t round = 0; round < templates.TeamCharacterPoolCount; ++round) {
        for (const CharacterTemplate& character : templates.Characters) {
            engine::GameObject* copy = world.Instantiate(character.Name, glm::vec3(0.0f), glm::quat(1, 0, 0, 0), characters);
            (character.Team == PlayerTeam::BlueTeam ? controller._blueCharacters : controller._redCharacters).emplace_back(copy);
        }
    }
}

void BuildMatch(MatchSceneObjects& built, const Authored& values, const MatchSceneOptions& options) {
    engine::GameObject* match = Sleeping("Match");
    built.Spawns = match->AddComponent<SpawnManager>();
    const SpawnValues& spawns = values.Spawns;
    built.Spawns->_maxDistanceToClosestFriend = spawns._maxDistanceToClosestFriend;
    built.Spawns->_minDistanceToClosestEnemy = spawns._minDistanceToClosestEnemy;
    built.Spawns->_minMemberDistance = spawns._minMemberDistance;
    built.Killcam = match->AddComponent<KillcamManager>();
    KillcamTemplates::Compose(*built.Killcam);
    built.Stats = match->AddComponent<PlayerStatManager>();
    built.Money = match->AddComponent<InGameDollarManager>();
    built.Drops = PickupTemplates::Compose(*match);
    BombTemplates::Compose(*match);
    built.Controller = match->AddComponent<InGameController>();
    if (options.Mode) {
        InGameController& controller = *built.Controller;
        switch (options.Mode->Type()) {
            case GameModeTypes::FFA: controller.FFAGameMode = options.Mode; break;
            case GameModeTypes::DEFUSE: controller.DefuseGameMode = options.Mode; break;
            case GameModeTypes::AI: controller.AIGameMode = options.Mode; break;
            case GameModeTypes::TUTORIAL: controller.TutorialGameMode = options.Mode; break;
            default: controller.BasicGameMode = options.Mode; break;
        }
    }
    PlacePool(*built.Controller);
    match->SetActive(true);
}

engine::GameObject* Node(const char* name, engine::GameObject* parent, bool active = true) {
    return ui::Widgets::Create(name, parent, active);
}

ui::Text* Label(const char* name, engine::GameObject* parent, bool active = true) {
    ui::Text* text = Node(name, parent, active)->AddComponent<ui::Text>();
    text->SetColor(RoomUI::kWhite);
    return text;
}

// A button whose click runs the screen's action for as long as the screen is there.
engine::GameObject* ActionButton(const char* name, engine::GameObject* parent, bool active, RoomUI* screen,
                                 void (RoomUI::*action)()) {
    engine::GameObject* object = Node(name, parent, active);
    engine::Ref<RoomUI> target(screen);
    object->AddComponent<ui::Button>()->AddClickListener([target, action] {
        if (RoomUI* s = target.Get()) (s->*action)();
    });
    return object;
}

engine::GameObject* SwitchArrow(const char* name, engine::GameObject* parent, WeaponSwitch direction) {
    engine::GameObject* object = Node(name, parent);
    object->AddComponent<ui::Button>()->AddClickListener(
        [direction] { LocalInventoryManager::Instance()->SwitchWeaponTo(direction); });
    return object;
}

// The controls start hidden: the room controller's phase set-up picks the first visible set.
void BuildControls(RoomUI& screen, engine::GameObject* hud, const ScreenValues& values) {
    engine::GameObject* controls = Node("Controls", hud);
    screen.fireButton = Node("FireButton", controls, false);
    screen.fireButton->AddComponent<ui::AxisButton>();
    screen.fireButton2 = Node("FireButton2", controls, false);
    screen.fireButton2->AddComponent<ui::AxisButton>();
    screen.jumpButton = ActionButton("JumpButton", controls, false, &screen, &RoomUI::Press_JumpButton);
    screen.crouchButton = ActionButton("CrouchButton", controls, false, &screen, &RoomUI::Press_CrounchButton);
    screen.aimButton = ActionButton("AimButton", controls, false, &screen, &RoomUI::Press_AimButton);
    engine::GameObject* switchButton = Node("SwitchWeaponButton", controls, false);
    Node("Icon", switchButton);
    SwitchArrow("Previous", switchButton, WeaponSwitch::Previous);
    SwitchArrow("Next", switchButton, WeaponSwitch::Next);
    screen.switchWeaponButton = switchButton;
    screen.cameraButton = Node("CameraButton", controls, false);
    screen.cameraButton->AddComponent<ui::Button>();
    screen.buyMenuButton = Node("BuyMenuButton", controls, false);
    screen.buyMenuButton->AddComponent<ui::Button>();
    engine::GameObject* region = Node("MoveStickRegion", controls, false);
    auto* regionRect = region->GetComponent<ui::RectTransform>();
    regionRect->SetAnchoredPosition(values.moveJoystickRegionPosition);
    regionRect->SetSizeDelta(values.moveJoystickRegionSize);
    screen.moveJoystickRegion = regionRect;
    engine::GameObject* stick = Node("MoveStick", controls, false);
    auto* stickRect = stick->GetComponent<ui::RectTransform>();
    stickRect->SetAnchoredPosition(values.moveJoystickPosition);
    stickRect->SetSizeDelta(values.moveJoystickSize);
    screen.moveJoystick = stick->AddComponent<ui::FloatingJoystick>();
    screen.lookPad = Node("LookPad", controls, false)->AddComponent<ui::LookArea>();
    screen.pauseButton = ActionButton("PauseButton", controls, true, &screen, &RoomUI::Click_PauseButton);
    screen.chatButton = Node("ChatButton", controls);
    screen.chatButton->AddComponent<ui::Button>();
    screen.weaponSwipe = ActionButton("WeaponSwipe", controls, true, &screen, &RoomUI::Press_ReloadButton);
}

void BuildTexts(RoomUI& screen, engine::GameObject* hud, const ScreenValues& values) {
    engine::GameObject* scope = Node("SniperScope", hud, false);
    screen.sniperScope = scope;
    screen._scopeAnimator = scope->AddComponent<media::Animator>();
    screen.weaponImage = Node("WeaponImage", hud)->AddComponent<ui::Image>();
    screen.weaponImage->SetEnabled(false);
    screen.ammoText = Label("AmmoText", hud);

    engine::GameObject* group = Node("HealthAndCash", hud);
    screen.HealthAndCashParent = group;
    engine::GameObject* health = Node("HealthPanel", group, false);
    screen.healthPanel = health;
    screen._healthIcon = Node("HealthIcon", health)->AddComponent<ui::Image>();
    screen.HPText = Label("HPText", health);
    engine::GameObject* cash = Node("CashPanel", group, false);
    screen.cashPanel = cash;
    screen.cashText = Label("CashText", cash);
    screen.addMoreCashText = Label("AddMoreCashText", cash);
    screen.counterColor = values.counterColor;
    screen.teroristColor = values.teroristColor;

    screen.roundTimeText = Label("RoundTimeText", hud);
    screen.respawnTimeText = Label("RespawnTimeText", hud, false);
    engine::GameObject* shield = Node("ShieldArea", hud, false);
    screen.shieldArea = shield;
    screen.shieldText = Label("Text", shield);
    engine::GameObject* freeze = Node("FreezeTimePanel", hud, false);
    screen._freezeTimePanel = freeze;
    screen._freezeTimeText = Label("Text", freeze);
    screen._warmUpPanel = Node("WarmUpPanel", hud, false);
    engine::GameObject* warmup = Node("WarmupToRoundStart", hud, false);
    screen._warmupToRoundEnd = warmup;
    screen._warmupToRoundEndTime = Label("Text", warmup);
    screen._roundStartWarning = Node("RoundStartWarning", hud, false);
    screen.buyPanel = Node("BuyPanel", hud, false);

    engine::GameObject* strip = Node("RoundScores", hud);
    screen.roundScoresPanel = strip;
    screen.roundBlueTeamHighligt = Node("BlueHighlight", strip, false);
    screen.roundRedTeamHighlight = Node("RedHighlight", strip, false);
    screen.roundCounterScoreText = Label("Text", Node("BlueScore", strip));
    screen.roundTerorScoreText = Label("Text", Node("RedScore", strip));
    auto* scores = strip->AddComponent<RoundScorePanel>();
    scores->_scoreBlueTeam = screen.roundCounterScoreText.Get();
    scores->_scoreRedTeam = screen.roundTerorScoreText.Get();
    screen._roundScorePanel = scores;

    // The banners stand beside their background, so each shows on its own.
    screen.winImage = Node("WinImage", hud, false);
    screen._counterWinGO = Node("CounterWin", hud, false);
    screen._terroristWinGO = Node("TerroristWin", hud, false);
    engine::GameObject* free = Node("FFAWin", hud, false);
    screen._ffaWinGO = free;
    Label("Text", free);
    screen.killedShowText = Label("KilledShowText", hud);
    screen.killedShowText->SetEnabled(false);
    screen.killSayTextColor = values.killSayTextColor;
    PickupTemplates::ComposePanel(*hud, screen);
    engine::GameObject* detector = Node("HitDetector", hud);
    screen.HitDetector = detector->AddComponent<HitDetector>();
    screen.HitDetector->_marker = Node("Marker", detector)->AddComponent<ui::Image>();
    Node("WeaponSwipe", hud)->AddComponent<WeaponSwipe>();
}

void BuildPauseMenu(RoomUI& screen, engine::GameObject* hud) {
    engine::GameObject* menu = Node("PausePanel", hud, false);
    screen.pausePanel = menu;
    screen.PauseMenuExitButton = ActionButton("ExitButton", menu, false, &screen, &RoomUI::Click_PauseMenu_ExitButton);
    ActionButton("CounterButton", menu, true, &screen, &RoomUI::Click_PauseMenu_CounterButton);
    ActionButton("TeroristButton", menu, true, &screen, &RoomUI::Click_PauseMenu_TeroristButton);
    ActionButton("FFAJoinGameButton", menu, true, &screen, &RoomUI::Click_PauseMenu_FFAJoinGameButton);
    ActionButton("SpectatorButton", menu, true, &screen, &RoomUI::Click_PauseMenu_SpectatorButton);
    ActionButton("LeaveRoomButton", menu, true, &screen, &RoomUI::Click_PauseMenu_LeaveRoomButton);
    engine::GameObject* confirm = Node("LeaveRoomAttention", menu, false);
    screen.leaveRoomAttentionPanel = confirm;
    ActionButton("YesButton", confirm, true, &screen, &RoomUI::LeaveRoomButtonClick);
}

// The match screen's widgets, under one canvas on the room controller's object.
void BuildScreen(RoomUI& screen, engine::GameObject* room, const ScreenValues& values) {
    engine::GameObject* hud = Node("HUD", room);
    hud->AddComponent<ui::Canvas>();
    BuildControls(screen, hud, values);
    BuildTexts(screen, hud, values);
    BuildPauseMenu(screen, hud);
    ScoreboardTemplates::ComposeScoreboard(*hud);
    MinimapTemplates::ComposeMinimap(*hud);
}

// The crosshair's four arms (each turned so that its up points outwards), the hit indicator's
// four corners and the kill indicator, centred on the screen.
void BuildCrossHair(CrossHair& crossHair, engine::GameObject* hud, const CrossHairValues& values) {
    static_cast<CrossHairValues&>(crossHair) = values;
    engine::GameObject* root = Node("CrossHair", hud);
    const auto group = [root](const char* name, std::initializer_list<std::pair<const char*, float>> images) {
        engine::GameObject* parent = Node(name, root);
        for (const auto& [image, degrees] : images) {
            engine::GameObject* made = Node(image, parent);
            made->GetTransform()->SetLocalEulerAngles({0.0f, 0.0f, degrees});
            made->AddComponent<ui::Image>()->SetEnabled(false);
        }
        return parent->GetTransform();
    };
    crossHair.crossHairParent = group("Arms", {{"Up", 0.0f}, {"Right", -90.0f}, {"Down", 180.0f}, {"Left", 90.0f}});
    crossHair.hitIndicatorParent =
        group("HitIndicator", {{"UpRight", -45.0f}, {"DownRight", -135.0f}, {"DownLeft", 135.0f}, {"UpLeft", 45.0f}});
    crossHair.killIndicatorParent = group("KillIndicator", {{"Mark", 0.0f}});
}

// Each badge waits hidden under "Badges", its clip and sounds from the authored badges.
void BuildBadges(engine::GameObject* hud, const BadgeManagerAsset& asset) {
    engine::GameObject* root = Node("Badges", hud, false);
    auto* manager = root->AddComponent<BadgeManager>();
    std::map<std::string, engine::Ref<Badge>> made;
    for (const char* kind : BadgeManagerAsset::kKinds) {
        const BadgeAsset& authored = asset.Badges.at(kind);
        engine::GameObject* object = Node(kind, root, false);
        object->AddComponent<ui::Image>();
        auto clip = std::make_shared<media::AnimationClip>(std::string("badges/") + kind, authored.Length);
        for (const BadgeEventAsset& event : authored.Events) clip->AddEvent({event.time, event.functionName, event.intParameter});
        auto* animation = object->AddComponent<media::Animation>();
        animation->AddClip(clip);
        auto* source = object->AddComponent<media::AudioSource>();
        source->SetPitch(authored.Pitch);
        auto* badge = object->AddComponent<Badge>();
        badge->Source = source;
        badge->_animation = animation;
        badge->_clipName = clip->Name();
        for (const std::string& sound : authored.Sounds) badge->_sounds.push_back(std::make_shared<media::AudioClip>(sound));
        made[kind] = badge;
    }
    manager->_firstBlood = made.at("_firstBlood");
    manager->_headShot = made.at("_headShot");
    manager->_secondKill = made.at("_secondKill");
    manager->_thirdKill = made.at("_thirdKill");
    manager->_fourthKill = made.at("_fourthKill");
    manager->_fifthKill = made.at("_fifthKill");
    for (const std::string& kind : asset._badgeList) manager->_badgeList.push_back(made.at(kind));
    root->SetActive(true);
}

void LookOfHitDetector(HitDetector& detector, const HitDetectorValues& values) {
    detector._mainColor = values._mainColor;
    detector._transparentColor = values._transparentColor;
    detector._lerpSpeed = values._lerpSpeed;
    detector._fadeDelay = values._fadeDelay;
    ui::Image* marker = detector._marker.Get();
    marker->SetColor(values._transparentColor);
    marker->SetEnabled(false);
}

// The event and chat feeds and the chat window under the HUD; the chat button opens the window.
void BuildFeeds(RoomUI& screen, engine::GameObject* room, const Authored& values) {
    engine::World& world = engine::World::Get();
    GameLogTemplates::Register(world.GetPrefabs());
    MenuTemplates::RegisterInGame(world.GetPrefabs());
    engine::GameObject* hud = ui::Widgets::Find(room, "HUD");
    GameLogTemplates::Compose(*hud, values.GameLog);
    engine::GameObject* made = world.Instantiate(MenuTemplates::kInGameChatWindow, glm::vec3(0.0f),
                                                 glm::quat(1, 0, 0, 0), hud->GetTransform());
    auto* chat = Required(made ? made->GetComponent<InGameChatWindow>() : nullptr);
    chat->_gameLogManagerSettings = values.GameLog;
    const engine::Ref<InGameChatWindow> window(chat);
    screen.chatButton->GetComponent<ui::Button>()->AddClickListener([window] {
        if (InGameChatWindow* w = window.Get()) w->Show();
    });
}

void BuildRoom(MatchSceneObjects& built, const Authored& values) {
    engine::GameObject* room = Sleeping("RoomController");
    built.Screen = room->AddComponent<RoomUI>();
    BuildScreen(*built.Screen, room, values.Screen);
    BuildFeeds(*built.Screen, room, values);
    BombTemplates::ComposeScreen(*room->AddComponent<DefuseUI>(), *ui::Widgets::Find(room, "HUD"));
    built.Screen->TeamPlayerIndicator = TeamStripTemplates::Compose(*ui::Widgets::Find(room, "HUD"), values.Strips);
    PingWatchTemplates::Compose(*ui::Widgets::Find(room, "HUD"), values.Ping);
    built.BuyMenu = BuyMenuTemplates::Compose(*room, *built.Screen);
    HUDLayoutTemplates::ComposeMatch(*room, *ui::Widgets::Find(room, "HUD"), values.Layout);
    built.Room = room->AddComponent<RoomController>();
    built.Shots = room->AddComponent<RaycastManager>();
    const ShotMasks& masks = values.Masks;
    built.Shots->SetCosMaskLocal(masks._cosMaskLocal);
    built.Shots->SetAimAssistMask(masks._aimAssistMask);
    built.Shots->SetShootMaskRemote(masks._shootMaskRemote);
    built.Shots->SetShootMaskLocal(masks._shootMaskLocal);
    built.AimAssist = room->AddComponent<AimAssistManager>();
    built.Crosshair = room->AddComponent<CrossHair>();
    engine::GameObject* hud = ui::Widgets::Find(room, "HUD");
    BuildCrossHair(*built.Crosshair, hud, values.CrossHair);
    LookOfHitDetector(*built.Screen->HitDetector.Get(), values.Marker);
    BuildBadges(hud, values.Badges);
    built.Loadout = room->AddComponent<LocalInventoryManager>();
    built.Loadout->_autoReloadWaitTime = values.Loadout._autoReloadWaitTime;
    built.Loadout->_bombData = values.Bomb;
    built.Results = room->AddComponent<GameEndScoreboard>();
    ScoreboardTemplates::ComposeResults(*built.Results, *ui::Widgets::Find(room, "HUD"), *room);
    room->SetActive(true);
}

void BuildTeamPanel(MatchSceneObjects& built) {
    engine::GameObject* root = Sleeping("TeamSelectPanel");
    built.TeamPanel = root->AddComponent<TeamSelectPanel>();
    built.TeamPanel->_backGroundImage = ui::Widgets::Create("Background", root)->AddComponent<ui::Image>();
    built.TeamPanel->_button_CT = ui::Widgets::Create("BlueButton", root)->AddComponent<ui::Button>();
    built.TeamPanel->_button_T = ui::Widgets::Create("RedButton", root)->AddComponent<ui::Button>();
    built.TeamPanel->_disabledImage_CT = ui::Widgets::Create("BlueDisabled", root, false);
    built.TeamPanel->_disabledImage_T = ui::Widgets::Create("RedDisabled", root, false);
    engine::Ref<RoomUI> screen(built.Screen);
    built.TeamPanel->_button_CT.Get()->AddClickListener([screen] {
        if (RoomUI* s = screen.Get()) s->Click_PauseMenu_CounterButton();
    });
    built.TeamPanel->_button_T.Get()->AddClickListener([screen] {
        if (RoomUI* s = screen.Get()) s->Click_PauseMenu_TeroristButton();
    });
    root->SetActive(true);
}

// Traces and decals wait hidden in rings under the manager; the settings keep the decal sets'
// surfaces and counts.
void BuildEffects(MatchSceneObjects& built, const Authored& values) {
    const EffectValues& authored = values.Effects;
    const int32_t decalCount = values.DecalCount;
    engine::GameObject* root = Sleeping("EffectManager");
    built.Effects = root->AddComponent<EffectManager>();
    built.Effects->_effectManagerSettings = values.EffectSettings;
    engine::GameObject* traces = engine::GameObject::Create("BulletTraces", root->GetTransform());
    built.Effects->_bulletTraceParent = traces->GetTransform();
    for (int32_t i = 0; i < authored.BulletTraceMaxAmount; ++i) {
        auto* line = engine::GameObject::Create("BulletTrace", traces->GetTransform())->AddComponent<media::LineRenderer>();
        line->SetVisible(false);
        built.Effects->_bulletTracePool.emplace_back(line);
    }
    engine::GameObject* decals = engine::GameObject::Create("Decals", root->GetTransform());
    built.Effects->_decalParent = decals->GetTransform();
    for (int32_t i = 0; i < decalCount; ++i) {
        engine::GameObject* decal = engine::GameObject::Create("Decal", decals->GetTransform(), false);
        engine::GameObject* visual = engine::GameObject::Create("Visual", decal->GetTransform());
        for (int32_t v = 0; v < authored.DecalVariants; ++v) engine::GameObject::Create("Variant", visual->GetTransform(), false);
        auto* profile = decal->AddComponent<DecalProfile>();
        profile->DecalParent = visual->GetTransform();
        built.Effects->_allDecals.emplace_back(profile);
    }
    root->SetActive(true);
}

}  // namespace

std::vector<std::string> MatchScene::AuthoredMaps() {
    std::vector<std::string> scenes;
    std::set<std::string> seen;
    GameModeSettings catalogue;
    try {
        JsonHelper::FromJson(engine::Assets::Current()->ReadJson(kCatalogue), catalogue);
    } catch (const std::exception& e) {
        throw SceneError(std::string("the maps of the catalogue do not read: ") + e.what());
    }
    for (const std::shared_ptr<GameModeBase>& mode : catalogue.AllGameModeDetails()) {
        for (const std::shared_ptr<MapSettings>& map : mode->Maps) {
            if (map && seen.insert(map->Scene).second) scenes.push_back(map->Scene);
        }
    }
    return scenes;
}

void MatchScene::RegisterScenes(engine::SceneManager& scenes) {
    const std::vector<std::string> maps = AuthoredMaps();
    if (scenes.SceneCount() != kFirstIndex) throw SceneError("the match scenes start at build index 3");
    if (static_cast<int32_t>(maps.size()) > kTrainingIndex - kFirstIndex)
        throw SceneError("more maps than build indices before the training level");
    for (const std::string& scene : maps) {
        scenes.AddScene(scene, [scene](engine::World&) { Build(scene); });
    }
    // Indices before the training level that no map takes stay empty.
    while (scenes.SceneCount() < kTrainingIndex) {
        const std::string name = "Unused" + std::to_string(scenes.SceneCount());
        scenes.AddScene(name, [name](engine::World&) { engine::GameObject::Create(name); });
    }
}

MatchSceneObjects MatchScene::Build(const std::string& scene, const MatchSceneOptions& options) {
    MatchSceneObjects built;
    const Authored values = ReadAuthored();
    MapLoadResult map = MapLoader::Load(scene + ".json");
    if (!map.Ok()) throw SceneError("the map does not load: " + map.error);
    built.Map = map.root.Get();

    BuildMatch(built, values, options);
    engine::GameObject* session = Sleeping("GameNetworkManager");
    built.Session = session->AddComponent<GameNetworkManager>();
    session->SetActive(true);
    BuildRoom(built, values);
    BuildTeamPanel(built);
    BuildEffects(built, values);
    built.Bridge = engine::GameObject::Create("BackendGameManager")->AddComponent<BackendGameManager>();

    // Every manager came up as the scene's own: a second copy of one destroys itself.
    Required(InGameController::TryInstance() == built.Controller ? built.Controller : nullptr);
    Required(PlayerStatManager::TryInstance() == built.Stats ? built.Stats : nullptr);
    Required(SpawnManager::TryInstance() == built.Spawns ? built.Spawns : nullptr);
    Required(KillcamManager::TryInstance() == built.Killcam ? built.Killcam : nullptr);
    Required(RoomController::TryInstance() == built.Room ? built.Room : nullptr);
    Required(RaycastManager::TryInstance() == built.Shots ? built.Shots : nullptr);
    Required(GameNetworkManager::TryInstance() == built.Session ? built.Session : nullptr);
    Required(EffectManager::TryInstance() == built.Effects ? built.Effects : nullptr);
    Required(AimAssistManager::TryInstance() == built.AimAssist ? built.AimAssist : nullptr);
    Required(CrossHair::TryInstance() == built.Crosshair ? built.Crosshair : nullptr);
    Required(LocalInventoryManager::TryInstance() == built.Loadout ? built.Loadout : nullptr);
    Required(DefuseUI::TryInstance());
    Required(Scoreboard::TryInstance());
    Required(MinimapManager::TryInstance());
    Required(built.Room->HUDManager.Get());
    return built;
}

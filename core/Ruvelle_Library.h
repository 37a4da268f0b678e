/*
 * Gathers fixed names and numbers as compile-time constants, grouped by subject in nested structs
 * and usable without an object. Four static functions stand beside them because their results
 * depend on the running world or device: two build file paths and two work out the device id. The
 * class holds no changing state, so its users share nothing but these values. Several numbers are
 * tied to each other, such as damage to health and health to its digit count, and have to be
 * changed together.
 */
#pragma once
// The game's shared vocabulary: collider tags, remote-call names, room and player property keys,
// match sync keys, preference keys, remote-configuration keys, file paths, scene indices and
// tuning values. Every text here is a wire, save or asset name: never change one.
#include <cstdint>
#include <string>

namespace Ruvelle {

// The texts are plain character pointers, so == between two of them compares addresses; compare
// the contents through std::string or std::string_view.
class Ruvelle_Library {
public:
    // Collider tags.
    static constexpr const char* TAG_Player = "Player";
    static constexpr const char* TAG_BodyHitBox = "Body";  // not used
    static constexpr const char* TAG_AIBodyHitBox = "HitBox";  // not used
    static constexpr const char* TAG_TutorialBody = "TutorialBody";
    static constexpr const char* TAG_Ladder = "Ladder";
    static constexpr const char* TAG_Sea = "Sea";
    static constexpr const char* TAG_A = "A";
    static constexpr const char* TAG_B = "B";
    // Equal in text to NAME_C4 and RoomProperties::IsInLobby, yet each belongs to a separate set
    // of names, so one must not stand in for another.
    static constexpr const char* TAG_C4 = "C4";
    static constexpr const char* TAG_LocalHitBox = "LocalHitBox";
    static constexpr const char* TAG_Obtainable = "Obtainable";
    static constexpr const char* TAG_AimAssistTarget = "AimAssistTarget";  // not used

    // Minimap marker animations.
    static constexpr const char* ANIM_FadeIn = "Fade In";
    static constexpr const char* ANIM_FadeOut = "Fade Out";

    // DigitLimit::Health allows three digits, so this may not go above 999 without widening that
    // field as well.
    static constexpr int16_t DEF_PlayerMaxHealth = 100;
    // Damage at distance 0 and at the end of the range.
    static constexpr int32_t DEF_MaxGrenadeDamage = 110;
    // Before any multiplier, 110 at the centre exceeds the full health of 100, while 10 at the
    // edge of RANGE_Grenade takes a tenth of it.
    static constexpr int32_t DEF_MinGrenadeDamage = 10;
    static constexpr int32_t DEF_MaxC4Damage = 120;
    // From 120 to 20 the damage falls by 100 points, as it does for the grenade, but over 30 units
    // instead of 12.
    static constexpr int32_t DEF_MinC4Damage = 20;

    // Realtime application id of the Asia-region variant.
    static constexpr const char* APPID_Asian = "7c5e19d2-6b3f-4d81-9e27-c0a8f4b6153a";

    static constexpr const char* NAME_Grenade = "GRENADE";  // not used
    static constexpr const char* NAME_C4 = "C4";

    // Damage ranges in world units.
    static constexpr float RANGE_Grenade = 12.0f;
    static constexpr float RANGE_C4 = 30.0f;

    // Weapon ids that are not catalog weapons.
    static constexpr uint8_t IND_Grenade = 255;
    // Catalog weapons must keep clear of 21 and 25 as well as 255, or a hit could not be told from
    // one by the C4, a fall or a grenade.
    static constexpr uint8_t IND_C4 = 21;
    static constexpr uint8_t IND_FallDamage = 25;

    // Seconds that remote avatars are shown behind the stream.
    static constexpr double NETWORK_InterpolationBackTime = 0.37;

    static constexpr const char* PREFIX_SkinPrefix = "Skin_";  // not used

    struct ANIMATOR {
        static constexpr float MoveTimeModifier = 5.0f;
        // The same number as MoveTimeModifier but independent of it: changing one leaves the other
        // alone.
        static constexpr float VelocityModifier = 5.0f;
        // Weapon-type blend values of the character animator.
        static constexpr float PistolType = 0.0f;
        // 0, 0.25 and 0.5 are exact in binary floating point, so a stored blend value can be
        // compared with them by ==.
        static constexpr float RifleType = 0.25f;
        static constexpr float KnifeType = 0.5f;
        static constexpr const char* Layer_Actions = "Actions";
        // The layer's name contains a space, which the constant's name does not show.
        static constexpr const char* Layer_FullBody = "Full Body";
    };

    // Physics layers.
    struct Layers {
        // These are layer indices, not bit masks. Where a mask is needed it is 1 << index, so 8
        // becomes 256 and 15 becomes 32768.
        static constexpr int32_t Default = 0;
        static constexpr int32_t IgnoreRaycast = 2;
        static constexpr int32_t AllowCharacterAndBullet = 8;
        static constexpr int32_t Ragdoll = 15;
    };

    // Fixed network object ids.
    struct NetworkViewId {
        // Fixed ids have to be unique among network objects, so 100, 101 and 102 must not be given
        // to others.
        static constexpr int32_t GameNetworkManager = 100;
        static constexpr int32_t NetworkConnectionHandler = 101;
        static constexpr int32_t NetworkLobbyHandler = 102;
    };

    // These keys share the room's properties with Sync::GameStateKeys, so a new key must differ
    // from those in both structs, or one value would overwrite the other.
    struct RoomProperties {
        static constexpr const char* GameMode = "C0";
        static constexpr const char* MapName = "C1";
        static constexpr const char* IsPrivateRoom = "C2";
        static constexpr const char* MasterPing = "C3";
        // Part of the C0 to C5 numbering and unrelated to the bomb; a text replacement of "C4"
        // across the code would break this key.
        static constexpr const char* IsInLobby = "C4";
        static constexpr const char* Elo = "C5";
        static constexpr const char* RedTeamKillScore = "RTKS";
        static constexpr const char* BlueTeamKillScore = "BTKS";
        // One letter away from "RTKS": mixing the two up compiles and silently reads or writes the
        // other score.
        static constexpr const char* RedTeamScore = "RTS";
        static constexpr const char* BlueTeamScore = "BTS";
    };

    struct PlayerProperties {
        static constexpr const char* PlayerTeam = "PlayerTeam";
    };

    struct Sync {
        // Match state values in the room properties.
        struct GameStateKeys {
            static constexpr const char* State = "State";
            static constexpr const char* ReferenceTime = "ReferenceTime";
            static constexpr const char* BombOwner = "BombOwner";
            static constexpr const char* BombPlantPoint = "BombPlantPoint";
            static constexpr const char* WhoWin = "WhoWin";
            static constexpr const char* DefuserPlayerId = "DefuserPlayerId";
            // The odd short name is the wire name peers and stored rooms use: never rename it.
            static constexpr const char* GameEndRewardsGranted = "gerg";
        };
    };

    // The lookup goes by these texts, so they must equal the keys set up in the remote
    // configuration. RemoteConfigManager reads ChurnPredicted, ChurnGift and IsAllModesUnlocked.
    struct RemoteConfig {
        static constexpr const char* ChurnPredicted = "churn_predicted";
        static constexpr const char* ChurnGift = "churn_gift";
        static constexpr const char* ChurnMatchMakingAI = "churn_matchmaking_ai";
        static constexpr const char* ChurnMatchMakingAITime = "churn_matchmaking_ai_time";
        static constexpr const char* AI_Difficulty = "ai_difficulty";
        static constexpr const char* AI_MatchTime = "ai_match_time";
        static constexpr const char* AI_MatchCount = "ai_match_count";
        static constexpr const char* AI_ForceAI = "ai_force_ai";
        // The text has "target" before "kda", the reverse of the constant's name, so take the key
        // from the text.
        static constexpr const char* AI_EnemyDamageKDATarget = "ai_damage_enemy_target_kda";
        static constexpr const char* AI_FriendDamageKDATarget = "ai_damage_friend_target_kda";
        // When true, RemoteConfigManager calls each setter present in GameModes with the level 1.
        static constexpr const char* IsAllModesUnlocked = "is_allmodes_unlocked";
    };

    // Saved-preference keys.
    struct PlayerPrefs {
        // A changed key would not delete the old value but leave it behind unread, and the player
        // would appear to have nothing saved.
        static constexpr const char* Defuse_GameModeCount = "Defuse_GameModeCount";
        static constexpr const char* TDM_GameModeCount = "TDM_GameModeCount";
        static constexpr const char* FFA_GameModeCount = "FFA_GameModeCount";
        static constexpr const char* AI_GameModeCount = "AI_GameModeCount";
        static constexpr const char* AI_Churn_GameModeCount = "AI_Churn_GameModeCount";
        static constexpr const char* OtherGameMode_Churn_GameModeCount = "OtherGameMode_Churn_GameModeCount";
        static constexpr const char* AI_DeathCount = "AI_DeathCount";
        static constexpr const char* AI_KillCount = "AI_KillCount";
        static constexpr const char* AIM_ASSIST_AMOUNT = "AimAssistAmount";
        static constexpr const char* CURRENT_HUD_TYPE = "CurrentHUDType";
        static constexpr const char* IS_HUD_INITIALIZED = "Is_HUD_Initialized";
        static constexpr const char* TUTORIAL_CurrentStep = "CurrentTutorialStep";  // not used
        static constexpr const char* TUTORIAL_Finished = "TutorialFinished";  // not used
        static constexpr const char* TUTORIAL_Chest = "ChestTutorial";  // not used
        static constexpr const char* LastReadNewsId = "LastReadNewsId";
        // DeviceUniqueIdentifier prefers the id saved under this key, so another key would give
        // players with a saved id a different identity.
        static constexpr const char* AndroidDeviceID = "AndroidDeviceID";
        // The saved text says V5.4 where the constant says V5; the text decides whether the flag
        // is found.
        static constexpr const char* IS_V5_HUD_RESET_OCCURED = "IsV5.4HUDResetOccured";
        // The hyphen and the exact spelling are part of the saved key.
        static constexpr const char* KillEnemiesMainMission_SpesificWeaponId = "KillEnemiesMainMission-SpesificWeaponId";
        static constexpr const char* UserCreatedVersion = "UserCreatedVersion";
        static constexpr const char* Had2400Elo = "Had2400Elo";
    };

    // HUD layout files; they live in the data folder of the running world.
    struct CONSTANTS {
        // A function because the folder is looked up on each call; a path kept from one world
        // would be wrong in another. On a thread without a world the result is the bare file name.
        static std::string HUD_DEFAULT_DATA_FILEPATH();
        static std::string HUD_CUSTOM_DATA_FILEPATH();
    };

    // Decimal digits per packed field.
    struct DigitLimit {
        // Three digits hold 0 to 999, which covers DEF_PlayerMaxHealth.
        static constexpr int32_t Health = 3;
        static constexpr int32_t Team = 1;
        // Two digits end at 99; a count of 100 needs a third and would run into the neighbouring
        // field unless it is capped before packing.
        static constexpr int32_t Kill = 2;
        static constexpr int32_t Death = 2;
        // Ids up to 99 fit, among them IND_C4 and IND_FallDamage.
        static constexpr int32_t WeaponID = 2;
        // The six fields take 3 + 1 + 2 + 2 + 2 + 2 = 12 digits, more than a 32-bit integer can
        // hold, so one number packing them all needs 64 bits.
        static constexpr int32_t SkinID = 2;
    };

    // A base damage of 40 becomes 80 on the head, 40 on the torso and 20 on the limbs. Against
    // full health of 100, a head hit is enough from a base of 50.
    struct DamageMultipliers {
        static constexpr float Head = 2.0f;
        static constexpr float Torso = 1.0f;
        static constexpr float Limbs = 0.5f;
    };

    struct IN_GAME_LIMITS {
        // std::string::size() counts bytes, and a non-ASCII character takes several in UTF-8, so
        // it is no measure for this limit.
        static constexpr int32_t PlayerName = 10;  // characters of a display name
    };

    struct PlayerSpeed {
        static constexpr float DEFAULT_WALK = 6.75f;
        static constexpr float DEFAULT_CROUCH = 3.0f;
        // Equal to the crouch speed but tuned separately.
        static constexpr float DEFAULT_SEA = 3.0f;
    };

    // The indices must follow the order of the application's scenes; moving a scene would make a
    // number mean another one. 3 to 7 have no name here.
    struct SceneIndex {
        static constexpr int32_t INIT = 0;
        static constexpr int32_t LOADING = 1;
        // RemoteConfigManager applies its flags only while this scene is active, so a wrong index
        // would keep it waiting.
        static constexpr int32_t MAIN_MENU = 2;
        static constexpr int32_t TUTORIAL = 8;
    };

    // Crash-reporter exception names and key-value keys. The two statistics names are crossed on
    // purpose: the serialized-array refresh reports "Player Stats Deserialize".
    struct CrashReportKeys {
        static constexpr const char* GAME_MODE = "Game Mode";
        static constexpr const char* MAP_NAME = "Map Name";
        static constexpr const char* PLAYER_STATS_SERIZALIZE = "Player Stats Deserialize";
        static constexpr const char* PLAYER_STATS_DESERIZALIZE = "Player Stats Serialize";
        static constexpr const char* PLAYER_STATS_DROPPED_WEAPON = "DeserializeDroppedWeapon";  // not used
        static constexpr const char* PLAYER_STATS_INVENTORY = "DeserializeInventory";  // not used
        static constexpr const char* REALTIME_PROCESS_PLAYER = "Process Player";
        static constexpr const char* PLAYER_STATS_BYTE_DATA = "Byte Data";  // not used
        static constexpr const char* PLAYER_STATS_DROPPED_WEAPON_COUNT = "Dropped Weapon Count";  // not used
        static constexpr const char* ANALYTICS_FAILURE_ADD = "failure_analytics_add";
        static constexpr const char* ANALYTICS_FAILURE_BATCH_SEND = "failure_analytics_batch_send";
        // ANALYTICS_FAILURE_ADD and ANALYTICS_FAILURE_BATCH_SEND begin with this same text, so a
        // search by the prefix finds them too.
        static constexpr const char* ANALYTICS_FAILURE_GENERIC = "failure_";
    };

    // Percent points of the loading bar.
    struct LoadingSettings {
        static constexpr int32_t ConnectionToServerPercentage = 10;
        static constexpr int32_t CreatingRoomPercentage = 70;
        static constexpr int32_t RefreshingRoomAdditionalPercentage = 5;
        // The entries are not in order of size: this 50 follows the 70 of CreatingRoomPercentage,
        // so their position says nothing about progress.
        static constexpr int32_t JoiningRoomPercentage = 50;
        // The one entry here that is not a percentage; keep it out of sums with the others.
        static constexpr float RefreshRoomWaitDelay = 1.5f;  // seconds
        static constexpr int32_t AvaibleRoomTryingAdditionalPercentage = 5;
        static constexpr int32_t PlayerDataUpdatingPercentage = 20;
        static constexpr int32_t JoiningRoomResultPercentage = 95;
        static constexpr int32_t SceneLoadingPercentage = 100;
        static constexpr int32_t ChestBuyingPercentage = 100;
        static constexpr int32_t RequestChestItemPercentage = 100;
    };

    struct WeaponSettings {
        // Damage set per pellet adds up: 10 each makes 70 when all seven hit the torso, and 140 on
        // the head.
        static constexpr int32_t ShotgunBulletCount = 7;  // pellets per shot
    };

    // Placeholders in mission texts.
    struct MissionReplaceKeys {
        // The brackets belong to the placeholder; replacing only the word inside would leave "{["
        // and "]}" in the text shown.
        static constexpr const char* TargetValueKey = "{[TargetValue]}";
        static constexpr const char* TargetWeapon = "{[TargetWeapon]}";
    };

    struct PlayerCustomData {
        // The text must keep this exact spelling, or claims already recorded are no longer found.
        static constexpr const char* ChurnPredictRewardClamied = "ChurnPredictRewardClamied";
    };

    struct AudioSourcePriority {
        static constexpr int32_t FirstPerson = 0;
    };

    // Names of the match's remote calls.
    struct RPC {
        // Sender and receiver have to agree on the text; a mismatch gives no compile error and
        // shows only when the call finds no receiver.
        static constexpr const char* UpdatePlayerStatsForNewPlayer = "RPC_UpdatePlayerStatsForNewPlayer";
        // The text differs from the constant's name, and peers go by the text, so the two must not
        // be brought into line.
        static constexpr const char* ReceivedBackendDataForNewPlayer = "RPC_ReceivedPlayfabDataForNewPlayer";
        static constexpr const char* PlayerReady = "RPC_PlayerReady";
        static constexpr const char* PlayerCollectedRoomData = "RPC_PlayerCollectedRoomData";
        // The text says "Join" where the constant says "Joined"; a call name built from the
        // constant's name would not match.
        static constexpr const char* PlayerJoinedRoom = "RPC_PlayerJoinRoom";
        static constexpr const char* InstantiatePlayerInNetwork = "RPC_InstantiatePlayerInNetwork";
        static constexpr const char* ChangeGameState = "RPC_ChangeGameState";
        static constexpr const char* UpdatePingTargetPlayer = "RPC_UpdatePingTargetPlayer";
        static constexpr const char* ChangePlayerTeam = "RPC_ChangePlayerTeam";
        static constexpr const char* RequestPlayerStats = "RPC_RequestPlayerStats";
        static constexpr const char* ChangeSight = "RPC_ChangeSight";
        static constexpr const char* RequestSpawnPoint = "RPC_RequestSpawnPoint";
        static constexpr const char* SetPlayerPosition = "RPC_SetPlayerPosition";
        static constexpr const char* EndSpawnRequest = "RPC_EndSpawnRequest";
        static constexpr const char* KillPlayer = "RPC_KillPlayer";
        static constexpr const char* DamagePlayer = "RPC_DamagePlayer";
        static constexpr const char* PlayerReload = "RPC_PlayerReload";
        static constexpr const char* EndPlayerReload = "RPC_EndPlayerReload";
        static constexpr const char* PlayerFire = "RPC_PlayerFire";
        static constexpr const char* BoughtWeapon = "RPC_BoughtWeapon";
        static constexpr const char* ChangeWeapon = "RPC_ChangeWeapon";
        static constexpr const char* SendChatMessage = "RPC_SendChatMessage";
        static constexpr const char* PlayerRespawn = "RPC_PlayerRespawn";
        static constexpr const char* PickupWeapon = "RPC_PickupWeapon";
        static constexpr const char* RemoveDroppedWeapon = "RPC_RemoveDroppedWeapon";
        static constexpr const char* RoundEnd = "RPC_RoundEnd";
        static constexpr const char* FreezeStart = "RPC_FreezeStart";
        static constexpr const char* ForceTeamChange = "RPC_ForceTeamChange";
        static constexpr const char* OnBombPlanted = "RPC_OnBombPlanted";
        static constexpr const char* OnBombPlantStart = "RPC_OnBombPlantStart";
        static constexpr const char* OnBombPlantCancel = "RPC_OnBombPlantCancel";
        static constexpr const char* OnBombDefused = "RPC_OnBombDefused";
        static constexpr const char* OnBombDefuseStart = "RPC_OnBombDefuseStart";
        static constexpr const char* OnBombDefuseCancel = "RPC_OnBombDefuseCancel";
        static constexpr const char* OnBombExploded = "RPC_OnBombExploded";
        static constexpr const char* SetPackageOwner = "RPC_SetPackageOwner";
        static constexpr const char* SetC4Owner = "RPC_SetC4Owner";
        static constexpr const char* SetBombOwner = "RPC_SetBombOwner";
        static constexpr const char* DistributeDefuseInfo = "RPC_DistributeDefuseInfo";
        static constexpr const char* OpenMap = "RPC_OpenMap";
        static constexpr const char* SendViewUpdateForNewPlayer = "RPC_SendViewUpdateForNewPlayer";

        static constexpr float ComingDelay = 0.5f;  // seconds
        static constexpr float SafeCheck = 10.0f;  // seconds
    };

    // The saved "AndroidDeviceID", or the empty text when the key is missing.
    static std::string GetSavedAndroidDeviceID();
    // "TX" + the saved device id; "TX" + the system's device id when none (or an empty one) is saved.
    static std::string DeviceUniqueIdentifier();
};

}  // namespace Ruvelle
